/*
 * Checks the mission catalogue that turns a mission number into a filled MissionData record. The
 * tests create a record, call LoadMissionByID and compare the fields, with no world or save store
 * involved. Numbers 1 to 18 are compared with a table of goals and rewards, and a selection of
 * them with their exact texts. The remaining tests fix what a load replaces and what it leaves
 * alone, which matters because a record can be loaded more than once.
 */
#include "core/MissionData.h"

#include <gtest/gtest.h>

using dm::MissionData;
using Type = MissionData::MISSION_TYPE;

namespace {

TEST(MissionData, CatalogueRows) {
    struct Row {
        Type type;
        const char* key;
        int goal, keep, coins, cash;
    };
    // Row n - 1 describes mission n. The array takes its size from MissionCount, so extra rows do
    // not compile, while a raised count without new rows would leave zeroed ones here.
    const Row rows[MissionData::MissionCount] = {
        {Type::DESTROY_TARGET, "ZOMBIES", 20, 0, 20, 2},
        {Type::KEEP_TIME, "CLOCK", 60, 60, 30, 3},
        {Type::DEFENSE, "CLOCK", 60, 0, 150, 8},
        {Type::RUN_DISTANCE, "FLAG", 150, 0, 80, 4},
        {Type::DESTROY_TARGET, "GAS_BOXES", 2, 0, 50, 3},
        {Type::DESTROY_TARGET, "BOSS", 1, 0, 150, 10},
        {Type::DESTROY_TARGET, "ZOMBIES", 50, 0, 200, 14},
        {Type::KEEP_TIME, "CLOCK", 100, 100, 250, 15},
        {Type::DESTROY_TARGET, "GREEN_COINS", 3, 0, 300, 20},
        {Type::RUN_DISTANCE, "FLAG", 300, 0, 320, 15},
        {Type::DEFENSE, "CLOCK", 200, 0, 250, 17},
        {Type::DESTROY_TARGET, "BOSS", 1, 0, 300, 20},
        {Type::DESTROY_TARGET, "ZOMBIES", 60, 0, 280, 15},
        {Type::KEEP_TIME, "CLOCK", 200, 200, 270, 16},
        {Type::DESTROY_TARGET, "RED_BOXES", 4, 0, 300, 18},
        {Type::RUN_DISTANCE, "FLAG", 350, 0, 300, 18},
        {Type::DEFENSE, "CLOCK", 300, 0, 300, 18},
        {Type::DESTROY_TARGET, "BOSS", 1, 0, 400, 30},
    };
    for (int n = 1; n <= MissionData::MissionCount; ++n) {
        SCOPED_TRACE(n);
        const Row& r = rows[n - 1];
        MissionData m;
        m.LoadMissionByID(n);
        EXPECT_EQ(m.missionIndex, n);
        EXPECT_EQ(m.currentMissionType, r.type);
        EXPECT_EQ(m.targetName, r.key);
        EXPECT_EQ(m.missionTotalTarget, r.goal);
        // Only the KEEP_TIME rows have a keep time, and it equals their goal: mission 2 has 60 and
        // 60, while the DEFENSE mission 3 has a goal of 60 and a keep time of 0.
        EXPECT_EQ(m.timeToKeepLife, r.keep);
        // This stays 0 even for the RUN_DISTANCE missions, whose length is in missionTotalTarget,
        // for example 150 for mission 4.
        EXPECT_EQ(m.distanceRunForMission, 0);
        EXPECT_EQ(m.coinBonus, r.coins);
        EXPECT_EQ(m.cashBonus, r.cash);
        // For the texts it is enough here that they exist. The next test compares some of them
        // word for word.
        EXPECT_FALSE(m.shortDescription.empty());
        EXPECT_FALSE(m.longDescriptsion.empty());
    }
}

TEST(MissionData, TextsAreShownAsWritten) {
    struct Text {
        int n;
        const char* shortText;
        const char* longText;
    };
    // The comparison is character by character, spacing included: mission 5's short text ends in a
    // space, so trimming the catalogue string would fail here.
    const Text texts[] = {
        {1, "Kill 20 skeletons", "This is your first challenge for the long war. Kill 20 skeletons"},
        {3, "Let no skeleton pass through the bridge",
         "This is the only way skeletons can get into our base. You will be right there"},
        {5, "Find and destroy 2 purple shrine ",
         "Skeletons will use purple shrines to destroy city .Let's find and destroy them"},
        {9, "Destroy 3 towers and collect the green coin",
         "You need collect the green coins to shop .Let's find towers and destroy them"},
        {11, "Let no skeletons pass through the bridge",
         "This is the only way skeletons can get into our base. You will be right there"},
        {14, "Clear the forest", "You will be there in a few minutes. Just don't get eaten"},
        {15, "Find and destroy 4 mine towers",
         "Skeletons will use mine tower to buy weapon .Let's find and destroy them"},
        {16, "Find a way out", "skeletons are going to very crowded. Find a way and leave now"},
        {18, "Kill the huge boss", "A huge skeletons's keeping you out of the castle. You must to kill him"},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.n);
        MissionData m;
        m.LoadMissionByID(t.n);
        EXPECT_EQ(m.shortDescription, t.shortText);
        EXPECT_EQ(m.longDescriptsion, t.longText);
    }
}

TEST(MissionData, NewRecordAndUnknownNumberOnNewRecord) {
    MissionData m;
    // A new record already carries number 1 although nothing has been loaded, so its empty texts
    // and zero goal do not belong to mission 1.
    EXPECT_EQ(m.missionIndex, 1);
    EXPECT_FALSE(m.completed);
    // Number 0 is outside the catalogue, so the load changes the number and the other fields keep
    // their initial values.
    m.LoadMissionByID(0);
    EXPECT_EQ(m.missionIndex, 0);
    EXPECT_EQ(m.currentMissionType, Type::KEEP_TIME);
    EXPECT_EQ(m.missionTotalTarget, 0);
    EXPECT_EQ(m.targetName, "");
    EXPECT_EQ(m.shortDescription, "");
    EXPECT_EQ(m.longDescriptsion, "");
    EXPECT_EQ(m.coinBonus, 0);
    EXPECT_EQ(m.cashBonus, 0);
}

TEST(MissionData, UnknownNumberKeepsEverythingElse) {
    // 19 is one past the last mission, -1 lies below the first and 100 is far outside.
    for (int n : {19, -1, 100}) {
        SCOPED_TRACE(n);
        MissionData m;
        m.LoadMissionByID(5);
        // Set by hand to show the contrast with a known number: an unknown one leaves even this
        // flag alone, so after 5 and then 19 the record says 19 but still holds mission 5's goal
        // of 2.
        m.completed = true;
        m.LoadMissionByID(n);
        EXPECT_EQ(m.missionIndex, n);
        EXPECT_EQ(m.currentMissionType, Type::DESTROY_TARGET);
        EXPECT_EQ(m.targetName, "GAS_BOXES");
        EXPECT_EQ(m.missionTotalTarget, 2);
        EXPECT_EQ(m.shortDescription, "Find and destroy 2 purple shrine ");
        EXPECT_EQ(m.coinBonus, 50);
        EXPECT_EQ(m.cashBonus, 3);
        EXPECT_TRUE(m.completed);
    }
}

TEST(MissionData, LoadingResetsCompleted) {
    MissionData m;
    m.LoadMissionByID(2);
    m.completed = true;
    // Loading the same number again is a fresh start and not a no-op, so a mission can be
    // replayed.
    m.LoadMissionByID(2);
    EXPECT_FALSE(m.completed);
    EXPECT_EQ(m.timeToKeepLife, 60);
}

}  // namespace
