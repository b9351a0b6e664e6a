#pragma once
// The objects that ultimates and their projectiles place in the world, on every client that placed them. They
// work on the root object of what enters their trigger: a character is an object with a network view and a
// hub; anything else (walls, props) is ignored. A character's user id is its own record's (a bot's is the
// bot's, never the master client's player). What a zone reports for a character goes to the room server only
// from the client that drives that character (its player's own client, the master client for a bot), so each
// character is reported once whatever the number of clients holding the zone.
//
//   FireZone        burns (debuff 2) each character on entry, clears it (debuff 0) on leaving; 2.5 m sunk,
//                   gone 11 s after it is made (without clearing who is still inside: the server's burn ends
//                   by itself).
//   HealZone        heals each character inside at once and every 3 s; its particles show while someone is
//                   inside and hide when the last one leaves.
//   SmokeZone       hides its originator (the smoke ultimate's owner names it) while inside: see-through parts
//                   and "ChangeInvisibleState"(user id, bool) to every client; a puff at each change.
//   VenomSmokeZone  the venom cloud's team layer; the poisoning is the characters' own (their status effect).
//   DualWeapon      the second weapon the dual-weapon ultimate shows, with its fire and muzzle points.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Templates.hpp"

namespace engine {
class Collider;
class GameObject;
namespace rooms {
class NetworkView;
class RoomClient;
}  // namespace rooms
}  // namespace engine

namespace zk {

class CharacterManager;

inline constexpr const char* kChangeInvisibleStateRPC = "ChangeInvisibleState";

// The character a collider belongs to, as the zones see it.
struct ZoneCharacter {
    engine::GameObject* root = nullptr;
    engine::rooms::NetworkView* view = nullptr;
    CharacterManager* hub = nullptr;
    std::string userId;

    // A character with a view and a record.
    [[nodiscard]] bool IsCharacter() const { return view && !userId.empty(); }
    // This client drives it: it reports for it.
    [[nodiscard]] bool DrivenHere() const;
    [[nodiscard]] int ViewId() const;
};
[[nodiscard]] ZoneCharacter ZoneCharacterOf(engine::GameObject& object);
// Characters carry no rigidbody: a zone holds a still one of its own (frozen, it only carries its trigger's
// contacts), or it would never hear them. Made when the object has none.
void EnsureContactBody(engine::GameObject& zone);

// Hears the "debuffStatus" that the room server puts on this client's own player (the value each time the
// property changes), on the room client of the character that `part` belongs to.
class DebuffStatusWatch {
public:
    void Start(engine::Component& part, std::function<void(std::int32_t)> onStatus);
    void Stop();
    ~DebuffStatusWatch() { Stop(); }

private:
    engine::rooms::RoomClient* m_Client = nullptr;
    engine::EventToken m_Token = 0;
};

class FireZone : public engine::Behaviour {
public:
    static constexpr float kSink = 2.5f;
    static constexpr float kLifetime = 11;
    static constexpr int kBurn = 2;
    static constexpr int kCleared = 0;

    std::vector<std::string> damageds;

    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    // Creation: upright, sunk into the ground, its contact body, and its end scheduled.
    void Awake() override;
};

class HealZone : public engine::Behaviour {
public:
    static constexpr float kRepeatRate = 3;

    std::vector<std::string> healeds;
    float healAmount = 25;
    engine::Ref<engine::GameObject> particles;

    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    // Heals the character at once, then every repeatRate seconds while it stays inside.
    engine::Routine HealPlayer(std::string userId, float repeatRate, engine::Ref<engine::rooms::NetworkView> view);
    [[nodiscard]] bool Healing(const std::string& userId) const;

protected:
    // Creation: its contact body.
    void Awake() override;
};

// The visible parts of a character that a smoke cloud makes see-through.
class Invisible : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> m_ActiveObjects;
};

class SmokeZone : public engine::Behaviour {
public:
    static constexpr float kHeight = 3.53f;
    static constexpr float kHiddenAlpha = 0.8f;
    static constexpr float kPuffLife = 2;

    engine::TemplateRef smokeExplosion;
    engine::Ref<Invisible> m_Invisible;

    void SetOriginatorUserId(std::string userId) { originatorUserId = std::move(userId); }
    [[nodiscard]] const std::string& OriginatorUserId() const { return originatorUserId; }
    [[nodiscard]] bool OriginatorInside() const { return originatorInside; }

    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    // Creation: nobody inside, at the cloud's height, its contact body.
    void Awake() override;
    // Destruction: the originator inside is shown again.
    void OnDestroy() override;

private:
    void SetHidden(bool hidden, engine::Vector3 puffAt, engine::Quaternion puffRotation, bool atTemplate);

    std::string originatorUserId;
    bool originatorInside = false;
    engine::Ref<engine::GameObject> originator;
};

// On a character's root: the other clients' answer to "ChangeInvisibleState" from the character's controller:
// its parts fade while it hides in its smoke. A call from anyone else, or that does not fit, is one error line.
class InvisibleStateReceiver : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_Parts;  // unset: the character's "Model" child
    [[nodiscard]] bool Hidden() const { return m_Hidden; }

protected:
    // Creation: registers the remote call on the character's view.
    void Awake() override;

private:
    bool m_Hidden = false;
};

class VenomSmokeZone : public engine::Behaviour {
public:
    int layerTeam = 0;
    std::vector<std::string> userIds;

    void SetLayerTeam(int layer) { layerTeam = layer; }
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    // Creation: its contact body.
    void Awake() override;
};

class DualWeapon : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> dualWeapon;
    engine::Ref<engine::GameObject> firePoint;
    engine::Ref<engine::GameObject> muzzleFlashPoint;
};

// A marker without behaviour.
class DistributedDamageZone : public engine::Behaviour {};

}  // namespace zk
