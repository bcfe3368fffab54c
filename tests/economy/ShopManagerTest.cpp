/*
 * Runs the shop from the player's side: choose a row, confirm, then compare the balances, the
 * goods in the save and what the rows show. BuyHero, BuyGun and BuyItem only select a row and open
 * the confirmation panel; BuyProduct does the paying. A purchase that succeeds closes the panel,
 * and one refused for lack of money or a failed save leaves it open until EndBuy. The rows and the
 * balance labels are redrawn as the world steps, so tests step before reading them. Heroes, guns
 * and items share this path but differ in how they are equipped and whether they can be bought
 * again.
 */
#include "economy/ShopManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EconomyKit.h"
#include "core/GameData.h"
#include "core/PrefKeys.h"
#include "core/ShopSprite.h"
#include "economy/PurchaseMenu.h"
#include "platform/base/Log.h"
#include "platform/render/Sprite.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {
namespace {

using Unit = ShopItem::UnitType;
using Family = ShopItem::ItemType;

// A shop as the front end lays it out: four heroes, seven guns and five items, each row with its
// buy and equip buttons, the confirmation panel, and the icon table.
class ShopTest : public ::testing::Test {
protected:
    ShopTest() {
        w.SetPrefs(&prefs);
        // Open until the end of the constructor, so the lists, rows, tabs and panels are all in
        // place before the batch closes.
        World::Batch batch(w);
        SceneObject* icons = w.CreateObject("ShopSprite");
        auto* table = icons->AddComponent<ShopSprite>();
        // Each sprite is named after its family and index, such as "gun:4", so a test can tell by
        // name which table entry a row was given.
        for (int i = 0; i < 4; ++i)
            table->heroSprite.push_back(Sprite("hero", i));
        for (int i = 0; i < 7; ++i)
            table->gunSprite.push_back(Sprite("gun", i));
        for (int i = 0; i < 5; ++i)
            table->itemSprite.push_back(Sprite("item", i));
        // The order counts: entry 0 is the cash icon and entry 1 the coin icon, and the
        // confirmation test tells the two currencies apart by these names.
        table->purchaseIcon = {Sprite("cash", 0), Sprite("coin", 0)};

        SceneObject* panel = w.CreateObject("ShopPanel");
        shop = panel->AddComponent<ShopManager>();
        shop->tabFocus = Sprite("tab_focus", 0);
        shop->tabHiden = Sprite("tab_hiden", 0);
        SceneObject* view = w.CreateObject("List", panel);
        view->AddComponent<RectTransform>();
        view->AddComponent<ScrollRect>();
        shop->ListViewRoot = view;
        const char* lists[] = {"Heroes", "Guns", "Items"};
        // The arrays of names, list fields and tab fields run in parallel, so one loop index fills
        // the matching list and tab of each family.
        Ref<SceneObject>* listFields[] = {&shop->heroList, &shop->gunList, &shop->itemList};
        Ref<Image>* tabs[] = {&shop->heroTab, &shop->gunTab, &shop->itemTab};
        for (int l = 0; l < 3; ++l) {
            SceneObject* list = w.CreateObject(lists[l], view);
            list->AddComponent<RectTransform>();
            *listFields[l] = list;
            *tabs[l] = w.CreateObject(std::string(lists[l]) + "Tab", panel)->AddComponent<Image>();
        }
        // The position of a price is the index of the product, both in the shop's calls and in the
        // save: hero 2 is the one that costs 50 cash.
        AddRows(shop->heroDataList, shop->heroList.get(), Family::HERO,
                {{Unit::COIN, 0}, {Unit::COIN, 2000}, {Unit::CASH, 50}, {Unit::COIN, 5000}});
        AddRows(shop->gunDataList, shop->gunList.get(), Family::GUN,
                {{Unit::COIN, 0},
                 {Unit::COIN, 500},
                 {Unit::COIN, 1200},
                 {Unit::COIN, 2500},
                 {Unit::CASH, 30},
                 {Unit::COIN, 4000},
                 {Unit::CASH, 60}});
        AddRows(
            shop->itemDataList, shop->itemList.get(), Family::BOOST,
            {{Unit::COIN, 100}, {Unit::COIN, 180}, {Unit::COIN, 150}, {Unit::COIN, 200}, {Unit::CASH, 5}});

        // The child names and their nesting matter, since the panel's parts are looked up by path,
        // such as "Item/Icon" and "cashValue". Note the mixed case of the names.
        SceneObject* confirm = w.CreateObject("Confirm", panel);
        SceneObject* item = w.CreateObject("Item", confirm);
        w.CreateObject("Icon", item)->AddComponent<Image>();
        w.CreateObject("name", item)->AddComponent<Text>();
        w.CreateObject("CashIcon", confirm)->AddComponent<Image>();
        w.CreateObject("cashValue", confirm)->AddComponent<Text>();
        // Closed at the start, so an open panel later on is the result of choosing a row.
        confirm->SetActive(false);
        shop->gunPurchasePanel = confirm;

        SceneObject* top = w.CreateObject("TopMenu");
        menu = top->AddComponent<PurchaseMenu>();
        menu->coinValue = w.CreateObject("Coin", top)->AddComponent<Text>();
        menu->cashValue = w.CreateObject("Cash", top)->AddComponent<Text>();
        shop->purchaseMenu = menu;
    }

