#pragma once
// An engine fixture with a fresh asset system: empty catalogue, default script, no built-in resources.
#include <string>

#include "engine/assets/Addressables.hpp"
#include "engine/assets/Resources.hpp"
#include "support/EngineFixture.hpp"

namespace assetstest {

class AssetsFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Addressables::Reset();
        engine::Resources::Clear();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Addressables::Reset();
        engine::Resources::Clear();
    }

    static engine::AssetScript& Script() { return engine::Addressables::Script(); }

    // Steps frames until the handle is done; false when the budget ran out.
    template <typename H>
    bool Await(const H& handle, int maxFrames = 600) {
        return Until([&handle] { return handle.IsDone(); }, maxFrames);
    }
    // The log line count that contains `fragment`.
    int CountLogged(const std::string& fragment) const {
        int n = 0;
        for (const auto& line : LogLines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace assetstest
