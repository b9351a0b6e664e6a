/*
 * Marks the first-run setup as done by storing one flag; repeating it changes nothing.
 */
#include "lobby/firstrun/InitialService.hpp"

namespace zk {

void InitialService::FinishInitial() { StoreValue<bool>(kHasInitialPreference, true); }

}  // namespace zk
