#pragma once
// A pooled effect that follows what it is attached to (blood on a hero or zombie): it plays once,
// then detaches itself and goes back to its pool. Switched off with the object it followed, it has
// not finished its run; the next time it is enabled it goes straight back instead of playing.

#include "platform/scene/Object.h"

namespace dm {

class FX_FollowDeactive : public Behaviour {
    DM_KIND(FX_FollowDeactive)
public:
    float timeAlive = 0.2f;  // seconds of game time after each activation
    bool isReset = false;    // a run is under way

    static void Describe(auto& kind) { kind.Field("timeAlive", &FX_FollowDeactive::timeAlive); }

    void OnEnable() override;

private:
    Routine Deactive();
};

}  // namespace dm
