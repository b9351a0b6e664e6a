// The developer's look-mode dropdown (Switcher) and the scene's player input it finds by itself.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "characters/weapons/Switcher.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/ui/Widgets.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::kit::LookVectorMode;
using engine::kit::PlayerInput;

// Every test starts in an empty scene holding a dropdown and a switcher wired to it. A test
// creates a player input, waits until the switcher has found it, then moves the dropdown and reads
// the look mode from the input. The wait matters, since a choice made before then has no input to
// act on.
class LookSwitchTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        dropdown = &GameObject::Create("LookModes").AddComponent<engine::Dropdown>();
        dropdown->AddOptions(std::vector<std::string>{"Engine", "Smoothed", "Raw", "Manual", "Other"});
        GameObject& object = GameObject::Create("Switcher");
        // Inactive until m_Dropdown is set, so the switcher wakes with its dropdown already in
        // place.
        object.SetActive(false);
        switcher = &object.AddComponent<zk::Switcher>();
        switcher->m_Dropdown = dropdown;
        object.SetActive(true);
    }
    static PlayerInput& NewInput() { return GameObject::Create("Hero").AddComponent<PlayerInput>(); }

    engine::Dropdown* dropdown = nullptr;
    zk::Switcher* switcher = nullptr;
};

TEST_F(LookSwitchTest, EachChoiceOfTheDropdownSelectsItsLookModeAndAnyOtherChangesNothing) {
    PlayerInput& input = NewInput();
    ASSERT_TRUE(Until([&] { return switcher->PlayerInput() == &input; }));
    // No two neighbours share a mode, and the first differs from the Smoothed an input starts
    // with, so every step has to change something. Raw comes last: it is what the choices without
    // a mode must leave standing.
    const std::vector<std::pair<int, LookVectorMode>> choices{{3, LookVectorMode::Manual},
                                                              {0, LookVectorMode::EngineSmoothed},
                                                              {2, LookVectorMode::Raw},
                                                              {1, LookVectorMode::Smoothed},
                                                              {2, LookVectorMode::Raw}};
    for (const auto& [choice, mode] : choices) {
        dropdown->SetValue(choice);
        EXPECT_EQ(input.m_LookVectorMode, mode) << choice;
    }
    dropdown->SetValue(4);  // an option with no mode of its own
    EXPECT_EQ(input.m_LookVectorMode, LookVectorMode::Raw);
    // Handed straight to the handler, as no option has this index.
    switcher->OnValueChanged(-1);
    EXPECT_EQ(input.m_LookVectorMode, LookVectorMode::Raw);
}

TEST_F(LookSwitchTest, TheInputSwitchedIsTheOneThatReadsInputFoundWhenItComesAndAgainAfterItWent) {
    // Another client's copy of a character: its input is off.
    PlayerInput& copy = NewInput();
    copy.SetEnabled(false);
    dropdown->SetValue(2);
    // Time for the switcher to search; the disabled input must still be passed over.
    Frames(3);
    EXPECT_EQ(switcher->PlayerInput(), nullptr);
    EXPECT_EQ(copy.m_LookVectorMode, LookVectorMode::Smoothed);

    PlayerInput& first = NewInput();
    ASSERT_TRUE(Until([&] { return switcher->PlayerInput() == &first; }));
    dropdown->SetValue(3);
    EXPECT_EQ(first.m_LookVectorMode, LookVectorMode::Manual);
    EXPECT_EQ(copy.m_LookVectorMode, LookVectorMode::Smoothed);

    // The character goes (a respawned one comes): the new input is found and switched, not the old one.
    engine::Destroy(&first.GetGameObject());
    // From here on first is not read again, because its object is being destroyed.
    PlayerInput& second = NewInput();
    ASSERT_TRUE(Until([&] { return switcher->PlayerInput() == &second; }));
    dropdown->SetValue(2);
    EXPECT_EQ(second.m_LookVectorMode, LookVectorMode::Raw);
}

TEST_F(LookSwitchTest, ASwitcherThatIsGoneNoLongerHearsTheDropdown) {
    PlayerInput& input = NewInput();
    ASSERT_TRUE(Until([&] { return switcher->PlayerInput() == &input; }));
    engine::Destroy(&switcher->GetGameObject());
    // The destruction needs a frame to go through before the dropdown moves.
    Frames(1);
    dropdown->SetValue(3);
    EXPECT_EQ(input.m_LookVectorMode, LookVectorMode::Smoothed);
    // The unchanged mode alone could mean a listener that does nothing; a count of zero shows it
    // was removed.
    EXPECT_EQ(dropdown->OnValueChanged().ListenerCount(), 0u);
}

}  // namespace
