/*
 * Shows a list of heroes one after another on a stage whose pace is set by its animations.
 * Initialize presents the first hero; Next and Exit merely start the leave animation, and
 * OnAnimationEnd then moves to the following hero or ends the pool. Presenting is asynchronous,
 * because a character's figure has to be loaded first, while a weapon is ready at once. Code that
 * resumes after a load therefore checks m_Showing, which numbers the showcases, and m_Resume,
 * which marks a skip, before it touches the stage.
 */
#include "shop/HeroShowcaseController.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Log.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "framework/AddressablesCache.hpp"
#include "heroes/HeroesArmy.hpp"

namespace zk::Zentrik {

void HeroShowcaseContainerController::Initialize(const ParamsPtr& params) {
    Controller::Initialize(params);
    auto hero = std::dynamic_pointer_cast<Hero>(params);
    if (!hero || !m_ContainerTransform) return;
    m_ContainerTransform->SetPosition(hero->IsCharacter() ? m_CharacterPosition : m_WeaponPosition);
}

void HeroShowcaseRarityBackgroundController::Initialize(const ParamsPtr& params) {
    auto hero = std::dynamic_pointer_cast<Hero>(params);
    if (!hero) return;
    const int rarity = hero->RarityId();
    auto entry =
        std::find_if(m_HeroRarityBackgrounds.begin(), m_HeroRarityBackgrounds.end(),
                     [rarity](const HeroRarityBackground& e) { return static_cast<int>(e.Rarity()) == rarity; });
    // A skin decides the background before rarity does, while the glow follows rarity in both
    // cases. Without an entry for the rarity, the colours not set here stay as they were.
    if (m_Background) {
        if (hero->HasSkin())
            m_Background->SetColor(m_SkinBackground);
        else if (entry != m_HeroRarityBackgrounds.end())
            m_Background->SetColor(entry->BackgroundColor());
    }
    if (m_Glow && entry != m_HeroRarityBackgrounds.end()) m_Glow->SetColor(entry->GlowColor());
}

void HeroShowcaseController::SetLayerRecursively(engine::GameObject* object, int layer) {
    if (object) object->SetLayerRecursively(layer);
}

void HeroShowcaseController::SetExit(bool value) {
    if (m_HeroAnimator) m_HeroAnimator->SetBool("Exit", value);
    if (m_CanvasAnimator) m_CanvasAnimator->SetBool("Exit", value);
}

void HeroShowcaseController::Initialize(const ParamsPtr& params) {
    auto collection = std::dynamic_pointer_cast<HeroCollection>(params);
    if (!collection) {
        engine::Log::Error("[showcase] the hero stage needs a HeroCollection");
        return;
    }
    m_Resume = false;
    m_SkipEnded = false;
    // Raised before Present copies it, so a load left over from the previous showcase no longer
    // matches: one started under 4 finds 5 and stops.
    ++m_Showing;
    m_Heros = collection->Heros();
    m_Index = 0;
    if (m_Heros.empty()) return;
    m_CurrentHero = m_Heros.front();
    SetExit(false);
    Present(this, m_CurrentHero, true);
}

// Stages the hero first and shows the stage afterwards, so it does not appear with the previous
// figure on it. The number of the showcase is copied before the wait, and self is tested after it
// because the object may have been destroyed meanwhile. If staging throws, the lines that show the
// stage are not reached.
engine::FireAndForget HeroShowcaseController::Present(engine::Ref<HeroShowcaseController> self, HeroPtr hero,
                                                      bool first) {
    const std::uint64_t showing = self->m_Showing;
    auto staging = self->SetHero(std::move(hero));
    co_await staging;
    // Gone, skipped, or another showcase's stage by now.
    if (!self || self->m_Resume || self->m_Showing != showing) co_return;
    if (first && self->m_HeroContainer) self->m_HeroContainer->SetActive(true);
    self->Activate();
    if (self->m_HeroAnimator) self->m_HeroAnimator->GetGameObject().SetActive(true);
}

namespace {

// The figure of a character hero on the stage, from its addressable template.
engine::Task<void> StageFigure(engine::Ref<HeroShowcaseController> self, HeroPtr hero, std::uint64_t showing) {
    AddressablesCache* cache = AddressablesCache::Instance();
    if (!cache) throw std::runtime_error("[showcase] no addressables cache for the stage figure");
    const std::string key = DumbCharacterController::TemplateKey(*hero);
    auto load = cache->LoadTask(key);
    AddressablesCache::TemplatePtr figure = co_await load;
    // Repeats the check made in Present because this coroutine resumes first; without it a late
    // figure would replace the one of the current showcase.
    if (!self || self->m_Resume || self->m_Showing != showing) co_return;
    if (!figure) throw std::runtime_error("[showcase] the stage figure '" + key + "' did not load");
    // The old figure is destroyed once the new template is there, so a failed load leaves it in
    // place. Clearing the reference next keeps the exits below from leaving it on a destroyed
    // object.
    if (self->m_DumbCharacterController) engine::Destroy(&self->m_DumbCharacterController->GetGameObject());
    self->m_DumbCharacterController = nullptr;
    engine::InstantiateOptions options;
    if (self->m_Position) {
        options.position = self->m_Position->Position();
        options.rotation = self->m_Position->Rotation();
    }
    if (self->m_Parent) options.parent = &self->m_Parent->GetGameObject();
    engine::GameObject* copy = figure->Instantiate(options);
    if (!copy) co_return;  // the template's builder failed and said so
    HeroShowcaseController::SetLayerRecursively(copy, HeroShowcaseController::kShowcaseLayer);
    auto* character = copy->GetComponent<DumbCharacterController>();
    if (!character) throw std::runtime_error("[showcase] the stage figure '" + key + "' carries no figure widget");
    self->m_DumbCharacterController = character;
    character->Initialize(std::make_shared<HeroesArmy>(hero, nullptr, nullptr, nullptr));
    // Undoes what SetHero does for a weapon, since both kinds share the stage.
    if (self->m_ConfigureDumbWeapon) self->m_ConfigureDumbWeapon->SetActive(false);
    self->m_WeaponHero = nullptr;
    copy->SetActive(true);
}

}  // namespace

// Fills in the name, place and background at once, then splits: a character returns a task that is
// still loading, a weapon returns a finished one, so Present can await either in the same way. The
// hero must not be null, as it is dereferenced here without a test.
engine::Task<void> HeroShowcaseController::SetHero(HeroPtr hero) {
    if (m_HeroShowcaseContainerController) m_HeroShowcaseContainerController->Initialize(hero);
    if (m_HeroName) m_HeroName->SetText(hero->Name());
    if (m_HeroShowcaseRarityBackgroundController) m_HeroShowcaseRarityBackgroundController->Initialize(hero);
    if (hero->IsCharacter()) return StageFigure(this, std::move(hero), m_Showing);
    m_WeaponHero = hero;
    if (m_ConfigureDumbWeapon) m_ConfigureDumbWeapon->SetActive(true);
    // The figure is hidden and not destroyed; StageFigure disposes of it when the next character
    // arrives.
    if (m_DumbCharacterController) m_DumbCharacterController->GetGameObject().SetActive(false);
    return engine::Task<void>::CompletedTask();
}

void HeroShowcaseController::Next() { SetExit(true); }

void HeroShowcaseController::Exit() { SetExit(true); }

void HeroShowcaseController::Exit(bool clear) {
    if (clear) {
        m_Heros.clear();
        // Makes a figure that is still loading give up when it resumes, and sends OnAnimationEnd
        // down its skip branch.
        m_Resume = true;
    }
    Exit();
    // Nothing on the stage yet (the first figure still loading): no leave animation will call back.
    if (clear && !GetGameObject().ActiveSelf()) OnAnimationEnd();
}

void HeroShowcaseController::End() {
    OnPoolEnded.Invoke();
    m_OnPoolEnded.Invoke();
}

void HeroShowcaseController::OnAnimationEnd() {
    GetGameObject().SetActive(false);
    if (m_HeroAnimator) m_HeroAnimator->GetGameObject().SetActive(false);
    // Reset while the stage is hidden, so the next hero does not come up already leaving.
    SetExit(false);
    if (m_Resume) {
        // A skip ends the stage as its last hero would, once, so the showcase finishes and what waits for
        // its end follows.
        if (m_SkipEnded) return;
        // Set before End, because a listener may start a new showcase whose Initialize clears this
        // flag; setting it afterwards would overwrite that.
        m_SkipEnded = true;
        m_Index = 0;
        End();
        return;
    }
    ++m_Index;
    // Raised before the size check, so the last hero is counted too: three heroes give three
    // notices, and the third moves the index to 3 and ends the pool.
    OnNext.Invoke();
    if (m_Index >= static_cast<int>(m_Heros.size())) {
        // Reset before the notices: a listener may start the next showcase's stage.
        m_Index = 0;
        m_Heros.clear();
        End();
        return;
    }
    m_CurrentHero = m_Heros[static_cast<std::size_t>(m_Index)];
    Present(this, m_CurrentHero, false);
}

}  // namespace zk::Zentrik
