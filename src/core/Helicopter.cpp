#include "core/Helicopter.h"

#include "core/MissionManager.h"
#include "core/PrefKeys.h"
#include "core/Scripts.h"
#include "core/UIInterfaceScript.h"
#include "platform/animation/Animator.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "player/Tommy.h"
#include "world/SmartPool.h"

namespace dm {

void Helicopter::Start() {
    layerPlayer = Layers::GetMask({kPlayerLayer});
    hasPickUp = false;
    PickUpPlayer();
}

void Helicopter::PickUpPlayer() {
    hasPickUp = true;
    MissionManager::missionData.completed = true;
    // The hero leaves the street; its controls and health hooks stop with its object.
    if (Tommy* hero = Scripts::_tommy.get()) hero->object().SetActive(false);
    // Saved now: the mission counts as done even if the game closes before the result panel.
    world().prefs().SetInt(PrefKeys::Mission(MissionManager::missionData.missionIndex), 1);
    if (auto* animator = object().GetComponent<Animator>()) animator->SetBool(kLeaveBool, true);
}

void Helicopter::GenBomb() {
    SceneObject* tpl = bomb.get();
    if (!tpl) return;
    const SceneObject* point = pickUpPoint.get();
    const Vec3 p = point ? point->position() : object().position();
    Random& rng = world().random();
    for (int i = 0; i < bombTotal; ++i) {
        const float dx = rng.Range(-kBombSpreadX, kBombSpreadX);
        const float dy = rng.Range(0.0f, kBombDropY);
        SmartPool::Spawn(tpl, Vec3{p.x + dx, p.y - dy, 0}, tpl->rotation());
    }
}

void Helicopter::ShowMissionComplete() {
    if (UIInterfaceScript* ui = Scripts::interfaceScript.get()) ui->EndGame();
}

}  // namespace dm
