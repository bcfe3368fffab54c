/*
 * Checks how balances, owned and equipped items and stock are kept in the saved preferences. The
 * GameData calls take no store, so a test first gives one to its world with SetPrefs, then works
 * through GameData and compares its getters or the raw keys in the store. The fixture keeps its
 * store in memory; the purchase test uses a SQLite file, so that a save can really fail and the
 * file can be reopened.
 */
#include "core/GameData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>

#include "core/PrefKeys.h"
#include "platform/content/ContentLoader.h"
#include "platform/save/MemoryPrefStore.h"
#include "platform/save/SqlitePrefStore.h"
#include "platform/scene/World.h"

using dm::GameData;

namespace {

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override { world.SetPrefs(&prefs); }
    dm::World world;
    dm::MemoryPrefStore prefs;
};

// A key that was never written reads as 0, so a first start needs no default values in the store.
TEST_F(GameDataTest, FreshInstallReadsZero) {
    EXPECT_EQ(GameData::GetCoin(), 0);
    EXPECT_EQ(GameData::GetCash(), 0);
    EXPECT_EQ(GameData::GetItemStatus("gun", 0), 0);
    EXPECT_EQ(GameData::GetEquipItemStatus("hero", 0), 0);
    EXPECT_EQ(GameData::GetValueItemStatus("item", 4), 0);
}

