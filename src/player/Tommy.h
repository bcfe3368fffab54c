#pragma once
// The hero avatar: ties together the parts of whichever hero was equipped, registers as the game's
// one hero, takes damage (a short slow-down and blood on every hit), and at death hands over to the
// game-over routine. It also carries the HUD's full-health and bomb-shower items and the coin
// magnet that coins read.

#include "core/ITakeDamage.h"
#include "platform/animation/Animator.h"
#include "platform/scene/Object.h"
#include "platform/scene/Runtime.h"

namespace dm {

class CharacterInputController;
class CharacterPhysicController;
class CharacterWeaponController;
class HealthController;

class Tommy : public Behaviour, public ITakeDamage {
    DM_KIND(Tommy)
public:
    static constexpr int kBombCount = 10;
    // Bombs land within this many units to either side of the hero and below its row.
    static constexpr float kBombSpreadX = 8;
    static constexpr float kBombDropY = 8;

    Ref<SceneObject> fx_BigBlood;    // template; follows the hero
    Ref<SceneObject> fx_SmallBlood;  // template; stays where it lands
    Ref<SceneObject> fx_Dead;        // the hero's own, inactive until death
    Ref<SceneObject> bomb;           // template
    float speedSlowVertical = 1.7f;
    float speedSlowHorizontal = 2.7f;
    float timeSlow = 0.1f;  // seconds
    Runtime<Ref<Animator>> animator;
    Runtime<Ref<CharacterPhysicController>> physicsCharacters;
    Runtime<Ref<CharacterWeaponController>> weaponCharacters;
    Runtime<Ref<CharacterInputController>> inputController;
    Runtime<Ref<HealthController>> healthController;
    Runtime<RoutineId> slowSpeedRoutine;
    Runtime<bool> magnetCoin;
    bool isFemale = false;

    static void Describe(auto& kind) {
        kind.Template("fx_BigBlood", &Tommy::fx_BigBlood)
            .Template("fx_SmallBlood", &Tommy::fx_SmallBlood)
            .Field("fx_Dead", &Tommy::fx_Dead)
            .Template("bomb", &Tommy::bomb)
            .Field("speedSlowVertical", &Tommy::speedSlowVertical)
            .Field("speedSlowHorizontal", &Tommy::speedSlowHorizontal)
            .Field("timeSlow", &Tommy::timeSlow)
            .Field("isFemale", &Tommy::isFemale)
            .Op("ReLoadHealth", &Tommy::ReLoadHealth)
            .Op("GenBomb", &Tommy::GenBomb);
    }

    void GetDamage(int damage, Vec3 postionGetDamage) override;
    // Back to full health; a dead hero stays dead.
    void ReLoadHealth();
    void GenBomb();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ActionDamage();
    void ActionDead();
    Routine SlowSpeed();
    // Takes an effect from its pool where the hero bleeds, facing away from the hit.
    SceneObject* SpawnBlood(const Ref<SceneObject>& effect, Vec3 postionGetDamage);
};

}  // namespace dm
