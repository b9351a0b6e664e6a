#pragma once
// The HUD's local feedback: items, each of one id, shown with the data of the global bus event
// "OnLocalFeedback" (int id, LocalFeedbackItemDataPtr) and closed by "OnCloseFeedback" (int id).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"
#include "match/hud/LocalFeedbackItemData.hpp"

namespace zk {

// One feedback item; its object is shown while it holds data.
class LocalFeedbackItem : public Core {
public:
    // Designer-set.
    std::int32_t m_Id = 0;
    engine::Ref<engine::Text> m_Text;
    // What it says; a final position or a kill streak follows it ("Position 3"); a killed-by or eliminated
    // notice says its record's own message instead.
    std::string m_Message;

    [[nodiscard]] bool IsFree() const { return !m_Data; }
    [[nodiscard]] const LocalFeedbackItemDataPtr& Data() const { return m_Data; }
    // Takes the data, writes the text and shows the item.
    void Show(LocalFeedbackItemDataPtr data);
    // Forgets the data and hides the item.
    void Close();

private:
    LocalFeedbackItemDataPtr m_Data;
};

class LocalFeedbackController : public Core {
public:
    // Designer-set.
    std::vector<engine::Ref<LocalFeedbackItem>> m_Items;

    // Every free item of the id takes the data and shows; an empty data is refused with an error line.
    void OnLocalFeedback(std::int32_t id, const LocalFeedbackItemDataPtr& data);
    // Every item of the id closes.
    void OnCloseFeedback(std::int32_t id);

protected:
    // Each time it is enabled: listens to the two bus events.
    void OnEnable() override;
    // When disabled or destroyed: stops listening.
    void OnDisable() override;

private:
    engine::EventToken m_FeedbackToken = 0;
    engine::EventToken m_CloseToken = 0;
};

}  // namespace zk
