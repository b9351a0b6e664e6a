// The lobby's showcase overlay with its clips, played as the player does: tapping next, or skipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ShowcaseContent.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Widgets.hpp"
#include "heroes/ItemNames.hpp"
#include "showcase/ShowcaseFixture.hpp"
#include "support/EngineFixture.hpp"

namespace showcasetest {
namespace {

class ShowcaseOverlayTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LoadScene("Main", [this](engine::Scene& scene) {
            scene.CreateGameObject("ItemNames").AddComponent<ItemNames>();
            canvas = &scene.CreateGameObject("Canvas");
            service = &content::BuildShowcase(*canvas);
        });
        Frames(1);
        token = ShowCaseController::OnShowCaseEnded.Add([this] { ++ended; });
    }
    void TearDown() override {
        ShowCaseController::OnShowCaseEnded.Remove(token);
        EngineFixture::TearDown();
    }

    engine::GameObject* Find(const std::string& path) const {
        engine::Transform* found = canvas->GetTransform().Find(path);
        return found ? &found->GetGameObject() : nullptr;
    }
    std::string TextOf(const std::string& path) const {
        engine::GameObject* object = Find(path);
        auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : "<none>";
    }
    // Clicks Next until the showcase ends, noting what each tap left on screen.
    void TapThrough(std::vector<std::string>& seen, int maxTaps = 10) {
        auto* next = Find("ShowCase/Next")->GetComponent<engine::Button>();
        for (int tap = 0; tap < maxTaps && ended == 0; ++tap) {
            Seconds(1.0f);  // every clip has played
            if (ended) break;
            auto* sequence = Find("ShowCase")->GetComponent<ShowCaseController>();
            auto* step = sequence->m_RewardShowcaseController.Get();
            if (sequence->HasRewards() && step->m_CurrentRewardShocaseItemController)
                seen.push_back(step->m_CurrentRewardShocaseItemController->m_RewardAmount->GetText());
            else
                seen.push_back(TextOf("ShowCase/Hero/Name"));
            next->Click();
        }
        Seconds(1.0f);
    }

    engine::GameObject* canvas = nullptr;
    ShowCaseService* service = nullptr;
    int ended = 0;
    engine::EventToken token = 0;
};

TEST_F(ShowcaseOverlayTest, TheClipsCarryTheRevealFromCardToCardToHeroAndTheEnd) {
    service->Execute(Showing({Item(5, 100), Item(1, 2.5f)}, {Weapon("RIFLE")}));
    EXPECT_EQ(TextOf("ShowCase/Remaining"), "3");
    std::vector<std::string> seen;
    TapThrough(seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"100", "2.5", "RIFLE"}));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(TextOf("ShowCase/Remaining"), "0");
    EXPECT_FALSE(Find("ShowCase")->ActiveSelf());
}

TEST_F(ShowcaseOverlayTest, SkippingOnTheStageEndsTheShowcaseAndTheNextOnePlays) {
    service->Execute(Showing({}, {Weapon("A"), Weapon("B")}));
    Seconds(1.0f);
    Find("ShowCase/Skip")->GetComponent<engine::Button>()->Click();
    Seconds(1.0f);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Find("ShowCase/ShowcaseCamera")->GetComponent<engine::Camera>()->Enabled());

    ended = 0;
    service->Execute(Showing({Item(5, 7)}));
    std::vector<std::string> seen;
    TapThrough(seen);
    EXPECT_EQ(seen, std::vector<std::string>{"7"});
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace showcasetest
