/*
 * Drives a zombie through a small state machine: OnEnable puts it in CREEP_UP, EnemyStartChase
 * moves it to CHASE, and Update then switches between ChaseTarget and AttackTarget until
 * ActionDead sets DEAD, in which Update does nothing. Damage enters through GetDamage, which
 * lowers the health held by HealthController; the hurt and death reactions hang on the two events
 * that OnEnable subscribes and OnDisable unsubscribes. Awake fetches the components, while
 * OnEnable resets what an earlier life in the pool may have changed.
 */
#include "enemies/LittleZombieController.h"

#include <cmath>

#include "core/AudioManager.h"
#include "core/HashIDs.h"
#include "core/MissionManager.h"
#include "core/TagManagers.h"
#include "enemies/SMBAttack.h"
#include "enemies/ZombieGun.h"
#include "platform/particles/Particles.h"
#include "platform/scene/World.h"
#include "world/FXSortingLayerBaseOnYAxis.h"
#include "world/SmartPool.h"

namespace dm {

void LittleZombieController::Awake() {
    healthController = object().GetComponent<HealthController>();
    animator = object().GetComponent<Animator>();
    controller = object().GetComponent<CharacterPhysicController>();
    FindTarget();
    std::vector<SpriteRenderer*> sprites;
    object().GetComponentsInChildren(sprites, true);
    elementSprites.assign(sprites.begin(), sprites.end());
    if (SceneObject* w = weaponCollider.get()) w->SetActive(false);
}

void LittleZombieController::FindTarget() {
    if (MissionManager::missionData.currentMissionType == MissionData::MISSION_TYPE::DEFENSE)
        targetTranform = GetDefenceFence();
    else
        targetTranform = world().FindWithTag(TagManagers::PlayerTag);
}

SceneObject* LittleZombieController::GetDefenceFence() {
    std::vector<SceneObject*> fences;
    world().FindObjectsWithTag(TagManagers::DefenceFenceTag, fences);
    if (fences.empty()) return nullptr;
    // Counts on the integer Range leaving out its upper bound: with three fences the draw has to
    // be 0, 1 or 2.
    return fences[static_cast<size_t>(world().random().Range(0, static_cast<int>(fences.size())))];
}

void LittleZombieController::OnEnable() {
    currentState = StateEnemy::CREEP_UP;
    Animator* a = animator.get();
    smbAttack = a ? a->GetBehaviour<SMBAttack>() : nullptr;
    // The hook has only an empty reference of its own, so it is handed the hitting object here, on
    // each enable.
    if (smbAttack) smbAttack->weaponObject = weaponCollider;
    if (HealthController* h = healthController.get()) {
        h->OnStateDamage.Subscribe(this, &LittleZombieController::ActionGetHurt);
        h->OnStateDead.Subscribe(this, &LittleZombieController::ActionDead);
        if (currentZombieType == NameZombie::BOSS) {
            // A boss grows tougher with every mission.
            if (baseMaxHealth_ < 0) baseMaxHealth_ = h->MaxHealth;
            // baseMaxHealth_ was stored before any bonus, so a reused boss starts from it again
            // instead of piling bonus on bonus: with 100 of its own, mission index 3 gives 100 + 5
            // * 3 = 115 each time.
            h->MaxHealth = baseMaxHealth_ + kBossHealthPerMission * MissionManager::missionData.missionIndex;
            h->ResetHealth();
        }
    }
    // Undoes the speeds SlowSpeed may have left behind if the last life ended before it finished.
    CurrentHorizontalSpeed = maxHorizontalSpeed;
    CurrentVerticalSpeed = maxVerticalSpeed;
    RevertColor();
    if (BoxCollider2D* c = healthCollider.get()) c->SetEnabled(true);
    if (SceneObject* bar = lifeBar.get()) bar->SetActive(false);
    timerAttack = 0;
    followTarget = false;
    IsHurting = false;
    // An id from an earlier life must not reach the StopRoutine call in GetDamage.
    slowSpeedRoutine = RoutineId{};
    m_fxDead = nullptr;
    SetForces(0, 0);
    if (SceneObject* w = weaponCollider.get()) w->SetActive(false);
    if (currentZombieType == NameZombie::GUN_ATTACK)
        if (ZombieGun* gun = _gun.get()) gun->SetEnabled(true);
}

void LittleZombieController::OnDisable() {
    if (HealthController* h = healthController.get()) {
        h->OnStateDamage.Unsubscribe(this, &LittleZombieController::ActionGetHurt);
        h->OnStateDead.Unsubscribe(this, &LittleZombieController::ActionDead);
    }
    if (SceneObject* fx = m_fxDead.get()) fx->SetActive(false);
    if (!LeavingForThePool()) return;
    // The coin is left here and not in ActionDead, so it appears when the body goes away, at the
    // place where it lay.
    if (SceneObject* coin = coinTemplate.get()) SmartPool::Spawn(coin, object().position(), Quat::Identity());
}

bool LittleZombieController::LeavingForThePool() const {
    // A despawn switches the zombie itself off; a scene going away destroys its tree, switched on.
    if (object().activeSelf()) return false;
    // A pending destruction of any ancestor takes the zombie with it, so the whole chain is
    // checked; a coin spawned then would land in a scene that is being torn down.
    for (const SceneObject* o = &object(); o; o = o->parent())
        if (o->destroyPending()) return false;
    return true;
}

void LittleZombieController::Update() {
    if (currentState == StateEnemy::CHASE)
        ChaseTarget();
    else if (currentState == StateEnemy::ATTACK)
        AttackTarget();
}

void LittleZombieController::SetForces(float x, float y) {
    if (CharacterPhysicController* c = controller.get()) {
        c->SetHorizontalForce(x);
        c->SetVerticalForce(y);
    }
}

// Treats the two axes apart: one that is out of reach gets its force, the other gets 0, and only a
// frame with both in reach passes to ATTACK. With the target 3 to the right and 0.1 up, only the
// horizontal force is set; at 0.8 and 0.1 both are 0 and the next Update attacks.
void LittleZombieController::ChaseTarget() {
    // One missing when this zombie was made (no hero yet, no fence) is looked for until it comes.
    if (!targetTranform) FindTarget();
    SceneObject* target = targetTranform.get();
    // Nothing to chase: it stands and never attacks.
    if (!target) {
        SetForces(0, 0);
        return;
    }
    const Vec3 me = object().position(), there = target->position();
    float fx = 0, fy = 0;
    if (std::fabs(me.x - there.x) > kReachX) {
        fx = me.x < there.x ? CurrentHorizontalSpeed : -CurrentHorizontalSpeed;
        followTarget = true;
    }
    if (std::fabs(me.y - there.y) > kReachY) {
        fy = me.y < there.y ? CurrentVerticalSpeed : -CurrentVerticalSpeed;
        followTarget = true;
    }
    SetForces(fx, fy);
    // Closer than this it keeps the side it last faced, so small shifts around the target's x do
    // not flip it frame after frame.
    if (std::fabs(me.x - there.x) > kTurnDistance) FaceTarget(*target);
    // Set by either axis above and cleared here, so each frame decides afresh.
    if (followTarget)
        followTarget = false;
    else
        currentState = StateEnemy::ATTACK;
}

void LittleZombieController::FaceTarget(const SceneObject& target) {
    // The art faces left at x scale +1.
    const bool rightOfTarget = object().position().x > target.position().x;
    object().localScale = rightOfTarget ? Vec3{1, 1, 1} : Vec3{-1, 1, 1};
    // Copies the sign of the zombie's scale, so for a bar that hangs under the zombie the two
    // mirrorings cancel out and it does not flip.
    if (SceneObject* bar = lifeBar.get()) bar->localScale = {object().localScale.x < 0 ? -1.0f : 1.0f, 1, 1};
}

// Falls back to CHASE at once, so the reach is tested again before every further attack frame. The
// blow itself is not dealt here: the trigger leads to the attack state, where SMBAttack switches
// the weapon on.
void LittleZombieController::AttackTarget() {
    if (Animator* a = animator.get())
        if (HashIDs* ids = HashIDs::Instance()) a->SetTrigger(ids->AttackTrigger);
    currentState = StateEnemy::CHASE;
    // Only attack frames add to the timer, and in reach they are every second frame. At 0.02 s a
    // frame the sound comes after 13 of them (0.26 > 0.25), about half a second of game time.
    timerAttack += world().time().deltaTime;
    if (timerAttack > kAttackSoundEvery) {
        timerAttack = 0;
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayZombieAttack();
    }
}

void LittleZombieController::GetDamage(int damage, Vec3 postionGetDamage) {
    // The test is for exactly 0, so HealthController has to stop there and not go below.
    HealthController* h = healthController.get();
    // A dead zombie takes no further hits and shows no blood.
    if (!h || h->CurrentHealth() == 0) return;
    h->CurrentHealth(h->CurrentHealth() - damage);
    if (SceneObject* bar = lifeBar.get()) bar->SetActive(true);
    // The fill shows the share of health left: 30 of 40 gives 0.75. The casts keep this from being
    // an integer division, and a MaxHealth of 0 or less gives 0 instead of dividing.
    if (SceneObject* fill = lifeFull.get())
        fill->localScale = {h->MaxHealth > 0
                                ? static_cast<float>(h->CurrentHealth()) / static_cast<float>(h->MaxHealth)
                                : 0.0f,
                            1, 1};
    // Each hit starts the timeSlow period afresh. The older routine has to be stopped, or it would
    // put the max speeds back in the middle of the new period.
    if (currentZombieType != NameZombie::BOSS) {
        if (slowSpeedRoutine) StopRoutine(slowSpeedRoutine);
        slowSpeedRoutine = StartRoutine(SlowSpeed());
    }
    // Mirrored when the hit came from the right.
    const Vec3 side = postionGetDamage.x < object().position().x ? Vec3{1, 1, 1} : Vec3{-1, 1, 1};
    const Vec3 at{postionGetDamage.x, postionGetDamage.y, 0};
    SceneObject* big = SpawnBlood(fx_BigBlood.get(), at, side);
    SpawnBlood(fx_SmallBlood.get(), at, side);
    // The big one moves with the zombie; the small one stays on the street.
    if (big) big->SetParent(&object());
}

// Returns null without a template or when the spawn yields nothing. The blood is sorted by the
// zombie's y and not by that of the hit, so its depth goes with the body it came from.
SceneObject* LittleZombieController::SpawnBlood(SceneObject* fxTemplate, Vec3 at, Vec3 side) {
    if (!fxTemplate) return nullptr;
    SceneObject* fx = SmartPool::Spawn(fxTemplate, at, fxTemplate->rotation());
    if (!fx) return nullptr;
    fx->localScale = side;
    if (auto* sorting = fx->GetComponent<FXSortingLayerBaseOnYAxis>())
        sorting->Initial(object().position().y, &object());
    return fx;
}

// Health is read after GetDamage, so a killing hit blackens the zombie at once. One already dead
// is blackened too, although GetDamage returns early for it.
void LittleZombieController::GetDamageByFrame(int damage, Vec3 postionGetDamage) {
    GetDamage(damage, postionGetDamage);
    HealthController* h = healthController.get();
    if (h && h->CurrentHealth() <= 0) BlinkColor();
}

Routine LittleZombieController::SlowSpeed() {
    CurrentHorizontalSpeed = speedSlowHorizontal;
    CurrentVerticalSpeed = speedSlowVertical;
    co_await WaitSeconds(static_cast<double>(timeSlow));
    CurrentHorizontalSpeed = maxHorizontalSpeed;
    CurrentVerticalSpeed = maxVerticalSpeed;
    // Clearing the id tells GetDamage that no routine is left to stop.
    slowSpeedRoutine = RoutineId{};
}

void LittleZombieController::ActionGetHurt() {
    // A boss never flinches.
    if (currentZombieType == NameZombie::BOSS) return;
    if (Animator* a = animator.get())
        if (HashIDs* ids = HashIDs::Instance()) a->SetTrigger(ids->GetHurtTrigger);
}

// Ends the fight but leaves the body in place: the trigger leads to the death state, whose hooks
// show the effect and later despawn the object.
void LittleZombieController::ActionDead() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayZombieDie();
    currentState = StateEnemy::DEAD;
    if (BoxCollider2D* c = healthCollider.get()) c->SetEnabled(false);
    if (currentZombieType == NameZombie::GUN_ATTACK)
        if (ZombieGun* gun = _gun.get()) gun->SetEnabled(false);
    MissionManager::ProcessTarget(currentZombieType == NameZombie::BOSS ? TargetKeys::BOSS
                                                                        : TargetKeys::ZOMBIES);
    if (Animator* a = animator.get())
        if (HashIDs* ids = HashIDs::Instance()) a->SetTrigger(ids->DeadTrigger);
    // Update no longer touches the forces in DEAD, so those of the last chase frame are cleared
    // here.
    SetForces(0, 0);
}

