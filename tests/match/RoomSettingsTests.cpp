/*
 * Checks that a default-constructed settings record starts with three zero numbers and an m_First
 * that tests false.
 */
#include <gtest/gtest.h>

#include "match/RoomSettings.hpp"

namespace {

TEST(RoomSettingsTest, AFreshRecordHoldsZerosAndNoFirstMatch) {
    const zk::RoomSettings settings;
    EXPECT_EQ(settings.m_Platform, 0);
    EXPECT_EQ(settings.m_GameModeId, 0);
    EXPECT_EQ(settings.m_MaxPlayers, 0);
    EXPECT_FALSE(settings.m_First);
}

}  // namespace
