// The platform queries, the cursor and the screen density factors game code reads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/device/Platform.hpp"
#include "engine/input/Cursor.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/render/Screen.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::Platform;
using engine::RuntimePlatform;

// Checks the device facts game code branches on: the platform and the queries derived from it, the
// cursor state, and the density figures used to scale look input. These are static settings, so a
// test changes them through a setter and reads them back through the queries. Refused values must
// leave the earlier setting in place.
class PlatformTest : public testsupport::EngineFixture {};

TEST_F(PlatformTest, TheDefaultIsTheDesktopThisRunsOn) {
    EXPECT_EQ(Platform::Current(), RuntimePlatform::LinuxPlayer);
    EXPECT_FALSE(Platform::IsMobilePlatform());
    EXPECT_TRUE(Platform::IsDesktop());
    EXPECT_EQ(Platform::GetDeviceType(), engine::DeviceType::Desktop);
}

TEST_F(PlatformTest, EachPlatformAnswersTheQueries) {
    struct Case {
        RuntimePlatform platform;
        bool mobile, android, ios, handheld, desktop;
    };
    // Columns follow the field order: mobile, android, ios, handheld, desktop. In these rows
    // handheld equals mobile and desktop is its opposite.
    const std::vector<Case> cases = {
        {RuntimePlatform::Android, true, true, false, true, false},
        {RuntimePlatform::IPhonePlayer, true, false, true, true, false},
        {RuntimePlatform::WindowsPlayer, false, false, false, false, true},
        {RuntimePlatform::OSXPlayer, false, false, false, false, true},
        {RuntimePlatform::LinuxPlayer, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Platform::Name(c.platform));
        Platform::Set(c.platform);
        EXPECT_EQ(Platform::IsMobilePlatform(), c.mobile);
        EXPECT_EQ(Platform::IsAndroid(), c.android);
        EXPECT_EQ(Platform::IsIOS(), c.ios);
        EXPECT_EQ(Platform::IsHandheld(), c.handheld);
        EXPECT_EQ(Platform::IsDesktop(), c.desktop);
        RuntimePlatform named{};
        // Name and FromName have to be inverses, so the name of each platform is turned back into
        // the same value.
        ASSERT_TRUE(Platform::FromName(Platform::Name(c.platform), named));
        EXPECT_EQ(named, c.platform);
    }
    // Starts from a real platform so that a write by the failed lookup would show: FromName
    // returns false and leaves its output argument alone.
    RuntimePlatform unchanged = RuntimePlatform::Android;
    EXPECT_FALSE(Platform::FromName("Amiga", unchanged));
    EXPECT_EQ(unchanged, RuntimePlatform::Android);
}

TEST_F(PlatformTest, CursorLockAndVisibility) {
    EXPECT_EQ(engine::Cursor::LockState(), engine::CursorLockMode::None);
    EXPECT_TRUE(engine::Cursor::Visible());
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    engine::Cursor::SetVisible(false);
    Frames(1);
    EXPECT_EQ(engine::Cursor::LockState(), engine::CursorLockMode::Locked);
    EXPECT_FALSE(engine::Cursor::Visible());
}

// A look area scales drags by reference density / (screen density x fixed-DPI factor).
TEST_F(PlatformTest, TheFixedDpiFactorAndTheScreenDensityGiveTheLookScale) {
    engine::QualitySettings::SetLevels({{"Native", 1.0f}});
    EXPECT_FLOAT_EQ(engine::QualitySettings::ResolutionScalingFixedDPIFactor(), 1.0f);
    // A result of 1 with a factor of 1 means that the screen density starts out at 440, the
    // reference density.
    EXPECT_FLOAT_EQ(440.0f / (engine::Screen::Dpi() * engine::QualitySettings::ResolutionScalingFixedDPIFactor()),
                    1.0f);
    engine::Screen::SetDpi(320);
    engine::QualitySettings::SetResolutionScalingFixedDPIFactor(0.5f);
    // 320 x 0.5 = 160, and 440 / 160 = 2.75: a lower effective density makes the same drag count
    // for more.
    EXPECT_FLOAT_EQ(440.0f / (engine::Screen::Dpi() * engine::QualitySettings::ResolutionScalingFixedDPIFactor()),
                    2.75f);

    // Zero, a negative number, NaN and infinity are each refused with an error line, hence the
    // four errors below, and the factor stays at 0.5.
    for (float bad : {0.0f, -1.0f, std::nanf(""), INFINITY})
        engine::QualitySettings::SetResolutionScalingFixedDPIFactor(bad);
    EXPECT_FLOAT_EQ(engine::QualitySettings::ResolutionScalingFixedDPIFactor(), 0.5f);
    EXPECT_EQ(Errors().size(), 4u);
}

}  // namespace
