#include "enemies/CoinItem.h"

#include <cmath>

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/MissionManager.h"
#include "core/TagManagers.h"
#include "platform/scene/World.h"
#include "world/SmartPool.h"

namespace dm {

void CoinItem::OnEnable() {
    collected_ = false;
    hero_ = world().FindWithTag(TagManagers::PlayerTag);
}

void CoinItem::Update() {
    SceneObject* hero = hero_.get();
    if (!hero) return;
    const bool pulled = MissionManager::missionData.currentMissionType == MissionData::MISSION_TYPE::DEFENSE;
    if (!pulled) return;
    const Vec3 at = object().position(), to = hero->position();
    const Vec3 d = to - at;
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float step = kMagnetSpeed * world().time().deltaTime;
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
            if (MissionManager::missionData.targetName == "GREEN_COINS")
                MissionManager::ProcessTarget("GREEN_COINS");
            break;
    }
}

}  // namespace dm
