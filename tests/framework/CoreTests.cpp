/*
 * Checks the typed key-value store behind Core, then the events a Controller raises and the small
 * records passed to it. Stored values are written and read through templates chosen by type, so
 * the tests look at what happens when the key is absent, when one type is read as another, and
 * when the type has no support. The controller test listens at class level and on one instance,
 * and expects that order on each Initialize.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.hpp"
#include "framework/Controller.hpp"
#include "support/EngineFixture.hpp"

namespace {

using zk::Core;

class CoreTest : public testsupport::EngineFixture {};

TEST_F(CoreTest, AbsentKeysReadTheAbsentValueOrTheDefault) {
    EXPECT_EQ(Core::GetStoredValue<std::string>("s"), "");
    EXPECT_EQ(Core::GetStoredValue<int>("i"), 0);
    EXPECT_EQ(Core::GetStoredValue<float>("f"), 0.0f);
    EXPECT_FALSE(Core::GetStoredValue<bool>("b"));
    EXPECT_EQ(Core::GetStoredValue<std::string>("s", std::string("x")), "x");
    EXPECT_EQ(Core::GetStoredValue<int>("i", 7), 7);
    EXPECT_EQ(Core::GetStoredValue<float>("f", 1.5f), 1.5f);
    EXPECT_FALSE(Core::GetStoredValue<bool>("b", true));  // a bool read takes no default
}

TEST_F(CoreTest, BoolAndIntShareOneEncoding) {
    struct Case {
        int stored;
        bool readsAs;
    };
    // Only an exact 1 reads as true. Other nonzero numbers, such as 2 and -1, read as false,
    // unlike a C++ conversion to bool.
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        Core::StoreValue<int>("flag", c.stored);
        EXPECT_EQ(Core::GetStoredValue<bool>("flag"), c.readsAs) << c.stored;
    }
    Core::StoreValue<bool>("flag", true);
    EXPECT_EQ(Core::GetStoredValue<int>("flag"), 1);
    Core::StoreValue<bool>("flag", false);
    EXPECT_EQ(Core::GetStoredValue<int>("flag"), 0);
    // False is written as 0 rather than by dropping the key, so HasValue cannot be used to read a
    // flag.
    EXPECT_TRUE(Core::HasValue("flag"));
}

TEST_F(CoreTest, RoundTripsAndRemoval) {
    Core::StoreValue<std::string>("name", "Zed");
    Core::StoreValue<int>("count", -3);
    Core::StoreValue<float>("volume", 0.25f);
    EXPECT_EQ(Core::GetStoredValue<std::string>("name"), "Zed");
    // The default of 9 is ignored because the key exists. A default replaces a missing value only.
    EXPECT_EQ(Core::GetStoredValue<int>("count", 9), -3);
    EXPECT_EQ(Core::GetStoredValueStatic<float>("volume", 1.0f), 0.25f);
    Core::RemoveValue("name");
    // Removing a key that was never stored is allowed and leaves the others alone.
    Core::RemoveValue("never-there");
    EXPECT_FALSE(Core::HasValue("name"));
    EXPECT_TRUE(Core::HasValue("count"));
}

// The two directions differ: a write of an unsupported type is dropped without a sign, while a
// read throws. A caller who only writes gets no hint that nothing was kept.
TEST_F(CoreTest, UnsupportedTypesFailOnReadAndAreIgnoredOnWrite) {
    Core::StoreValue<std::int64_t>("big", 5);
    Core::StoreValue<double>("d", 1.0);
    EXPECT_FALSE(Core::HasValue("big"));
    EXPECT_FALSE(Core::HasValue("d"));
    try {
        (void)Core::GetStoredValue<std::int64_t>("big");
        FAIL() << "expected a failure";
    } catch (const std::runtime_error& e) {
        // A result of 0 from rfind with start 0 means the message begins with this text. The size
        // check then asks for something after it, without fixing the type's spelling, which varies
        // by compiler.
        EXPECT_EQ(std::string(e.what()).rfind("No type setted for store value ", 0), 0u) << e.what();
        EXPECT_GT(std::string(e.what()).size(), std::string("No type setted for store value ").size());
    }
}

class Widget : public zk::Controller {};

TEST_F(CoreTest, InitializeAnnouncesClassWideThenInstanceWide) {
    EmptyScene();
    auto& widget = engine::GameObject::Create("Widget").AddComponent<Widget>();
    std::vector<std::string> heard;
    auto token = zk::Controller::OnControllerLoaded.Add([&](zk::Controller& c) {
        EXPECT_EQ(&c, &widget);
        heard.push_back("class");
    });
    widget.LocalOnControllerLoaded.Add([&](zk::Controller& c) {
        EXPECT_EQ(&c, &widget);
        heard.push_back("instance");
    });
    // Both overloads of Initialize announce, so two calls give four entries, class before instance
    // each time.
    widget.Initialize(std::make_shared<zk::EmptyControllerParams>());
    widget.Initialize(std::vector<zk::ParamsPtr>{});
    EXPECT_EQ(heard, (std::vector<std::string>{"class", "instance", "class", "instance"}));
    // The class-wide event outlives this test, and its handler refers to local variables, so it
    // has to be removed before they go out of scope.
    zk::Controller::OnControllerLoaded.Remove(token);

    widget.Deactivate();
    EXPECT_FALSE(widget.GetGameObject().ActiveSelf());
    widget.Activate();
    EXPECT_TRUE(widget.GetGameObject().ActiveSelf());
}

TEST_F(CoreTest, ParamRecords) {
    zk::LocalizationParams p("play_title", "<", ">");
    EXPECT_EQ(p.I18Label(), "play_title");
    // Parameters are optional: a label built without them reports none rather than an empty map.
    EXPECT_FALSE(p.GetParams().has_value());
    p.SetParams({{"n", "3"}});
    EXPECT_EQ(p.GetParams()->at("n"), "3");
    EXPECT_EQ(zk::NativeTypeControllerParams<int>(4).Param(), 4);
    EXPECT_EQ(zk::StringParam("x").Param(), "x");
}

}  // namespace
