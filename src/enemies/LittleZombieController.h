#pragma once
// Every enemy walker: ordinary zombies and skeletons, the big zombie, the gun zombie and the boss.
// A pooled object that rises from the street, chases the hero (or a fence in defence missions) with
// the character motor, attacks through its animator and a hitting object, bleeds and slows when hit,
// and on death reports to the mission, shows its death effect and leaves a coin when it goes back to
// its pool.

#include <vector>

#include "core/ITakeDamage.h"
#include "platform/animation/Animator.h"
#include "platform/content/EnumNames.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Object.h"
#include "player/CharacterPhysicController.h"
#include "player/HealthController.h"

namespace dm {

class SMBAttack;
class ZombieGun;

enum class StateEnemy { NONE = 0, CREEP_UP = 1, ATTACK = 2, CHASE = 3, DEAD = 4 };

class LittleZombieController : public Behaviour, public ITakeDamage {
    DM_KIND(LittleZombieController)
public:
    enum class NameZombie { HAND_ATTACK = 0, BOSS = 1, GUN_ATTACK = 2 };

    // In reach within these distances of the target; it turns only beyond kTurnDistance.
    static constexpr float kReachX = 1, kReachY = 0.2f, kTurnDistance = 0.3f;
    static constexpr float kAttackSoundEvery = 0.25f;  // seconds of attack frames
    static constexpr int kBossHealthPerMission = 5;

    NameZombie currentZombieType = NameZombie::HAND_ATTACK;
    Ref<ZombieGun> _gun;
    Runtime<bool> IsHurting;  // the hurt animation is playing
    Runtime<float> CurrentVerticalSpeed;
    Runtime<float> CurrentHorizontalSpeed;
    float maxVerticalSpeed = 1.5f;
    float maxHorizontalSpeed = 2;
    Ref<SceneObject> weaponCollider;  // its hitting object, switched on by the attack hook
    Ref<SceneObject> fx_BigBlood;     // template; follows the zombie
    Ref<SceneObject> fx_SmallBlood;   // template; stays where it was spawned
    std::vector<Ref<SceneObject>> fx_Dead;
    Ref<SceneObject> coinTemplate;  // template
    Runtime<SMBAttack*> smbAttack;  // the animator's own hook, fetched on every enable
    Ref<SceneObject> m_fxDead;
    float speedSlowVertical = 1.7f;
    float speedSlowHorizontal = 2.7f;
    float timeSlow = 0.1f;
    Ref<HealthController> healthController;
    Ref<Animator> animator;
    Ref<CharacterPhysicController> controller;
    Ref<SceneObject> targetTranform;
    Runtime<StateEnemy, StateEnemy::CHASE> currentState;
    Runtime<RoutineId> slowSpeedRoutine;
    Runtime<bool> followTarget;
    std::vector<Ref<SpriteRenderer>> elementSprites;
    Ref<BoxCollider2D> healthCollider;
    Ref<SceneObject> lifeBar;
    Ref<SceneObject> lifeFull;  // scaled in x by the health left
    Runtime<float> timerAttack;

    static void Describe(auto& kind) {
        using Z = LittleZombieController;
        kind.Field("currentZombieType", &Z::currentZombieType)
            .Field("_gun", &Z::_gun)
            .Field("maxVerticalSpeed", &Z::maxVerticalSpeed)
            .Field("maxHorizontalSpeed", &Z::maxHorizontalSpeed)
            .Field("weaponCollider", &Z::weaponCollider)
            .Template("fx_BigBlood", &Z::fx_BigBlood)
            .Template("fx_SmallBlood", &Z::fx_SmallBlood)
            .Field("fx_Dead", &Z::fx_Dead)
            .Template("coinTemplate", &Z::coinTemplate)
            .Field("speedSlowVertical", &Z::speedSlowVertical)
            .Field("speedSlowHorizontal", &Z::speedSlowHorizontal)
            .Field("timeSlow", &Z::timeSlow)
            .Field("healthCollider", &Z::healthCollider)
            .Field("lifeBar", &Z::lifeBar)
            .Field("lifeFull", &Z::lifeFull)
            .Op("EnemyStartChase", &Z::EnemyStartChase)
            .Op("ActiveEffectDead", &Z::ActiveEffectDead)
            .Op("BlinkColor", &Z::BlinkColor)
            .Op("RevertColor", &Z::RevertColor);
    }

    void GetDamage(int damage, Vec3 postionGetDamage) override;
    // The flame's hit: as GetDamage, and a zombie left at 0 health is burnt black.
    void GetDamageByFrame(int damage, Vec3 postionGetDamage);
    // One object tagged "DefenceFence", chosen at random; none when there is none.
    SceneObject* GetDefenceFence();
    void EnemyStartChase();
    void ActiveEffectDead(int index);
    void BlinkColor();
    void RevertColor();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void FindTarget();
    void ChaseTarget();
    void AttackTarget();
    void FaceTarget(const SceneObject& target);
    void SetForces(float x, float y);
    void ActionGetHurt();
    void ActionDead();
    Routine SlowSpeed();
    SceneObject* SpawnBlood(SceneObject* fxTemplate, Vec3 at, Vec3 side);
    // Switched off as a despawn does it, not torn down with its scene.
    bool LeavingForThePool() const;

    Runtime<int, -1> baseMaxHealth_;  // a boss's own MaxHealth, before the mission adds to it
};

inline EnumNames<LittleZombieController::NameZombie> NamesOf(LittleZombieController::NameZombie) {
    using N = LittleZombieController::NameZombie;
    return {"NameZombie",
            {{"HAND_ATTACK", N::HAND_ATTACK}, {"BOSS", N::BOSS}, {"GUN_ATTACK", N::GUN_ATTACK}}};
}

}  // namespace dm
