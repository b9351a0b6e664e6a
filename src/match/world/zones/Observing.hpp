#pragma once
// Whether the local player is spectating: the small interface between the spectator camera, which sets it,
// and the map objects that hide while it is set (DisableOnObserving). Class-wide; clear at start.
namespace zk {

class Observing {
public:
    [[nodiscard]] static bool Now() { return s_Observing; }
    static void Set(bool observing) { s_Observing = observing; }

private:
    static inline bool s_Observing = false;
};

}  // namespace zk
