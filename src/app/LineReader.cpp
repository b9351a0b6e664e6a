/*
 * Cuts the byte stream of standard input into lines on a background thread and passes them on as
 * tasks posted to the engine.
 */
#include "app/LineReader.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "engine/Engine.hpp"

namespace app {

namespace {
constexpr int kPollMilliseconds = 50;
}

// The thread starts last, because m_Thread is the last member declared, so Read finds m_Stop and
// both callbacks ready.
LineReader::LineReader(engine::Engine& engine, std::function<void(std::string)> onLine, std::function<void()> onEnd)
    : m_Engine(engine), m_OnLine(std::move(onLine)), m_OnEnd(std::move(onEnd)), m_Thread([this] { Read(); }) {}

LineReader::~LineReader() {
    m_Stop = true;
    if (m_Thread.joinable()) m_Thread.join();
}

void LineReader::Hand(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_Engine.Post([this, text = std::move(line)]() mutable { m_OnLine(std::move(text)); });
}

void LineReader::Read() {
    std::string pending;
    std::array<char, 4096> buffer{};
    while (!m_Stop) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        int ready = ::poll(&fd, 1, kPollMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;
        if (ready < 0 || (fd.revents & POLLNVAL) != 0) break;
        // A hang-up also gets here: read yields the bytes still waiting first, then 0.
        ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) break;
        pending.append(buffer.data(), static_cast<std::size_t>(count));
        std::size_t start = 0;
        for (std::size_t newline = pending.find('\n'); newline != std::string::npos;
             newline = pending.find('\n', start)) {
            Hand(pending.substr(start, newline - start));
            start = newline + 1;
        }
        // Keeps the unfinished tail for the next read: "ab" followed by "c\nd" hands over "abc"
        // and leaves "d".
        pending.erase(0, start);
    }
    // A stop is not an end of input, so neither the tail nor the end is posted.
    if (m_Stop) return;
    // A last line without a newline still counts.
    if (!pending.empty()) Hand(std::move(pending));
    m_Engine.Post([this] { m_OnEnd(); });
}

}  // namespace app
