#pragma once
// The engine fixture with a local backend on loopback, for the web request tests. The engine runs on the
// virtual clock, but the sockets are real: waiting on I/O steps frames with a short real pause between them.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/net/HttpSettings.hpp"
#include "engine/net/WebRequest.hpp"
#include "localbackend/LocalBackend.hpp"
#include "support/EngineFixture.hpp"

namespace nettest {

class HttpFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::HttpSettings::Reset();
        backend.Start();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::HttpSettings::Reset();
    }

    // Steps frames until pred holds, pausing 1 ms of real time between frames for the server to answer.
    bool UntilIo(const std::function<bool()>& pred, int maxFrames = 5000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Engine().Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    // Sends the request (when not sent yet) and steps until its Completed notice has been raised.
    bool Finish(const std::shared_ptr<engine::WebRequest>& request, int maxFrames = 5000) {
        auto op = request->SendWebRequest();
        return UntilIo([&] { return op->IsDone(); }, maxFrames);
    }
    std::string Url(const std::string& path) const { return backend.BaseUrl() + path; }

    localbackend::LocalBackend backend;
};

}  // namespace nettest
