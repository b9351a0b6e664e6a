#pragma once
// Reads standard input on its own thread and hands each line, then the end of input, to the main
// thread through Engine::Post. It polls, so that it can be stopped (and joined) while no input comes.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace engine {
class Engine;
}

namespace app {

class LineReader {
public:
    // onLine and onEnd run on the main thread, in the order the input came.
    LineReader(engine::Engine& engine, std::function<void(std::string)> onLine, std::function<void()> onEnd);
    // Stops reading and joins the thread; lines not yet handed over are dropped.
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

private:
    void Read();
    void Hand(std::string line);

    engine::Engine& m_Engine;
    std::function<void(std::string)> m_OnLine;
    std::function<void()> m_OnEnd;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

}  // namespace app
