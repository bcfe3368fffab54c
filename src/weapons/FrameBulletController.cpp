#include "weapons/FrameBulletController.h"

#include "enemies/LittleZombieController.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/World.h"

namespace dm {

void FrameBulletController::Awake() {
    // At creation, not on the first tick: the gun may fire in the very frame it is first shown.
    frameParticle = object().GetComponent<ParticleSystem>();
}

void FrameBulletController::Fire() {
    ParticleSystem* ps = frameParticle.get();
    if (!ps) return;
    ps->Play();
    StartRoutine(ActiveFrame());
}

Routine FrameBulletController::ActiveFrame() {
    co_await WaitSeconds(static_cast<double>(fireDelay));
    if (ParticleSystem* ps = frameParticle.get()) ps->Stop();
}

void FrameBulletController::Update() {
    ParticleSystem* ps = frameParticle.get();
    if (!ps || !ps->isPlaying()) return;
    const Vec3 p = object().position();
    RaycastHit2D hit =
        world().Service<PhysicsScene2D>().CircleCast({p.x, p.y}, kBurnRadius, {1, 0}, 0, layerInteract);
    SceneObject* target = hit.object();
    if (!target) return;
    if (auto* zombie = target->GetComponent<LittleZombieController>())
        zombie->GetDamageByFrame(damage, {hit.point.x, hit.point.y, 0});
}

void FrameBulletController::OnDisable() {
    // A weapon switch hides the flame and stops its timers with it; it must not burn on unseen.
    if (ParticleSystem* ps = frameParticle.get()) ps->Stop();
}

}  // namespace dm
