#pragma once
// A hero built in code the way the hero templates build it: motor, hit points, controls, inventory
// and avatar on the root; two arms holding the blade and a few small test guns; the blade's hit
// object; a death effect; and an animator whose states carry the hero's hooks. The audio manager
// of the front-end kit gives the sounds.

#include <memory>
#include <string>
#include <vector>

#include "core/FrontEndKit.h"
#include "core/GameData.h"
#include "core/Scripts.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/save/MemoryPrefStore.h"
#include "platform/scene/World.h"
#include "player/CharacterInputController.h"
#include "player/CharacterPhysicController.h"
#include "player/CharacterWeaponController.h"
#include "player/HealthController.h"
#include "player/SMBPlayerAttack.h"
#include "player/SMBWeaponSwitch.h"
#include "player/Tommy.h"
#include "player/TommyArmController.h"
#include "weapons/MeleeWeaponController.h"

namespace dm::testkit {

// A gun that counts the attacks it is allowed.
class TestGun : public WeaponController {
    DM_KIND(TestGun)
public:
    int fired = 0;

protected:
    void ProcessAttack() override { ++fired; }
};

struct GunSpec {
    int gunIndex;
    TypeWeapon typeWeapon = TypeWeapon::OneHand;
    TypeControlAttack typeControl = TypeControlAttack::Click;
    float fireRate = 0;
    int bulletMax = 25;
};

inline AnimatorCondition Trigger(const std::string& name) {
    return {ConditionMode::Trigger, name, Animator::StringToHash(name), 0};
}

// Idle; Swing on "Attack" (the blade's hit and the stop), 0.5 s; Switch on "Switch" (no shooting),
// 0.25 s; both back to Idle at their end.
inline std::shared_ptr<const AnimatorController> HeroController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Hero";
    for (auto [n, t] : {std::pair{"IsRun", AnimatorParamType::Bool},
                        {"TypeWeapon", AnimatorParamType::Int},
                        {"Random", AnimatorParamType::Int},
                        {"Attack", AnimatorParamType::Trigger},
                        {"Switch", AnimatorParamType::Trigger},
                        {"GetHurt", AnimatorParamType::Trigger},
                        {"Dead", AnimatorParamType::Trigger}})
        c->parameters.push_back({n, Animator::StringToHash(n), t, 0});
    auto state = [&](const char* name, float speed) {
        AnimatorStateDef s;
        s.name = name;
        s.nameHash = Animator::StringToHash(name);
        s.speed = speed;  // an empty state lasts one second at speed 1
        c->states.push_back(std::move(s));
        return &c->states.back();
    };
    state("Idle", 1);
    state("Swing", 2)->behaviours.push_back(std::make_shared<SMBPlayerAttack>());
    state("Switch", 4)->behaviours.push_back(std::make_shared<SMBWeaponSwitch>());
    c->states[0].transitions = {{1, {Trigger("Attack")}}, {2, {Trigger("Switch")}}};
    AnimatorTransition back;
    back.destination = 0;
    back.hasExitTime = true;
    back.exitTime = 1;
    c->states[1].transitions = {back};
    c->states[2].transitions = {back};
    return c;
}

struct HeroKit {
    World w;
    MemoryPrefStore prefs;
    SceneObject* hero = nullptr;
    Tommy* tommy = nullptr;
    HealthController* health = nullptr;
    CharacterPhysicController* motor = nullptr;
    CharacterInputController* input = nullptr;
    CharacterWeaponController* weapons = nullptr;
    Animator* animator = nullptr;
    TommyArmController* arms[2] = {};
    MeleeWeaponController* blade = nullptr;
    std::vector<TestGun*> guns;
    SceneObject* bladeHit = nullptr;
    SceneObject* deathFx = nullptr;
    SceneObject* bloodBig = nullptr;  // templates
    SceneObject* bloodSmall = nullptr;

    static inline Sprite oneHand = [] {
        Sprite s;
        s.name = "one hand";
        return s;
    }();
    static inline Sprite twoHands = [] {
        Sprite s;
        s.name = "two hands";
        return s;
    }();

    // The guns carried, in order; the equip status of each shop index; the hero's hit points.
    explicit HeroKit(std::vector<GunSpec> carried = {{0}}, std::vector<std::pair<int, int>> equip = {{0, 1}},
                     int maxHealth = 100) {
        w.SetPrefs(&prefs);
        for (auto [index, status] : equip)
            GameData::EquipItem("gun", index, status);
        MakeAudioManager(w);
        bloodBig = w.CreateTemplate("BloodBig");
        bloodSmall = w.CreateTemplate("BloodSmall");

        World::Batch batch(w);  // every field is in place before the creation hooks, as from a file
        hero = w.CreateObject("Hero");
        hero->tag = "Player";
        hero->AddComponent<BoxCollider2D>()->size = {0.5f, 0.2f};
        motor = hero->AddComponent<CharacterPhysicController>();
        health = hero->AddComponent<HealthController>();
        health->MaxHealth = maxHealth;
        animator = hero->AddComponent<Animator>();
        animator->SetController(HeroController());
        input = hero->AddComponent<CharacterInputController>();
        weapons = hero->AddComponent<CharacterWeaponController>();
        tommy = hero->AddComponent<Tommy>();
        tommy->fx_BigBlood = bloodBig;
        tommy->fx_SmallBlood = bloodSmall;

        for (int i = 0; i < 2; ++i) {
            SceneObject* arm = w.CreateObject(i == 0 ? "ArmFront" : "ArmBack", hero);
            arm->AddComponent<SpriteRenderer>();
            arms[i] = arm->AddComponent<TommyArmController>();
            arms[i]->spriteOnHandWp = &oneHand;
            arms[i]->spriteTwoHandWp = &twoHands;
        }
        SceneObject* b = w.CreateObject("Blade", &arms[0]->object());
        b->SetActive(false);
        blade = b->AddComponent<MeleeWeaponController>();
        blade->bulletMax = 1000;
        weapons->totalWeapons.push_back(blade);
        for (const GunSpec& g : carried) {
            SceneObject* o = w.CreateObject("Gun" + std::to_string(g.gunIndex), &arms[0]->object());
            o->SetActive(false);
            auto* gun = o->AddComponent<TestGun>();
            gun->gunIndex = g.gunIndex;
            gun->defaultConfig.typeWeapon = g.typeWeapon;
            gun->defaultConfig.typeControl = g.typeControl;
            gun->defaultConfig.fireRate = g.fireRate;
            gun->bulletMax = g.bulletMax;
            weapons->totalWeapons.push_back(gun);
            guns.push_back(gun);
        }
        bladeHit = w.CreateObject("BladeHit", hero);
        bladeHit->SetActive(false);
        weapons->weaponCollider = bladeHit;
        deathFx = w.CreateObject("DeathFx", hero);
        deathFx->SetActive(false);
        tommy->fx_Dead = deathFx;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            w.StepFixed();
    }
    WeaponController* current() const { return weapons->currentWeapon.get(); }
    std::vector<std::string> Sounds(const std::string& channel) {
        std::vector<std::string> out;
        for (const AudioEvent& e : EventsOn(w, channel))
            out.push_back(e.clip);
        return out;
    }
};

}  // namespace dm::testkit
