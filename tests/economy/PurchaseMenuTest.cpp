/*
 * Checks that the top menu shows the saved coin and cash balances after its first step and
 * refreshes both labels as soon as an amount is used, and that its purchase panel can be hidden
 * and shown.
 */
#include <gtest/gtest.h>

#include "core/GameData.h"
#include "economy/PurchaseMenu.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

using namespace dm;

TEST(PurchaseMenuTest, ShowsTheBalancesAndRefreshesAfterPaying) {
    World w;
    GameData::AddCoin(120);
    GameData::AddCash(-3);
    SceneObject* o = w.CreateObject("TopMenu");
    PurchaseMenu* menu;
    {
        World::Batch batch(w);
        menu = o->AddComponent<PurchaseMenu>();
        menu->coinValue = w.CreateObject("Coin", o)->AddComponent<Text>();
        menu->cashValue = w.CreateObject("Cash", o)->AddComponent<Text>();
        menu->purchasePanel = w.CreateObject("Panel", o);
    }
    w.StepFixed();
    EXPECT_EQ(menu->coinValue->text, "120");
    EXPECT_EQ(menu->cashValue->text, "-3");
    // The amount is added with its sign, so a payment is negative: -3 + 10 gives 7 cash, and 120 -
    // 20 gives 100 coins.
    menu->UseCash(10);
    menu->UseCoin(-20);
    EXPECT_EQ(menu->cashValue->text, "7");
    EXPECT_EQ(menu->coinValue->text, "100");
    EXPECT_EQ(GameData::GetCoin(), 100);
    menu->HidenPurchasePanel();
    EXPECT_FALSE(menu->purchasePanel->activeSelf());
    menu->ShowPurchasePanel();
    EXPECT_TRUE(menu->purchasePanel->activeSelf());
}
