// The Loading scene's content download as a player meets it: the question on a carrier network, the automatic
// retries and the retry button, against the local backend on loopback and the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/Widgets.hpp"
#include "signin/RoadFixture.hpp"

namespace {

class DownloadRoadTest : public testsupport::RoadFixture {};

TEST_F(DownloadRoadTest, OnACarrierNetworkTheDownloadAsksFirstAndRetriesARetryableFailure) {
    StoreReturningGuest();
    // The reachability belongs to the whole process, not to this case; the fixture's TearDown sets
    // it back to the local area network, so later cases do not meet the question.
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    // One failure is scripted, so the first attempt uses it up and the automatic retry goes
    // through. That is why both diagnostic counts below are exactly 1.
    engine::Addressables::Script().FailNextDownloads(1, {.kind = engine::DownloadFailure::Kind::Remote,
                                                         .error = "Request timeout",
                                                         .responseCode = 0});
    StartUp();
    ASSERT_TRUE(UntilIo([] { return Shown("Canvas/Question/Accept"); }));
    EXPECT_NE(TextAt("Canvas/Question/Amount"), "");
    IoSeconds(2);
    EXPECT_EQ(Active(), "Loading") << "nothing downloads before the answer";
    EXPECT_TRUE(Shown("Canvas/Question/Accept"));

    ASSERT_TRUE(Click("Canvas/Question/Accept"));
    EXPECT_FALSE(Shown("Canvas/Question"));
    // Twice the default number of frames, because a failed download and its retry come before the
    // lobby.
    ASSERT_TRUE(UntilScene("Main", 12000));
    EXPECT_EQ(DiagnosticCount("download_retry"), 1);
    EXPECT_EQ(DiagnosticCount("download_error_exception"), 1);
    EXPECT_FALSE(Shown("Canvas/RetryDownload"));
}

TEST_F(DownloadRoadTest, ANonRetryableDownloadFailureShowsTheRetryButtonWhichStartsOver) {
    StoreReturningGuest();
    // The kind and the response code are those of the carrier network case; the error text alone
    // differs, and it makes this failure final.
    engine::Addressables::Script().FailNextDownloads(1, {.kind = engine::DownloadFailure::Kind::Remote,
                                                         .error = "Malformed URL",
                                                         .responseCode = 0});
    StartUp();
    ASSERT_TRUE(UntilIo([] { return Shown("Canvas/RetryDownload"); }));
    EXPECT_EQ(TextAt("Canvas/Bar/Helper"), "Connection error");
    // Three virtual seconds give an automatic retry the time to show itself before its absence is
    // checked.
    IoSeconds(3);
    EXPECT_EQ(Active(), "Loading") << "no automatic retry";
    EXPECT_EQ(DiagnosticCount("download_retry"), 0);

    // The scripted failure is spent by now, so the download started by this press can reach the
    // lobby.
    ASSERT_TRUE(Click("Canvas/RetryDownload"));
    ASSERT_TRUE(UntilScene("Main", 12000));
}

}  // namespace
