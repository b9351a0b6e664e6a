/*
 * Creates characters aboard the airplane and lets them deploy when the match starts.
 * AsyncInstantiatePlayer waits for the character's template, takes over the place kept for a
 * player who left, starts the creation and attaches the finished object with its locomotion off.
 * StartMatch then calls CanDeploy on the characters in PlayerHashPool.
 */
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

engine::Routine NetworkAirSpawner::AsyncInstantiatePlayer(RoomArray record) {
    // Runs on the routine holder: every step after a wait checks that the spawner is still here.
    Ref<NetworkAirSpawner> self(this);
    const SpawnRecord r = ReadRecord(record);
    // These references point into r, which lives in the coroutine frame, so they hold across the
    // waits.
    const std::string& userId = r.userId;
    const bool isBot = r.isBot;
    const std::int32_t hashed = r.hashed;
    const std::string& key = r.key;
    engine::Vector3 position{};
    engine::Quaternion rotation{};
    auto present = std::make_shared<bool>(false);
    co_await WaitForTemplate(Ref<NetworkSpawner>(this), key, present);
    if (!self) co_return;
    if (!*present) {
        LogTemplateMissing(userId, key, m_TemplateWaitMs);
        ++m_FailedInstantiations;
        co_return;
    }
    // Checked after the wait, so the client that is master by then creates the bot; the others
    // stop here.
    if (isBot && !Client().IsMasterClient()) co_return;
    auto kept = m_LeftedPlayers.find(userId);
    if (kept != m_LeftedPlayers.end()) {
        // Check and set happen with no wait between them, so a second record for the same
        // returning player stops here even while the first creation is running.
        if (m_LeftedPlayerInstantiated[hashed]) co_return;
        position = kept->second.Position;
        rotation = kept->second.Rotation;
        m_LeftedPlayerInstantiated[hashed] = true;
    }
    // The loop below touches only creation, which this routine co-owns, so the spawner is checked
    // once it ends.
    const std::shared_ptr<Creation> creation = StartCreation(r, position, rotation, record);
    while (!creation->done) co_await engine::NextFrame{};
    if (!self) co_return;
    GameObject* object = creation->object.Get();
    if (!object) {
        engine::Log::Error("[spawn] the character of '" + userId + "' was not created");
        ++m_FailedInstantiations;
        co_return;
    }
    if (engine::Transform* airplane = m_Airplane.Get()) object->GetTransform().SetParent(airplane);
    // Set after the parent, so zero means the airplane's origin and replaces the kept position.
    object->GetTransform().SetLocalPosition({});
    if (auto* locomotion = object->GetComponent<engine::kit::CharacterLocomotion>()) locomotion->SetEnabled(false);
}

engine::Routine NetworkAirSpawner::StartMatch() {
    for (const auto& [hashed, ref] : PlayerHashPool)
        if (CharacterManager* character = ref.Get()) character->CanDeploy();
    engine::EventBus::Execute("OnStartMatchCountdownFinish");
    // Nothing is waited for; the co_return is what makes this body a coroutine.
    co_return;
}

}  // namespace zk
