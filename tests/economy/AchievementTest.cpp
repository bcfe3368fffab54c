/*
 * Checks which claim button the achievement panel offers and what a claim pays. Goals are reached
 * through kills, completed missions and bought guns, all read from the save, and the panel shows
 * one button at a time, for the first goal that is reached but not yet claimed. A claim pays 5
 * cash, marks the goal in the save and moves the panel on to the next one. Goals are numbered from
 * 1 in the save but from 0 in Claim(), and the buttons of the fourth and fifth goals are swapped.
 */
#include "economy/Achievement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EconomyKit.h"
#include "core/GameData.h"
#include "core/PrefKeys.h"
#include "economy/PurchaseMenu.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {
namespace {

// Builds the panel with its six claim buttons and a top menu whose cash label the claims refresh.
// The save is a memory store owned by the fixture, so tests can write progress straight into it.
class AchievementTest : public ::testing::Test {
protected:
    AchievementTest() {
        w.SetPrefs(&prefs);
        World::Batch batch(w);
        SceneObject* panel = w.CreateObject("AchievementPanel");
        // Left inactive so that a test can fill in the save first; Open() then starts the panel on
        // that progress.
        panel->SetActive(false);
        ach = panel->AddComponent<Achievement>();
        for (int i = 0; i < 6; ++i)
            ach->claimBtn.push_back(w.CreateObject("Claim" + std::to_string(i), panel));
        SceneObject* top = w.CreateObject("TopMenu");
        ach->purchase = top->AddComponent<PurchaseMenu>();
        ach->purchase->cashValue = w.CreateObject("Cash", top)->AddComponent<Text>();
    }
    void Open() {
        ach->object().SetActive(true);
        w.StepFixed();
    }
    // The claim buttons shown, by index.
    std::vector<int> Shown() const {
        std::vector<int> out;
        for (int i = 0; i < 6; ++i)
            if (ach->claimBtn[static_cast<size_t>(i)]->activeSelf()) out.push_back(i);
        return out;
    }
    // Writes the flag for missions first to last, both included. With last below first, as in
    // Complete(1, 0), nothing is written.
    void Complete(int first, int last, int flag = 1) {
        for (int m = first; m <= last; ++m)
            prefs.SetInt(PrefKeys::Mission(m), flag);
    }
    // The index the scene binds to the button shown for a goal: 0, 1, 2 and 5 for themselves,
    // button 4 (the fourth goal) claims 3 and button 3 (the fifth) claims 4.
    void ClaimShown() {
        const std::vector<int> s = Shown();
        // A failed ASSERT leaves only this helper, not the calling test, but it does keep s[0]
        // from being read on an empty list.
        ASSERT_EQ(s.size(), 1u);
        ach->Claim(s[0] == 4 ? 3 : s[0] == 3 ? 4 : s[0]);
    }

    World w;
    MemoryPrefStore prefs;
    Achievement* ach = nullptr;
};

TEST_F(AchievementTest, TheFirstReachedUnclaimedGoalShowsItsButton) {
    // The first row stops one short on three counts: 19 kills, five missions and six guns show
    // nothing. With missions 1 to 6 done and goal 1 claimed, goals 2 and 4 are both reached, and
    // the earlier one wins, so button 1 is shown.
    struct Case {
        const char* what;
        int kills;
        int missionsDone;  // missions 1..n completed
        int guns;          // guns 0..n-1 bought
        std::vector<int> claimed;
        std::vector<int> shown;
    } cases[] = {
        {"nothing reached", 19, 5, 6, {}, {}},
        {"twenty kills", 25, 0, 0, {}, {0}},
        {"mission 6 after goal 1", 25, 6, 0, {1}, {1}},
        {"all six missions shows the fifth button", 60, 6, 0, {1, 2, 3}, {4}},
        {"a thousand kills shows the fourth button", 1000, 0, 0, {1, 3}, {3}},
        {"all seven guns", 0, 0, 7, {}, {5}},
        {"all claimed", 5000, 18, 7, {1, 2, 3, 4, 5, 6}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning a new store empties the save in place, so the pointer the world holds stays
        // valid.
        prefs = MemoryPrefStore{};
        prefs.SetInt(PrefKeys::Zombie, c.kills);
        Complete(1, c.missionsDone);
        for (int g = 0; g < c.guns; ++g)
            GameData::BuyItem("gun", g, 1);
        for (int goal : c.claimed)
            prefs.SetInt(PrefKeys::Achieve(goal), 1);
        // The panel is never opened here, so both calls are made by hand. The reset comes first so
        // that a button from the case before cannot mix with this one.
        ach->ResetMission();
        ach->CheckMission();
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(AchievementTest, ClaimsComeOneAfterAnotherInTheirOrderEachPayingOnce) {
    prefs.SetInt(PrefKeys::Zombie, 60);
    // Only mission 6 is completed, so the goal for all six missions stays out of reach and the
    // chain ends after three claims.
    Complete(6, 6);
    Open();
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        order.push_back(Shown().at(0));
        ClaimShown();
        // The balance climbs 5, 10, 15, and the label follows each claim without a step of the
        // world.
        EXPECT_EQ(GameData::GetCash(), 5 * (i + 1));
        EXPECT_EQ(ach->purchase->cashValue->text, std::to_string(5 * (i + 1)));
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(prefs.GetInt("Achieve1") + prefs.GetInt("Achieve2") + prefs.GetInt("Achieve3"), 3);

    // A claim again, of a goal not reached, or outside the six, pays nothing.
    for (int index : {0, 1, 2, 3, 4, 5, 6, -1})
        ach->Claim(index);
    EXPECT_EQ(GameData::GetCash(), 15);
    EXPECT_EQ(prefs.GetInt("Achieve4"), 0);
}

TEST_F(AchievementTest, CompletedMeansExactlyOneAndOnlyTheSevenGunsCount) {
    Complete(1, 6, 2);
    prefs.SetInt(PrefKeys::Achieve(1), 1);
    EXPECT_FALSE(Achievement::Reached(2)) << "a mission flag of 2 is not a completion";
    EXPECT_FALSE(Achievement::Reached(4));
    for (int g = 0; g < 7; ++g)
        GameData::BuyItem("gun", g, 1);
    GameData::BuyItem("gun", 7, 0);
    EXPECT_TRUE(Achievement::Reached(6)) << "gun 7 plays no part";
    // Guns follow the same rule as missions: a status of 2 on one gun is enough to undo the goal.
    GameData::BuyItem("gun", 3, 2);
    EXPECT_FALSE(Achievement::Reached(6));
}

TEST_F(AchievementTest, AClaimThatCannotBeSavedCanBeMadeAgain) {
    testkit::FailingGroupsStore failing;
    w.SetPrefs(&failing);
    failing.SetInt(PrefKeys::Zombie, 20);
    Open();
    // The payment and the claimed mark are rolled back together, so the goal is still open and its
    // button stays.
    ach->Claim(0);
    EXPECT_EQ(GameData::GetCash(), 0);
    EXPECT_EQ(failing.GetInt("Achieve1"), 0);
    EXPECT_EQ(Shown(), std::vector<int>{0});
}

}  // namespace
}  // namespace dm
