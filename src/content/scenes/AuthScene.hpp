#pragma once
// "Auth", the sign-in scene: the sign-in modes, the e-mail sign-in form, the registration form, the form
// that turns the signed-in guest into an e-mail account, and the signing-in overlay. A returning player
// ("remember" or "remember_google" stored) sees the overlay while the automatic sign-in runs.
//
//   Canvas/Modes/Guest | Email | Register | LinkEmail | Google     Button
//   Canvas/Form/Email, Canvas/Form/Password                       InputField
//   Canvas/Form/Remember                                          Toggle
//   Canvas/Form/SignIn, Canvas/Form/Guest, Canvas/Form/Back       Button
//   Canvas/Form/InvalidEmail                                      Text (when the e-mail is not valid)
//   Canvas/Register/Step1/Email, Step2/Password, Step2/RepeatPassword, Step3/Nickname   InputField
//   Canvas/Register/Next, Canvas/Register/Close                   Button
//   Canvas/Register/InvalidEmail, Canvas/Register/PasswordNotMatch   Text
//   Canvas/LinkEmail/...                                          the same as Register
//   Canvas/SigningIn/Message                                      Text "Signing in..."
namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kAuthSceneName = "Auth";

void BuildAuthScene(engine::Scene& scene);

}  // namespace content
