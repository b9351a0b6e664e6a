/*
 * Carries a pick-up from the trigger to its end. The trigger offers the item to the character's
 * Interaction ability, and a finished hold comes back through Interact. A networked drop then
 * passes through Decide on the master client and OnInteraction on each client, while a local one
 * goes straight to Take. Take sets m_Called, the gate that blocks a second taking and lets Update
 * glide the drop to its picker, after which two timers end it. OnDisable resets this state so that
 * a pooled drop starts afresh, and boxes reuse the same trigger and hold to create local drops.
 */
#include "match/world/PickupItems.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <regex>

#include "characters/abilities/Interaction.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/device/Random.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/media/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/AddressablesCache.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/world/ConsumedAnimations.hpp"
#include "match/world/NetworkDropSpawner.hpp"

namespace zk {

namespace {

constexpr const char* kArea = "[match] ";

// Looks on the object itself first, then up its parents, so a child of the character also leads to
// its view.
engine::rooms::NetworkView* ViewOf(engine::GameObject& object) {
    if (auto* view = object.GetComponent<engine::rooms::NetworkView>()) return view;
    return object.GetComponentInParent<engine::rooms::NetworkView>();
}

CharacterManager* ManagerOf(engine::GameObject& character) {
    if (auto* manager = character.GetComponent<CharacterManager>()) return manager;
    return character.GetComponentInParent<CharacterManager>();
}

// The room client the character's events go through: its view's, else the game's.
engine::rooms::RoomClient& ClientOf(engine::GameObject& character) {
    engine::rooms::NetworkView* view = ViewOf(character);
    return view ? view->Client() : engine::rooms::RoomClient::Default();
}

// An empty id means that no user is known for the character; the Apply methods that need one then
// send nothing.
std::string UserIdOf(engine::GameObject& character) {
    CharacterManager* manager = ManagerOf(character);
    return manager && manager->Character() ? manager->Character()->UserId() : std::string();
}

std::string Hex(float channel) {
    // Two digits and the terminator. The clamp keeps the value at FF or below, so it fits: 0.5
    // becomes 127.5, is rounded to 128 and printed as 80.
    char text[3];
    std::snprintf(text, sizeof text, "%02X", static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)));
    return text;
}

// A character may touch the trigger with a collider deep in its hierarchy, while its locomotion
// component is looked up on the root.
engine::GameObject& RootOf(engine::Collider& collider) {
    return collider.GetGameObject().GetTransform().Root().GetGameObject();
}

// The Interaction ability of a character root, or nullptr.
Interaction* InteractionOf(engine::GameObject* root) {
    if (!root) return nullptr;
    auto* locomotion = root->GetComponent<engine::kit::CharacterLocomotion>();
    return locomotion ? locomotion->GetAbility<Interaction>() : nullptr;
}

}  // namespace

// ---- DropItem

engine::rooms::NetworkView* DropItem::View() const {
    return GetGameObject().GetComponent<engine::rooms::NetworkView>();
}

// Having a view is not enough: a drop with a view that the room service did not create counts as
// local.
bool DropItem::IsNetworked() const {
    const engine::rooms::NetworkView* view = View();
    return view && view->IsNetworkInstantiated();
}

std::int32_t DropItem::SpawnIndex() const {
    const engine::rooms::NetworkView* view = View();
    if (!view) return -1;
    return drops::SpawnIndex(view->InstantiationData()).value_or(-1);
}

void DropItem::Awake() {
    m_Collider = GetGameObject().GetComponent<engine::Collider>();
    engine::rooms::NetworkView* view = View();
    if (!view) return;
    // Both calls need their sender, so they read their one argument themselves.
    for (const char* method : {kRequestPickRpc, kInteractionRpc}) {
        // Worked out once per method and captured by value. The captured name points to a static
        // constant, so it stays valid after the loop.
        const bool request = std::string(method) == kRequestPickRpc;
        view->AddRpc(method, *this,
                     [this, request, method](const engine::rooms::RoomArray& args,
                                             const engine::rooms::NetworkMessageInfo& info) {
                         // Exactly one argument of exactly this type is accepted; a missing, extra
                         // or differently typed one leaves the pointer null.
                         const std::int32_t* picker = args.size() == 1 ? args[0].Get<std::int32_t>() : nullptr;
                         if (!picker) {
                             engine::Log::Error(std::string(kArea) + "drop " + GetGameObject().Name() + ": " + method +
                                                " from actor " + std::to_string(info.sender) +
                                                " without one view id; ignored");
                             return;
                         }
                         if (request)
                             OnRequestPick(*picker, info.sender);
                         else
                             OnInteraction(*picker, info.sender);
                     });
    }
}

