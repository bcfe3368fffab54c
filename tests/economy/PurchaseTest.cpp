/*
 * Checks the purchase screen: exchanging cash for coins, and switching between the free and
 * exchange tabs. An exchange goes through only for an amount in the rate table that the player can
 * pay; otherwise both balances stay as they are. Cash and coins change within one group of writes,
 * so a save that fails leaves neither changed.
 */
#include "economy/Purchase.h"

#include <gtest/gtest.h>

#include <string>

#include "EconomyKit.h"
#include "core/GameData.h"
#include "core/PrefKeys.h"
#include "economy/PurchaseMenu.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {
namespace {

class PurchaseTest : public ::testing::Test {
protected:
    PurchaseTest() {
        w.SetPrefs(&prefs);
        World::Batch batch(w);
        SceneObject* screen = w.CreateObject("PurchasePanel");
        purchase = screen->AddComponent<Purchase>();
        purchase->freeStaffPanel = w.CreateObject("Free", screen);
        purchase->coinPanel = w.CreateObject("Exchange", screen);
        SceneObject* top = w.CreateObject("TopMenu");
        purchase->purchaseMenu = top->AddComponent<PurchaseMenu>();
        purchase->purchaseMenu->coinValue = w.CreateObject("Coin", top)->AddComponent<Text>();
        purchase->purchaseMenu->cashValue = w.CreateObject("Cash", top)->AddComponent<Text>();
    }
    World w;
    MemoryPrefStore prefs;
    Purchase* purchase = nullptr;
};

// The amounts that work give 30 coins for each cash: 10 gives 300, 20 gives 600 and 30 gives 900.
// Holding exactly the amount is enough, as 10 for 10 shows, while 9 for 10 is refused.
TEST_F(PurchaseTest, OnlyTheAmountsOfTheTableAreExchanged) {
    struct Case {
        int cash, value;
        int cashAfter, coinsAfter;
    } cases[] = {
        {25, 20, 5, 600}, {25, 30, 25, 0},    {10, 10, 0, 300},
        {30, 30, 0, 900}, {100, 15, 100, 0},   // no rate: nothing taken
        {100, 0, 100, 0}, {100, -10, 100, 0},  // a negative amount would mint cash
        {9, 10, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cash) + " cash, exchanging " + std::to_string(c.value));
        // Replaces the contents of the store the world already points to, so each case starts with
        // no coins.
        prefs = MemoryPrefStore{};
        prefs.SetInt(PrefKeys::Cash, c.cash);
        purchase->ExchangeCoin(c.value);
        EXPECT_EQ(GameData::GetCash(), c.cashAfter);
        EXPECT_EQ(GameData::GetCoin(), c.coinsAfter);
        // A coin balance above zero marks a case that went through. The labels are compared only
        // then, as a refused exchange has nothing new to show.
        if (c.coinsAfter > 0) {
            EXPECT_EQ(purchase->purchaseMenu->cashValue->text, std::to_string(c.cashAfter));
            EXPECT_EQ(purchase->purchaseMenu->coinValue->text, std::to_string(c.coinsAfter));
        }
    }
}

TEST_F(PurchaseTest, AnExchangeIsOneSave) {
    testkit::FailingGroupsStore failing;
    w.SetPrefs(&failing);
    failing.SetInt(PrefKeys::Cash, 40);
    purchase->ExchangeCoin(30);
    EXPECT_EQ(GameData::GetCash(), 40);
    EXPECT_EQ(GameData::GetCoin(), 0);
    // The label shows the 40 cash that was kept, not the 10 that would be left after paying 30.
    EXPECT_EQ(purchase->purchaseMenu->cashValue->text, "40");
}

TEST_F(PurchaseTest, TabsShowOneContentAtATimeAndTheVideoNeedsTheController) {
    // The first step starts the screen, which opens on the free tab.
    w.StepFixed();
    EXPECT_TRUE(purchase->freeStaffPanel->activeSelf());
    EXPECT_FALSE(purchase->coinPanel->activeSelf());
    purchase->ChooseExchangePanel();
    EXPECT_FALSE(purchase->freeStaffPanel->activeSelf());
    EXPECT_TRUE(purchase->coinPanel->activeSelf());
    purchase->ShowRewardVideo();  // no advertising controller in this world: nothing happens
    EXPECT_EQ(GameData::GetCash(), 0);
}

}  // namespace
}  // namespace dm
