/*
 * Asks the catalogue's rule components whether a mode or category is open, and fetches a rule's
 * message only once that rule has refused. A category without a rule is unrestricted.
 */
#include "heroes/GameModeData.hpp"

#include "engine/Log.hpp"
#include "heroes/ChangeModeMiddleware.hpp"

namespace zk {

UnlockState GameModeUnlockData::Evaluate() const {
    UnlockState state;
    // There is no early exit: when two rules are unmet, the later one's message replaces the
    // earlier. With no rules the state keeps its defaults.
    for (const auto& rule : m_UnlocksMiddlewares) {
        ChangeModeMiddleware* middleware = rule.Get();
        if (!middleware) {
            engine::Log::Error("[game-modes] an unlock rule of the catalogue is missing; it is skipped");
            continue;
        }
        if (!middleware->CanPlay()) {
            state.m_Unlocked = false;
            state.m_Message = middleware->Message();
        }
    }
    return state;
}

std::vector<std::string> GameModeData::GameModeMaps() const {
    std::vector<std::string> maps;
    maps.reserve(m_MapItemDatas.size());
    for (const MapItemData& map : m_MapItemDatas) maps.push_back(map.m_MapAssetName);
    return maps;
}

// Same order and length as GameModeMaps, so one index names the same map in both lists.
std::vector<std::string> GameModeData::GameModeMapsName() const {
    std::vector<std::string> names;
    names.reserve(m_MapItemDatas.size());
    for (const MapItemData& map : m_MapItemDatas) names.push_back(map.m_MapName);
    return names;
}

bool CategoryModeData::IsOffered() const {
    // The designers' switch outranks the rule, which is not even asked.
    if (!m_Enabled) return false;
    EnableChangeModeMiddleware* rule = m_EnableChangeModeMiddleware.Get();
    return !rule || rule->CanPlay();
}

std::optional<std::string> CategoryModeData::EntryRefusal() const {
    ChangeModeMiddleware* rule = m_Middleware.Get();
    // An empty result means entry is allowed.
    if (!rule || rule->CanPlay()) return std::nullopt;
    return rule->Message();
}

}  // namespace zk
