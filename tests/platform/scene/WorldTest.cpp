#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/World.h"

using namespace dm;

namespace {

// Notes which world was current when its object went.
class CurrentAtDestroy : public Behaviour {
    DM_KIND(CurrentAtDestroy)
public:
    World** seen = nullptr;
    void OnDestroy() override { *seen = World::Current(); }
};

TEST(CurrentWorld, IsTheNewestLiveWorldAndComesBackWhenAScratchWorldEnds) {
    World game;
    {
        World scratch;
        EXPECT_EQ(World::Current(), &scratch);
    }
    EXPECT_EQ(World::Current(), &game);

    // Worlds that end out of order: the newest one still alive is current.
    auto older = std::make_unique<World>();
    auto newer = std::make_unique<World>();
    older.reset();
    EXPECT_EQ(World::Current(), newer.get());
    newer.reset();
    EXPECT_EQ(World::Current(), &game);
}

TEST(CurrentWorld, AWorldBeingTornDownIsCurrentForItsHooks) {
    auto game = std::make_unique<World>();
    World* gameWorld = game.get();
    World* seen = nullptr;
    game->CreateObject("o")->AddComponent<CurrentAtDestroy>()->seen = &seen;
    World scratch;
    game.reset();
    EXPECT_EQ(seen, gameWorld);
    EXPECT_EQ(World::Current(), &scratch);
}

std::vector<std::string> teardown;

struct Renderer : WorldService {
    explicit Renderer(World&) {}
    ~Renderer() override { teardown.push_back("Renderer"); }
};
// Asks for the renderer while it is being made, so the renderer is complete first.
struct Particles : WorldService {
    explicit Particles(World& w) : w_(w) { w.Service<Renderer>(); }
    ~Particles() override {
        teardown.push_back(w_.FindService<Renderer>() ? "Particles, renderer still there"
                                                      : "Particles alone");
    }
    World& w_;
};
struct Audio : WorldService {
    explicit Audio(World&) {}
    ~Audio() override { teardown.push_back("Audio"); }
};

TEST(Services, GoInReverseOrderOfCompletedConstruction) {
    {
        World w;
        // Type ids are handed out on first mention, here in another order than construction.
        EXPECT_EQ(w.FindService<Renderer>(), nullptr);
        EXPECT_EQ(w.FindService<Audio>(), nullptr);
        w.Service<Audio>();
        w.Service<Particles>();
    }
    EXPECT_EQ(teardown, (std::vector<std::string>{"Particles, renderer still there", "Renderer", "Audio"}));
}

}  // namespace
