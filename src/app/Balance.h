#pragma once
// The balance report (--balance RUNS): every mission played RUNS times by the autoplay player, each
// run with its own seed in its own process (a fresh copy of the game with a fresh save), as many at
// once as the machine has cores, written up in a folder: runs.csv, a row per run, and index.html,
// the figures per mission and per group of three with their plots.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dm {

struct BalanceRun {
    enum class Result { Won, Lost, Unfinished, Crashed };
    int mission = 0;
    uint32_t seed = 0;
    Result result = Result::Crashed;
    double seconds = 0;  // game time from the mission's start to its result
    int coins = 0, cash = 0, kills = 0;
    int health = 0;       // the hero's hit points left at the result
    std::string problem;  // why a run crashed or did not finish
};

const char* ResultName(BalanceRun::Result r);

struct BalanceOptions {
    int runs = 100;  // per mission
    std::string reportDir = "balance";
    int jobs = 0;            // 0: the machine's cores
    uint32_t firstSeed = 1;  // run r of mission m has seed firstSeed + (m - 1) * runs + r
    int frames = 0;          // each run stops after this many frames; 0: when its mission ends
    std::string startSave;   // each run starts from a copy of this save; empty: a fresh save
    std::string contentDir, cacheDir;
    std::string executable;  // the game to run; empty: this one
};

// What one autoplayed run printed, read into its row; nullopt when it printed no outcome.
std::optional<BalanceRun> ParseRunOutput(std::string_view out);

// Plays every run, shows a progress bar on stderr, writes the report and prints the figures per group.
// Returns the exit status.
int RunBalance(const BalanceOptions& options);

}  // namespace dm
