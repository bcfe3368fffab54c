/*
 * Holds the built-in mission catalogue and copies one row of it into a MissionData.
 * LoadMissionByID turns the mission number into a row index and overwrites the fields, so later
 * changes to a loaded mission do not reach the table. MissionManager uses it for the mission in
 * play, MapMenu for the briefing.
 */
#include "core/MissionData.h"

#include <array>

namespace dm {

namespace {

using Type = MissionData::MISSION_TYPE;

// One mission of the catalogue. The rows are filled by position, and goal, keep, coins and cash
// are all ints, so swapping two of them still compiles. MissionManager compares goal with its
// event counter only for DESTROY_TARGET. In the table keep is nonzero only for KEEP_TIME, where it
// equals goal.
struct Row {
    Type type;
    std::string_view target;
    int goal;
    int keep;
    int coins;
    int cash;
    std::string_view shortText;
    std::string_view longText;
};

// Long texts shared by several missions of one kind; an edit changes the briefing of each of them.
constexpr std::string_view kForest = "You will be there in a few minutes. Just don't get eaten";
constexpr std::string_view kBridge =
    "This is the only way skeletons can get into our base. You will be right there";
constexpr std::string_view kWayOut = "skeletons are going to very crowded. Find a way and leave now";
constexpr std::string_view kBoss = "A huge skeletons's keeping you out of the castle. You must to kill him";

// The position is the mission number less one, so inserting or moving a row renumbers missions
// that saved games refer to. Too many rows fail to compile, but too few leave zeroed rows with
// empty texts at the end. A count in a text, such as "Kill 20 skeletons", is separate from goal
// and has to be changed along with it.
const std::array<Row, MissionData::MissionCount> kCatalogue = {{
    {Type::DESTROY_TARGET, TargetKeys::ZOMBIES, 20, 0, 20, 2, "Kill 20 skeletons",
     "This is your first challenge for the long war. Kill 20 skeletons"},
    {Type::KEEP_TIME, TargetKeys::CLOCK, 60, 60, 30, 3, "Clear the forest", kForest},
    {Type::DEFENSE, TargetKeys::CLOCK, 60, 0, 150, 8, "Let no skeleton pass through the bridge", kBridge},
    {Type::RUN_DISTANCE, TargetKeys::FLAG, 150, 0, 80, 4, "Find a way out", kWayOut},
    {Type::DESTROY_TARGET, TargetKeys::GAS_BOXES, 2, 0, 50, 3, "Find and destroy 2 purple shrine ",
     "Skeletons will use purple shrines to destroy city .Let's find and destroy them"},
    {Type::DESTROY_TARGET, TargetKeys::BOSS, 1, 0, 150, 10, "Kill the huge boss", kBoss},
    {Type::DESTROY_TARGET, TargetKeys::ZOMBIES, 50, 0, 200, 14, "Kill 50 skeletons",
     "This is your first challenge for the long war. Kill 50 skeletons"},
    {Type::KEEP_TIME, TargetKeys::CLOCK, 100, 100, 250, 15, "Clear the forest", kForest},
    {Type::DESTROY_TARGET, TargetKeys::GREEN_COINS, 3, 0, 300, 20,
     "Destroy 3 towers and collect the green coin",
     "You need collect the green coins to shop .Let's find towers and destroy them"},
    {Type::RUN_DISTANCE, TargetKeys::FLAG, 300, 0, 320, 15, "Find a way out", kWayOut},
    {Type::DEFENSE, TargetKeys::CLOCK, 200, 0, 250, 17, "Let no skeletons pass through the bridge", kBridge},
    {Type::DESTROY_TARGET, TargetKeys::BOSS, 1, 0, 300, 20, "Kill the huge boss", kBoss},
    {Type::DESTROY_TARGET, TargetKeys::ZOMBIES, 60, 0, 280, 15, "Kill 60 skeletons",
     "This is your first challenge for the long war. Kill 60 skeletons"},
    {Type::KEEP_TIME, TargetKeys::CLOCK, 200, 200, 270, 16, "Clear the forest", kForest},
    {Type::DESTROY_TARGET, TargetKeys::RED_BOXES, 4, 0, 300, 18, "Find and destroy 4 mine towers",
     "Skeletons will use mine tower to buy weapon .Let's find and destroy them"},
    {Type::RUN_DISTANCE, TargetKeys::FLAG, 350, 0, 300, 18, "Find a way out", kWayOut},
    {Type::DEFENSE, TargetKeys::CLOCK, 300, 0, 300, 18, "Let no skeletons pass through the bridge", kBridge},
    {Type::DESTROY_TARGET, TargetKeys::BOSS, 1, 0, 400, 30, "Kill the huge boss", kBoss},
}};

}  // namespace

void MissionData::LoadMissionByID(int _missionIndex) {
    // Stored before the range check, so callers can still read the number they asked for when no
    // row matches it.
    missionIndex = _missionIndex;
    if (_missionIndex < 1 || _missionIndex > MissionCount) return;
    // Mission 5 reads row 4: two GAS_BOXES to destroy, for a bonus of 50 coins and 3 cash.
    const Row& r = kCatalogue[static_cast<size_t>(_missionIndex - 1)];
    currentMissionType = r.type;
    timeToKeepLife = r.keep;
    missionTotalTarget = r.goal;
    distanceRunForMission = 0;
    targetName = r.target;
    shortDescription = r.shortText;
    longDescriptsion = r.longText;
    // Not a catalogue value: ProcessTarget ignores events while this is true, so a reload has to
    // clear it.
    completed = false;
    coinBonus = r.coins;
    cashBonus = r.cash;
}

}  // namespace dm