void DropItem::UpdateAnimator(const std::string& key, bool value) {
    if (engine::Animator* animator = m_AnimatorController.Get()) animator->SetBool(key, value);
}

void DropItem::UpdateAnimator(const std::string& key, float value) {
    if (engine::Animator* animator = m_AnimatorController.Get()) animator->SetFloat(key, value);
}

void DropItem::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& root = RootOf(other);
    // Remembered even when the root has no Interaction ability, so that OnDisable knows whom to
    // tell when the drop vanishes while someone stands in it.
    m_CurrentTarget = &root;
    if (Interaction* interaction = InteractionOf(&root)) interaction->SetInteractable(&GetGameObject());
}

void DropItem::OnTriggerExit(engine::Collider& other) {
    engine::GameObject& root = RootOf(other);
    m_CurrentTarget = &root;
    if (Interaction* interaction = InteractionOf(&root)) interaction->SetInteractable(nullptr);
}

void DropItem::OnDisable() {
    // Must run before m_CurrentTarget is cleared, or the character would keep pointing at a drop
    // that is gone.
    if (Interaction* interaction = InteractionOf(m_CurrentTarget.Get())) interaction->SetInteractable(nullptr);
    m_CurrentTarget = nullptr;
    // Stops a pending FinishPick or FinishAnimation, which would otherwise end the drop early in
    // its next use.
    CancelInvoke();
    m_Target = nullptr;
    m_Called = false;
    m_FinishFirstAnimation = false;
    m_FinishSecondAnimation = false;
    // Undoes what Take switched off, so that the drop can be found and taken again.
    if (engine::Collider* collider = m_Collider.Get()) collider->SetEnabled(true);
    if (engine::GameObject* floor = m_FloorEffect.Get()) floor->SetActive(true);
}

bool DropItem::Interact(engine::GameObject& character) {
    if (!IsNetworked()) {
        if (!m_Called) {
            // Take can refuse a picker that has no locomotion on its root, so m_Called is read
            // again before the effect is applied.
            Take(character);
            if (m_Called) Apply(character);
        }
        return true;
    }
    engine::rooms::NetworkView* picker = ViewOf(character);
    // Every client's copy of the character holds at the drop; the copy that runs it asks.
    if (m_Called || !picker || !picker->IsMine()) return true;
    // Not null here, since IsNetworked has already found it. Nothing is marked taken yet: that
    // waits for the master's answer in OnInteraction, even on the client that asked.
    engine::rooms::NetworkView* own = View();
    engine::rooms::RoomClient& client = own->Client();
    if (client.IsMasterClient())
        Decide(picker->ViewId(), client.LocalActorNumber());
    else
        own->RPC(kRequestPickRpc, engine::rooms::RpcTarget::MasterClient, picker->ViewId());
    return true;
}

void DropItem::OnRequestPick(std::int32_t pickerViewId, int senderActor) {
    engine::rooms::NetworkView* own = View();
    // A request that reaches a client which is not the master, for instance after the role has
    // moved, is dropped without an answer.
    if (!own || !own->Client().IsMasterClient()) return;
    Decide(pickerViewId, senderActor);
}

// Interact calls this directly on the master, and OnRequestPick calls it for the other clients. It
// does not set m_Called itself; that happens in Take, when the broadcast reaches this client too.
void DropItem::Decide(std::int32_t pickerViewId, int senderActor) {
    if (m_Called) return;  // the first asker has it
    engine::rooms::NetworkView* own = View();
    engine::rooms::NetworkView* picker = own->Client().Network().Find(pickerViewId);
    if (!picker) return;  // the picker is gone
    // An actor may ask only for a character that it controls. If actor 3 runs the view and actor 5
    // asks for it, the request is refused and the drop stays free.
    if (picker->ControllerActorNr() != senderActor) {
        engine::Log::Error(std::string(kArea) + "drop " + GetGameObject().Name() + ": actor " +
                           std::to_string(senderActor) + " asked to pick it up for view " +
                           std::to_string(pickerViewId) + ", which it does not run; refused");
        return;
    }
    own->RPC(kInteractionRpc, engine::rooms::RpcTarget::All, pickerViewId);
}