// SMBCreapUp calls this however the rise ends; without the check a zombie killed while rising
// would get up and chase.
void LittleZombieController::EnemyStartChase() {
    if (currentState != StateEnemy::DEAD) currentState = StateEnemy::CHASE;
}

// An index outside fx_Dead changes nothing; a valid one whose slot is empty still hides the life
// bar. m_fxDead keeps the effect so that OnDisable can switch it off before the next life.
void LittleZombieController::ActiveEffectDead(int index) {
    if (index < 0 || static_cast<size_t>(index) >= fx_Dead.size()) return;
    SceneObject* fx = fx_Dead[static_cast<size_t>(index)].get();
    m_fxDead = fx;
    if (SceneObject* bar = lifeBar.get()) bar->SetActive(false);
    if (!fx) return;
    fx->SetActive(true);
    if (auto* ps = fx->GetComponent<ParticleSystem>()) ps->Play();
}

void LittleZombieController::BlinkColor() {
    for (auto& s : elementSprites)
        if (SpriteRenderer* r = s.get()) r->color = Color{0, 0, 0, 1};
}

// Lets a zombie that was burnt black come back from the pool unburnt. It sets plain white and
// remembers no earlier colour, so any other tint on these sprites is lost.
void LittleZombieController::RevertColor() {
    for (auto& s : elementSprites)
        if (SpriteRenderer* r = s.get()) r->color = Color::White();
}

}  // namespace dm
