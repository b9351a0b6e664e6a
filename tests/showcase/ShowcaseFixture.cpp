#include "showcase/ShowcaseFixture.hpp"

#include "engine/Templates.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/media/Animator.hpp"
#include "framework/AddressablesCache.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "heroes/ItemNames.hpp"

namespace showcasetest {

using engine::GameObject;

InventoryItemPtr Item(std::int32_t id, float amount, const std::string& name) {
    return std::make_shared<InventoryItem>(id, name.empty() ? "item" + std::to_string(id) : name, amount, 0, false);
}

InventoryItemPtr SkinItem(const std::string& serie, const std::string& type, const std::string& asset) {
    auto attributes = std::make_shared<Attributes>();
    if (!serie.empty()) attributes->serie = serie;
    if (!type.empty()) attributes->type = type;
    if (!asset.empty()) attributes->asset = asset;
    return std::make_shared<InventoryItem>(12, "skin", 1.0f, 0, false, attributes);
}

HeroPtr Weapon(const std::string& name, const std::string& rarity) {
    return std::make_shared<Hero>("w" + name, name, "1", "", 0, false, nullptr,
                                  std::make_shared<HeroGenetic>(rarity, "60", "2", "0", "0"), nullptr, nullptr);
}

HeroPtr Character(const std::string& name, const std::string& asset) {
    return std::make_shared<Hero>("c" + name, name, "1", "", 0, false, nullptr,
                                  std::make_shared<HeroGenetic>("0", "1", asset, "0", "0"), nullptr, nullptr);
}

std::shared_ptr<ShowCase> Showing(std::vector<InventoryItemPtr> items, std::vector<HeroPtr> heroes) {
    return std::make_shared<ShowCase>(std::make_shared<RewardCollection>(std::move(items)),
                                      std::make_shared<HeroCollection>(std::move(heroes)),
                                      std::make_shared<SkinCollection>(std::vector<std::shared_ptr<HeroSkin>>{}));
}

engine::InstantiateOptions Under(GameObject& parent) {
    engine::InstantiateOptions options;
    options.parent = &parent;
    options.active = false;
    return options;
}

void AnimationStandIn::Update() {
    if (m_Step) {
        const bool active = m_Step->GetGameObject().ActiveSelf();
        const auto& current = m_Step->m_CurrentRewardShocaseItemController;
        // The opening has played: only then is the current card still hidden.
        if (active && current && !current->GetGameObject().ActiveSelf() && !current->m_Animator->GetBool("SlideOut"))
            m_Step->OnCanInitialize();
        for (const auto& card : m_Step->m_RewardShocaseItemControllerPool) {
            if (!card || !card->GetGameObject().ActiveSelf() || !card->m_Animator->GetBool("SlideOut")) continue;
            card->m_Animator->SetBool("SlideOut", false);
            card->AnimationEnd();
            break;  // one card a frame, as the clips do
        }
        if (active && m_Step->m_Animator->GetBool("Close")) {
            m_Step->m_Animator->SetBool("Close", false);
            m_Step->OnEnded();
        }
    }
    if (m_Stage && m_Stage->GetGameObject().ActiveSelf() && m_Stage->m_HeroAnimator->GetBool("Exit"))
        m_Stage->OnAnimationEnd();
}

void ShowcaseTest::SetUp() {
    EngineFixture::SetUp();
    engine::AssetCatalogue catalogue;
    for (const char* key : {"DumbCharacter/SX/SX_03", "DumbCharacter/S0/S0_03"})
        catalogue.AddTemplate(key, [](GameObject& root) { root.AddComponent<zk::DumbCharacterController>(); },
                              {.size = 1024});
    engine::Addressables::SetCatalogue(std::move(catalogue));

    LoadScene("Main", [this](engine::Scene& scene) {
        scene.CreateGameObject("ItemNames").AddComponent<ItemNames>();
        scene.CreateGameObject("Cache").AddComponent<zk::AddressablesCache>();
        GameObject& canvas = scene.CreateGameObject("Canvas");
        GameObject& root = GameObject::Create("ShowCase", &canvas);
        camera = &GameObject::Create("ShowcaseCamera", &root).AddComponent<engine::Camera>();
        camera->SetEnabled(false);

        GameObject& stepObject = GameObject::Create("Rewards", &root);
        step = &stepObject.AddComponent<RewardShowcaseController>();
        step->m_Animator = &stepObject.AddComponent<engine::Animator>();
        GameObject& card = *engine::Templates::InstantiateFrom(
            "Card",
            [](GameObject& object) {
                auto& controller = object.AddComponent<RewardShowcaseItemController>();
                controller.m_Animator = &object.AddComponent<engine::Animator>();
                controller.m_RewardAmount = &GameObject::Create("Amount", &object).AddComponent<engine::Text>("");
                controller.m_RewardBackgroundImage =
                    &GameObject::Create("Background", &object).AddComponent<engine::Image>();
                RewardShowcaseSettings fallback;
                fallback.m_BackgroundColor = engine::Color::Black();
                RewardShowcaseSettings gems;
                gems.m_RewardId = 5;
                gems.m_BackgroundColor = engine::Color::Red();
                controller.m_RewardSettings = {fallback, gems};
            },
            Under(stepObject));
        step->m_RewardShowcaseItem = &card;
        stepObject.SetActive(false);

        GameObject& stageObject = GameObject::Create("Hero", &root);
        stage = &stageObject.AddComponent<HeroShowcaseController>();
        stage->m_HeroAnimator = &GameObject::Create("Model", &stageObject).AddComponent<engine::Animator>();
        stage->m_CanvasAnimator = &stageObject.AddComponent<engine::Animator>();
        stage->m_HeroName = &GameObject::Create("Name", &stageObject).AddComponent<engine::Text>("");
        weaponDisplay = &GameObject::Create("Weapon", &stageObject);
        weaponDisplay->SetActive(false);
        stage->m_ConfigureDumbWeapon = weaponDisplay;
        stage->m_Parent = &GameObject::Create("Figures", &stageObject).GetTransform();
        stageObject.SetActive(false);

        GameObject& counterObject = GameObject::Create("Remaining", &root);
        counter = &counterObject.AddComponent<RewardShowcaseRemainingController>();
        counter->m_RemainingAmount = &counterObject.AddComponent<engine::Text>("");

        GameObject& summaryObject = GameObject::Create("Summary", &root);
        summary = &summaryObject.AddComponent<ResumeShowcaseListController>();
        GameObject& row = *engine::Templates::InstantiateFrom(
            "Row",
            [](GameObject& object) {
                object.AddComponent<ResumeItemController>().m_RewardAmount = &object.AddComponent<engine::Text>("");
            },
            Under(summaryObject));
        GameObject& heroRow = *engine::Templates::InstantiateFrom(
            "HeroRow",
            [](GameObject& object) {
                object.AddComponent<ResumeHeroController>().m_HeroName = &object.AddComponent<engine::Text>("");
            },
            Under(summaryObject));
        summary->m_ResumeRewardItemTemplate = &row;
        summary->m_ResumeHeroItemTemplate = &heroRow;

        sequence = &root.AddComponent<ShowCaseController>();
        sequence->m_RewardShowcaseController = step;
        sequence->m_HeroShowcaseController = stage;
        sequence->m_RewardShowcaseRemainingController = counter;
        sequence->m_ResumeShowcaseListController = summary;
        sequence->m_ShowcaseCamera = camera;

        service = &scene.CreateGameObject("ShowCaseService").AddComponent<ShowCaseService>();
        service->m_ShowCaseController = sequence;
        auto& standIn = scene.CreateGameObject("Animations").AddComponent<AnimationStandIn>();
        standIn.m_Step = step;
        standIn.m_Stage = stage;
    });
    Frames(1);

    m_Tokens.push_back(ShowCaseController::OnShowCaseEnded.Add([this] { ++ended; }));
    m_Tokens.push_back(RewardShowcaseController::OnNext.Add([this] { ++cardsRevealed; }));
    m_Tokens.push_back(HeroShowcaseController::OnNext.Add([this] { ++heroesRevealed; }));
    m_Tokens.push_back(HeroShowcaseController::OnPoolEnded.Add([this] { ++stagePoolEnded; }));
}

void ShowcaseTest::TearDown() {
    ShowCaseController::OnShowCaseEnded.Remove(m_Tokens[0]);
    RewardShowcaseController::OnNext.Remove(m_Tokens[1]);
    HeroShowcaseController::OnNext.Remove(m_Tokens[2]);
    HeroShowcaseController::OnPoolEnded.Remove(m_Tokens[3]);
    EngineFixture::TearDown();
}

void ShowcaseTest::TapNext() {
    const bool onScreen = Until([this] {
        if (sequence->HasRewards()) {
            auto& card = step->m_CurrentRewardShocaseItemController;
            return card && card->GetGameObject().ActiveSelf() && !card->m_Animator->GetBool("SlideOut");
        }
        return stage->GetGameObject().ActiveSelf() && !stage->m_HeroAnimator->GetBool("Exit");
    });
    ASSERT_TRUE(onScreen) << "no reveal came on screen";
    if (sequence->HasRewards())
        revealed.push_back(step->m_CurrentRewardShocaseItemController->m_RewardAmount->GetText());
    else
        revealed.push_back(stage->m_HeroName->GetText());
    sequence->Next();
}

}  // namespace showcasetest