// Runs on each client, the master included. Here the sender must be the controller of the drop's
// own view, whereas Decide checks the controller of the picker's view.
void DropItem::OnInteraction(std::int32_t pickerViewId, int senderActor) {
    engine::rooms::NetworkView* own = View();
    if (senderActor != own->ControllerActorNr()) {
        engine::Log::Error(std::string(kArea) + "drop " + GetGameObject().Name() + ": a pick-up from actor " +
                           std::to_string(senderActor) + ", not the master client; ignored");
        return;
    }
    engine::rooms::NetworkView* picker = own->Client().Network().Find(pickerViewId);
    // A repeated call stops here, so the effect cannot be applied twice. A picker unknown to this
    // client leaves its copy of the drop untaken.
    if (!picker || m_Called) return;
    engine::GameObject& character = picker->GetGameObject();
    Take(character);
    // Each copy is taken, but the ammo, heal or equip step runs only where the picker is
    // controlled, so it happens once.
    if (m_Called && picker->IsMine()) Apply(character);
}

// Returns nothing, so callers read m_Called afterwards to learn whether the picker was accepted.
// On a refusal m_Target is set but harmless, because Update also waits for m_Called.
void DropItem::Take(engine::GameObject& picker) {
    m_Target = &picker;
    if (m_Called || !picker.GetTransform().Root().GetGameObject().GetComponent<engine::kit::CharacterLocomotion>())
        return;
    m_Called = true;
    // With the trigger off, no other character is offered a drop that is already on its way.
    if (engine::Collider* collider = m_Collider.Get()) collider->SetEnabled(false);
    if (engine::GameObject* floor = m_FloorEffect.Get()) floor->SetActive(false);
    OnTaken(picker);
}

void DropItem::Update() {
    engine::GameObject* target = m_Target.Get();
    if (!m_Called || !target) return;
    engine::Transform& transform = GetTransform();
    // Worked out anew each frame, so the glide follows a picker who keeps moving.
    const engine::Vector3 goal = target->GetTransform().Position() + m_Offset;
    if (!m_FinishFirstAnimation) {
        const engine::Vector3 here = transform.Position();
        const engine::Vector3 towards = goal - here;
        const float distance = towards.Magnitude();
        const float step = kGlideSpeed * engine::Time::DeltaTime();
        // Snapping when the rest is within one step prevents overshooting and a division by zero
        // at distance 0. With a frame of 0.02 s the step is 0.5, so from 2 units away the drop
        // covers a quarter of the way.
        transform.SetPosition(distance <= step ? goal : here + towards * (step / distance));
        if ((goal - transform.Position()).Magnitude() < kArrivedWithin) m_FinishFirstAnimation = true;
        return;
    }
    transform.SetPosition(goal);
    // The flag lets the timer start only once, although this part runs every frame while the drop
    // rides along. With the default length, the end comes 2 s plus 1 s after this point.
    if (!m_FinishSecondAnimation) {
        m_FinishSecondAnimation = true;
        Invoke([this] { FinishPick(); }, kPickDelay);
    }
}

void DropItem::FinishPick() {
    UpdateAnimator("Pick", true);
    Invoke([this] { FinishAnimation(); }, m_PickAnimationLength);
}

void DropItem::FinishAnimation() {
    if (!IsNetworked()) {
        engine::Destroy(&GetGameObject());
        return;
    }
    // The drop's own Destruct is empty, so a networked drop is ended through its
    // NetworkInteractableItem component. Without that component it stays.
    if (auto* networked = GetGameObject().GetComponent<NetworkInteractableItem>()) networked->Destruct();
}

void DropItem::ShowModel() {
    if (engine::GameObject* model = m_GoldModel.Get()) model->SetActive(true);
}