    struct Price {
        Unit unit;
        int value;
    };
    // Adds one row for each price and appends it to the given list, so the list order follows the
    // price order. Icons and price texts are left empty here, as the shop fills them in when it
    // starts.
    void AddRows(std::vector<Ref<ShopItem>>& list, SceneObject* parent, Family family,
                 std::vector<Price> prices) {
        for (size_t i = 0; i < prices.size(); ++i) {
            SceneObject* row = w.CreateObject("Row" + std::to_string(i), parent);
            auto* item = row->AddComponent<ShopItem>();
            item->currentItemType = family;
            item->currentUnitType = prices[i].unit;
            item->unitValue = prices[i].value;
            // The family's enum value is used as an index into lists_, so the families must keep
            // the values 0 to 2 in the order of that array.
            item->itemName = std::string(lists_[static_cast<int>(family)]) + " " + std::to_string(i);
            item->buyButton = w.CreateObject("Buy", row);
            item->equipButton = w.CreateObject("Equip", row);
            // The label must be called "Text", which is the name EquipLabel looks for.
            w.CreateObject("Text", item->equipButton.get())->AddComponent<Text>();
            item->valueText = w.CreateObject("Count", row)->AddComponent<Text>();
            item->priceText = w.CreateObject("Price", row)->AddComponent<Text>();
            item->icon = w.CreateObject("Icon", row)->AddComponent<Image>();
            list.push_back(item);
        }
    }
    // Makes a sprite owned by the fixture and returns a plain pointer to it. The method hides the
    // type of the same name inside this class, which is why the type is written as struct Sprite
    // here.
    const struct Sprite* Sprite(const std::string& name, int index) {
        sprites.push_back(std::make_unique<struct Sprite>());
        sprites.back()->name = name + ":" + std::to_string(index);
        return sprites.back().get();
    }
    std::string SpriteName(const struct Sprite* s) const { return s ? s->name : "none"; }
    // A family that is neither HERO nor GUN falls through to the item list. The index is not
    // checked, so callers must stay within the rows built above.
    ShopItem& Row(Family f, int i) {
        auto& list = f == Family::HERO  ? shop->heroDataList
                     : f == Family::GUN ? shop->gunDataList
                                        : shop->itemDataList;
        return *list[static_cast<size_t>(i)];
    }
    std::string EquipLabel(Family f, int i) {
        return Row(f, i).equipButton->FindChild("Text")->GetComponent<Text>()->text;
    }
    // Opens the row's confirmation panel and confirms, as the two taps of a player.
    void Buy(Family f, int i) {
        // Just one of the three calls matches the family. It selects the row that BuyProduct then
        // charges for.
        if (f == Family::HERO) shop->BuyHero(i);
        if (f == Family::GUN) shop->BuyGun(i);
        if (f == Family::BOOST) shop->BuyItem(i);
        shop->BuyProduct();
        // One step lets the rows and the balance labels catch up with the save before the test
        // reads them.
        w.StepFixed();
    }
    // After Buy() this also tells the outcome: closed for a sale, open for a purchase refused for
    // its price or its save.
    bool ConfirmOpen() const { return shop->gunPurchasePanel->activeSelf(); }

