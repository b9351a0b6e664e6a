#pragma once
// The map's pick-ups: ammunition, health, gold and weapon drops, and the boxes that break open into drops.
// The item detects the character (its trigger hands it to the character's Interaction ability, which counts
// the hold) and carries the effect; a taken drop glides to its picker and rides along.
//
// A networked drop (one the room service created, with a network view) is taken once: the copy that runs the
// picker (the picker's own client, the master client for a bot) asks the master client ("RequestPickRPC"),
// which takes the first asker only and tells every client ("InteractionRPC" with the picker's view id). Every
// copy then marks it taken and glides it to that picker; only the picker's own client applies the effect (the
// ammo refill, the heal request, the weapon equip request). A weapon drop's loot is the master's roll, carried
// in the drop's instantiation data (match/world/DropData.hpp). A plain local drop (a box's) is taken at once.
//
//   DropItem            the shared part: texts, trigger, taking, glide, the "Pick" flag, the end
//   DropAmmoController  refills the picker's ammunition        DropHealthController  asks the server to heal
//   DropGoldController  only glides (a box's gold)              DropWeaponController  asks the server to equip
//   AmmoBox, HealingBox, RandomWeaponAndGoldBox: local drops where they open, on the opening client only.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/abilities/InteractableItem.hpp"
#include "characters/records/WeaponData.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "match/world/DropData.hpp"

namespace engine {
class Animator;
class Collider;
class Transform;
namespace rooms {
class NetworkView;
}  // namespace rooms
}  // namespace engine

namespace zk {

class ConsumedInteractableAnimation;

class DropItem : public InteractableItem {
public:
    static constexpr const char* kInteractionRpc = "InteractionRPC";
    static constexpr const char* kRequestPickRpc = "RequestPickRPC";
    static constexpr float kGlideSpeed = 25;  // units a second toward the picker
    static constexpr float kArrivedWithin = 0.001f;
    static constexpr float kPickDelay = 2;  // seconds on the picker before the "Pick" flag

    // --- Designer-set.
    engine::Ref<engine::GameObject> m_GoldModel;  // the visible model
    engine::Ref<engine::GameObject> m_FloorEffect;
    engine::Ref<engine::Animator> m_AnimatorController;
    engine::Vector3 m_Offset{};  // where on the picker it rides
    engine::Color m_Color = engine::Color::White();
    // The pick animation's length: its end (FinishAnimation) comes this long after the "Pick" flag.
    float m_PickAnimationLength = 1;
    // Effects played on the picker as it is taken, on every client (the health drop's heal effect).
    std::vector<engine::Ref<ConsumedInteractableAnimation>> m_ConsumedAnimation;

    // --- State.
    engine::Ref<engine::GameObject> m_CurrentTarget;  // root of the last collider in or out of the trigger
    bool m_Called = false;                            // taken
    engine::Ref<engine::GameObject> m_Target;         // the picker
    bool m_FinishFirstAnimation = false;              // arrived on the picker
    bool m_FinishSecondAnimation = false;             // the "Pick" flag is scheduled

    // The hold is complete: a local drop is taken at once; a networked one is asked of the master client by
    // the copy that runs the character (the others only end their hold). Always true.
    bool Interact(engine::GameObject& character) final;
    // A drop is ended by its pick animation (FinishAnimation), not by the hold.
    void Destruct() override {}

    void UpdateAnimator(const std::string& key, bool value);
    void UpdateAnimator(const std::string& key, float value);
    // Raises the animator's "Pick" flag; the pick animation ends the drop m_PickAnimationLength later.
    void FinishPick();
    // The end of the pick animation: a networked drop is destroyed over the network by the master client,
    // a local one here.
    void FinishAnimation();

    [[nodiscard]] bool IsNetworked() const;
    // The networked drop's spawn index, or -1.
    [[nodiscard]] std::int32_t SpawnIndex() const;

protected:
    // Creation: keeps the trigger, names the remote calls on the drop's view.
    void Awake() override;
    // Every frame: the glide toward the picker, then riding along.
    void Update() override;
    // Disabled (also destroyed or pooled): the character forgets it; the drop is free again.
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // On the picker's own client: what taking it does there.
    virtual void Apply(engine::GameObject& /*picker*/) {}
    // On every client, once, as it is taken.
    virtual void OnTaken(engine::GameObject& /*picker*/) {}
    // The show step of the boxes' drops: the model on, the colour band, the texts.
    void ShowModel();

