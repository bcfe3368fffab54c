#pragma once
// The mission in play and its counters. Objective events from enemies, obstacles and pickups all
// arrive through ProcessTarget; a destroy-target mission calls the helicopter on the event that
// reaches its goal. The statics live for the whole run; each mission load starts them afresh.

#include <string_view>

#include "core/MissionData.h"

namespace dm {

class MissionManager {
public:
    MissionManager() = delete;

    static inline MissionData missionData;
    static inline int targetProgress = 0;
    static inline int _coin = 0;        // gold coins picked up in this mission
    static inline int _cash = 0;        // cash pickups collected in this mission
    static inline int _zombieKill = 0;  // ordinary enemies killed in this mission
    // The hero died or the fence fell before a pick-up: nothing completes the mission any more.
    static inline bool missionLost = false;

    static void LoadMissionProgress(int _mission);
    static void ProcessTarget(std::string_view targetName);
    // Brings in the helicopter of the gameplay scene.
    static void CompleteMission();
    // Starts the game-over routine of the gameplay screens.
    static void FailMission();
};

}  // namespace dm
