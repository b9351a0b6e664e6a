/*
 * Binds a monitor to the character the HUD follows and keeps its event subscriptions in step with
 * that binding. Attach picks the order of unsubscribing, the kit's step, fetching and subscribing
 * from the monitor's form, and the token list records what must be undone.
 */
#include "match/hud/monitors/HudMonitor.hpp"

#include "characters/hub/CharacterManager.hpp"

namespace zk {

void HudMonitor::Unsubscribe() {
    for (engine::EventToken token : m_Tokens) engine::EventBus::Unregister(token);
    // Emptying the list keeps a second call from releasing the same tokens again, and it is what
    // makes Subscribed() false.
    m_Tokens.clear();
}

CharacterManager* HudMonitor::Hub() { return CharacterComponent<CharacterManager>(); }

void HudMonitor::Attach(engine::Ref<engine::GameObject> character) {
    const bool gone = GetGameObject().IsDestroying();
    switch (m_Form) {
        case AttachForm::G:
        case AttachForm::G1:
            if ((!character || gone) && (m_Form == AttachForm::G1 || Character())) {
                Unsubscribe();
                return;
            }
            [[fallthrough]];
        case AttachForm::P:
            Unsubscribe();
            CharacterMonitor::Attach(std::move(character));
            // Read back from the kit, because the parameter has been moved from by now.
            if (engine::GameObject* now = Character().Get()) {
                Fetch(*now);
                Subscribe(*now);
            }
            return;
        case AttachForm::S:
            // Done before the null test, so attaching nothing still ends the events while the kit
            // keeps its recorded character.
            Unsubscribe();
            if (!character) return;
            CharacterMonitor::Attach(std::move(character));
            if (engine::GameObject* now = Character().Get()) Subscribe(*now);
            return;
        case AttachForm::K:
            CharacterMonitor::Attach(std::move(character));
            if (engine::GameObject* now = Character().Get()) Fetch(*now);
            return;
    }
}

void HudMonitor::OnDestroy() {
    CharacterMonitor::OnDestroy();
    if (m_Form == AttachForm::S) Unsubscribe();
}

}  // namespace zk
