#pragma once
// One mission's objective, texts and bonus, filled from the catalogue built into the game.

#include <string>
#include <string_view>

namespace dm {

// What a mission counts (targetName), and which icon the map and HUD show for it.
namespace TargetKeys {
inline constexpr std::string_view ZOMBIES = "ZOMBIES";          // an ordinary enemy dies
inline constexpr std::string_view BOSS = "BOSS";                // a boss dies
inline constexpr std::string_view GAS_BOXES = "GAS_BOXES";      // a GAS_BOX obstacle is destroyed
inline constexpr std::string_view RED_BOXES = "RED_BOXES";      // a MACHINE obstacle is destroyed
inline constexpr std::string_view GREEN_COINS = "GREEN_COINS";  // a green coin is picked up
inline constexpr std::string_view CLOCK = "CLOCK";              // timed missions: nothing is counted
inline constexpr std::string_view FLAG = "FLAG";                // distance missions: nothing is counted
}  // namespace TargetKeys

class MissionData {
public:
    enum class MISSION_TYPE { KEEP_TIME = 0, RUN_DISTANCE = 1, DESTROY_TARGET = 2, DEFENSE = 3 };
    static constexpr int MissionCount = 18;

    int missionIndex = 1;
    MISSION_TYPE currentMissionType = MISSION_TYPE::KEEP_TIME;
    int timeToKeepLife = 0;
    int missionTotalTarget = 0;
    int distanceRunForMission = 0;
    std::string targetName;
    std::string shortDescription;
    std::string longDescriptsion;
    bool completed = false;
    int coinBonus = 0;
    int cashBonus = 0;

    // Sets missionIndex; for 1 to 18 also fills every other field. Any other number leaves the rest as it
    // was.
    void LoadMissionByID(int _missionIndex);
};

}  // namespace dm
