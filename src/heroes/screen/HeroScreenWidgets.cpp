/*
 * Turns the heroes, loadout and skins handed in as params into what the player sees, and sends
 * choices back out as events. The grid fills one group per rarity, a group makes or reuses its
 * cards, and a card passes its hero on to its picture, background and energy bar. Params of an
 * unexpected type, or null, are ignored, so a widget then keeps what it showed before. A group
 * also reads the stored loadout and HeroService::SelectedArmySlot, so both must be current before
 * the grid is filled. Card and skin presses leave through static events.
 */
#include "heroes/screen/HeroScreenWidgets.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/Log.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/screen/HeroScreenServices.hpp"

namespace zk {

using Zentrik::Hero;
using Zentrik::HeroArmySlot;
using Zentrik::HeroesArmy;
using Zentrik::HeroPtr;

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// A copy of a template object beside it (under its parent, at its pose).
template <typename T>
T* Copy(const engine::Ref<engine::GameObject>& original, const char* what) {
    if (!original) {
        engine::Log::Error(std::string("[heroes] the ") + what + " template is not set");
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(*original);
    T* component = copy ? copy->GetComponent<T>() : nullptr;
    // A copy without the wanted widget is destroyed again so that no stray object stays in the
    // scene; the caller gets null, as it does for an unset template.
    if (copy && !component) {
        engine::Log::Error(std::string("[heroes] the ") + what + " template lacks its widget");
        engine::Destroy(copy);
    }
    return component;
}

// std::stoi throws when the text does not start with a number or the number is out of range, so
// call this inside a try block.
int AssetIndex(const Hero& hero) { return std::stoi(hero.AssetChain()); }

}  // namespace

void HeroArmyController::Initialize(const ParamsPtr& params) {
    auto army = std::dynamic_pointer_cast<HeroesArmy>(params);
    if (!army) return;
    // A slot without a hero still hands its null on, so the slot widget is told about the empty
    // place too.
    const std::pair<HeroArmySlotController*, HeroPtr> slots[] = {
        {m_CharacterHeroArmySlotController.Get(), army->Character()},
        {m_PrimaryHeroArmySlotController.Get(), army->Primary()},
        {m_SecondaryHeroArmySlotController.Get(), army->Secondary()},
        {m_ComplementHeroArmySlotController.Get(), army->Complement()},
    };
    for (const auto& [slot, hero] : slots)
        if (slot) slot->Initialize(hero);
    // Comes last because the base call makes the loaded report, which should go out once the four
    // slots are filled.
    Controller::Initialize(params);
}

void HeroCardImageController::Initialize(const ParamsPtr& params) {
    auto hero = std::dynamic_pointer_cast<Hero>(params);
    if (!hero) return;
    m_Hero = hero;
    try {
        // Both values are read before either image is touched, so a hero that does not read leaves
        // the card's images as they were.
        const bool character = hero->IsCharacter();
        const int id = AssetIndex(*hero);
        engine::Image* shown = character ? m_CharacterImage.Get() : m_WeaponImage.Get();
        engine::Image* hidden = character ? m_WeaponImage.Get() : m_CharacterImage.Get();
        if (hidden) hidden->GetGameObject().SetActive(false);
        if (!shown) return;
        shown->GetGameObject().SetActive(true);
        if (!m_SpritesContainer) return;
        RoutineUtility::ExecuteRoutine(character ? m_SpritesContainer->SetCharacterIdleSprite(shown, "SX", id)
                                                 : m_SpritesContainer->SetWeaponSprite(shown, "SX", id));
    } catch (const std::exception& failure) {
        engine::Log::Error("[heroes] the picture of hero '" + hero->Id() + "' does not read: " + failure.what());
    }
}

void HeroCardBackgroundController::Initialize(const ParamsPtr& params) {
    auto hero = std::dynamic_pointer_cast<Hero>(params);
    if (!hero) return;
    std::size_t rarity = 0;
    try {
        // The unsigned cast lets one upper bound check cover both ends: -1 becomes a huge index
        // and, like a class past the end of a list, sets nothing.
        rarity = static_cast<std::size_t>(hero->RarityId());
    } catch (const std::exception& failure) {
        engine::Log::Error("[heroes] the rarity of hero '" + hero->Id() + "' does not read: " + failure.what());
        return;
    }
    if (m_Background && rarity < m_Backgrounds.size()) m_Background->SetSpriteId(m_Backgrounds[rarity]);
    if (m_Glow && rarity < m_GlowColors.size()) m_Glow->SetColor(m_GlowColors[rarity]);
}

void HeroCardUsageController::Awake() {
    HeroChargerService::OnHeroCharged.Add(this, &HeroCardUsageController::OnHeroCharged);
}

void HeroCardUsageController::OnDestroy() {
    // The event is static and outlives the bar, so the handler registered in Awake has to be taken
    // off here or a later charge would call a destroyed bar.
    HeroChargerService::OnHeroCharged.Remove(this, &HeroCardUsageController::OnHeroCharged);
}

void HeroCardUsageController::Initialize(const ParamsPtr& params) {
    auto hero = std::dynamic_pointer_cast<Hero>(params);
    // A charge notice may carry no hero; the bar then keeps its present figures.
    if (!hero) return;
    if (m_SliderUsages) {
        // The maximum goes in before the value, so the value is set against this hero's range and
        // not the former one.
        m_SliderUsages->SetMaxValue(static_cast<float>(hero->MaxEnergy()));
        m_SliderUsages->SetValue(static_cast<float>(hero->Energy()));
    }
    if (!m_TextUsages) return;
    m_TextUsages->SetText(std::to_string(hero->Energy()) + "/" + std::to_string(hero->MaxEnergy()));
    if (hero->IsNFT()) Activate();
}

void HeroCardController::Initialize(const ParamsPtr& params) {
    auto hero = std::dynamic_pointer_cast<Hero>(params);
    if (!hero) return;
    m_Hero = hero;
    // A card is initialised again each time its group is refilled. The button and overlay go back
    // to unselected here, and the group then calls SetSelected for the cards that need it.
    if (m_Button) m_Button->SetInteractable(true);
    // Added on the first pass only; a second listener would play the sound twice for one press.
    if (!m_Initialized && m_Button)
        m_SoundListener = m_Button->OnClick().AddListener(this, &HeroCardController::PlayHeroSound);
    SetShown(m_SelectedOverlay, false);
    if (!m_Initialized) {
        if (m_Name) m_Name->SetText(hero->Name());
        if (m_Global) m_Global->SetText(hero->Global());
        SetShown(m_CryptoIndicator, hero->IsNFT());
        if (m_HeroCardImageController) m_HeroCardImageController->Initialize(hero);
        if (m_HeroCardBackgroundController) m_HeroCardBackgroundController->Initialize(hero);
        if (m_HeroCardUsageController) m_HeroCardUsageController->Initialize(hero);
    }
    // Refreshed on every pass, unlike the block above, since a hero can lose its unseen state
    // while its card lives on.
    SetShown(m_Unseen, hero->Unseen());
    m_Initialized = true;
    Activate();
}

void HeroCardController::OnDestroy() {
    if (m_Button && m_SoundListener) m_Button->OnClick().RemoveListener(m_SoundListener);
}

void HeroCardController::SetSelected() {
    SetShown(m_SelectedOverlay, true);
    if (m_Button) m_Button->SetInteractable(false);
}

void HeroCardController::PlayHeroSound() {
    if (!m_Hero || !m_AudioSource) return;
    try {
        const std::string code = m_Hero->AssetChain();
        // Characters look up their clip in one list and weapons in another; the casts give both
        // branches a common type.
        const SoundList* sounds = m_Hero->IsCharacter() ? static_cast<const SoundList*>(m_HeroSounds.Get())
                                                        : static_cast<const SoundList*>(m_ReloadSounds.Get());
        if (!sounds) return;
        m_AudioSource->SetClip(sounds->FindById(code));
        m_AudioSource->Play();
    } catch (const std::exception& failure) {
        engine::Log::Error("[heroes] no sound for hero '" + m_Hero->Id() + "': " + failure.what());
    }
}

void HeroCardController::Select() {
    // Hides the badge at once but leaves the hero's own flag alone, so the next Initialize goes by
    // that flag again.
    if (m_Hero && m_Hero->Unseen()) SetShown(m_Unseen, false);
    OnSelect.Invoke(m_Hero);
}

void HeroRarityGroupController::Initialize(std::int32_t rarity, const std::vector<HeroPtr>& heroes) {
    // Back to "all groups" without notifying, since a notification would run the filter handlers
    // while the groups are still being filled.
    if (m_Dropdown) m_Dropdown->SetValueWithoutNotify(0);
    m_Rarity = rarity;
    if (rarity >= 0 && static_cast<std::size_t>(rarity) < m_RarityLabels.size())
        SetShown(m_RarityLabels[static_cast<std::size_t>(rarity)], true);
    const std::shared_ptr<HeroesArmy> army = SharedData<HeroesArmy>::Instance().GetStored(SharedDataKeys::Army);

    std::vector<HeroPtr> ordered = heroes;
    // Moves unseen heroes to the front and keeps the order within both parts: A, B (new), C, D
    // (new) becomes B, D, A, C. Null entries land in the second part and are skipped below.
    std::stable_partition(ordered.begin(), ordered.end(), [](const HeroPtr& h) { return h && h->Unseen(); });
    const HeroArmySlot slot = HeroService::SelectedArmySlot;
    for (const HeroPtr& hero : ordered) {
        if (!hero) continue;
        bool marked = false;
        try {
            if (army) {
                const HeroPtr& character = army->Character();
                // Weapons must match the chosen character's NFT state: with an NFT character, a
                // non-NFT weapon is passed over. Characters are not filtered.
                if (character && !hero->IsCharacter() && hero->IsNFT() != character->IsNFT()) continue;
                for (const HeroPtr* own :
                     {&army->Character(), &army->Primary(), &army->Secondary(), &army->Complement()})
                    marked = marked || (*own && (*own)->Id() == hero->Id());
                // Primary and secondary may not share a model. With asset 7 as primary, another
                // hero of asset 7 is marked while the secondary slot is being filled, even though
                // its id differs; the next check does the same the other way round.
                if (slot == HeroArmySlot::SECONDARY && army->Primary())
                    marked = marked || hero->Asset() == army->Primary()->Asset();
                if (slot == HeroArmySlot::PRIMARY && army->Secondary())
                    marked = marked || hero->Asset() == army->Secondary()->Asset();
            }
        } catch (const std::exception& failure) {
            engine::Log::Error("[heroes] hero '" + hero->Id() + "' has no card: " + failure.what());
            continue;
        }
        // The lookup creates an empty entry for a new id. If the copy fails the entry stays empty,
        // and the next fill tries again.
        engine::Ref<HeroCardController>& card = m_HeroCardControllerPool[hero->Id()];
        if (!card) {
            card = Copy<HeroCardController>(m_HeroCard, "hero card");
            if (!card) continue;
            card->GetGameObject().SetName(hero->Name());
        }
        card->Initialize(hero);
        // Must follow Initialize, which clears the overlay and makes the button pressable again.
        if (marked) card->SetSelected();
    }
    if (m_Dropdown && m_FilterListeners.empty())
        m_FilterListeners.push_back(
            m_Dropdown->OnValueChanged().AddListener(this, &HeroRarityGroupController::OnValueChanged));
    Activate();
}

void HeroRarityGroupController::OnValueChanged(int value) {
    // Entry 3 matches class 2. Entry 0 gives -1, so the group is first hidden here and then shown
    // again by the last line.
    if (value - 1 == m_Rarity)
        Activate();
    else
        Deactivate();
    if (value == 0) Activate();
}

void HeroRarityGroupController::OnDestroy() {
    // The dropdown may be shared with other groups and outlive this one, so only this group's own
    // tokens are removed.
    if (m_Dropdown)
        for (engine::EventToken token : m_FilterListeners) m_Dropdown->OnValueChanged().RemoveListener(token);
    m_FilterListeners.clear();
}

void HeroGridController::Fill(Groups& groups, const Zentrik::HeroesCollection& heroes, const std::string& names) {
    for (const auto& [rarity, members] : heroes.Grouped()) {
        engine::Ref<HeroRarityGroupController>& group = groups[rarity];
        if (!group) {
            group = Copy<HeroRarityGroupController>(m_HeroRarityGroup, "rarity group");
            if (!group) continue;
            group->GetGameObject().SetName(names + std::to_string(rarity));
            // Has to be set before the group's Initialize, which resets the filter and adds its
            // listener there. A dropdown the group already has is kept.
            if (!group->m_Dropdown) group->m_Dropdown = m_RarityFilter;
        }
        group->Initialize(rarity, members);
    }
}

void HeroGridController::Initialize(const ParamsPtr& params) {
    auto heroes = std::dynamic_pointer_cast<Zentrik::HeroesCollection>(params);
    if (!heroes) return;
    Fill(m_Groups, *heroes, "Rarity");
    Controller::Initialize(params);
}

void HeroGridController::Initialize(const std::vector<ParamsPtr>& params) {
    std::shared_ptr<Zentrik::HeroesCollection> heroes;
    std::shared_ptr<NativeTypeControllerParams<HeroArmySlot>> slot;
    // The entries are recognised by type, so their order in the list does not matter.
    for (const ParamsPtr& param : params) {
        if (auto h = std::dynamic_pointer_cast<Zentrik::HeroesCollection>(param)) heroes = h;
        if (auto s = std::dynamic_pointer_cast<NativeTypeControllerParams<HeroArmySlot>>(param)) slot = s;
    }
    if (!heroes || !slot) return;
    // Hides the other slots' groups first; the groups filled below activate themselves.
    DisableCurrents(slot->Param());
    // Listed in the order of the slot enum's numeric values, so the two must change together. They
    // only name the objects in the scene, such as "PrimaryRarity2".
    static constexpr const char* kSlotNames[] = {"Character", "Primary", "Secondary", "Complement"};
    const auto index = static_cast<std::size_t>(slot->Param());
    Fill(m_SlotGroups[slot->Param()], *heroes, std::string(index < 4 ? kSlotNames[index] : "Slot") + "Rarity");
}

void HeroGridController::DisableCurrents(HeroArmySlot slot) {
    for (auto& [other, groups] : m_SlotGroups) {
        if (other == slot) continue;
        // Groups are hidden and not destroyed, so coming back to a slot reuses its cards.
        for (auto& [rarity, group] : groups)
            if (group) group->Deactivate();
    }
}

void HeroSkinController::Initialize(const std::vector<ParamsPtr>& params) {
    for (const ParamsPtr& param : params) {
        if (auto skins = std::dynamic_pointer_cast<Zentrik::HeroSkinCollection>(param)) m_HeroSkinCollection = skins;
        if (auto hero = std::dynamic_pointer_cast<Hero>(param)) m_Hero = hero;
    }
    SetShown(m_SelectSkinButton, m_HeroSkinCollection && !m_HeroSkinCollection->IsEmpty());
    // A new hero starts the cycle over, so the next press offers the first skin.
    m_CurrentSkinIndex = 0;
}

void HeroSkinController::Next() {
    if (m_HeroSkinCollection && m_HeroSkinCollection->Has(m_CurrentSkinIndex)) {
        std::shared_ptr<Zentrik::HeroSkin> skin = m_HeroSkinCollection->Get(m_CurrentSkinIndex);
        // Advanced before the event so that a listener that initialises this chooser again keeps
        // its reset to 0. With two skins the presses give skin 0, skin 1, none, then skin 0.
        ++m_CurrentSkinIndex;
        OnSkinSelected.Invoke(m_Hero, skin);
        return;
    }
    m_CurrentSkinIndex = 0;
    OnSkinSelected.Invoke(m_Hero, nullptr);
}

// Switched off, not destroyed, so the same object can be shown for another charge.
void HeroUsageAnimationController::OnEndAnimation() { GetGameObject().SetActive(false); }

}  // namespace zk