    [[nodiscard]] engine::rooms::NetworkView* View() const;

private:
    void Take(engine::GameObject& picker);
    // On the master client: the first asker that runs its character takes it.
    void Decide(std::int32_t pickerViewId, int senderActor);
    void OnRequestPick(std::int32_t pickerViewId, int senderActor);
    void OnInteraction(std::int32_t pickerViewId, int senderActor);

    engine::Ref<engine::Collider> m_Collider;
};

class DropAmmoController final : public DropItem {
public:
    void Initialize();

protected:
    void Apply(engine::GameObject& picker) override;
};

class DropHealthController final : public DropItem {
public:
    void Initialize();

protected:
    void Apply(engine::GameObject& picker) override;
    // Every client plays the heal effect on the picker.
    void OnTaken(engine::GameObject& picker) override;
};

class DropGoldController final : public DropItem {
public:
    void Initialize(std::int32_t gold);
};

// A band of rarity values (both ends inclusive) and its colour.
struct RarityDropWeapon {
    engine::Color m_Color = engine::Color::White();
    engine::Vector2 m_RarityRange{};
};

class DropWeaponController final : public DropItem {
public:
    // --- Designer-set.
    DumbWeaponDataSerieCollection m_DumbWeaponDataSerieCollection;
    std::vector<RarityDropWeapon> m_RarityDrops;
    engine::Ref<engine::Transform> m_WeaponParent;

    // --- State.
    std::string m_RarityRandom;
    std::string m_Asset = "00";
    engine::Color m_BandColor = engine::Color::White();  // the effects' colour
    engine::Ref<engine::GameObject> m_Instantiated;
    bool m_Initialized = false;

    // A free slot of the drop's kind (complement or not); never before the drop is set up.
    [[nodiscard]] bool CanInteract(CharacterManager& manager) override;

    static std::string RarityNameNormalize(int rarity);
    static bool IsComplement(const std::string& asset);
    // "SX_00_AssaultRifle" -> "AssaultRifle".
    static std::string DisplayName(std::string objectName);

protected:
    // Enabled: sets up the loot (the master's, from the instantiation data; a box's drop rolls its own).
    void OnEnable() override;
    void Apply(engine::GameObject& picker) override;

private:
    static engine::FireAndForget LoadModel(engine::Ref<DropWeaponController> self, std::string key);
};

// The boxes' base: the animator follows the hold; the hold's end opens the box and the box goes.
class Box : public InteractableItem {
public:
    engine::Ref<engine::Animator> m_AnimatorController;

    void StartInteract() override;
    void UpdateProgress(float progress) override;
    void StopInteract() override;
    bool Interact(engine::GameObject& /*character*/) override { return Open(); }
    virtual bool Open() = 0;

    // The box's uniform count: low up to high - 1 (equal bounds give low); bounds cut toward zero.
    static int Next(engine::Vector2 range);

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    // The drops stand 0.75 apart along x from the box, with its rotation.
    engine::GameObject* PlaceDrop(const std::shared_ptr<engine::TemplateAsset>& drop, int place);
};

class AmmoBox final : public Box {
public:
    std::shared_ptr<engine::TemplateAsset> m_DropAmmoTemplate;
    engine::Vector2 m_AmmoAmount{1, 4};
    bool Open() override;
};

class HealingBox final : public Box {
public:
    std::shared_ptr<engine::TemplateAsset> m_DropHealthTemplate;
    bool Open() override;
};

class RandomWeaponAndGoldBox final : public Box {
public:
    std::shared_ptr<engine::TemplateAsset> m_DropWeaponTemplate;
    std::shared_ptr<engine::TemplateAsset> m_DropGoldTemplate;
    engine::Vector2 m_WeaponAmountRange{1, 4};
    engine::Vector2 m_GoldAmountRange{100, 5000};
    bool Open() override;
};

}  // namespace zk
