// The blinding overlay's fade: nothing fades within 0.05 s of the flash, then each fade step scales the alpha by
// what is left of the following second, and the overlay goes once clear; nothing fades while the shared vision
// switch is off.
#include <gtest/gtest.h>

#include "characters/status/BlindDebuff.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Widgets.hpp"
#include "support/EngineFixture.hpp"

namespace {

class BlindDebuffTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        engine::GameObject& overlay = engine::GameObject::Create("Blind");
        image = &overlay.AddComponent<engine::Image>();
        blind = &overlay.AddComponent<zk::BlindDebuff>();
        blind->m_FlashDisplayTime = static_cast<float>(engine::Time::GameTime());
        zk::BlindDebuff::vision = true;
    }
    void TearDown() override {
        zk::BlindDebuff::vision = true;
        EngineFixture::TearDown();
    }
    engine::Image* image = nullptr;
    zk::BlindDebuff* blind = nullptr;
};

TEST_F(BlindDebuffTest, TheOverlayFadesAfterTheFlashAndGoesOnceClear) {
    Frames(1);
    blind->FadeOut();
    EXPECT_FLOAT_EQ(image->GetColor().a, 1);
    Seconds(0.5f - kFrame);
    blind->FadeOut();
    EXPECT_NEAR(image->GetColor().a, 0.55f, 1e-3f);
    EXPECT_TRUE(image->Enabled());
    Seconds(0.6f);
    blind->FadeOut();
    EXPECT_LE(image->GetColor().a, 0);
    EXPECT_FALSE(image->Enabled());
}

TEST_F(BlindDebuffTest, NothingFadesWhileVisionIsOff) {
    zk::BlindDebuff::vision = false;
    Seconds(3);
    blind->FadeOut();
    EXPECT_FLOAT_EQ(image->GetColor().a, 1);
    EXPECT_TRUE(image->Enabled());
}

}  // namespace
