#pragma once
// The gameplay scene's bootstrap: spawns the equipped hero, loads the chosen mission, picks the
// scenery by the mission's parity, starts the HUD and the gameplay music, and brings in the
// helicopter once the objective is met.

#include <vector>

#include "platform/scene/Object.h"

namespace dm {

class LevelScripts : public Behaviour {
    DM_KIND(LevelScripts)
public:
    static constexpr int kHeroCount = 4;

    Ref<SceneObject> helicopter;
    // Hero templates by hero index 0 to 3.
    Ref<SceneObject> _Tommy, _Jack, _Daniel, _Maria;
    std::vector<Ref<SceneObject>> _background;  // sets 0 and 1
    std::vector<Ref<SceneObject>> _foreGround;

    // The copy of the hero template made at start; none when no hero is equipped.
    Ref<SceneObject> spawnedHero;

    void HelicopterAppear();

    static void Describe(auto& kind) {
        kind.Field("helicopter", &LevelScripts::helicopter)
            .Template("_Tommy", &LevelScripts::_Tommy)
            .Template("_Jack", &LevelScripts::_Jack)
            .Template("_Daniel", &LevelScripts::_Daniel)
            .Template("_Maria", &LevelScripts::_Maria)
            .Field("_background", &LevelScripts::_background)
            .Field("_foreGround", &LevelScripts::_foreGround)
            .Op("HelicopterAppear", &LevelScripts::HelicopterAppear);
    }

    void Awake() override;
    void Start() override;

private:
    SceneObject* HeroTemplate(int index) const;
};

}  // namespace dm
