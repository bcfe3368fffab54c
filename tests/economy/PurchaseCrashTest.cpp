// A buyer killed at random moments never loses or mints money: after every SIGKILL the balances and
// the goods in the save agree, and the file passes SQLite's integrity check. The test kills 200
// times; scripts/crash-saves.sh runs it with more (DUNMARROW_CRASH_KILLS).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

#include "KillKit.h"
#include "core/GameData.h"
#include "core/PrefKeys.h"
#include "economy/ShopManager.h"
#include "platform/save/SqlitePrefStore.h"
#include "platform/scene/World.h"

namespace dm {
namespace {

using Unit = ShopItem::UnitType;
struct Price {
    Unit unit;
    int value;
};
constexpr Price kGuns[] = {{Unit::COIN, 0},  {Unit::COIN, 500},  {Unit::COIN, 1200}, {Unit::COIN, 2500},
                           {Unit::CASH, 30}, {Unit::COIN, 4000}, {Unit::CASH, 60}};
constexpr Price kItems[] = {
    {Unit::COIN, 100}, {Unit::COIN, 180}, {Unit::COIN, 150}, {Unit::COIN, 200}, {Unit::CASH, 5}};
constexpr int kStartCoins = 1'000'000'000;
constexpr int kStartCash = 100'000'000;

// The buyer: first every gun, then items round and round, each through the shop's purchase. It
// says it is under way once its first purchase is saved.
[[noreturn]] void BuyForever(const std::string& path, const testkit::Ready& ready) {
    auto store = SqlitePrefStore::Open(path);
    World world;
    world.SetPrefs(store.get());
    for (uint64_t i = 0;; ++i) {
        if (i == 1) ready();
        bool boughtGun = false;
        for (int g = 0; g < PrefKeys::GunCount && !boughtGun; ++g)
            if (GameData::GetItemStatus(PrefKeys::Gun, g) == 0) {
                ShopManager::BuyGoods(PrefKeys::Gun, g, kGuns[g].unit, kGuns[g].value, false);
                boughtGun = true;
            }
        if (boughtGun) continue;
        const int it = static_cast<int>(i % PrefKeys::ItemCount);
        ShopManager::BuyGoods(PrefKeys::Item, it, kItems[it].unit, kItems[it].value, true);
    }
}

struct Tally {
    int64_t purchases = 0;
};

// What the save holds must be what was paid for, to the coin.
void ExpectBalancesAgree(const std::string& path, int kill, Tally& tally) {
    auto store = SqlitePrefStore::Open(path);
    ASSERT_TRUE(store->persistent()) << "kill " << kill;
    ASSERT_TRUE(store->movedTo().empty()) << "kill " << kill << ": the save was found unreadable";
    int64_t coins = kStartCoins, cash = kStartCash, purchases = 0;
    for (int g = 0; g < PrefKeys::GunCount; ++g) {
        const int owned = store->GetInt(PrefKeys::Owned(PrefKeys::Gun, g));
        ASSERT_TRUE(owned == 0 || owned == 1) << "kill " << kill;
        (kGuns[g].unit == Unit::COIN ? coins : cash) -= owned * kGuns[g].value;
        purchases += owned;
    }
    for (int it = 0; it < PrefKeys::ItemCount; ++it) {
        const int count = store->GetInt(PrefKeys::Value(PrefKeys::Item, it));
        ASSERT_GE(count, 0) << "kill " << kill;
        EXPECT_EQ(store->GetInt(PrefKeys::Owned(PrefKeys::Item, it)), count > 0 ? 1 : 0) << "kill " << kill;
        (kItems[it].unit == Unit::COIN ? coins : cash) -= int64_t{count} * kItems[it].value;
        purchases += count;
    }
    ASSERT_EQ(store->GetInt(PrefKeys::Coin), coins) << "kill " << kill << ": coins and goods disagree";
    ASSERT_EQ(store->GetInt(PrefKeys::Cash), cash) << "kill " << kill << ": cash and goods disagree";
    ASSERT_GE(purchases, tally.purchases) << "kill " << kill << ": a saved purchase was lost";
    tally.purchases = purchases;
    store.reset();
    ASSERT_EQ(testkit::IntegrityCheck(path), "ok") << "kill " << kill;
}

TEST(PurchaseCrash, KilledBuyersNeverLoseOrMintMoney) {
    const int kills = testkit::CrashKills(200);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dunmarrow-crash-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "save.db").string();
    {
        auto store = SqlitePrefStore::Open(path);
        store->SetInt(PrefKeys::Coin, kStartCoins);
        store->SetInt(PrefKeys::Cash, kStartCash);
    }
    Tally tally;
    testkit::KillRepeatedly(
        kills, 20261224, [&](const testkit::Ready& ready) { BuyForever(path, ready); },
        [&](int kill) { ExpectBalancesAgree(path, kill, tally); });
    std::cout << "[ crash    ] " << kills << " kills, " << tally.purchases << " purchases saved\n";
    EXPECT_GE(tally.purchases, kills) << "each buyer saved at least one purchase before it was killed";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dm