// ---- the drops

void DropAmmoController::Initialize() {
    ShowModel();
    m_InteractableItemName = "Ammo";
    m_Description = "FULL AMMO";
}

void DropAmmoController::Apply(engine::GameObject& picker) {
    // Apply runs only on the picker's own client, so the refill is made there and no server event
    // is sent from here.
    if (CharacterManager* manager = ManagerOf(picker)) manager->FillAmmo();
}

void DropHealthController::Initialize() {
    ShowModel();
    m_InteractableItemName = "Health";
    m_Description = "INCREASES LIFE";
}

void DropHealthController::Apply(engine::GameObject& picker) {
    const std::string userId = UserIdOf(picker);
    // The drop has already been taken by now, so a picker without a user id uses it up with no
    // heal request.
    if (userId.empty()) return;
    HealPlayer(userId).SendToServer(ClientOf(picker));
}

void DropHealthController::OnTaken(engine::GameObject& picker) {
    for (const engine::Ref<ConsumedInteractableAnimation>& animation : m_ConsumedAnimation)
        if (animation) animation->StartAnimation(picker);
}

void DropGoldController::Initialize(std::int32_t gold) {
    ShowModel();
    m_InteractableItemName = "Gold";
    // The amount goes only into the text; this class keeps no number and overrides no Apply.
    m_Description = std::to_string(gold) + " GOLD";
}

// ---- the weapon drop

std::string DropWeaponController::RarityNameNormalize(int rarity) {
    if (rarity >= 0 && rarity <= 4993) return "Common";
    if (rarity >= 4994 && rarity <= 8139) return "Low Rare";
    if (rarity >= 8140 && rarity <= 9611) return "Rare";
    if (rarity >= 9612 && rarity <= 9953) return "Epic";
    if (rarity >= 9954 && rarity <= 9984) return "Legendary";
    if (rarity >= 9985 && rarity <= 9999) return "Mythic";
    return "Common";
}

bool DropWeaponController::IsComplement(const std::string& asset) {
    // Compares text, not numbers: "07" matches but "7" does not, so the asset must keep its two
    // digits.
    return asset == "07" || asset == "18" || asset == "11" || asset == "13" || asset == "21";
}

std::string DropWeaponController::DisplayName(std::string objectName) {
    // The series marks must go before the numbers. "S0_12_Shotgun" becomes "12_Shotgun" and then
    // "Shotgun"; with the numbers first, "0_" would be cut out of the mark and leave "SShotgun".
    // The 3 is the length of both marks.
    for (const char* series : {"SX_", "S0_"})
        for (std::size_t at = objectName.find(series); at != std::string::npos; at = objectName.find(series))
            objectName.erase(at, 3);
    static const std::regex kNumbered("[0-9]+_");
    return std::regex_replace(objectName, kNumbered, "");
}

bool DropWeaponController::CanInteract(CharacterManager& manager) {
    // A drop whose loot or model entry was rejected in OnEnable never sets this flag, so it cannot
    // be picked up.
    if (!m_Initialized) return false;
    return manager.CanPickup(IsComplement(m_Asset) ? CharacterManager::SlotType::COMPLEMENT
                                                   : CharacterManager::SlotType::PRIMARY);
}

