/*
 * Checks SharedData, a process-wide map from string keys to values with one separate instance for
 * each value type. Tests store under a key, read it back or remove it, and watch the optional
 * callback that a key may have for its stores. Since the maps outlive the individual test, stored
 * values stay behind and TearDown withdraws the callbacks; a new test has to allow for both.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/Params.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "support/EngineFixture.hpp"

namespace {

using zk::SharedData;

// Stands for the class types, which are kept by shared pointer and read as null when absent.
struct Profile : zk::Params {
    std::string name;
};

// The enumerators start at 1, so the empty value Slot{} is 0 and equals neither of them.
enum class Slot { Primary = 1, Secondary = 2 };

class SharedDataTest : public testsupport::EngineFixture {
protected:
    // The maps live for the process: drop this test's callbacks for whatever runs next in it.
    void TearDown() override {
        EngineFixture::TearDown();
        // Has to name the keys that tests here give a callback. One left behind would make the
        // next OnStore for its key throw, and its references to the finished test's locals would
        // dangle. Keys without a callback make RemoveOnStore return false, so trying each key on
        // both types does no harm.
        for (const char* key : {"name", "plays", "once", "k"}) {
            SharedData<std::string>::Instance().RemoveOnStore(key);
            SharedData<int>::Instance().RemoveOnStore(key);
        }
        SharedData<Profile>::Instance().RemoveOnStore("profile");
    }
};

// What each T is kept as: class types by shared pointer, the rest by value.
static_assert(std::is_same_v<SharedData<Profile>::Value, std::shared_ptr<Profile>>);
static_assert(std::is_same_v<SharedData<std::vector<int>>::Value, std::shared_ptr<std::vector<int>>>);
// std::string is a class type too but is kept by value, so an absent key reads as an empty string
// and not as null.
static_assert(std::is_same_v<SharedData<std::string>::Value, std::string>);
static_assert(std::is_same_v<SharedData<bool>::Value, bool>);
static_assert(std::is_same_v<SharedData<Slot>::Value, Slot>);

TEST_F(SharedDataTest, AStoreReplacesTheValueUnderItsKey) {
    auto& profiles = SharedData<Profile>::Instance();
    auto a = std::make_shared<Profile>();
    auto b = std::make_shared<Profile>();
    profiles.Store(zk::SharedDataKeys::Profile, a);
    profiles.Store(zk::SharedDataKeys::Profile, b);
    // Shared pointers compare by address, so this tells the second profile from the first although
    // their contents are equal.
    EXPECT_EQ(profiles.GetStored(zk::SharedDataKeys::Profile), b);

    SharedData<int>::Instance().Store("count", 1);
    SharedData<int>::Instance().Store("count", 2);
    EXPECT_EQ(SharedData<int>::Instance().GetStored("count"), 2);
}

TEST_F(SharedDataTest, TheVeryObjectIsSharedNotCopied) {
    auto stored = std::make_shared<Profile>();
    stored->name = "Blue";
    SharedData<Profile>::Instance().Store("profile", stored);
    std::shared_ptr<Profile> read = SharedData<Profile>::Instance().GetStored("profile");
    ASSERT_EQ(read.get(), stored.get());
    read->name = "Red";
    EXPECT_EQ(SharedData<Profile>::Instance().GetStored("profile")->name, "Red");

    auto ids = std::make_shared<std::vector<int>>(std::vector<int>{1, 2});
    SharedData<std::vector<int>>::Instance().Store(zk::SharedDataKeys::AvailableModeIds, ids);
    // The change goes through the pointer that was read back, without another Store, and still
    // shows in the caller's own vector.
    SharedData<std::vector<int>>::Instance().GetStored(zk::SharedDataKeys::AvailableModeIds)->push_back(3);
    EXPECT_EQ(*ids, (std::vector<int>{1, 2, 3}));
}

TEST_F(SharedDataTest, AbsentKeysReadAsTheEmptyValueOfTheirType) {
    // These keys must not be left stored by another test in the same process, or the empty value
    // would not be what is read.
    EXPECT_FALSE(SharedData<bool>::Instance().GetStored(zk::SharedDataKeys::SearchAll));
    EXPECT_EQ(SharedData<int>::Instance().GetStored("nothing"), 0);
    EXPECT_EQ(SharedData<float>::Instance().GetStored("nothing"), 0.0f);
    EXPECT_EQ(SharedData<std::string>::Instance().GetStored("nothing"), "");
    EXPECT_EQ(SharedData<Slot>::Instance().GetStored("nothing"), Slot{});
    EXPECT_EQ(SharedData<Profile>::Instance().GetStored("nothing"), nullptr);
    // Reading an absent key must not create it, so Contains is still false after the GetStored
    // above.
    EXPECT_FALSE(SharedData<Profile>::Instance().Contains("nothing"));
}

TEST_F(SharedDataTest, AnEmptyValueIsStillStored) {
    SharedData<Profile>::Instance().Store("empty", nullptr);
    SharedData<std::string>::Instance().Store("empty", "");
    SharedData<bool>::Instance().Store("empty", false);
    // GetStored gives null for an absent key and for a stored null alike; Contains is what tells
    // them apart.
    EXPECT_TRUE(SharedData<Profile>::Instance().Contains("empty"));
    EXPECT_EQ(SharedData<Profile>::Instance().GetStored("empty"), nullptr);
    EXPECT_TRUE(SharedData<std::string>::Instance().Contains("empty"));
    EXPECT_TRUE(SharedData<bool>::Instance().Contains("empty"));
}

TEST_F(SharedDataTest, TheSameKeyUnderTwoTypesNamesTwoValues) {
    SharedData<std::string>::Instance().Store("both", "text");
    EXPECT_FALSE(SharedData<Profile>::Instance().Contains("both"));
    auto profile = std::make_shared<Profile>();
    SharedData<Profile>::Instance().Store("both", profile);
    // Removing the string must leave the profile under the same key in place, because each type
    // has its own map.
    SharedData<std::string>::Instance().Remove("both");
    EXPECT_EQ(SharedData<Profile>::Instance().GetStored("both"), profile);
    EXPECT_FALSE(SharedData<std::string>::Instance().Contains("both"));
}

TEST_F(SharedDataTest, RemoveDeletesTheKeyAndIgnoresAbsentOnes) {
    auto& flags = SharedData<bool>::Instance();
    flags.Store(zk::SharedDataKeys::SearchAll, true);
    flags.Remove(zk::SharedDataKeys::SearchAll);
    // Removing a key that was never stored does nothing and does not throw.
    flags.Remove("never-stored");
    EXPECT_FALSE(flags.Contains(zk::SharedDataKeys::SearchAll));
    EXPECT_FALSE(flags.GetStored(zk::SharedDataKeys::SearchAll));
}

TEST_F(SharedDataTest, ValuesOutliveSceneChanges) {
    LoadScene("Auth", [](engine::Scene&) {});
    auto profile = std::make_shared<Profile>();
    SharedData<Profile>::Instance().Store("profile", profile);
    SharedData<std::string>::Instance().Store(zk::SharedDataKeys::UserId, "u-1");
    // Two scene changes follow the stores. The maps do not belong to a scene, so nothing is lost
    // with Auth.
    LoadScene("Loading", [](engine::Scene&) {});
    LoadScene("Main", [](engine::Scene&) {});
    EXPECT_EQ(SharedData<Profile>::Instance().GetStored("profile"), profile);
    EXPECT_EQ(SharedData<std::string>::Instance().GetStored(zk::SharedDataKeys::UserId), "u-1");
}

TEST_F(SharedDataTest, BattlePassKeysCarryTheSeasonNumber) {
    EXPECT_EQ(zk::SharedDataKeys::BattlePassInfo(7), "battle_pass_info_7");
}

TEST_F(SharedDataTest, TheStoreCallbackRunsAfterEachStoreOfItsKeyOnly) {
    auto& names = SharedData<std::string>::Instance();
    std::vector<std::string> heard;
    // Captures locals by reference, so no store to this key may follow once the test body has
    // returned.
    names.OnStore("name", [&](const std::string& value) {
        // Called after the store: the map already holds the value.
        EXPECT_EQ(names.GetStored("name"), value);
        heard.push_back(value);
    });
    names.Store("name", "a");
    names.Store("other", "x");
    names.Store("name", "b");
    names.Remove("name");
    // The store under the other key and the Remove are both missing from the list: neither runs
    // this callback.
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
    // The callback stays after Remove.
    names.Store("name", "c");
    EXPECT_EQ(heard.back(), "c");
}

TEST_F(SharedDataTest, TheStoreCallbackGetsTheStoredRecordItself) {
    auto& profiles = SharedData<Profile>::Instance();
    std::shared_ptr<Profile> heard;
    profiles.OnStore("profile", [&](const std::shared_ptr<Profile>& value) { heard = value; });
    auto stored = std::make_shared<Profile>();
    profiles.Store("profile", stored);
    // The same address, so a listener that changes the record changes the stored one.
    EXPECT_EQ(heard, stored);
}

TEST_F(SharedDataTest, ASecondCallbackForAKeyThrowsAndKeepsTheFirst) {
    auto& counts = SharedData<int>::Instance();
    int first = 0;
    counts.OnStore("plays", [&](const int&) { ++first; });
    // Written out with try and catch, so that the message can be checked for the key as well as
    // the type of the exception.
    try {
        counts.OnStore("plays", [](const int&) {});
        FAIL() << "expected SharedDataCallbackExists";
    } catch (const zk::SharedDataCallbackExists& e) {
        EXPECT_NE(std::string(e.what()).find("'plays'"), std::string::npos) << e.what();
    }
    counts.Store("plays", 1);
    // The refused callback has not replaced the first one, which still counts this store.
    EXPECT_EQ(first, 1);
    // Once withdrawn, the key takes a new one.
    EXPECT_TRUE(counts.RemoveOnStore("plays"));
    // The return value says whether there was a callback to withdraw: true the first time, false
    // now.
    EXPECT_FALSE(counts.RemoveOnStore("plays"));
    int second = 0;
    counts.OnStore("plays", [&](const int&) { ++second; });
    counts.Store("plays", 2);
    // The withdrawn callback stays at 1 while its successor counts the second store.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(SharedDataTest, ACallbackMayWithdrawItselfWhileItRuns) {
    auto& counts = SharedData<int>::Instance();
    int calls = 0;
    std::string captured = "kept alive by the copy";
    // The string is captured by value and read after the callback has withdrawn itself. Store
    // therefore has to call a copy: if it ran the function held in the map, RemoveOnStore would
    // destroy the captured string while it is still in use.
    counts.OnStore("once", [&counts, &calls, captured](const int&) {
        counts.RemoveOnStore("once");
        ++calls;
        EXPECT_EQ(captured, "kept alive by the copy");
    });
    counts.Store("once", 1);
    counts.Store("once", 2);
    // The second store finds no callback, so the count stays at 1.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(counts.HasOnStore("once"));
}

TEST_F(SharedDataTest, AnEmptyCallbackIsRefusedWithAnErrorLine) {
    // The empty braces make a function with no target. It is refused when it is registered, since
    // calling it during a later Store would throw.
    SharedData<int>::Instance().OnStore("k", {});
    EXPECT_FALSE(SharedData<int>::Instance().HasOnStore("k"));
    EXPECT_TRUE(Logged("[shared-data] empty store callback for key 'k'"));
    SharedData<int>::Instance().Store("k", 1);  // nothing to call
    EXPECT_EQ(SharedData<int>::Instance().GetStored("k"), 1);
}

}  // namespace
