#pragma once
// A HUD part shown only on the client that owns the given character: each frame while its object is active it
// sets the object active exactly when the character's networked view is this client's. A hidden object gets no
// frame step, so once hidden it stays hidden.
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

class DisableIfNotMine : public engine::Behaviour {
public:
    // Designer-set.
    engine::Ref<engine::GameObject> character;

protected:
    // Creation: takes the character's networked view.
    void Awake() override;
    // Every frame while active: shows the object only where the view is owned here.
    void Update() override;

private:
    engine::Ref<engine::rooms::NetworkView> m_View;
};

}  // namespace zk
