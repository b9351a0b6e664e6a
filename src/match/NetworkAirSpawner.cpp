#include "match/NetworkAirSpawner.hpp"

#include <memory>
#include <utility>

#include "characters/hub/CharacterManager.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "characters/spawn/NetworkObjectPool.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "framework/AddressablesCache.hpp"
#include "match/PayloadValues.hpp"
#include "match/RoomNetwork.hpp"

namespace zk {

using engine::GameObject;
using engine::Ref;
using engine::rooms::RoomArray;
namespace slot = CharacterSlot;

namespace {
struct AirCreation {
    Ref<GameObject> object;
    bool done = false;
};
engine::Task<void> AwaitAirCreation(engine::Task<Ref<GameObject>> creating, std::shared_ptr<AirCreation> out) {
    Ref<GameObject> object = co_await std::move(creating);
    out->object = object;
    out->done = true;
}
}  // namespace

engine::Routine NetworkAirSpawner::AsyncInstantiatePlayer(RoomArray record) {
    // Runs on the routine holder: every step after a wait checks that the spawner is still here.
    Ref<NetworkAirSpawner> self(this);
    const std::string userId = payload::StringAt(record, slot::UserId);
    const bool isBot = payload::BoolAt(record, slot::IsBot);
    const std::int32_t hashed = payload::IntAt(record, slot::HashedUserId);
    const std::string key = BuildTemplateNameCached(payload::StringAt(record, slot::CharacterSkin),
                                                    payload::StringAt(record, slot::CharacterAssetObject), isBot,
                                                    hashed);
    m_InitialData.try_emplace(userId, record);
    engine::Vector3 position{};
    engine::Quaternion rotation{};
    while (self && !self->AllPlayersHasLoaded(key)) co_await engine::NextFrame{};
    if (!self) co_return;
    AddressablesCache* cache = AddressablesCache::Instance();
    if (cache && cache->Contains(key) && m_NetworkObjectPool)
        if (AddressablesCache::TemplatePtr value = cache->LoadSync(key))
            m_NetworkObjectPool->AddTemplateToCacheAddressable(key, value);
    co_await engine::EndOfFrame{};
    for (int frames = 0; self && !(self->m_NetworkObjectPool && self->m_NetworkObjectPool->ContainsTemplateAddressable(key));
         ++frames) {
        if (frames * 10 >= m_TemplateWaitMs) {
            engine::Log::Error("[spawn] the character of '" + userId + "' is left out: its template '" + key +
                               "' did not load");
            ++m_FailedInstantiations;
            co_return;
        }
        co_await engine::NextFrame{};
    }
    if (!self) co_return;
    if (isBot && !Client().IsMasterClient()) co_return;
    auto kept = m_LeftedPlayers.find(userId);
    if (kept != m_LeftedPlayers.end()) {
        if (m_LeftedPlayerInstantiated[hashed]) co_return;
        position = kept->second.Position;
        rotation = kept->second.Rotation;
        m_LeftedPlayerInstantiated[hashed] = true;
    }
    auto creation = std::make_shared<AirCreation>();
    engine::Forget(AwaitAirCreation(isBot ? RoomNetwork::InstantiateRoomObjectAsync(key, position, rotation, 0, record)
                                          : RoomNetwork::InstantiateAsync(key, position, rotation, 0, record),
                                    creation));
    while (!creation->done) co_await engine::NextFrame{};
    if (!self) co_return;
    GameObject* object = creation->object.Get();
    if (!object) {
        engine::Log::Error("[spawn] the character of '" + userId + "' was not created");
        ++m_FailedInstantiations;
        co_return;
    }
    if (engine::Transform* airplane = m_Airplane.Get()) object->GetTransform().SetParent(airplane);
    object->GetTransform().SetLocalPosition({});
    if (auto* locomotion = object->GetComponent<engine::kit::CharacterLocomotion>()) locomotion->SetEnabled(false);
}

engine::Routine NetworkAirSpawner::StartMatch() {
    for (const auto& [hashed, ref] : PlayerHashPool)
        if (CharacterManager* character = ref.Get()) character->CanDeploy();
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
    co_return;
}

}  // namespace zk
