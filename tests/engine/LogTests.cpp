/*
 * Checks how log lines written on worker threads reach the main thread. Such lines wait in a
 * bounded queue; the main thread delivers them, in the order written, either before its own next
 * line or when a frame runs. Each test joins its worker before looking at the captured lines, so
 * the results do not depend on thread timing.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.hpp"
#include "support/EngineFixture.hpp"

namespace {

class LogTest : public testsupport::EngineFixture {
protected:
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& line : LogLines()) out.push_back(line.text);
        return out;
    }
};

TEST_F(LogTest, LinesOfOtherThreadsReachTheListenersOnTheMainThreadInTheOrderWritten) {
    std::vector<bool> onMain;
    const auto token = engine::Log::OnMessage.Add([&](const std::string&, const std::string&, engine::LogType) {
        onMain.push_back(Engine().IsMainThread());
    });
    engine::Log::Info("main 1");
    std::thread worker([] {
        engine::Log::Warning("worker 1");
        engine::Log::Error("worker 2");
    });
    worker.join();
    // Joining the worker delivers nothing: its two lines are still queued. The next main-thread
    // line brings them out ahead of itself.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"main 1"})) << "delivered on the worker thread";
    engine::Log::Info("main 2");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"main 1", "worker 1", "worker 2", "main 2"}));
    EXPECT_EQ(LogLines()[2].type, engine::LogType::Error);
    // Four lines, four calls, each on the main thread, including the two written by the worker.
    EXPECT_EQ(onMain, std::vector<bool>(4, true));
    engine::Log::OnMessage.Remove(token);
}

TEST_F(LogTest, TheFrameHandsOverAThreadsLinesBeforeWhatItPosted) {
    std::thread worker([this] {
        engine::Log::Error("[http] worker failed");
        Engine().Post([] { engine::Log::Info("posted"); });
    });
    worker.join();
    // With no main-thread log call, the queue waits for the frame, which must empty it before
    // running posted work.
    EXPECT_TRUE(LogLines().empty());
    Frames(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"[http] worker failed", "posted"}));
}

TEST_F(LogTest, AFloodOfThreadLinesIsBoundedAndItsLossReported) {
    std::thread worker([] {
        // Writes 5 lines more than the queue holds. With the limit of 10000 that is 10005 written,
        // 10000 delivered and one closing line that reports the 5 lost, so 10001 in all.
        for (std::size_t i = 0; i < engine::Log::kMaxQueuedLines + 5; ++i) engine::Log::Info("flood");
    });
    worker.join();
    Frames(1);
    ASSERT_EQ(LogLines().size(), engine::Log::kMaxQueuedLines + 1);
    EXPECT_EQ(LogLines().back().text,
              "[log] 5 lines written on other threads were dropped: more than 10000 were waiting for the main thread");
}

TEST_F(LogTest, AThrowingListenerDoesNotReachTheCodeThatLogged) {
    const auto token = engine::Log::OnMessage.Add([](const std::string&, const std::string&, engine::LogType) {
        throw std::runtime_error("listener failed");
    });
    EXPECT_NO_THROW(engine::Log::Info("safe"));
    // The line is still captured although another listener threw while it was being delivered.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"safe"}));
    engine::Log::OnMessage.Remove(token);
}

}  // namespace
