// A game killed at random moments while it pays mission results never pays part of one: after every
// SIGKILL the kills, coins and cash in the save are those of a whole number of results, none that
// was saved is lost, each mission won among them is marked done, and the file passes SQLite's
// integrity check. The test kills 200 times; scripts/crash-saves.sh runs it with more.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

#include "KillKit.h"
#include "core/GameOver.h"
#include "core/MissionManager.h"
#include "core/PrefKeys.h"
#include "platform/save/SqlitePrefStore.h"
#include "platform/scene/World.h"

namespace dm {
namespace {

// The i-th result of the run: missions in turn, one in four lost, pickups and kills varying.
struct Result {
    int mission;
    bool won;
    int kills, coins, cash;
};
Result ResultNumber(int64_t i) {
    return {static_cast<int>(i % 18) + 1, i % 4 != 3, 3 + static_cast<int>(i % 5),
            10 + static_cast<int>(i % 7), static_cast<int>(i % 3)};
}

struct Totals {
    int64_t kills = 0, coins = 0, cash = 0;
};
Totals Add(Totals t, const Result& r) {
    MissionData m;
    m.LoadMissionByID(r.mission);
    t.kills += r.kills;
    t.coins += r.coins + (r.won ? m.coinBonus : 0);
    t.cash += r.cash + (r.won ? m.cashBonus : 0);
    return t;
}

// How many whole results the kills in the save make, or -1 when they make none.
int64_t ResultsIn(int64_t kills, Totals* totals) {
    Totals t;
    int64_t n = 0;
    while (t.kills < kills)
        t = Add(t, ResultNumber(n++));
    *totals = t;
    return t.kills == kills ? n : -1;
}

// One result after another, as a mission ends: the pick-up saves the mission as done (when won),
// then the result panel pays the pickups, the bonus and the kills. It goes on from what the save
// holds, and says it is under way once its first result is paid.
[[noreturn]] void PayForever(const std::string& path, const testkit::Ready& ready) {
    auto store = SqlitePrefStore::Open(path);
    World world;
    world.SetPrefs(store.get());
    Totals ignored;
    const int64_t first = ResultsIn(store->GetInt(PrefKeys::Zombie), &ignored);
    for (int64_t i = first;; ++i) {
        if (i == first + 1) ready();
        const Result r = ResultNumber(i);
        MissionManager::LoadMissionProgress(r.mission);
        if (r.won) {
            MissionManager::missionData.completed = true;
            store->SetInt(PrefKeys::Mission(r.mission), 1);
        }
        MissionManager::_zombieKill = r.kills;
        MissionManager::_coin = r.coins;
        MissionManager::_cash = r.cash;
        SceneObject* panel = world.CreateObject("GameOverPanel");
        panel->AddComponent<GameOver>();  // pays as it is shown
        world.Destroy(panel);
        world.StepFixed();
    }
}

void ExpectWholeResults(const std::string& path, int kill, int64_t& results) {
    auto store = SqlitePrefStore::Open(path);
    ASSERT_TRUE(store->persistent()) << "kill " << kill;
    ASSERT_TRUE(store->movedTo().empty()) << "kill " << kill << ": the save was found unreadable";
    Totals paid;
    const int64_t n = ResultsIn(store->GetInt(PrefKeys::Zombie), &paid);
    ASSERT_GE(n, 0) << "kill " << kill << ": the kills are not those of whole results";
    ASSERT_EQ(store->GetInt(PrefKeys::Coin), paid.coins) << "kill " << kill << ": coins and kills disagree";
    ASSERT_EQ(store->GetInt(PrefKeys::Cash), paid.cash) << "kill " << kill << ": cash and kills disagree";
    ASSERT_GE(n, results) << "kill " << kill << ": a paid result was lost";
    for (int64_t i = std::max<int64_t>(0, n - 18); i < n; ++i) {
        const Result r = ResultNumber(i);
        if (!r.won) continue;
        ASSERT_EQ(store->GetInt(PrefKeys::Mission(r.mission)), 1)
            << "kill " << kill << ": mission " << r.mission << " was paid for but not marked done";
    }
    results = n;
    store.reset();
    ASSERT_EQ(testkit::IntegrityCheck(path), "ok") << "kill " << kill;
}

TEST(MissionResultCrash, KilledGamesPayWholeResultsOrNone) {
    const int kills = testkit::CrashKills(200);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dunmarrow-results-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "save.db").string();
    int64_t results = 0;
    testkit::KillRepeatedly(
        kills, 20261225, [&](const testkit::Ready& ready) { PayForever(path, ready); },
        [&](int kill) { ExpectWholeResults(path, kill, results); });
    std::cout << "[ crash    ] " << kills << " kills, " << results << " mission results saved\n";
    EXPECT_GE(results, kills) << "each game paid at least one result before it was killed";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dm