// Each operation writes exactly one key, spelled as the saved format fixes it.
TEST_F(GameDataTest, OperationsWriteTheirOneKey) {
    struct Case {
        const char* key;
        std::function<void()> op;
        int expected;
    };
    // The last argument of SetValueItem is a switch, not an amount: 7 adds one unit and 0 takes
    // one away, which from an empty store gives 1 and -1.
    const Case cases[] = {
        {"Coin", [] { GameData::AddCoin(15); }, 15},
        {"Cash", [] { GameData::AddCash(-5); }, -5},
        {"gun_10", [] { GameData::BuyItem("gun", 10, 1); }, 1},
        {"gun_5", [] { GameData::BuyItem("gun", 5, 1); }, 1},
        {"equip_hero_1", [] { GameData::EquipItem("hero", 1, 1); }, 1},
        {"value_item_2", [] { GameData::SetValueItem("item", 2, 7); }, 1},
        {"value_item_3", [] { GameData::SetValueItem("item", 3, 0); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // An empty store for each case, so that a size of 1 proves the operation wrote no second
        // key.
        dm::MemoryPrefStore fresh;
        world.SetPrefs(&fresh);
        c.op();
        ASSERT_EQ(fresh.values().size(), 1u);
        EXPECT_EQ(fresh.values().begin()->first, c.key);
        EXPECT_EQ(fresh.values().begin()->second, c.expected);
    }
}

// A content check builds in a scratch world of its own; the game's balance is still there after it.
TEST_F(GameDataTest, BalanceReadsTheSameAfterAContentCheck) {
    GameData::AddCoin(250);
    std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "dm_empty_content";
    std::filesystem::create_directories(dir);
    dm::CheckContent(dir);
    // GetCoin names no world, so it would miss the 250 if the check left GameData on its scratch
    // world.
    EXPECT_EQ(GameData::GetCoin(), 250);
}

TEST_F(GameDataTest, ReadsGoThroughTheSameKeys) {
    prefs.SetInt("gun_3", 1);
    prefs.SetInt("equip_gun_3", 1);
    prefs.SetInt("value_item_0", 4);
    EXPECT_EQ(GameData::GetItemStatus("gun", 3), 1);
    EXPECT_EQ(GameData::GetEquipItemStatus("gun", 3), 1);
    EXPECT_EQ(GameData::GetValueItemStatus("item", 0), 4);
    // gun_3 is set but hero_3 is not: the family is part of the key.
    EXPECT_EQ(GameData::GetItemStatus("hero", 3), 0);
}

TEST_F(GameDataTest, NothingIsRefused) {
    GameData::AddCash(3);
    GameData::AddCash(-5);
    EXPECT_EQ(GameData::GetCash(), -2);
    GameData::SetValueItem("item", 2, 0);
    EXPECT_EQ(GameData::GetValueItemStatus("item", 2), -1);
    GameData::SetValueItem("item", 2, 7);
    GameData::SetValueItem("item", 2, -3);  // any non-zero status adds one
    // The stock went to -1, 0 and 1 over the three calls.
    EXPECT_EQ(GameData::GetValueItemStatus("item", 2), 1);
    GameData::BuyItem("gun", 1, 1);
    GameData::BuyItem("gun", 1, 0);
    EXPECT_EQ(GameData::GetItemStatus("gun", 1), 0);
}

TEST_F(GameDataTest, BalancesAndStockHoldAtTheIntegerLimits) {
    GameData::AddCoin(INT_MAX);
    GameData::AddCoin(1);
    EXPECT_EQ(GameData::GetCoin(), INT_MAX);
    // INT_MAX + INT_MIN is exactly -1: a sum that fits is not clamped.
    GameData::AddCoin(INT_MIN);
    EXPECT_EQ(GameData::GetCoin(), -1);
    GameData::AddCash(INT_MIN);
    GameData::AddCash(-1);
    EXPECT_EQ(GameData::GetCash(), INT_MIN);
    prefs.SetInt("value_item_1", INT_MAX);
    GameData::SetValueItem("item", 1, 1);
    EXPECT_EQ(GameData::GetValueItemStatus("item", 1), INT_MAX);
    prefs.SetInt("value_item_1", INT_MIN);
    GameData::SetValueItem("item", 1, 0);
    EXPECT_EQ(GameData::GetValueItemStatus("item", 1), INT_MIN);
    EXPECT_EQ(dm::SaturatingAdd(INT_MIN, INT_MAX), -1);
    EXPECT_EQ(dm::SaturatingAdd(INT_MAX, INT_MAX), INT_MAX);
}

TEST(PrefKeys, FamilyAndNumberedKeys) {
    EXPECT_EQ(dm::PrefKeys::Owned(dm::PrefKeys::Gun, 0), "gun_0");
    EXPECT_EQ(dm::PrefKeys::Equip(dm::PrefKeys::Hero, 0), "equip_hero_0");
    EXPECT_EQ(dm::PrefKeys::Value(dm::PrefKeys::Item, 12), "value_item_12");
    EXPECT_EQ(dm::PrefKeys::Mission(18), "Mission18");
    EXPECT_EQ(dm::PrefKeys::Achieve(1), "Achieve1");
}

// A purchase whose save fails takes neither the price nor the goods.
TEST(GameDataGroup, PurchaseIsAllOrNothing) {
    // mkdtemp replaces the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/dm_gamedata_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    const std::string path = (dir / "save.db").string();
    {
        dm::World world;
        auto store = dm::SqlitePrefStore::Open(path);
        world.SetPrefs(store.get());
        GameData::AddCoin(500);
        auto buy = [] {
            GameData::AddCoin(-300);
            GameData::BuyItem("gun", 2, 1);
        };
        sqlite3* other = nullptr;
        sqlite3_open(path.c_str(), &other);
        // A second connection holds the file's exclusive lock, so the store cannot write and the
        // group has to fail.
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        EXPECT_FALSE(GameData::Group(buy));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Still 500 and not 200: the price of the failed group must not show in the balance read
        // back.
        EXPECT_EQ(GameData::GetCoin(), 500);
        EXPECT_EQ(GameData::GetItemStatus("gun", 2), 0);
        EXPECT_TRUE(GameData::Group(buy));
        EXPECT_EQ(GameData::GetCoin(), 200);
        // The store is declared after the world and so is destroyed first; detaching it keeps the
        // world from holding a dead pointer.
        world.SetPrefs(nullptr);
    }
    // A new store on the same file shows what reached the disk.
    auto reopened = dm::SqlitePrefStore::Open(path);
    EXPECT_EQ(reopened->GetInt("Coin"), 200);
    EXPECT_EQ(reopened->GetInt("gun_2"), 1);
    reopened.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
