/*
 * Turns damage into reactions by way of HealthController: GetDamage only lowers the health, and
 * the two events subscribed in Awake lead to ActionGetDamage and ActionExplosion. ActionExplosion
 * settles the mission first, then the loot and the effect, and ends by despawning the obstacle.
 * Which splinters, mission reports and loot apply depends on _obstacleType.
 */
#include "enemies/ObstacleController.h"

#include "core/MissionManager.h"
#include "platform/scene/World.h"
#include "world/SmartPool.h"

namespace dm {

void ObstacleController::Awake() {
    animGetHit = object().GetComponent<Animation>();
    healthController = object().GetComponent<HealthController>();
    // Made once for all the obstacle's lives in the pool.
    if (HealthController* h = healthController.get()) {
        h->OnStateDead.Subscribe(this, &ObstacleController::ActionExplosion);
        h->OnStateDamage.Subscribe(this, &ObstacleController::ActionGetDamage);
    }
}

void ObstacleController::GetDamage(int damage, Vec3 /*postionGetDamage*/) {
    if (HealthController* h = healthController.get()) h->CurrentHealth(h->CurrentHealth() - damage);
}

void ObstacleController::ActionGetDamage() {
    const bool splinters = _obstacleType == ObstacleType::WOOD_BOX ||
                           _obstacleType == ObstacleType::TNT_BOX || _obstacleType == ObstacleType::FENCE;
    if (splinters)
        if (SceneObject* fx = templatesFxGetDamage.get())
            SmartPool::Spawn(fx, object().position(), fx->rotation());
    if (Animation* a = animGetHit.get()) a->Play();
}

void ObstacleController::ActionExplosion() {
    const MissionData& m = MissionManager::missionData;
    const Vec3 at = object().position();
    // Set when the obstacle mattered to the mission. Its one use is to hold back the coin, so a
    // machine destroyed as a target leaves none.
    bool counted = false;
    if (_obstacleType == ObstacleType::GAS_BOX && m.targetName == TargetKeys::GAS_BOXES) {
        MissionManager::ProcessTarget(TargetKeys::GAS_BOXES);
        counted = true;
    } else if (_obstacleType == ObstacleType::MACHINE && m.targetName == TargetKeys::RED_BOXES) {
        // Mine towers are the targets of that mission; a red box never counts.
        MissionManager::ProcessTarget(TargetKeys::RED_BOXES);
        counted = true;
    } else if (_obstacleType == ObstacleType::FENCE &&
               m.currentMissionType == MissionData::MISSION_TYPE::DEFENSE) {
        MissionManager::FailMission();
        counted = true;
    }
    if (!counted && _obstacleType == ObstacleType::MACHINE)
        SmartPool::Spawn(coinTemplate.get(), at, Quat::Identity());
    // The draw is one of 0 to 9 and 5 wins. It is made before the type is tested, so a machine
    // uses up a random number too, though it never leaves cash.
    if (world().random().Range(0, kCashChances) == kCashDraw && _obstacleType != ObstacleType::MACHINE)
        SmartPool::Spawn(cashTemplate.get(), at, Quat::Identity());
    if (SceneObject* fx = templatesFxExplosion.get()) SmartPool::Spawn(fx, at, fx->rotation());
    // Comes last because the steps above still read this obstacle's own fields.
    SmartPool::Despawn(&object());
}

}  // namespace dm
