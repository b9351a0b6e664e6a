/*
 * Steps five small UI components through the engine fixture and checks what they leave in
 * transforms, labels, images, the log and the application state. The heartbeat tests share one
 * helper that builds an enlarged object and another that steps frames and keeps the largest scale,
 * so a beat is judged by its peak within a time window and not by an exact frame. Label tests that
 * depend on waking wire up the public fields inside the scene-building callback, because the
 * components read them when they wake. Time moves only when a test steps it, so each window starts
 * where the one before it ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/ActualizarComponente.hpp"
#include "framework/HeartbeatEffect.hpp"
#include "framework/QuitApplication.hpp"
#include "framework/SliderController.hpp"
#include "framework/ZentrikVersion.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Vector3;

class SmallWidgetTest : public testsupport::EngineFixture {
protected:
    // A heartbeat on an object of scale 2, started by the next frame.
    zk::HeartbeatEffect& Heart(bool animate, float duration = 1.0f) {
        GameObject& object = GameObject::Create("Heart");
        // Resting at 2 and not 1 shows that the pulse multiplies the object's own scale: the
        // expected peak of 2.3 is 2 x 1.15.
        object.GetTransform().SetLocalScale({2, 2, 2});
        auto& heart = object.AddComponent<zk::HeartbeatEffect>();
        // These fields are set after AddComponent but before any frame is stepped, which is early
        // enough because the pulse starts with the next frame.
        heart.m_Animate = animate;
        heart.animationDuration = duration;
        return heart;
    }
    static float ScaleX(const zk::HeartbeatEffect& heart) { return heart.GetTransform().LocalScale().x; }
    // The largest x scale over `seconds`.
    float PeakOver(const zk::HeartbeatEffect& heart, float seconds) {
        float peak = 0;
        for (float t = 0; t < seconds; t += kFrame) {
            // The frame is stepped before the scale is read, so the scale on entry does not count.
            // The call also uses up the time it measures.
            Frames(1);
            peak = std::max(peak, ScaleX(heart));
        }
        return peak;
    }
};

TEST_F(SmallWidgetTest, AHeartbeatThatStartsOffNeverAnimates) {
    EmptyScene();
    auto& heart = Heart(false);
    Frames(1);
    heart.m_Animate = true;  // too late: the pulse ended for good
    EXPECT_EQ(PeakOver(heart, 2.0f), 2.0f);
    EXPECT_EQ(heart.originalScale, (Vector3{2, 2, 2}));
}

TEST_F(SmallWidgetTest, AHeartbeatBeatsTwiceThenRestsEachCycle) {
    EmptyScene();
    auto& heart = Heart(true);
    // Starts the pulse; the times below count from here. The windows are 0 to 0.2 s, then 0.3 to
    // 0.5 s, a look at 0.7 s, and 1.3 to 1.5 s.
    Frames(1);
    // First beat peaks at 0.14 s, back at 0.28 s; second beat peaks at 0.42 s, back at 0.56 s; rest to 1.31 s.
    EXPECT_NEAR(PeakOver(heart, 0.2f), 2.3f, 0.03f);
    Seconds(0.1f);
    // At about 0.3 s the second beat has just begun, hence the wide tolerance.
    EXPECT_NEAR(ScaleX(heart), 2.0f, 0.2f);
    EXPECT_NEAR(PeakOver(heart, 0.2f), 2.3f, 0.03f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(ScaleX(heart), 2.0f);  // resting
    // Moves to about 1.3 s. The next cycle starts at 1.31 s and peaks 0.14 s later, at 1.45 s,
    // inside the last window.
    Seconds(0.6f);
    EXPECT_NEAR(PeakOver(heart, 0.2f), 2.3f, 0.03f);  // the next cycle
}

TEST_F(SmallWidgetTest, ClearingAnimateFinishesTheCycleThenStops) {
    EmptyScene();
    auto& heart = Heart(true);
    Frames(1);
    Seconds(0.1f);
    heart.m_Animate = false;
    EXPECT_NEAR(PeakOver(heart, 0.5f), 2.3f, 0.03f);  // the cycle goes on
    // Moves from 0.6 s to 1.4 s, past the cycle's end at 1.31 s. The 1.5 s window that follows is
    // longer than a cycle, so another beat would be seen.
    Seconds(0.8f);
    EXPECT_EQ(PeakOver(heart, 1.5f), 2.0f);
    EXPECT_EQ(heart.RunningRoutineCount(), 0u);
}

TEST_F(SmallWidgetTest, AHeartbeatWithoutAPositiveDurationStopsWithAnErrorLine) {
    EmptyScene();
    // NaN compares false with everything, so a test for `duration <= 0` alone would let it
    // through.
    for (float duration : {0.0f, -1.0f, std::nanf("")}) {
        auto& heart = Heart(true, duration);
        Frames(2);
        EXPECT_EQ(ScaleX(heart), 2.0f) << duration;
        EXPECT_EQ(heart.RunningRoutineCount(), 0u) << duration;
        engine::Destroy(&heart.GetGameObject());
    }
    EXPECT_TRUE(Logged("[heartbeat]"));
}

TEST_F(SmallWidgetTest, TheSliderLabelShowsTheFactorizedOrRawValue) {
    EmptyScene();
    struct Case {
        float value;
        float factor;
        bool factorize;
        const char* shown;
    };
    // Factorized values are multiplied, then rounded with ties going to the even neighbour: 0.25 x
    // 10 = 2.5 gives 2, while 0.75 x 10 = 7.5 gives 8. Without factorizing, the factor is ignored.
    const Case cases[] = {
        {0.25f, 10, true, "2"}, {0.75f, 10, true, "8"}, {0.25f, 10, false, "0.25"}, {2.5f, 1, true, "2"},
        {3.5f, 1, true, "4"},   {0.04f, 10, true, "0"}, {1.0f, 100, true, "100"},   {0.0f, 10, true, "0"},
    };
    // An inactive object: the controller does not wake, only its formatting is asked.
    GameObject& object = GameObject::Create("Volume");
    object.SetActive(false);
    auto& controller = object.AddComponent<zk::SliderController>();
    for (const Case& c : cases) {
        controller.m_TextFactor = c.factor;
        controller.m_Factorize = c.factorize;
        EXPECT_EQ(controller.FormatValue(c.value), c.shown) << c.value << " x " << c.factor << " " << c.factorize;
    }
}

TEST_F(SmallWidgetTest, TheSliderLabelFollowsTheSliderUntilTheControllerGoes) {
    LoadScene("Settings", [](engine::Scene& scene) {
        GameObject& object = scene.CreateGameObject("Volume");
        auto& slider = object.AddComponent<engine::Slider>();
        slider.SetValueWithoutNotify(0.5f);
        auto& label = GameObject::Create("Value", &object).AddComponent<engine::Text>();
        GameObject& controllerObject = GameObject::Create("Controller", &object);
        auto& controller = controllerObject.AddComponent<zk::SliderController>();
        controller.m_Slider = &slider;
        controller.m_SliderValue = &label;
        controller.m_TextFactor = 10;
    });
    auto* slider = GameObject::Find("Volume")->GetComponent<engine::Slider>();
    auto* label = GameObject::Find("Volume/Value")->GetComponent<engine::Text>();
    auto* controller = GameObject::Find("Volume/Controller")->GetComponent<zk::SliderController>();
    // 0.5 x 10 = 5. Nothing here sets m_Factorize, so this also shows that factorizing is on by
    // default.
    EXPECT_EQ(label->GetText(), "5");  // the value when it woke
    slider->SetValue(0.75f);
    EXPECT_EQ(label->GetText(), "8");

    int announced = 0;
    auto token = zk::Controller::OnControllerLoaded.Add([&](zk::Controller&) { ++announced; });
    controller->Initialize(zk::ParamsPtr());
    EXPECT_EQ(announced, 0);
    // The event is static and the listener captures a local by reference, so it has to be removed
    // before the test returns.
    zk::Controller::OnControllerLoaded.Remove(token);

    engine::Destroy(&controller->GetGameObject());
    Frames(1);
    EXPECT_EQ(slider->OnValueChanged().ListenerCount(), 0u);
    // A controller still listening would now write 1 (0.1 x 10) over the 8.
    slider->SetValue(0.1f);
    EXPECT_EQ(label->GetText(), "8");
}

TEST_F(SmallWidgetTest, ASliderControllerWithoutASliderSaysSo) {
    EmptyScene();
    GameObject::Create("Lonely").AddComponent<zk::SliderController>();
    EXPECT_TRUE(Logged("[slider] 'Lonely': no slider is set"));
}

TEST_F(SmallWidgetTest, TheVersionLabelShowsTheApplicationVersion) {
    // Set before the scene loads, since the label is filled in during loading.
    engine::Application::SetVersion("2.4.3");
    LoadScene("Auth", [](engine::Scene& scene) {
        GameObject& object = scene.CreateGameObject("Version");
        auto& label = object.AddComponent<engine::Text>();
        object.AddComponent<zk::ZentrikVersion>().m_VersionText = &label;
        scene.CreateGameObject("NoLabel").AddComponent<zk::ZentrikVersion>();
    });
    EXPECT_EQ(GameObject::Find("Version")->GetComponent<engine::Text>()->GetText(), "2.4.3");
    EXPECT_TRUE(Logged("[version] 'NoLabel': no version label is set"));
}

TEST_F(SmallWidgetTest, TheImageFollowsTheFlagEveryFrame) {
    EmptyScene();
    GameObject& target = GameObject::Create("Icon");
    auto& image = target.AddComponent<engine::Image>("none");
    auto& updater = GameObject::Create("Updater").AddComponent<zk::ActualizarComponente>();
    updater.m_Componente = &target;
    updater.m_SpriteVerdadero = "on";
    updater.m_SpriteFalso = "off";
    // m_Comprobante has not been set yet, so "on" also shows that the flag starts out true.
    Frames(1);
    EXPECT_EQ(image.SpriteId(), "on");
    updater.m_Comprobante = false;
    Frames(1);
    EXPECT_EQ(image.SpriteId(), "off");
}

TEST_F(SmallWidgetTest, AnImageUpdaterWithoutAnImageLogsOnce) {
    EmptyScene();
    auto& updater = GameObject::Create("Updater").AddComponent<zk::ActualizarComponente>();
    updater.m_Componente = &GameObject::Create("NoImage");
    // Five frames and one error: the message is not repeated for each frame.
    Frames(5);
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Logged("ActualizarComponente on 'Updater'"));
}

TEST_F(SmallWidgetTest, QuitEndsTheApplication) {
    EmptyScene();
    auto& quit = GameObject::Create("Quit").AddComponent<zk::QuitApplication>();
    quit.Quit();
    EXPECT_TRUE(engine::Application::IsQuitting());
}

}  // namespace
