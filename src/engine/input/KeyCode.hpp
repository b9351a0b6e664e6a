#pragma once
// Keyboard keys and pointer buttons, named as the engine names them ("Space", "Alpha1", "LeftArrow",
// "Mouse0"). Mouse0 is the primary pointer button.
#include <optional>
#include <string_view>

namespace engine {

// The keys in order, once: the enum and the names are both made from this list.
// clang-format off
#define ZK_KEY_CODES(X)                                                                                   \
    X(None) X(Backspace) X(Tab) X(Return) X(Escape) X(Space) X(Delete)                                    \
    X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9)   \
    X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M)                                      \
    X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z)                                      \
    X(UpArrow) X(DownArrow) X(RightArrow) X(LeftArrow) X(Insert) X(Home) X(End) X(PageUp) X(PageDown)     \
    X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                            \
    X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt)                      \
    X(Mouse0) X(Mouse1) X(Mouse2)
// clang-format on

enum class KeyCode {
#define ZK_KEY_CODE_ENUM(name) name,
    ZK_KEY_CODES(ZK_KEY_CODE_ENUM)
#undef ZK_KEY_CODE_ENUM
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Mouse2) + 1;

// "Space"; "None" for KeyCode::None.
const char* KeyCodeName(KeyCode key);
// The key of an engine name, case-sensitive ("Alpha1", "Space"); nullopt for an unknown name.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

}  // namespace engine
