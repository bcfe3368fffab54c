#pragma once
// The balance report's figures, and the folder they are written to: runs.csv (a row per run) and
// index.html (tables and SVG plots: win rate, time to finish and earnings, per mission and per group
// of three missions).

#include <string>
#include <vector>

#include "app/Balance.h"

namespace dm {

struct BalanceFigures {
    std::string name;  // "Mission 4", "Group 2 (4-6)"
    int runs = 0, wins = 0, losses = 0, unfinished = 0, crashed = 0;
    double winRate = 0;  // wins per run, 0 to 1
    // Of won runs: 10th, 50th and 90th percentile, s; for a group, the means of its missions' own.
    double timeLow = 0, timeMedian = 0, timeHigh = 0;
    double coins = 0, cash = 0, kills = 0, health = 0;  // means over all played runs
};

// Per mission (1 to 18), and per group of three (missions 1-3, 4-6, ...).
std::vector<BalanceFigures> FiguresPerMission(const std::vector<BalanceRun>& runs);
std::vector<BalanceFigures> FiguresPerGroup(const std::vector<BalanceRun>& runs);

// Whether each group is harder than the one before: a lower win rate, or the same (within 2 points)
// won in a longer median time. The answer and, when it is no, where it fails.
std::string DifficultyVerdict(const std::vector<BalanceFigures>& groups);

std::string BalanceCsv(const std::vector<BalanceRun>& runs);
// startSave: the save each run started from a copy of; empty for a fresh one.
std::string BalanceHtml(const std::vector<BalanceRun>& runs, const std::string& startSave = {});
// The figures per group and the verdict, as printed at the end of --balance.
std::string BalanceSummaryText(const std::vector<BalanceRun>& runs);

bool WriteBalanceReport(const std::string& dir, const std::vector<BalanceRun>& runs,
                        const std::string& startSave, std::string* error);

}  // namespace dm
