#pragma once
// The standard widget for one localised label: filled with a LocalizationParams record (key, prefix,
// suffix, "{name}" placeholders), it shows prefix + translation + suffix and follows locale changes.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DynamicLocalizator.hpp"
#include "framework/Params.hpp"

namespace zk {

class LocalizationController : public Controller {
public:
    // Designer-set.
    engine::Ref<DynamicLocalizator> m_DynamicLocalizator;
    engine::Ref<engine::Text> m_Text;

    using Controller::Initialize;
    // Waits for the "UI" table (polled every 10 ms), then shows the text and follows locale changes. The params
    // must be a LocalizationParams (anything else: an error line, nothing changes). Does not announce the widget
    // loaded. A later Initialize or Localize supersedes a fill still waiting.
    void Initialize(const ParamsPtr& params) override;
    // The same text built at once from the table as it is, without waiting and without subscribing.
    void Localize(const LocalizationParams& params);
    // input with every "{" + key + "}" replaced by replacement (replacements are not searched again).
    static std::string ReplacePlaceholder(std::string input, const std::string& key, const std::string& replacement);
    // prefix + translation (the key when it has none) + suffix, placeholders replaced in the map's order.
    static std::string BuildText(const LocalizationParams& params);

    // The last params shown (nullptr before the first fill).
    [[nodiscard]] const std::shared_ptr<const LocalizationParams>& KeptParams() const { return m_Params; }

protected:
    // Once, when destroyed: stops following locale changes.
    void OnDestroy() override;

private:
    static engine::FireAndForget Fill(engine::Ref<LocalizationController> self,
                                      std::shared_ptr<const LocalizationParams> params, std::uint64_t generation);
    void Show(std::shared_ptr<const LocalizationParams> params, const std::string& text);
    void OnLocaleChanged();

    std::shared_ptr<const LocalizationParams> m_Params;
    std::uint64_t m_Generation = 0;
    engine::EventToken m_LocaleToken = 0;
};

}  // namespace zk
