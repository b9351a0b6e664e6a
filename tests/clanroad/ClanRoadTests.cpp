// The clan road played by two `zentrik` processes, one after the other, against one local backend in the test
// process, driven through the presenter's commands: A founds a clan from the form and sees itself as its
// member; B finds it in the list, joins it, sees both members, and leaves it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "localbackend/LocalServices.hpp"
#include "localbackend/state/GameState.hpp"
#include "support/ClientRoad.hpp"

namespace {

namespace fs = std::filesystem;

using testsupport::ClientRun;
using testsupport::LastValue;

// From a first launch to the clan screen of "Main" as a new guest.
constexpr const char* kToClans =
    "wait scene Initial 30\nclick Canvas/Language/Continue\nwait scene Auth 30\nclick Canvas/Modes/Guest\n"
    "wait scene Main 60\nclick Canvas/Clans\n";

class ClanRoadTest : public testsupport::ClientRoadTest {};

// Each client's notices are numbered from 0 in the order they come: its confirmations' "Yes" buttons are the
// even ones here. Every wait is long: a loaded machine starts a client slowly.
TEST_F(ClanRoadTest, OnePlayerFoundsAClanAnotherJoinsItSeesBothMembersAndLeaves) {
    const ClientRun founder = Client("founder",
                                     std::string(kToClans) +
                                         "click Canvas/ClanScreen/Found\n"
                                         "type Canvas/ClanScreen/CreateForm/Name Wolves\n"
                                         "type Canvas/ClanScreen/CreateForm/MinLevel 1\n"
                                         "type Canvas/ClanScreen/CreateForm/MinTrophies 0\n"
                                         "click Canvas/ClanScreen/CreateForm/Icons/Icon 2/Pick\n"
                                         "click Canvas/ClanScreen/CreateForm/Create\n"
                                         "wait text Found Wolves for 20 gems? 30\n"
                                         "click Notifications/NotificationPanel 0/Action\n"
                                         "wait text Wolves is yours. 30\n"
                                         "click Canvas/ClanScreen/Mine/Select\n"
                                         "click Canvas/ClanScreen/Browse/Selected/See\n"
                                         "wait text Lv 1 30\n",
                                     240);
    ASSERT_EQ(founder.exitCode, 0) << founder.err;
    EXPECT_EQ(LastValue(founder.out, "Canvas/ClanScreen/Mine/Name"), "Text  \"Wolves\"");
    EXPECT_EQ(LastValue(founder.out, "Canvas/ClanScreen/Mine/Insignia/Icon"), "Image  \"ui/clans/icon_2\"");
    const std::string founderName = LastValue(founder.out, "Canvas/ClanScreen/Clan/Members/Content/Member 1/Name");
    EXPECT_NE(founderName, "");
    EXPECT_NE(founder.out.find("Canvas/ClanScreen/Clan/Card/Leave  Button"), std::string::npos);

    const ClientRun joiner = Client("joiner",
                                    std::string(kToClans) +
                                        "wait text Wolves 30\n"
                                        "click Canvas/ClanScreen/Browse/Clans/Content/Clan 1/Select\n"
                                        "click Canvas/ClanScreen/Browse/Selected/See\n"
                                        "wait text Lv 1 30\n"
                                        "click Canvas/ClanScreen/Clan/Card/Join\n"
                                        "wait text Join Wolves? 30\n"
                                        "click Notifications/NotificationPanel 0/Action\n"
                                        "wait text You are now in Wolves. 30\n"
                                        "click Canvas/ClanScreen/Clan/Back\n"
                                        "click Canvas/ClanScreen/Browse/Selected/See\n"
                                        "wait text \"Lv 1\" 30\n"
                                        "show\n"
                                        "click Canvas/ClanScreen/Clan/Card/Leave\n"
                                        "wait text Leave Wolves? 30\n"
                                        "click Notifications/NotificationPanel 2/Action\n"
                                        "wait text You left Wolves. 30\n",
                                    240);
    ASSERT_EQ(joiner.exitCode, 0) << joiner.err;
    EXPECT_EQ(joiner.err.find("error:"), std::string::npos) << joiner.err;
    // While in the clan: both members listed, the founder first.
    const std::string shownWhileIn = joiner.out.substr(0, joiner.out.find("> click Canvas/ClanScreen/Clan/Card/Leave"));
    EXPECT_EQ(LastValue(shownWhileIn, "Canvas/ClanScreen/Clan/Members/Content/Member 1/Name"), founderName);
    EXPECT_NE(LastValue(shownWhileIn, "Canvas/ClanScreen/Clan/Members/Content/Member 2/Name"), "");
    EXPECT_EQ(LastValue(shownWhileIn, "Canvas/ClanScreen/Mine/Name"), "Text  \"Wolves\"");
    EXPECT_EQ(LastValue(joiner.out, "Canvas/ClanScreen/Clan/Card/Join"), "Button  \"Join\"  [click]");

    const std::shared_ptr<localbackend::GameState> state = m_Services->Backend().State();
    ASSERT_TRUE(state);
    std::size_t inClans = 0;
    for (const auto& profile : state->Profiles()) inClans += state->Social().ClanOf(profile.profile.userId).has_value();
    EXPECT_EQ(inClans, 1u) << "the founder stays, the joiner left";
}

}  // namespace
