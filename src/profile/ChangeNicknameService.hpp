#pragma once
// The nickname change: the typed text goes to the backend as typed; once accepted it is the stored profile's
// nickname, "Nickname updated" is shown and OnNicknameChanged raised (the refresher reloads the profile). A
// refusal is told to the player ("Nickname not changed" with the reason) and changes nothing. A nickname with
// a rich-text tag is refused here, before any request.
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"

namespace zk {

class ChangeNicknameService : public Service {
public:
    static inline engine::Event<> OnNicknameChanged;

    engine::Ref<DependencyInjector> m_DependencyInjector;

    // The nickname field's confirm.
    void ChangeNickname(engine::InputField& m_InputField);
    engine::Task<void> Execute(std::string m_NewNickname);
    // The text holds something a text widget would read as a tag ("<b>", "</color>").
    [[nodiscard]] static bool HasRichTextTag(const std::string& text);
};

}  // namespace zk
