#pragma once
// A spawn hole: each time it is spawned from the pool it breaks the ground, raises one zombie at
// its spawn point facing the hero, and goes back to the pool a few seconds later.

#include "platform/scene/Object.h"

namespace dm {

class HoldSpawnZombie : public Behaviour {
    DM_KIND(HoldSpawnZombie)
public:
    static constexpr float kMinLifetime = 4;  // seconds
    static constexpr float kMaxLifetime = 6;

    Ref<SceneObject> zombieTemplate;
    Ref<SceneObject> positionSpawn;
    Ref<SceneObject> fx_Shred;
    Ref<SceneObject> zombie;  // the zombie raised last
    Ref<SceneObject> player;

    static void Describe(auto& kind) {
        kind.Template("zombieTemplate", &HoldSpawnZombie::zombieTemplate)
            .Field("positionSpawn", &HoldSpawnZombie::positionSpawn)
            .Field("fx_Shred", &HoldSpawnZombie::fx_Shred);
    }

    void Awake() override;
    void OnEnable() override;

private:
    Routine WaitDeactive();
};

}  // namespace dm
