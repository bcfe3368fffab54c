/*
 * Steps a world frame by frame and checks what a particle system emits, moves, copies and reports.
 * Emitter puts a system on a new object with particles that live 1 second at speed 10; a test then
 * sets the emission, calls Play and advances time through Frames. Catcher sits on the same object
 * and reads the collision records from inside its callback. The expected counts rest on sixty
 * steps to the second.
 */
#include <gtest/gtest.h>

#include "platform/particles/Particles.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"

using namespace dm;

namespace {

class Catcher : public Behaviour {
    DM_KIND(Catcher)
public:
    int reports = 0;
    int records = 0;
    // Starts with room for 4 records, so a step with twenty collisions has to go through the
    // resize below.
    std::vector<ParticleCollisionEvent> buffer = std::vector<ParticleCollisionEvent>(4);
    void OnParticleCollision(SceneObject& other) override {
        ++reports;
        auto* ps = object().GetComponent<ParticleSystem>();
        // The buffer must be large enough before the records are read into it. It grows but
        // doesn't shrink, so later reports reuse the space.
        if (buffer.size() < static_cast<size_t>(ps->GetSafeCollisionEventSize()))
            buffer.resize(static_cast<size_t>(ps->GetSafeCollisionEventSize()));
        records += ps->GetCollisionEvents(other, buffer);
    }
};

struct Emitter {
    World& world;
    SceneObject* obj;
    ParticleSystem* ps;
    explicit Emitter(World& w) : world(w), obj(w.CreateObject("fx")) {
        World::Batch batch(w);
        ps = obj->AddComponent<ParticleSystem>();
        ps->startLifetime = {1, 1};
        ps->startSpeed = {10, 10};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.StepFixed();
    }
};

TEST(Particles, EmitOverTimeAndInBursts) {
    World w;
    Emitter e(w);
    e.ps->rateOverTime = 60;
    e.ps->bursts = {{0.5f, 20}};
    e.ps->duration = 1;
    e.ps->Play();
    // Half a second at 60 per second gives 30 particles, and the burst of 20 set for 0.5 seconds
    // has gone off by then.
    e.Frames(30);
    EXPECT_EQ(e.ps->particleCount(), 30 + 20);
    e.Frames(30);
    EXPECT_FALSE(e.ps->isEmitting());
    EXPECT_TRUE(e.ps->isPlaying()) << "particles still alive";
    // The last particles are emitted near the one second mark and live one second more; the 61st
    // frame leaves one to spare.
    e.Frames(61);
    EXPECT_EQ(e.ps->particleCount(), 0);
    EXPECT_FALSE(e.ps->isPlaying());
}

// What a system holds while it plays is its own: a copy of a playing one starts empty and still.
TEST(Particles, ACopyOfAPlayingSystemStartsEmpty) {
    World w;
    Emitter e(w);
    e.ps->rateOverTime = 60;
    e.ps->Play();
    e.Frames(10);
    ASSERT_GT(e.ps->particleCount(), 0);
    auto* copy = w.Instantiate(*e.obj)->GetComponent<ParticleSystem>();
    e.Frames(1);
    EXPECT_EQ(copy->particleCount(), 0);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->rateOverTime, 60) << "the settings are copied";
    copy->Play();
    e.Frames(30);
    EXPECT_EQ(copy->particleCount(), 30);
}

TEST(Particles, StopEndsEmissionAndTimeScaleFreezes) {
    World w;
    Emitter e(w);
    e.ps->looping = true;
    e.ps->rateOverTime = 60;
    e.ps->Play();
    e.Frames(10);
    w.time().timeScale = 0;
    e.Frames(10);
    EXPECT_EQ(e.ps->particleCount(), 10);
    w.time().timeScale = 1;
    e.ps->Stop();
    EXPECT_FALSE(e.ps->isPlaying());
    // After these frames the oldest particle has aged at most 20 steps, a third of its life, so
    // all 10 must remain.
    e.Frames(10);
    EXPECT_EQ(e.ps->particleCount(), 10);
}

TEST(Particles, MoveWithGravityAndFollowTheObjectsFacing) {
    World w;
    Emitter e(w);
    e.ps->rateOverTime = 0;
    e.ps->bursts = {{0, 1}};
    e.ps->gravity = {0, -10};
    e.obj->SetEulerAngles({0, 180, 0});  // turned to face right: local -x is world +x
    e.ps->Play();
    e.Frames(1);  // emitted this frame, moved one step
    e.Frames(59);
    // After about a second x is near 10 * 1 = 10 and y near -10 * 1 / 2 = -5; the bounds leave
    // room for stepping.
    ASSERT_EQ(e.ps->particleCount(), 1);
    Particle p = e.ps->particles()[0];
    EXPECT_GT(p.position.x, 9.0f);
    EXPECT_LT(p.position.y, -4.0f);
}

TEST(Particles, CollisionsReportOneIntersectionPerParticle) {
    // Must come before GetMask looks the name up. It is cleared at the end because layer names
    // aren't held by the world and would outlast it.
    Layers::SetName(5, "Target");
    World w;
    SceneObject* zombie = w.CreateObject("zombie");
    zombie->layer = 5;
    zombie->localPosition = {-1, 0, 0};
    zombie->AddComponent<BoxCollider2D>()->size = {0.5f, 4};
    Emitter e(w);
    auto* catcher = e.obj->AddComponent<Catcher>();
    e.ps->rateOverTime = 0;
    e.ps->bursts = {{0, 20}};
    e.ps->spread = 10;
    e.ps->collision = true;
    e.ps->collidesWith = Layers::GetMask({"Target"});
    e.ps->Play();
    e.Frames(10);
    EXPECT_EQ(catcher->reports, 1) << "all twenty struck in one step";
    EXPECT_EQ(catcher->records, 20);
    EXPECT_GE(catcher->buffer.size(), 20u);
    // The box is 0.5 wide around x = -1, so particles flying from the origin along -x meet its
    // face at -1 + 0.25 = -0.75.
    EXPECT_NEAR(catcher->buffer[0].intersection.x, -0.75f, 1e-4f);
    EXPECT_EQ(e.ps->particleCount(), 0);
    Layers::SetName(5, "");
}

}  // namespace