void DropWeaponController::OnEnable() {
    // A networked drop (also one back from the pool) shows what its data carries now.
    if (IsNetworked() && !m_Instantiated) m_Initialized = false;
    // A model from an earlier use is destroyed and the loot set up again. A drop that is set up
    // but has no model yet keeps its loot, unless the line above has just reset it.
    if (engine::GameObject* model = m_Instantiated.Get()) {
        engine::Destroy(model);
        m_Instantiated = nullptr;
        m_Initialized = false;
    } else if (m_Initialized) {
        return;
    }
    drops::Loot loot;
    if (IsNetworked()) {
        // The master's roll, the same on every client.
        std::optional<drops::Loot> carried = drops::LootOf(View()->InstantiationData());
        // An empty text means that the loot is usable. The return below leaves m_Initialized
        // false, which keeps the drop closed to pickers.
        std::string problem = carried ? drops::LootProblem(*carried) : "no weapon in its data";
        if (!problem.empty()) {
            engine::Log::Error(std::string(kArea) + "weapon drop " + GetGameObject().Name() + " at point " +
                               std::to_string(SpawnIndex()) + ": " + problem + "; it holds no weapon");
            return;
        }
        loot = *carried;
    } else {
        // Padding gives a local roll the same fixed-width text form as carried loot: asset 7
        // becomes "07", the form IsComplement compares.
        loot = {drops::Padded(engine::Random::Range(0, drops::kRolledAssets), 2),
                drops::Padded(engine::Random::Range(drops::kLowestRarity, drops::kHighestRarity + 1), 4)};
    }
    m_Asset = loot.m_Asset;
    m_RarityRandom = loot.m_Rarity;
    // The model entry by the asset as a number ("07" is index 7).
    const int index = std::stoi(m_Asset);
    const auto& weapons = m_DumbWeaponDataSerieCollection.m_Weapons;
    const auto entry = std::find_if(weapons.begin(), weapons.end(), [&](const DumbWeaponData& w) {
        // The digit and length tests come first so that std::stoi cannot throw on designer text.
        // Since numbers are compared, "7", "07" and "007" all match index 7.
        return !w.m_AssetIndex.empty() && drops::AllDigits(w.m_AssetIndex, w.m_AssetIndex.size()) &&
               w.m_AssetIndex.size() <= 4 && std::stoi(w.m_AssetIndex) == index;
    });
    const int rarity = std::stoi(m_RarityRandom);
    // The first band that holds the value wins, so the order of the list matters where bands
    // overlap.
    const auto band = std::find_if(m_RarityDrops.begin(), m_RarityDrops.end(), [&](const RarityDropWeapon& b) {
        return b.m_RarityRange.x <= static_cast<float>(rarity) && static_cast<float>(rarity) <= b.m_RarityRange.y;
    });
    if (entry == weapons.end() || band == m_RarityDrops.end()) {
        engine::Log::Error(
            std::string(kArea) + "weapon drop " + GetGameObject().Name() + ": no " +
            (entry == weapons.end() ? "model for weapon " + m_Asset : "band for rarity " + m_RarityRandom));
        return;
    }
    m_InteractableItemName = DisplayName(entry->m_Name);
    std::string rarityName = RarityNameNormalize(rarity);
    // The character goes through unsigned char because std::toupper is undefined for negative
    // values.
    std::transform(rarityName.begin(), rarityName.end(), rarityName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A band colour of 1, 0.5, 0 with the name Rare gives the colour code FF8000 around the word
    // RARE.
    m_Description =
        "<color=#" + Hex(band->m_Color.r) + Hex(band->m_Color.g) + Hex(band->m_Color.b) + ">" + rarityName + "</color>";
    m_BandColor = band->m_Color;
    // Set before the model is loaded, so the drop can be taken while its model is still on the way
    // or after the load has failed.
    m_Initialized = true;
    if (!entry->m_AddressableKey.empty()) LoadModel(engine::Ref<DropWeaponController>(*this), entry->m_AddressableKey);
}

// Static, with both parameters by value, because the coroutine can outlive the call and the drop.
// The Ref is resolved only after the wait, when the drop may be gone.
engine::FireAndForget DropWeaponController::LoadModel(engine::Ref<DropWeaponController> self, std::string key) {
    AddressablesCache* cache = AddressablesCache::Instance();
    if (!cache) co_return;
    std::shared_ptr<engine::TemplateAsset> model;
    try {
        engine::Task<std::shared_ptr<engine::TemplateAsset>> load = cache->LoadTask(key);
        model = co_await std::move(load);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kArea) + "weapon drop model '" + key + "' did not load: " + e.what());
        co_return;
    }
    DropWeaponController* drop = self.Get();
    // If another load has already placed a model, that one stays and this result is discarded.
    if (!drop || !model || drop->m_Instantiated) co_return;
    engine::Transform* parent = drop->m_WeaponParent.Get();
    engine::InstantiateOptions options;
    options.parent = parent ? &parent->GetGameObject() : &drop->GetGameObject();
    options.position = engine::Vector3{};
    options.rotation = engine::Quaternion{};
    // Makes the zero position relative to the parent, so the model sits at the parent's origin and
    // moves with it.
    options.worldSpace = false;
    engine::GameObject* copy = model->Instantiate(options);
    if (!copy) co_return;
    copy->SetActive(true);
    // Kept so that the next OnEnable can find this copy and destroy it.
    drop->m_Instantiated = copy;
}

