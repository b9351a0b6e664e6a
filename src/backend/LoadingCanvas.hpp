#pragma once
// The busy indicator of a screen: its image shows while a callback-form GET or POST runs and hides when any
// GET or POST finishes (an awaitable request only hides it). The listeners are class-wide (APIRequest's
// maps), so destroying one LoadingCanvas drops the listeners of every other as well.
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"

namespace zk {

class LoadingCanvas : public Core {
public:
    // The indicator, set by the scene's designers.
    engine::Ref<engine::Image> m_Image;

    void Show();
    void Hide();

protected:
    // When the object is first active: adds Show as a start listener and Hide as a finish listener, each
    // for "GET" and "POST".
    void Awake() override;
    // When destroyed: empties APIRequest's listener maps.
    void OnDestroy() override;
};

}  // namespace zk
