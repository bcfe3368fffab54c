#pragma once
// A pooled effect that stays where it was spawned: it plays once and goes back to its pool.

#include "platform/scene/Object.h"

namespace dm {

class FX_AutoDeactive : public Behaviour {
    DM_KIND(FX_AutoDeactive)
public:
    float timeAlive = 0.2f;       // seconds of game time after each activation
    bool explosionSound = false;  // play the explosion sound when the effect starts

    static void Describe(auto& kind) {
        kind.Field("timeAlive", &FX_AutoDeactive::timeAlive)
            .Field("explosionSound", &FX_AutoDeactive::explosionSound);
    }

    void OnEnable() override;

private:
    Routine Deactive();
};

}  // namespace dm
