#pragma once
// Small fights built in code: a world with the audio manager, damage receivers that remember their
// hits, a zombie with the same parts as the content's (motor, health, animator with the hooks, life
// bar, blade, blood) and a gun on a hero's arm.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/FrontEndKit.h"
#include "core/ITakeDamage.h"
#include "core/MissionManager.h"
#include "enemies/LittleZombieController.h"
#include "platform/animation/AnimationLoader.h"
#include "platform/particles/Particles.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/World.h"
#include "weapons/BulletController.h"
#include "weapons/MeleeWeapon.h"
#include "world/FXSortingLayerBaseOnYAxis.h"
#include "world/FX_AutoDeactive.h"
#include "world/FX_FollowDeactive.h"
#include "world/PoolIdentify.h"
#include "world/SmartPool.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm::testkit {

inline constexpr int kBodyPlayer = 10, kEnemy = 11, kObstacle = 12;
inline constexpr LayerMaskBits Bit(int layer) {
    return LayerMaskBits{1} << layer;
}

// Takes every hit and remembers it.
class DamageTaker : public Behaviour, public ITakeDamage {
    DM_KIND(DamageTaker)
public:
    struct Hit {
        int damage;
        Vec3 at;
    };
    std::vector<Hit> hits;
    void GetDamage(int damage, Vec3 at) override { hits.push_back({damage, at}); }
    int total() const {
        int n = 0;
        for (const Hit& h : hits)
            n += h.damage;
        return n;
    }
};

// Rise (1 s) -> Walk; Walk -> Attack or Hurt on their triggers; both back to Walk after a second;
// any state -> Dead. The hooks sit where the content's zombies carry them.
inline constexpr const char* kZombieController = R"({
  "parameters": [{"name": "Attack", "type": "trigger"}, {"name": "GetHurt", "type": "trigger"},
                 {"name": "Dead", "type": "trigger"}],
  "defaultState": "Rise",
  "states": [
    {"name": "Rise", "hooks": [{"kind": "SMBCreapUp"}], "transitions": [{"to": "Walk", "exitTime": 1}]},
    {"name": "Walk", "loop": true, "transitions": [
      {"to": "Hurt", "conditions": [{"mode": "trigger", "parameter": "GetHurt"}]},
      {"to": "Attack", "conditions": [{"mode": "trigger", "parameter": "Attack"}]}]},
    {"name": "Attack", "hooks": [{"kind": "SMBAttack", "fields": {"offset": 0.25}}],
     "transitions": [{"to": "Hurt", "conditions": [{"mode": "trigger", "parameter": "GetHurt"}]},
                     {"to": "Walk", "exitTime": 1}]},
    {"name": "Hurt", "hooks": [{"kind": "SMBHurt"}], "transitions": [{"to": "Walk", "exitTime": 1}]},
    {"name": "Dead", "hooks": [{"kind": "SMBZombieDead", "fields": {"index": 0}},
                               {"kind": "SMBDead", "fields": {"offset": 3}}]}
  ],
  "anyState": [{"to": "Dead", "canTransitionToSelf": false,
                "conditions": [{"mode": "trigger", "parameter": "Dead"}]}]
})";

class FightFixture : public ::testing::Test {
protected:
    FightFixture() { MakeAudioManager(world); }
    void SetUp() override {
        MissionManager::LoadMissionProgress(1);
        std::string err = library.LoadController("Zombie", "Zombie", kZombieController);
        ASSERT_EQ(err, "");
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.StepFixed();
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    int Plays(const std::string& clip) {
        int n = 0;
        for (const AudioEvent& e : world.Service<AudioService>().events())
            n += e.clip == clip;
        return n;
    }
    static bool InPool(const SceneObject* o) {
        auto* mark = o ? o->GetComponent<PoolIdentify>() : nullptr;
        return mark && mark->inPool();
    }

    // A standing body with a box of 0.6 x 1.6 that takes hits, on the hero's layer unless told.
    DamageTaker* Target(Vec3 at, int layer = kBodyPlayer, std::string tag = "Player") {
        SceneObject* o = world.CreateObject("Target");
        o->tag = std::move(tag);
        o->layer = layer;
        o->SetPosition(at);
        o->AddComponent<BoxCollider2D>()->size = {0.6f, 1.6f};
        return o->AddComponent<DamageTaker>();
    }

    // A blood effect template: followed or left where it was spawned.
    SceneObject* BloodTemplate(const char* name, bool follows) {
        SceneObject* t = world.CreateTemplate(name);
        t->AddComponent<ParticleSystem>();
        t->AddComponent<ParticleSystemRenderer>();
        if (follows)
            t->AddComponent<FX_FollowDeactive>()->timeAlive = 0.5f;
        else
            t->AddComponent<FX_AutoDeactive>()->timeAlive = 0.5f;
        t->AddComponent<FXSortingLayerBaseOnYAxis>();
        return t;
    }

    // A zombie template laid out as the content's: body sprite, life bar with its fill, blade, a
    // death effect and blood.
    SceneObject* ZombieTemplate(
        LittleZombieController::NameZombie type = LittleZombieController::NameZombie::HAND_ATTACK) {
        SceneObject* t =
            world.CreateTemplate(type == LittleZombieController::NameZombie::BOSS ? "Boss" : "Zombie");
        t->tag = "Enemy";
        t->layer = kEnemy;
        auto* box = t->AddComponent<BoxCollider2D>();
        box->size = {0.6f, 1.6f};
        box->offset = {0, 0.8f};
        t->AddComponent<CharacterPhysicController>()->layerInteract = Bit(kObstacle);
        t->AddComponent<HealthController>()->MaxHealth = 100;
        t->AddComponent<Animator>()->SetController(library.FindController("Zombie"));
        t->AddComponent<SortingLayerBaseOnYAxis>();
        auto* z = t->AddComponent<LittleZombieController>();
        z->currentZombieType = type;
        z->healthCollider = box;
        world.CreateObject("Body", t)->AddComponent<SpriteRenderer>()->sortingOrder = 10;
        SceneObject* bar = world.CreateObject("LifeBar", t);
        bar->AddComponent<SpriteRenderer>();
        SceneObject* fill = world.CreateObject("LifeFull", bar);
        fill->AddComponent<SpriteRenderer>();
        z->lifeBar = bar;
        z->lifeFull = fill;
        SceneObject* blade = world.CreateObject("Blade", t);
        blade->localPosition = {-0.6f, 0.8f, 0};
        auto* mw = blade->AddComponent<MeleeWeapon>();
        mw->damage = 10;
        mw->layerCanDamage = Bit(kBodyPlayer);
        mw->radius = 0.3f;
        z->weaponCollider = blade;
        SceneObject* dead = world.CreateObject("DeadFx", t);
        dead->AddComponent<ParticleSystem>();
        dead->SetActive(false);
        z->fx_Dead = {dead};
        z->fx_BigBlood = BloodTemplate("BigBlood", true);
        z->fx_SmallBlood = BloodTemplate("SmallBlood", false);
        return t;
    }
    LittleZombieController* Spawn(SceneObject* t, Vec3 at) {
        SceneObject* o = SmartPool::Spawn(t, at, Quat::Identity());
        return o ? o->GetComponent<LittleZombieController>() : nullptr;
    }
    // Past the rise, so that it chases.
    LittleZombieController* Risen(SceneObject* t, Vec3 at) {
        LittleZombieController* z = Spawn(t, at);
        Seconds(1.1);
        return z;
    }

    World world;
    AnimationLibrary library;
};

}  // namespace dm::testkit
