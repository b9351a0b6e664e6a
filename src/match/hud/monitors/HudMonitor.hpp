#pragma once
// The match HUD's monitors: kit HUD monitors bound to the character the HUD follows (the local player's, or the
// one spectated), each with one of five attach forms.
//
//   G   a detach (nothing, or the monitor's own object going) unsubscribes from the character attached and
//       stops there, the character staying recorded; otherwise unsubscribe, the kit's step, then (with a
//       character) fetch, refresh and subscribe.
//   G1  as G, the detach step taken whether a character is attached or not.
//   S   unsubscribe; nothing more for nothing; the kit's step; subscribe. Destruction unsubscribes too.
//   P   unsubscribe; the kit's step; with a character, fetch and subscribe.
//   K   the kit's step; with a character, fetch. No event on the character.
//
// A monitor subscribes through On(...) from Subscribe; the tokens kept are exactly what Unsubscribe removes, so
// a character never feeds a monitor twice and one detached feeds it no more. Main thread only.
#include <string_view>
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"

namespace zk {

class CharacterManager;

enum class AttachForm { G, G1, S, P, K };

class HudMonitor : public engine::kit::CharacterMonitor {
public:
    void Attach(engine::Ref<engine::GameObject> character) override;

    [[nodiscard]] AttachForm Form() const { return m_Form; }
    // Whether the monitor listens to a character now.
    [[nodiscard]] bool Subscribed() const { return !m_Tokens.empty(); }

protected:
    explicit HudMonitor(AttachForm form) : m_Form(form) {}

    // Destruction: the kit's step, then (form S) the subscriptions end.
    void OnDestroy() override;

    // Takes what the monitor needs of the attached character (forms G, P, K) and, for G, shows it.
    virtual void Fetch(engine::GameObject& /*character*/) {}
    // Subscribes to the attached character's events with On(...).
    virtual void Subscribe(engine::GameObject& /*character*/) {}

    template <typename R, typename C, typename Ret, typename... A>
    void On(engine::GameObject& character, std::string_view event, R* receiver, Ret (C::*method)(A...)) {
        m_Tokens.push_back(engine::EventBus::Register(&character, event, receiver, method));
    }
    // Keeps a subscription made otherwise (a kit event), for Unsubscribe.
    void Track(engine::EventToken token) { m_Tokens.push_back(token); }
    void Unsubscribe();

    // The hub of the attached character (cached by the kit), or nullptr.
    CharacterManager* Hub();

private:
    AttachForm m_Form;
    std::vector<engine::EventToken> m_Tokens;
};

}  // namespace zk
