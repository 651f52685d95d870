#pragma once
// Shared by the character and enemy suites: the manual clock, a data folder
// with generated sheets, and a position check.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestData.h"
#include "TestPng.h"
#include "ofUtils.h"
#include "vQKNPC.h"

const int frameSize = 32;

class CharacterTest : public ::testing::Test {
protected:
    // Never at 0: a step time of 0 means "no step yet".
    void SetUp() override { ofUseManualClock(1000); }
    void TearDown() override { ofUseRealClock(); }

    // A sheet of four columns and the given number of rows of 32 x 32 frames.
    std::string sheet(int rows) {
        std::string name = "sheet" + std::to_string(rows) + ".png";
        writeSheetPng(data.root() + "/" + name, 4, rows, frameSize, frameSize);
        return name;
    }

    TempDataDir data;
};

inline ::testing::AssertionResult isAt(const vQKNPC& character, float x, float y) {
    if (std::fabs(character.xPos - x) < 1e-4f && std::fabs(character.yPos - y) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << character.xPos << ", " << character.yPos
                                         << "), expected (" << x << ", " << y << ")";
}

// The values a character has after construction and after clear.
inline void expectCharacterDefaults(const vQKNPC& npc) {
    EXPECT_EQ(npc.kind, "");
    EXPECT_EQ(npc.lastX, 0);
    EXPECT_EQ(npc.lastY, 0);
    EXPECT_EQ(npc.velocityX, 0);
    EXPECT_EQ(npc.velocityY, 0);
    EXPECT_EQ(npc.speed, 0);
    EXPECT_EQ(npc.targetX, -1);
    EXPECT_EQ(npc.targetY, -1);
    EXPECT_EQ(npc.pauseStart, 0);
    EXPECT_EQ(npc.pauseDuration, 0);
    EXPECT_EQ(npc.lastMoveTime, 0);
    EXPECT_FALSE(npc.dead);
}
