#include "characters/SensitivityValuesManager.hpp"

namespace zk {

void SensitivityValuesManager::LoadValues(float global, float noScope, float noScopeY, float scope2x, float scope2xY,
                                          float sniperScope) {
    SensitivityGlobal = global;
    SensitivityNoScope = noScope;
    SensitivityNoScopeY = noScopeY;
    Sensitivity2xScope = scope2x;
    Sensitivity2xScopeY = scope2xY;
    SensitivitySniperScope = sniperScope;
    Loaded = true;
}

}  // namespace zk
