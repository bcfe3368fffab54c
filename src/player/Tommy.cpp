/*
 * Carries the hero through hits and death. GetDamage lowers the health, and the health component's
 * events lead back into ActionDamage and ActionDead, which play the animations and, at death, shut
 * the hero down. Awake looks the sibling components up once; later uses test the reference first,
 * so a hero without one of these parts skips that step. The slow-down is a routine whose id stays
 * in slowSpeedRoutine, so a new hit can replace one still running.
 */
#include "player/Tommy.h"

#include <vector>

#include "core/AudioManager.h"
#include "core/HashIDs.h"
#include "core/Scripts.h"
#include "core/UIInterfaceScript.h"
#include "platform/scene/World.h"
#include "player/CharacterInputController.h"
#include "player/CharacterPhysicController.h"
#include "player/CharacterWeaponController.h"
#include "player/HealthController.h"
#include "player/TommyArmController.h"
#include "world/FXSortingLayerBaseOnYAxis.h"
#include "world/SmartPool.h"

namespace dm {

void Tommy::Awake() {
    animator = object().GetComponent<Animator>();
    physicsCharacters = object().GetComponent<CharacterPhysicController>();
    weaponCharacters = object().GetComponent<CharacterWeaponController>();
    inputController = object().GetComponent<CharacterInputController>();
    healthController = object().GetComponent<HealthController>();
    // Overwrites an earlier registration, so the hero that awakes last is the one found here.
    Scripts::_tommy = this;
}

void Tommy::OnEnable() {
    // Undoes the switch-off in ActionDead, so a hero enabled again after a death can be steered.
    if (CharacterInputController* input = inputController.get()) input->SetEnabled(true);
    magnetCoin = false;
    if (HealthController* h = healthController.get()) {
        h->OnStateDamage.Subscribe(this, &Tommy::ActionDamage);
        h->OnStateDead.Subscribe(this, &Tommy::ActionDead);
    }
}

void Tommy::OnDisable() {
    if (HealthController* h = healthController.get()) {
        // Balances OnEnable, which subscribes again each time the hero is enabled.
        h->OnStateDamage.Unsubscribe(this, &Tommy::ActionDamage);
        h->OnStateDead.Unsubscribe(this, &Tommy::ActionDead);
    }
    if (SceneObject* fx = fx_Dead.get()) fx->SetActive(false);
}

void Tommy::GetDamage(int damage, Vec3 postionGetDamage) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayPlayerHurt(isFemale ? 1 : 0);
    HealthController* h = healthController.get();
    // At zero health a hit still plays the hurt sound above, but brings no slow-down, blood or
    // further damage.
    if (!h || h->CurrentHealth() == 0) return;

    // A new hit restarts the slow-down. With timeSlow at 0.1, hits at 0.00 and 0.06 keep the hero
    // slow until about 0.16; left running, the first routine would restore full speed at 0.10 and
    // clear the id of the second.
    if (slowSpeedRoutine) StopRoutine(slowSpeedRoutine);
    slowSpeedRoutine = StartRoutine(SlowSpeed());

    // Runs ActionDamage, and ActionDead on a lethal hit, before the blood below.
    h->CurrentHealth(h->CurrentHealth() - damage);

    SceneObject* big = SpawnBlood(fx_BigBlood, postionGetDamage);
    SpawnBlood(fx_SmallBlood, postionGetDamage);
    if (big) big->SetParent(&object());
}

SceneObject* Tommy::SpawnBlood(const Ref<SceneObject>& effect, Vec3 postionGetDamage) {
    SceneObject* tpl = effect.get();
    if (!tpl) return nullptr;
    const Vec3 p = object().position();
    // The height comes from the hit, the column from the hero: a hero at (3, 1) hit from (5, 2)
    // bleeds at (3, 2, 0).
    SceneObject* fx = SmartPool::Spawn(tpl, Vec3{p.x, postionGetDamage.y, 0}, tpl->rotation());
    if (!fx) return nullptr;
    // Written in both cases, so a flip left on a reused effect does not carry over. A hit from
    // exactly the hero's x counts as one from the right.
    fx->localScale = postionGetDamage.x < p.x ? Vec3{1, 1, 1} : Vec3{-1, 1, 1};
    // Sorted by the hero's own row, not by the height at which the hit landed.
    if (auto* sorter = fx->GetComponent<FXSortingLayerBaseOnYAxis>()) sorter->Initial(p.y, &object());
    return fx;
}

Routine Tommy::SlowSpeed() {
    if (CharacterInputController* input = inputController.get()) {
        input->CurrentHorizontalSpeed = speedSlowHorizontal;
        input->CurrentVerticalSpeed = speedSlowVertical;
    }
    co_await WaitSeconds(static_cast<double>(timeSlow));
    // Looked up again, since the component may have gone during the wait.
    if (CharacterInputController* input = inputController.get()) {
        // Restores the maximum and not a remembered speed; a routine that replaced another would
        // have remembered the slowed one.
        input->CurrentHorizontalSpeed = input->maxHorizontalSpeed;
        input->CurrentVerticalSpeed = input->maxVerticalSpeed;
    }
    // Tells GetDamage that no slow-down is left to stop.
    slowSpeedRoutine = RoutineId{};
}

void Tommy::ActionDamage() {
    if (Animator* a = animator.get())
        if (HashIDs* ids = HashIDs::Instance()) a->SetTrigger(ids->GetHurtTrigger);
}

void Tommy::ActionDead() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayPlayerDie(isFemale ? 1 : 0);
    if (SceneObject* fx = fx_Dead.get()) {
        fx->SetActive(true);
        if (auto* sorter = fx->GetComponent<FXSortingLayerBaseOnYAxis>())
            sorter->Initial(object().position().y, &object());
    }
    if (Animator* a = animator.get())
        if (HashIDs* ids = HashIDs::Instance()) a->SetTrigger(ids->DeadTrigger);
    std::vector<TommyArmController*> arms;
    object().GetComponentsInChildren(arms);
    for (TommyArmController* arm : arms)
        arm->HandDead();
    // Steering stays off until OnEnable switches it on again.
    if (CharacterInputController* input = inputController.get()) input->SetEnabled(false);
    if (CharacterPhysicController* motor = physicsCharacters.get()) {
        motor->SetHorizontalForce(0);
        motor->SetVerticalForce(0);
    }
    if (UIInterfaceScript* ui = Scripts::interfaceScript.get()) ui->EndGame();
}

void Tommy::ReLoadHealth() {
    // Refilling a dead hero would let the next hit run the death a second time.
    if (HealthController* h = healthController.get())
        if (h->CurrentHealth() > 0) h->SetHealthDirect(h->MaxHealth);
}

void Tommy::GenBomb() {
    SceneObject* tpl = bomb.get();
    if (!tpl) return;
    Random& rng = world().random();
    const Vec3 p = object().position();
    for (int i = 0; i < kBombCount; ++i) {
        // The drop is subtracted, so no bomb starts above the hero's row. For a hero at (2, 5), rx
        // = -3 and ry = 4 place a bomb at (-1, 1).
        const float rx = rng.Range(-kBombSpreadX, kBombSpreadX);
        const float ry = rng.Range(0.0f, kBombDropY);
        SmartPool::Spawn(tpl, Vec3{p.x + rx, p.y - ry, 0}, tpl->rotation());
    }
}

}  // namespace dm
