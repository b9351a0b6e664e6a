/*
 * Start makes one pass over the views active at that moment; a view added or activated later keeps
 * its own setting.
 */
#include "match/reconnect/NetworkViewChanger.hpp"

#include "engine/GameObject.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

void NetworkViewChanger::Start() {
    for (engine::rooms::NetworkView* view : GetGameObject().GetComponentsInChildren<engine::rooms::NetworkView>(false))
        view->observedSearch = engine::rooms::ObservedSearch::Manual;
}

}  // namespace zk
