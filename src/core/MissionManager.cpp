/*
 * Keeps the running mission in statics and turns objective events into progress.
 * LoadMissionProgress has to run before the first event; ProcessTarget then counts, and reaching
 * the goal leads through CompleteMission to the LevelScripts of the current world.
 */
#include "core/MissionManager.h"

#include "core/GameData.h"
#include "core/LevelScripts.h"
#include "core/Scripts.h"
#include "core/UIInterfaceScript.h"
#include "platform/base/Log.h"
#include "platform/scene/World.h"

namespace dm {

void MissionManager::LoadMissionProgress(int _mission) {
    // Starts from defaults, since a number outside the catalogue would otherwise leave the
    // previous mission's goal and texts in place.
    MissionData fresh;
    fresh.LoadMissionByID(_mission);
    missionData = fresh;
    targetProgress = 0;
    _coin = 0;
    _cash = 0;
    _zombieKill = 0;
    missionLost = false;
}

void MissionManager::ProcessTarget(std::string_view targetName) {
    // Nothing counts once the hero has been picked up.
    if (missionData.completed) return;
    // In a mission that targets ZOMBIES one event raises both counters; in others it raises only
    // the kill count.
    if (targetName == TargetKeys::ZOMBIES) _zombieKill = SaturatingAdd(_zombieKill, 1);
    if (targetName == missionData.targetName) {
        targetProgress = SaturatingAdd(targetProgress, 1);
        // Equality, so later events of the same tick pass the goal without a second helicopter.
        if (targetProgress == missionData.missionTotalTarget &&
            missionData.currentMissionType == MissionData::MISSION_TYPE::DESTROY_TARGET) {
            Log::Info("OK");
            CompleteMission();
        }
    }
}

// Leaves missionData.completed unset, so events go on counting after this call.
void MissionManager::CompleteMission() {
    World* w = World::Current();
    if (!w) return;
    if (LevelScripts* level = w->FindObjectOfType<LevelScripts>()) level->HelicopterAppear();
}

void MissionManager::FailMission() {
    if (UIInterfaceScript* ui = Scripts::interfaceScript.get()) ui->EndGame();
}

}  // namespace dm
