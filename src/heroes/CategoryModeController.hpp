#pragma once
// One category button of the game-mode picker: the category's background, icon and name, and the red dot
// the lobby's reward check sets on a category that holds an unlock reward waiting to be claimed.
#include <functional>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "heroes/GameModeData.hpp"

namespace zk {

class CategoryModeController : public Controller {
public:
    engine::Ref<engine::Image> m_Background;
    engine::Ref<engine::Image> m_Icon;
    engine::Ref<engine::Text> m_CategoryName;
    engine::Ref<engine::GameObject> m_CircleAlert;

    // The category shown; none before the first Initialize.
    CategoryModeDataPtr m_CategoryModeData;
    std::function<void(const CategoryModeDataPtr&)> OnClick;

    using Controller::Initialize;
    // Records carry nothing for this widget.
    void Initialize(const ParamsPtr& /*params*/) override {}
    // Shows the category, keeps it and the press callback, shows itself and takes the category's name.
    void Initialize(CategoryModeDataPtr data, std::function<void(const CategoryModeDataPtr&)> callback);
    // The press: the callback with the kept category, then the red dot goes.
    void Click();
    void Alerted();
    void Unalerted();
    [[nodiscard]] bool IsAlerted() const { return m_CircleAlert && m_CircleAlert->ActiveSelf(); }
};

}  // namespace zk
