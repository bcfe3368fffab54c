#pragma once
// Particle systems: emission over time and in bursts, a simple simulation (speed, gravity, size and
// colour over a lifetime) and collisions against layers, reported one intersection per particle.

#include <span>
#include <vector>

#include "platform/base/Math.h"
#include "platform/physics/Layers.h"
#include "platform/render/RenderService.h"
#include "platform/scene/Object.h"
#include "platform/scene/World.h"

namespace dm {

struct ParticleBurst {
    float time = 0;  // seconds after Play
    int count = 0;
};

struct Particle {
    Vec2 position, velocity;
    float age = 0, lifetime = 1;
    float size = 0.1f;
    Color color;
};

// One particle meeting a collider.
struct ParticleCollisionEvent {
    Vec3 intersection;
    Vec2 normal;
    Vec2 velocity;
    Ref<SceneObject> colliderObject;
};

class ParticleSystem : public Behaviour {
    DM_KIND(ParticleSystem)
public:
    // Settings.
    float duration = 1;  // seconds of emission per cycle
    bool looping = false;
    bool playOnAwake = false;
    float rateOverTime = 10;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    Vec2 startLifetime{1, 1};  // min, max seconds
    Vec2 startSpeed{1, 1};     // min, max world units per second
    Vec2 startSize{0.1f, 0.1f};
    float endSizeFactor = 1;  // size at the end of a particle's life, relative to its start
    Color startColor;
    Color endColor;         // colour at the end of a life; startColor throughout when equal
    float direction = 180;  // degrees in the object's plane; 180 is local -x, the way bullets fly
    float spread = 0;       // full cone angle in degrees
    float radius = 0;       // particles start anywhere in this circle around the object
    Vec2 gravity;           // world units per second squared
    int maxParticles = 200;
    bool collision = false;
    LayerMaskBits collidesWith = 0;
    bool killOnCollision = true;  // else bounce
    float bounce = 0.5f;

    static void Describe(auto& kind) {
        kind.Field("duration", &ParticleSystem::duration)
            .Field("looping", &ParticleSystem::looping)
            .Field("playOnAwake", &ParticleSystem::playOnAwake)
            .Field("rateOverTime", &ParticleSystem::rateOverTime)
            .Field("startLifetime", &ParticleSystem::startLifetime)
            .Field("startSpeed", &ParticleSystem::startSpeed)
            .Field("startSize", &ParticleSystem::startSize)
            .Field("endSizeFactor", &ParticleSystem::endSizeFactor)
            .Field("startColor", &ParticleSystem::startColor)
            .Field("endColor", &ParticleSystem::endColor)
            .Field("direction", &ParticleSystem::direction)
            .Field("spread", &ParticleSystem::spread)
            .Field("radius", &ParticleSystem::radius)
            .Field("gravity", &ParticleSystem::gravity)
            .Field("maxParticles", &ParticleSystem::maxParticles)
            .Field("collision", &ParticleSystem::collision)
            .Mask("collidesWith", &ParticleSystem::collidesWith)
            .Field("killOnCollision", &ParticleSystem::killOnCollision)
            .Field("bounce", &ParticleSystem::bounce)
            // Written [[time, count], ...].
            .Property("bursts",
                      [](ParticleSystem& p, std::vector<Vec2> b) {
                          p.bursts.clear();
                          for (Vec2 v : b)
                              p.bursts.push_back({v.x, static_cast<int>(v.y)});
                      })
            .Op("Play", &ParticleSystem::Play)
            .Op("Stop", &ParticleSystem::Stop);
    }

    void Play();
    void Stop();   // stops emitting; particles alive go on until their lifetime ends
    void Clear();  // removes every particle
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Collision records of the last simulation step.
    int GetSafeCollisionEventSize() const { return static_cast<int>(collisions_.size()); }
    // Copies the records for one object into out, as many as fit; returns how many were copied.
    int GetCollisionEvents(const SceneObject& other, std::span<ParticleCollisionEvent> out) const;

    // Advances the simulation; the world's particle service calls this once per frame.
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void JoinServices() final;
    void LeaveServices() final;

private:
    void Emit(int count);
    void DeliverCollisions();

    Runtime<std::vector<Particle>> particles_;
    Runtime<std::vector<ParticleCollisionEvent>> collisions_;
    Runtime<std::vector<SceneObject*>> hitObjects_;  // scratch: distinct objects hit this step
    Runtime<double> time_;  // double, so that sixty steps of 1/60 s make a whole second
    Runtime<double> emitDebt_;
    Runtime<size_t> nextBurst_;
    Runtime<bool> playing_;
    Runtime<bool> emitting_;
};

// Draws the particles of the ParticleSystem on the same object.
class ParticleSystemRenderer : public Behaviour {
    DM_KIND(ParticleSystemRenderer)
public:
    int sortingOrder = 0;
    const Sprite* sprite = nullptr;  // none: square dots

    static void Describe(auto& kind) {
        kind.Field("sortingOrder", &ParticleSystemRenderer::sortingOrder)
            .Field("sprite", &ParticleSystemRenderer::sprite);
    }
};

// Steps every playing particle system after the per-frame ticks, and hands their particles to the
// renderer, sorted with the sprites by the renderer's order.
class ParticleWorld final : public WorldService, public FrameHook, public WorldDrawSource {
public:
    explicit ParticleWorld(World& w) : world_(w) {
        w.AddHook(this);
        w.Service<RenderService>().AddSource(this);
    }
    ~ParticleWorld() override {
        world_.RemoveHook(this);
        if (auto* r = world_.FindService<RenderService>()) r->RemoveSource(this);
    }
    void CollectDraws(std::vector<WorldDraw>& out) override;
    ParticleWorld(const ParticleWorld&) = delete;
    ParticleWorld& operator=(const ParticleWorld&) = delete;
    void RunPhase(FramePhase phase) override;
    void Add(ParticleSystem* ps) { systems_.push_back(ps); }
    void Remove(ParticleSystem* ps) { std::erase(systems_, ps); }
    const std::vector<ParticleSystem*>& systems() const { return systems_; }

private:
    World& world_;
    std::vector<ParticleSystem*> systems_;
    std::vector<Handle> walk_;
};

}  // namespace dm
