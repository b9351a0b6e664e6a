#pragma once
// Whether the game runs as on a phone. The desktop build answers false; tests and the phone layouts set it.
#include <optional>

namespace zk {

class LobbyPlatform {
public:
    [[nodiscard]] static bool IsMobile() { return Override().value_or(false); }
    // Nothing goes back to the build's own answer.
    static void SetMobile(std::optional<bool> mobile) { Override() = mobile; }

private:
    static std::optional<bool>& Override() {
        static std::optional<bool> value;
        return value;
    }
};

}  // namespace zk