void DropWeaponController::Apply(engine::GameObject& picker) {
    CharacterManager* manager = ManagerOf(picker);
    const std::string userId = UserIdOf(picker);
    if (!manager || userId.empty()) return;
    // Sends the rolled texts as they are, along with the slot the picker holds at this moment.
    PlayerEquippedCTS(userId, m_Asset, m_RarityRandom, manager->GetCurrentSlotID()).SendToServer(ClientOf(picker));
}

// ---- the boxes

void Box::StartInteract() {
    if (engine::Animator* animator = m_AnimatorController.Get()) animator->SetBool("Opening", true);
}

void Box::UpdateProgress(float progress) {
    if (engine::Animator* animator = m_AnimatorController.Get()) animator->SetFloat("Blend", progress);
}

void Box::StopInteract() {
    if (engine::Animator* animator = m_AnimatorController.Get()) {
        // Sets the progress back to 0, so that a broken-off hold does not leave the box partly
        // open.
        animator->SetFloat("Blend", 0);
        animator->SetBool("Opening", false);
    }
}

int Box::Next(engine::Vector2 range) {
    const int low = static_cast<int>(range.x);
    const int high = static_cast<int>(range.y);
    // Also covers reversed bounds: the distribution below needs its low end to be no greater than
    // its high end.
    if (high <= low) return low;
    static std::mt19937 generator{std::random_device{}()};
    // Both ends of this distribution are inclusive, hence high - 1: a range of 1 to 4 gives 1, 2
    // or 3. The generator is static, so it is seeded once and shared by all boxes.
    return std::uniform_int_distribution<int>(low, high - 1)(generator);
}

void Box::OnTriggerEnter(engine::Collider& other) {
    // Unlike a drop, a box does not remember who stands in its trigger.
    if (Interaction* interaction = InteractionOf(&RootOf(other))) interaction->SetInteractable(&GetGameObject());
}

void Box::OnTriggerExit(engine::Collider& other) {
    if (Interaction* interaction = InteractionOf(&RootOf(other))) interaction->SetInteractable(nullptr);
}

engine::GameObject* Box::PlaceDrop(const std::shared_ptr<engine::TemplateAsset>& drop, int place) {
    // A box without a template places nothing; callers check for null and still count as opened.
    if (!drop) return nullptr;
    engine::InstantiateOptions options;
    // The offset is added without applying the box's rotation, so the row always runs along x:
    // place 2 stands 1.5 away.
    options.position = GetTransform().Position() + engine::Vector3{0.75f * static_cast<float>(place), 0, 0};
    options.rotation = GetTransform().Rotation();
    return drop->Instantiate(options);
}

bool AmmoBox::Open() {
    const int count = Next(m_AmmoAmount);
    for (int i = 0; i < count; ++i)
        if (engine::GameObject* drop = PlaceDrop(m_DropAmmoTemplate, i))
            if (auto* ammo = drop->GetComponent<DropAmmoController>()) ammo->Initialize();
    return true;
}

bool HealingBox::Open() {
    if (engine::GameObject* drop = PlaceDrop(m_DropHealthTemplate, 0))
        if (auto* health = drop->GetComponent<DropHealthController>()) health->Initialize();
    return true;
}

bool RandomWeaponAndGoldBox::Open() {
    const int weapons = Next(m_WeaponAmountRange);
    // Weapon drops need no Initialize call, because they roll their own loot in OnEnable.
    for (int i = 0; i < weapons; ++i) PlaceDrop(m_DropWeaponTemplate, i);
    // Gold takes the place after the last weapon: with 3 weapons at 0, 0.75 and 1.5, it stands at
    // 2.25.
    if (engine::GameObject* drop = PlaceDrop(m_DropGoldTemplate, weapons))
        if (auto* gold = drop->GetComponent<DropGoldController>()) gold->Initialize(Next(m_GoldAmountRange));
    return true;
}

}  // namespace zk
