/*
 * Moves a pickup toward the hero when it is magnetic and, on the first touch by the player,
 * despawns it and credits it by type. Gold and cash raise MissionManager's counters, while a green
 * coin only advances a mission that targets green coins.
 */
#include "enemies/CoinItem.h"

#include <cmath>

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/MissionManager.h"
#include "core/Scripts.h"
#include "core/TagManagers.h"
#include "platform/scene/World.h"
#include "player/Tommy.h"
#include "world/SmartPool.h"

namespace dm {

void CoinItem::OnEnable() {
    // Lets a pickup that is enabled again after a despawn be collected again.
    collected_ = false;
}

void CoinItem::Update() {
    Tommy* tommy = Scripts::_tommy.get();
    if (!tommy) return;
    const bool defence = MissionManager::missionData.currentMissionType == MissionData::MISSION_TYPE::DEFENSE;
    if (!defence && !tommy->magnetCoin) return;
    const Vec3 at = object().position(), to = tommy->object().position();
    const Vec3 d = to - at;
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float step = kMagnetSpeed * world().time().deltaTime;
    // Landing exactly on the hero when the step covers the distance prevents overshoot and a
    // division by zero. Otherwise, at distance 2 with a step of 0.1, it moves 0.05 of the way.
    object().SetPosition(dist <= step ? to : at + d * (step / dist));
}

void CoinItem::OnTriggerEnter2D(Collider2D& other) {
    if (collected_ || other.object().tag != TagManagers::PlayerTag) return;
    collected_ = true;
    SmartPool::Despawn(&object());
    if (AudioManager* audio = AudioManager::Instance()) audio->AddCoin();
    switch (currentCoinType) {
        case NameCoin::GOLD_COIN:
            MissionManager::_coin = SaturatingAdd(MissionManager::_coin, 1);
            break;
        case NameCoin::CASH:
            MissionManager::_cash = SaturatingAdd(MissionManager::_cash, 1);
            break;
        case NameCoin::GREEN_COIN:
            if (MissionManager::missionData.targetName == TargetKeys::GREEN_COINS)
                MissionManager::ProcessTarget(TargetKeys::GREEN_COINS);
            break;
    }
}

}  // namespace dm
