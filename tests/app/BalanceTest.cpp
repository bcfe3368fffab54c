/*
 * Checks how balance figures are made, from the text one run prints to the report on disk. Printed
 * text is parsed into runs, runs are summed up per mission and per group of three missions, and
 * the groups' figures lead to a verdict on difficulty; three tests check these steps on values in
 * memory. The last test starts the real executable and reads what it prints and writes, so it
 * needs a built game and a folder for temporary files. The tests share no state.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Balance.h"
#include "app/BalanceReport.h"

using namespace dm;

namespace {

using R = BalanceRun::Result;

BalanceRun Played(int mission, R result, double seconds, int coins = 0, int cash = 0, int health = 0) {
    BalanceRun r;
    r.mission = mission;
    r.result = result;
    r.seconds = seconds;
    r.coins = coins;
    r.cash = cash;
    r.health = health;
    return r;
}

std::string Read(const std::filesystem::path& p) {
    std::ifstream f(p);
    return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace

TEST(Balance, ReadsWhatARunPrinted) {
    // An empty result means that no run may be read from the text. When there is an autoplay line
    // it decides the outcome: the first case expects its 63.2 s, not the 0.15 s of the scene line
    // after it. Without one, a mission still in play counts as Unfinished with the scene line's
    // 10.02 s.
    struct Case {
        const char* out;
        std::optional<R> result;
        int mission, kills, coins, cash, health;
        double seconds;
    } cases[] = {
        {"dunmarrow: frame 60, state 1\ndunmarrow: autoplay: mission 4 completed in 63.2 s, 20 kills, 40 "
         "coins, 7 "
         "cash, 55 health left\ndunmarrow: scene Home, no mission, 9 frames, 0.15 s of game time, headless\n",
         R::Won, 4, 20, 40, 7, 55, 63.2},
        {"dunmarrow: autoplay: mission 18 failed in 9.5 s, 3 kills, 2 coins, 0 cash\n", R::Lost, 18, 3, 2, 0,
         0, 9.5},
        {"dunmarrow: scene GamePlay, mission 7 in play, 601 frames, 10.02 s of game time, headless\n",
         R::Unfinished, 7, 0, 0, 0, 0, 10.02},
        {"dunmarrow: scene Home, no mission, 600 frames, 10.00 s of game time, headless\n", std::nullopt, 0,
         0, 0, 0, 0, 0},
        {"", std::nullopt, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::optional<BalanceRun> r = ParseRunOutput(c.out);
        // Must stop the test on a mismatch, since the lines below dereference both optionals.
        ASSERT_EQ(r.has_value(), c.result.has_value()) << c.out;
        if (!r) continue;
        EXPECT_EQ(r->result, *c.result) << c.out;
        EXPECT_EQ(r->mission, c.mission) << c.out;
        EXPECT_EQ(r->kills, c.kills) << c.out;
        EXPECT_EQ(r->coins, c.coins) << c.out;
        EXPECT_EQ(r->cash, c.cash) << c.out;
        EXPECT_EQ(r->health, c.health) << c.out;
        EXPECT_DOUBLE_EQ(r->seconds, c.seconds) << c.out;
    }
}

TEST(Balance, FiguresPerMissionAndGroup) {
    const std::vector<BalanceRun> runs = {
        Played(1, R::Won, 10, 30, 2, 80), Played(1, R::Won, 20, 50, 4, 60), Played(1, R::Won, 30, 40, 0, 40),
        Played(1, R::Lost, 15, 0, 0, 0),  Played(2, R::Crashed, 0, 999),    Played(2, R::Unfinished, 600, 10),
        Played(2, R::Won, 100, 10),
    };
    const std::vector<BalanceFigures> m = FiguresPerMission(runs);
    ASSERT_EQ(m.size(), 18u);
    EXPECT_EQ(m[0].runs, 4);
    EXPECT_DOUBLE_EQ(m[0].winRate, 0.75);
    EXPECT_DOUBLE_EQ(m[0].timeMedian, 20) << "of the won runs only";
    // Low and high lie a tenth in from each end of the sorted wins, interpolated in a straight
    // line. The wins 10, 20 and 30 sit at positions 0 to 2, so position 0.2 gives 12 and position
    // 1.8 gives 28.
    EXPECT_DOUBLE_EQ(m[0].timeLow, 12);
    EXPECT_DOUBLE_EQ(m[0].timeHigh, 28);
    EXPECT_DOUBLE_EQ(m[0].coins, 30) << "lost runs earn too";
    EXPECT_DOUBLE_EQ(m[0].health, 45);
    EXPECT_EQ(m[1].crashed, 1);
    EXPECT_EQ(m[1].unfinished, 1);
    // The 999 coins of the crash stay out: (10 + 10) / 2 over the unfinished and the won run.
    EXPECT_DOUBLE_EQ(m[1].coins, 10) << "a crashed run earns nothing, and is not counted as played";
    EXPECT_EQ(m[2].runs, 0);

    const std::vector<BalanceFigures> g = FiguresPerGroup(runs);
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(g[0].name, "Group 1 (1-3)");
    EXPECT_EQ(g[0].runs, 7);
    // Here the crashed run does count: 3 + 1 wins over 4 + 3 runs.
    EXPECT_DOUBLE_EQ(g[0].winRate, 4.0 / 7);
    // Pooling the four wins 10, 20, 30 and 100 would give 25 instead, and taking the unplayed
    // mission 3 as 0 would give 40.
    EXPECT_DOUBLE_EQ(g[0].timeMedian, 60) << "the mean of its missions' medians, 20 and 100";
}

TEST(Balance, SaysWhetherDifficultyRises) {
    auto group = [](double winRate, double median, int wins = 1) {
        BalanceFigures f;
        f.winRate = winRate;
        f.timeMedian = median;
        f.wins = wins;
        f.name = "G";
        return f;
    };
    struct Case {
        const char* name;
        std::vector<BalanceFigures> groups;
        const char* starts;
    } cases[] = {
        {"falling win rate",
         {group(0.9, 60), group(0.8, 50), group(0.5, 50)},
         "Difficulty rises across the groups: yes"},
        {"same win rate, longer",
         {group(0.9, 60), group(0.91, 70)},
         "Difficulty rises across the groups: yes"},
        {"an easier group",
         {group(0.9, 60), group(0.95, 60)},
         "Difficulty rises across the groups: no. G is not harder"},
        {"nothing won", {group(0, 0, 0), group(0, 0, 0)}, "Difficulty across the groups cannot be told"},
    };
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // In the second case a win rate up by 0.01 still passes as level, and the longer median makes
    // the group harder.
    for (const Case& c : cases)
        EXPECT_EQ(DifficultyVerdict(c.groups).rfind(c.starts, 0), 0u)
            << c.name << ": " << DifficultyVerdict(c.groups);
}

TEST(Balance, TheGameWritesAReportOfEveryMission) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dm_balance_" + std::to_string(getpid()));
    const std::string cmd = std::string(DUNMARROW_DUNMARROW_EXE) +
                            " --balance 2 --frames 20 --jobs 4 --report " + dir.string() +
                            " --cache /dev/null/none 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    // An int, because a char could not tell EOF from a byte of 0xFF.
    for (int c; (c = std::fgetc(p)) != EOF;)
        out += static_cast<char>(c);
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_NE(out.find("balance: 36 of 36 runs"), std::string::npos) << out;
    EXPECT_NE(out.find("balance: Group 6 (16-18)"), std::string::npos) << out;

    const std::string csv = Read(dir / "runs.csv");
    // One line for each of the 18 * 2 runs, and one more above them.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 37) << csv;
    EXPECT_NE(csv.find("\n18,36,"), std::string::npos) << "the last run: mission 18, seed 36\n" << csv;
    const std::string html = Read(dir / "index.html");
    size_t plots = 0;
    for (size_t at = 0; (at = html.find("<svg", at)) != std::string::npos; ++at)
        ++plots;
    EXPECT_EQ(plots, 10u) << "five measures, per mission and per group";
    std::filesystem::remove_all(dir);
}
