/*
 * Spawns, moves and retires 2D particles, reports their collisions and turns them into draws.
 * ParticleWorld lists the joined systems and, in the Animate phase, calls Simulate on those that
 * are active. A step emits first, then ages and moves what is alive, and calls the collision
 * handlers last. The collision records live until the next step begins, so a handler can read them
 * through GetCollisionEvents while it is being called.
 */
#include "platform/particles/Particles.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics2D.h"

namespace dm {

void ParticleSystem::Awake() {
    // Room for every particle up front, so that simulation never allocates.
    particles_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
    collisions_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
}

void ParticleSystem::JoinServices() {
    world().Service<ParticleWorld>().Add(this);
}

void ParticleSystem::LeaveServices() {
    if (auto* pw = world().FindService<ParticleWorld>()) pw->Remove(this);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

// Unlike Stop, this drops the living particles at once, along with the records of the last step.
void ParticleSystem::OnDisable() {
    playing_ = false;
    emitting_ = false;
    particles_.clear();
    collisions_.clear();
}

void ParticleSystem::Play() {
    // A second Play in mid-emission changes nothing. After Stop it restarts the clock and the
    // bursts, but keeps the particles still alive.
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    emitDebt_ = 0;
    nextBurst_ = 0;
    // Simulate walks the bursts by index and halts at the first one not yet due, so they must be
    // in time order.
    std::sort(bursts.begin(), bursts.end(),
              [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

// Simulate does not look at playing_, so particles already out keep moving and ageing.
void ParticleSystem::Stop() {
    playing_ = false;
    emitting_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    Random& rng = world().random();
    SceneObject& o = object();
    Vec3 origin = o.position();
    Vec3 scale = o.lossyScale();
    // At the cap the rest of the count is dropped, not postponed: Simulate has already taken it
    // off the debt.
    for (int i = 0; i < count && particles_.size() < static_cast<size_t>(maxParticles); ++i) {
        // Half the spread lies on either side: direction 180 with spread 30 gives angles from 165
        // to 195 degrees.
        float angle = (direction + rng.Range(-spread * 0.5f, spread * 0.5f)) * kDegToRad;
        // Directions are local: the object's rotation and mirroring turn them.
        Vec3 localDir{std::cos(angle) * mathf::Sign(scale.x), std::sin(angle) * mathf::Sign(scale.y), 0};
        Vec2 dir = (o.rotation() * localDir).xy();
        // The square root spreads particles evenly over the area. A draw of 0.25 lands at half the
        // radius, and that inner circle holds a quarter of the area; without the root they would
        // crowd the centre.
        float r = radius > 0 ? radius * std::sqrt(rng.Value()) : 0;
        float a = rng.Range(0.0f, 2 * kPi);
        Particle p;
        p.position = origin.xy() + Vec2{std::cos(a) * r, std::sin(a) * r};
        p.velocity = dir * rng.Range(startSpeed.x, startSpeed.y);
        // The floor keeps age / lifetime from dividing by zero.
        p.lifetime = std::max(0.001f, rng.Range(startLifetime.x, startLifetime.y));
        p.size = rng.Range(startSize.x, startSize.y);
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    // Cleared before the dt test, so a step of no length does not leave old records standing.
    collisions_.clear();
    if (dt <= 0) return;

    if (emitting_) {
        // Slack for rounding, so that a burst, a whole particle or the end of a cycle is not put
        // off a step by a tiny shortfall.
        constexpr double kEps = 1e-6;
        const double length = static_cast<double>(duration);
        double before = time_;
        time_ += static_cast<double>(dt);
        while (nextBurst_ < bursts.size() && static_cast<double>(bursts[nextBurst_].time) <= time_ + kEps)
            Emit(bursts[nextBurst_++].count);
        // Fractions carry over between steps. At 10 per second and steps of 1/60 s, each adds
        // about 0.167, so the sixth yields one particle. Clamping to the duration means time past
        // the end earns nothing.
        emitDebt_ +=
            static_cast<double>(rateOverTime) * (std::min<double>(time_, length) - std::min(before, length));
        int n = static_cast<int>(emitDebt_ + kEps);
        emitDebt_ -= n;
        Emit(n);
        if (time_ + kEps >= length) {
            if (looping) {
                // Subtracting instead of zeroing keeps the overshoot, so cycles do not drift: 1.01
                // s into a 1 s cycle becomes 0.01 s.
                time_ -= length;
                nextBurst_ = 0;
            } else {
                emitting_ = false;
            }
        }
    }

    PhysicsScene2D* physics = collision ? &world().Service<PhysicsScene2D>() : nullptr;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, because the one moved in has not
            // been stepped yet. Order in the list is therefore not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        Vec2 step = p.velocity * dt;
        if (physics) {
            float len = step.Length();
            // A particle that does not move has no direction, and dividing by its zero length must
            // be avoided.
            RaycastHit2D hit =
                len > 0 ? physics->Raycast(p.position, step / len, len, collidesWith) : RaycastHit2D{};
            if (hit) {
                // Recorded before the particle is overwritten or bounced, so the velocity is the
                // one it arrived with.
                collisions_.push_back(
                    {Vec3{hit.point.x, hit.point.y, 0}, hit.normal, p.velocity, hit.object()});
                if (killOnCollision) {
                    p = particles_.back();
                    particles_.pop_back();
                    continue;
                }
                // Bounce off the surface from the point of contact.
                p.position = hit.point + hit.normal * 0.001f;
                // Mirrors the velocity about the surface, then damps it. With (3, -4), normal (0,
                // 1) and bounce 0.5, the dot is -4, the mirrored velocity (3, 4) and the result
                // (1.5, 2). The rest of this step's travel is given up.
                p.velocity = (p.velocity - hit.normal * (2 * Vec2::Dot(p.velocity, hit.normal))) * bounce;
                ++i;
                continue;
            }
        }
        p.position += step;
        float t = p.age / p.lifetime;
        p.color = {mathf::Lerp(startColor.r, endColor.r, t), mathf::Lerp(startColor.g, endColor.g, t),
                   mathf::Lerp(startColor.b, endColor.b, t), mathf::Lerp(startColor.a, endColor.a, t)};
        ++i;
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
    // Handlers wait until the loop is over, since one that clears or disables this system empties
    // the list being walked.
    if (!collisions_.empty()) DeliverCollisions();
}

void ParticleSystem::DeliverCollisions() {
    // Many particles may hit one object in a step; it is gathered once here, so handlers hear of
    // it once per step.
    hitObjects_.clear();
    for (auto& c : collisions_)
        if (SceneObject* o = c.colliderObject.get();
            o && std::find(hitObjects_.begin(), hitObjects_.end(), o) == hitObjects_.end())
            hitObjects_.push_back(o);
    Handle self = handle();
    for (SceneObject* other : hitObjects_) {
        // The emitter's behaviours hear of it; one of them may switch the emitter off meanwhile.
        for (size_t k = 0; k < object().components().size(); ++k)
            if (auto* b = dynamic_cast<Behaviour*>(object().components()[k].get());
                b && b->isActiveAndEnabled())
                b->OnParticleCollision(*other);
        if (!EntityTable::Get(self)) return;
    }
}

int ParticleSystem::GetCollisionEvents(const SceneObject& other,
                                       std::span<ParticleCollisionEvent> out) const {
    size_t n = 0;
    // Records that do not fit are skipped silently, so the result never exceeds the size of out.
    for (auto& c : collisions_)
        if (c.colliderObject.get() == &other && n < out.size()) out[n++] = c;
    return static_cast<int>(n);
}

void ParticleWorld::CollectDraws(std::vector<WorldDraw>& out) {
    for (ParticleSystem* ps : systems_) {
        auto* r = ps->object().GetComponent<ParticleSystemRenderer>();
        if (!r || !r->isActiveAndEnabled()) continue;
        for (const Particle& p : ps->particles()) {
            float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
            // Runs from full size to endSizeFactor: a factor of 0.5 at half the lifetime gives
            // 0.75 of the start size.
            float size = p.size * (1 + (ps->endSizeFactor - 1) * t);
            WorldDraw d;
            d.sortingOrder = r->sortingOrder;
            d.sprite = r->sprite;
            d.position = p.position;
            d.color = p.color;
            d.size = {size, size};
            if (r->sprite) {
                // Fits the sprite's width to the particle and scales the height alike, keeping its
                // proportions. A width of 2 and a size of 0.5 give 0.25.
                float k = size / std::max(r->sprite->size().x, 1e-3f);
                d.scale = {k, k};
            }
            out.push_back(d);
        }
    }
}

void ParticleWorld::RunPhase(FramePhase phase) {
    if (phase != FramePhase::Animate) return;
    float dt = world_.time().deltaTime;
    // A collision handler may switch systems off or on: walk a copy, by handle.
    walk_.clear();
    for (ParticleSystem* ps : systems_)
        walk_.push_back(ps->handle());
    for (Handle h : walk_)
        if (auto* ps = static_cast<ParticleSystem*>(EntityTable::Get(h)); ps && ps->isActiveAndEnabled())
            ps->Simulate(dt);
}

}  // namespace dm
