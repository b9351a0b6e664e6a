// Random identifiers as text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/device/Guid.hpp"
#include "engine/device/Random.hpp"

namespace {

// Checks the text form of random identifiers: the layout and fixed digits of new ones, their
// uniqueness across threads, their independence from the seeded game random, and which texts
// IsGuid accepts. New identifiers are always lower case, while IsGuid also takes upper case and
// other versions, so the two checks differ on purpose.
bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

TEST(DeviceGuid, NewGuidsAreLowercaseVersionFourWithTheStandardVariant) {
    for (int i = 0; i < 500; ++i) {
        std::string guid = engine::Guid::NewGuid();
        ASSERT_EQ(guid.size(), 36u) << guid;
        for (std::size_t k = 0; k < guid.size(); ++k) {
            // The groups have 8, 4, 4, 4 and 12 digits, which puts the hyphens at 8, 13, 18 and 23
            // and gives 32 digits + 4 hyphens = 36 characters.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                ASSERT_EQ(guid[k], '-') << guid;
            else
                ASSERT_TRUE(IsLowerHex(guid[k])) << guid;
        }
        EXPECT_EQ(guid[14], '4') << guid;
        // The standard variant sets the top two bits of this digit to 10, leaving 1000 to 1011 in
        // binary: 8, 9, a or b.
        EXPECT_NE(std::string("89ab").find(guid[19]), std::string::npos) << guid;
        EXPECT_TRUE(engine::Guid::IsGuid(guid));
    }
}

TEST(DeviceGuid, NewGuidsDoNotRepeatAcrossThreadsNorFollowTheSeededRandom) {
    std::vector<std::vector<std::string>> perThread(4);
    std::vector<std::thread> threads;
    for (auto& out : perThread)
        threads.emplace_back([&out] {
            // Each thread fills its own vector, so no lock is needed; the outer vector is sized
            // beforehand and does not move them.
            for (int i = 0; i < 5000; ++i) out.push_back(engine::Guid::NewGuid());
        });
    for (auto& t : threads) t.join();
    std::set<std::string> all;
    for (const auto& out : perThread) all.insert(out.begin(), out.end());
    // A set drops duplicates, so 4 x 5000 = 20000 entries means that no text came twice.
    EXPECT_EQ(all.size(), 20000u);

    engine::Random::SetSeed(7);
    std::string first = engine::Guid::NewGuid();
    engine::Random::SetSeed(7);
    EXPECT_NE(engine::Guid::NewGuid(), first);
}

TEST(DeviceGuid, IsGuidAcceptsOnlyTheHyphenatedHexForm) {
    struct Case {
        const char* text;
        bool guid;
    };
    const Case cases[] = {
        {"00000000-0000-0000-0000-000000000000", true},
        {"123E4567-E89B-12D3-A456-426614174000", true},    // upper case, version 1: still the form
        {"123e4567-e89b-12d3-a456-42661417400", false},    // one digit short
        {"123e4567-e89b-12d3-a456-4266141740000", false},  // one too many
        {"123e4567e89b-12d3-a456-4266141740000", false},   // hyphen moved
        {"123e4567-e89b-12d3-a456-42661417400g", false},
        {"{123e4567-e89b-12d3-a456-426614174000}", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Guid::IsGuid(c.text), c.guid) << c.text;
    EXPECT_EQ(engine::Guid::Empty(), "00000000-0000-0000-0000-000000000000");
}

}  // namespace
