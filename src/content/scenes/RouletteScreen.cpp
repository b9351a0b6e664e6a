/*
 * Puts together the roulette pop-up with its wheel, its offer panel and the services for ticket
 * spins and advert spins. The two spin services work on the same wheel and pop-up and reach their
 * use cases through the shared injector. They sit on an inactive object until their references are
 * set. The use cases share a repository made here, and a profile finder is added if the injector
 * has none yet.
 */
#include "content/scenes/RouletteScreen.hpp"

#include "backend/APIRequest.hpp"
#include "content/scenes/RewardScreenParts.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/RewardTrackUseCases.hpp"
#include "shop/RouletteController.hpp"
#include "shop/roulette/RouletteServices.hpp"

namespace content {

using engine::GameObject;
using namespace parts;
using namespace zk::Zentrik;

namespace {

// Builder of the wheel's slot template. The image sits on the slot itself and the amount on a
// child label.
void BuildSlot(GameObject& slot) {
    slot.SetName("Slot");
    auto& controller = slot.AddComponent<RouletteRewardController>();
    controller.m_RewardImage = &slot.AddComponent<engine::Image>();
    controller.m_RewardAmount = &Label(slot, "Amount", "");
}

}  // namespace

void BuildRouletteScreen(GameObject& canvas, GameObject& services, zk::DependencyInjector& injector,
                         zk::RewardedAdService* adverts) {
    GameObject& cases = GameObject::Create("RouletteUseCases", &services);
    auto& profiles = cases.AddComponent<zk::APIProfileRepository>();
    profiles._request = services.GetComponent<zk::APIRequest>();
    auto& finder = cases.AddComponent<RouletteRewardFinder>();
    auto& claimer = cases.AddComponent<RouletteRewardClaimer>();
    auto& signature = cases.AddComponent<RouletteAdSignatureFinder>();
    auto& adClaimer = cases.AddComponent<RouletteAdClaimer>();
    for (ProfileRewardUseCase* useCase :
         {static_cast<ProfileRewardUseCase*>(&finder), static_cast<ProfileRewardUseCase*>(&claimer),
          static_cast<ProfileRewardUseCase*>(&signature), static_cast<ProfileRewardUseCase*>(&adClaimer)}) {
        useCase->m_Repository = &profiles;
        injector.m_Injections.emplace_back(useCase);
    }
    // Another screen may have put a profile finder into the injector already, in which case that
    // one is kept. Otherwise the new finder works over the same repository as the roulette use
    // cases.
    if (!injector.Get<zk::ProfileFinder>()) {
        auto& profile = cases.AddComponent<zk::ProfileFinder>();
        profile.m_ProfileRepository = &profiles;
        injector.m_Injections.emplace_back(&profile);
    }

    zk::PopupManager& popup = ScreenPopup(canvas, "RoulettePopup", "Roulette");
    GameObject& box = *popup.m_PopupContainer;

    GameObject& wheelObject = GameObject::Create("Wheel", &box);
    auto& wheel = wheelObject.AddComponent<RouletteController>();
    wheel.m_RewardControllerParent = &wheelObject.GetTransform();
    // The hidden original is placed under the wheel, which is also the parent given for the slots.
    // Code that walks the wheel's children will therefore meet the original as well.
    wheel.m_RewardControllerTemplate = &PlacedTemplate("RouletteSlot", BuildSlot, wheelObject);
    // Slot i stands at -45 i degrees: the wheel turned by +45 i brings it under the pointer.
    for (int i = 0; i < 8; ++i) wheel.m_RewardRotations.push_back(45.0f * static_cast<float>(i));
    wheel.m_SpinButton = &Button(box, "Spin", "Spin");
    wheel.m_SeeAdButton = &Button(box, "SeeAd", "Watch an advert to spin");
    // Both spin buttons exist from the start, but the advert one is hidden, so the plain spin
    // button is what shows at first.
    wheel.m_SeeAdButton->GetGameObject().SetActive(false);

    // Hidden until the profile says what is on offer.
    GameObject& availability = Panel(box, "Availability", false);
    auto& offer = availability.AddComponent<RouletteAvailabilityController>();
    offer.m_AvailableCounter = &Panel(availability, "Tickets", false);
    offer.m_AvailableCounterText = &Label(*offer.m_AvailableCounter, "Count", "");
    offer.m_AdAvailable = &Panel(availability, "Advert", false);
    Label(*offer.m_AdAvailable, "Label", "Free spin with an advert");
    offer.m_RouletteController = &wheel;

    // The services wait, inactive, until their fields are set.
    GameObject& logic = Panel(box, "Logic", false);
    auto& tickets = logic.AddComponent<RouletteService>();
    tickets.m_DependencyInjector = &injector;
    tickets.m_RouletteController = &wheel;
    tickets.m_RoulettePopupManager = &popup;
    auto& advertSpins = logic.AddComponent<RouletteAdService>();
    advertSpins.m_DependencyInjector = &injector;
    // The advert service is made by the caller and stored here as passed in; this function does
    // not check it.
    advertSpins.m_RewardedAdService = adverts;
    advertSpins.m_RouletteAvailabilityController = &offer;
    advertSpins.m_RouletteController = &wheel;
    advertSpins.m_RoulettePopupManager = &popup;
    // This is the same button the wheel holds, so the wheel and the advert service can both change
    // its state.
    advertSpins.m_SeeAdButton = wheel.m_SeeAdButton;
    advertSpins.m_LoadingAd = &Panel(box, "LoadingAd", false);
    logic.AddComponent<RouletteRewardService>();
    OnClick(*wheel.m_SpinButton, tickets, &RouletteService::Claim);
    OnClick(*wheel.m_SeeAdButton, advertSpins, &RouletteAdService::SeeAd);
    // Sets the flag of the logic object itself. Its parent is the pop-up's container, which was
    // created closed.
    logic.SetActive(true);

    // This screen makes its own opening button directly on the canvas and does not look one up in
    // the menu.
    OnClick(Button(canvas, "Roulette", "Roulette"), popup, &zk::PopupManager::Open);
}

}  // namespace content
