#pragma once
// The flame of the FIRE gun: each Fire lights its emitter for fireDelay seconds, and while it burns
// the first zombie inside a small circle around it is scorched every frame.

#include "platform/particles/Particles.h"
#include "platform/physics/Layers.h"
#include "platform/scene/Object.h"

namespace dm {

class FrameBulletController : public Behaviour {
    DM_KIND(FrameBulletController)
public:
    static constexpr float kBurnRadius = 0.5f;

    LayerMaskBits layerInteract = 0;
    int damage = 0;  // per frame of contact
    float fireDelay = 0;
    float widthFrame = 0;  // carried; the burn circle is fixed
    Ref<ParticleSystem> frameParticle;

    static void Describe(auto& kind) {
        kind.Mask("layerInteract", &FrameBulletController::layerInteract)
            .Field("damage", &FrameBulletController::damage)
            .Field("fireDelay", &FrameBulletController::fireDelay)
            .Field("widthFrame", &FrameBulletController::widthFrame)
            .Op("Fire", &FrameBulletController::Fire);
    }

    void Fire();

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    Routine ActiveFrame();
};

}  // namespace dm