    World w;
    MemoryPrefStore prefs;
    ShopManager* shop = nullptr;
    PurchaseMenu* menu = nullptr;
    // Holds each sprite through its own pointer, so the addresses handed out stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<struct Sprite>> sprites;
    const char* lists_[3] = {"Hero", "Gun", "Item"};
};

TEST_F(ShopTest, APriceEqualToTheBalanceIsAffordableAndOneLessIsNot) {
    // A null message marks a case that should succeed. The rows give both balances, so a price
    // taken from the wrong currency shows as well: gun 4 costs 30 cash and must leave the 100
    // coins alone.
    struct Case {
        Family family;
        int index;
        int coins, cash;
        bool bought;
        int coinsAfter, cashAfter;
        const char* message;
    } cases[] = {
        {Family::GUN, 1, 500, 0, true, 0, 0, nullptr},              // 500 coins buy the gun priced 500
        {Family::GUN, 1, 499, 7, false, 499, 7, "no enough coin"},  // one short
        {Family::GUN, 4, 100, 30, true, 100, 0, nullptr},           // priced in cash
        {Family::HERO, 2, 9999, 49, false, 9999, 49, "no enough cash"},
        {Family::BOOST, 4, 0, 5, true, 0, 0, nullptr},
        {Family::BOOST, 0, 99, 0, false, 99, 0, "no enough coin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(lists_[static_cast<int>(c.family)]) + " " + std::to_string(c.index));
        prefs = MemoryPrefStore{};
        prefs.SetInt(PrefKeys::Coin, c.coins);
        prefs.SetInt(PrefKeys::Cash, c.cash);
        // Created anew for each case and before the purchase, so a message from an earlier case
        // cannot satisfy the check.
        MemoryLogSink log;
        // The save names the families by these strings, so they must match the keys the shop
        // writes.
        const std::string kind = c.family == Family::HERO ? "hero" : c.family == Family::GUN ? "gun" : "item";
        Buy(c.family, c.index);
        EXPECT_EQ(GameData::GetCoin(), c.coinsAfter);
        EXPECT_EQ(GameData::GetCash(), c.cashAfter);
        EXPECT_EQ(GameData::GetItemStatus(kind, c.index), c.bought ? 1 : 0);
        EXPECT_EQ(ConfirmOpen(), !c.bought) << "a failed purchase leaves the panel open";
        // Items also have a count in stock, which goes from 0 to 1 with the first purchase. Heroes
        // and guns have only the owned flag.
        if (c.family == Family::BOOST) {
            EXPECT_EQ(GameData::GetValueItemStatus(kind, c.index), c.bought ? 1 : 0);
        }
        if (c.message) {
            EXPECT_TRUE(log.Contains(c.message));
        }
        EXPECT_EQ(menu->coinValue->text, std::to_string(c.coinsAfter)) << "the display follows every frame";
        // Closes the panel that a refused purchase left open, so the next case starts from a
        // closed one.
        shop->EndBuy();
    }
}

TEST_F(ShopTest, NothingIsSoldTwiceOrWithoutAChosenRowOrForANegativePrice) {
    prefs.SetInt(PrefKeys::Coin, 10000);
    Buy(Family::GUN, 2);
    // 10000 coins less the 1200 for gun 2. The checks that follow expect this same balance, since
    // nothing after it may be sold.
    ASSERT_EQ(GameData::GetCoin(), 8800);
    // The same gun again, say from a second tap before the row redraws: not charged.
    shop->BuyGun(2);
    shop->BuyProduct();
    EXPECT_EQ(GameData::GetCoin(), 8800);
    // Confirming a gun already owned takes no money but still closes the panel, unlike a purchase
    // the player cannot afford.
    EXPECT_FALSE(ConfirmOpen());

    // A confirm with no row chosen does nothing.
    shop->itemSelect = nullptr;
    shop->BuyProduct();
    // The step behind the confirmation is also called directly, and it must cope with a missing
    // row by itself.
    shop->ProcessBuyHero();
    EXPECT_EQ(GameData::GetCoin(), 8800);

    // A row whose price went negative in the scene data would mint coins: refused.
    Row(Family::GUN, 3).unitValue = -100;
    // Taking away -100 would raise the balance to 8900, so the price is refused before anything is
    // written and the gun stays unowned.
    Buy(Family::GUN, 3);
    EXPECT_EQ(GameData::GetCoin(), 8800);
    EXPECT_EQ(GameData::GetItemStatus("gun", 3), 0);
    // Closes the panel here so that the last check of the test sees only what the calls with a bad
    // index do.
    shop->EndBuy();

    // An index outside the list opens nothing.
    shop->BuyGun(7);
    // Guns run from 0 to 6 and heroes from 0 to 3, so 7 and -1 lie just outside either end.
    shop->BuyHero(-1);
    EXPECT_FALSE(ConfirmOpen());
}

TEST_F(ShopTest, APurchaseThatCannotBeSavedChangesNothing) {
    testkit::FailingGroupsStore failing;
    // The rows and panels stay as they were built; only the save behind them is swapped, before
    // any purchase is made.
    w.SetPrefs(&failing);
    failing.SetInt(PrefKeys::Coin, 1000);
    Buy(Family::BOOST, 1);
    // One failed group means that the whole purchase was a single group. The 180 coins, the count
    // and the owned flag are therefore rolled back together, and 1000 coins remain.
    EXPECT_EQ(failing.failedGroups, 1);
    EXPECT_EQ(GameData::GetCoin(), 1000);
    EXPECT_EQ(GameData::GetValueItemStatus("item", 1), 0);
    EXPECT_EQ(GameData::GetItemStatus("item", 1), 0);
    EXPECT_TRUE(ConfirmOpen()) << "the player can try again";
}

TEST_F(ShopTest, RowsShowWhatIsOwnedAndChosen) {
    prefs.SetInt(PrefKeys::Coin, 100000);
    // Written straight to the save, without the shop, so the step below has to pick the state up
    // from there.
    GameData::BuyItem("hero", 0, 1);
    GameData::EquipItem("hero", 0, 1);
    w.StepFixed();
    EXPECT_TRUE(Row(Family::HERO, 0).equipButton->activeSelf());
    EXPECT_FALSE(Row(Family::HERO, 0).buyButton->activeSelf());
    EXPECT_EQ(EquipLabel(Family::HERO, 0), "selected");
    EXPECT_FALSE(Row(Family::HERO, 1).equipButton->activeSelf());
    EXPECT_TRUE(Row(Family::HERO, 1).buyButton->activeSelf());

    Buy(Family::HERO, 1);
    // For heroes "select" means owned but not chosen, and "selected" means chosen. Guns use
    // "equip" and "equiped" instead, and the texts are compared exactly as spelled.
    EXPECT_EQ(EquipLabel(Family::HERO, 1), "select");
    shop->EquipHero(1);
    w.StepFixed();
    EXPECT_EQ(EquipLabel(Family::HERO, 1), "selected");
    // Choosing a hero gives up the one before, so at most one is chosen at a time.
    EXPECT_EQ(EquipLabel(Family::HERO, 0), "select");
    shop->EquipHero(1);  // already chosen: nothing changes
    shop->EquipHero(3);  // not owned: cannot be chosen
    shop->EquipHero(4);  // no such hero
    // Added up over all four heroes, so a second hero chosen by one of the three calls above would
    // make the sum 2.
    int chosen = 0;
    for (int h = 0; h < 4; ++h)
        chosen += GameData::GetEquipItemStatus("hero", h);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(GameData::GetEquipItemStatus("hero", 1), 1);

    Buy(Family::GUN, 1);
    w.StepFixed();
    EXPECT_EQ(EquipLabel(Family::GUN, 1), "equip");
    shop->EquipGun(1);
    w.StepFixed();
    EXPECT_EQ(EquipLabel(Family::GUN, 1), "equiped");
    shop->EquipGun(1);
    // Equipping a gun is a toggle: the second call puts it away. Choosing a hero again changes
    // nothing.
    EXPECT_EQ(GameData::GetEquipItemStatus("gun", 1), 0) << "twice leaves it as it was";
    shop->EquipGun(5);
    EXPECT_EQ(GameData::GetEquipItemStatus("gun", 5), 0) << "a gun not owned is not carried";

    // Items may be bought repeatedly. Two purchases raise the stock to 2, and the row then shows
    // its equip button beside the buy button, where an owned hero has only the equip button.
    Buy(Family::BOOST, 2);
    Buy(Family::BOOST, 2);
    EXPECT_EQ(GameData::GetValueItemStatus("item", 2), 2);
    EXPECT_EQ(Row(Family::BOOST, 2).valueText->text, "2");
    EXPECT_TRUE(Row(Family::BOOST, 2).equipButton->activeSelf());
    EXPECT_TRUE(Row(Family::BOOST, 2).buyButton->activeSelf()) << "items can be bought again";
    EXPECT_FALSE(Row(Family::BOOST, 3).equipButton->activeSelf());
    shop->EquipItem(3);
    EXPECT_EQ(GameData::GetEquipItemStatus("item", 3), 0) << "none in stock";
}

TEST_F(ShopTest, TheConfirmationShowsTheRowAndItsCurrencyInEveryTab) {
    w.StepFixed();  // the rows fill in their icons and prices when the shop starts
    EXPECT_EQ(SpriteName(Row(Family::GUN, 6).icon->sprite), "gun:6");
    EXPECT_EQ(Row(Family::GUN, 6).priceText->text, "60");
    // Each family appears once with a cash price and once with a coin price, so an icon left over
    // from the case before would be noticed. Hero 2, for example, must show "hero:2", the cash
    // icon and the text "50".
    struct Case {
        Family family;
        int index;
        const char* icon;
        const char* currency;
        const char* value;
    } cases[] = {
        {Family::HERO, 2, "hero:2", "cash:0", "50"}, {Family::HERO, 1, "hero:1", "coin:0", "2000"},
        {Family::GUN, 4, "gun:4", "cash:0", "30"},   {Family::GUN, 1, "gun:1", "coin:0", "500"},
        {Family::BOOST, 4, "item:4", "cash:0", "5"}, {Family::BOOST, 0, "item:0", "coin:0", "100"},
    };
    SceneObject* panel = shop->gunPurchasePanel.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        // Only the selecting call is made, without BuyProduct, so the panel stays open for reading
        // and no money is needed.
        if (c.family == Family::HERO) shop->BuyHero(c.index);
        if (c.family == Family::GUN) shop->BuyGun(c.index);
        if (c.family == Family::BOOST) shop->BuyItem(c.index);
        EXPECT_TRUE(ConfirmOpen());
        EXPECT_EQ(shop->currentItemIndex, c.index);
        EXPECT_EQ(SpriteName(panel->FindChild("Item/Icon")->GetComponent<Image>()->sprite), c.icon);
        EXPECT_EQ(SpriteName(panel->FindChild("CashIcon")->GetComponent<Image>()->sprite), c.currency);
        EXPECT_EQ(panel->FindChild("cashValue")->GetComponent<Text>()->text, c.value);
        // Compared with the row's own name, which AddRows made from the family and the index, such
        // as "Gun 4".
        EXPECT_EQ(panel->FindChild("Item/name")->GetComponent<Text>()->text, Row(c.family, c.index).itemName);
        shop->EndBuy();
        EXPECT_FALSE(ConfirmOpen());
    }
}

TEST_F(ShopTest, ATabShowsItsListInTheScrollView) {
    w.StepFixed();
    auto* scroll = shop->ListViewRoot->GetComponent<ScrollRect>();
    // The first step opens the hero tab, so the change to items below has a shown list to hide.
    EXPECT_TRUE(shop->heroList->activeSelf()) << "the hero tab is chosen when the shop starts";
    shop->ChooseItemTab();
    // The scroll view must be pointed at the new list as well as showing it, or it would go on
    // scrolling the list of the tab before.
    EXPECT_EQ(scroll->content.get(), shop->itemList->GetComponent<RectTransform>());
    EXPECT_TRUE(shop->itemList->activeSelf());
    EXPECT_FALSE(shop->heroList->activeSelf());
    EXPECT_FALSE(shop->gunList->activeSelf());
    // The chosen tab gets the focus picture and both others the hidden one, so the old tab has to
    // be changed back too.
    EXPECT_EQ(SpriteName(shop->itemTab->sprite), "tab_focus:0");
    EXPECT_EQ(SpriteName(shop->heroTab->sprite), "tab_hiden:0");
    EXPECT_EQ(SpriteName(shop->gunTab->sprite), "tab_hiden:0");
    shop->QuitShop();
    EXPECT_FALSE(shop->object().activeSelf());
}

}  // namespace
}  // namespace dm
