#include "integration/GameFixture.h"

#include "platform/particles/Particles.h"
#include "platform/render/SpriteRenderer.h"

namespace dm::testing {
namespace {

class Showcase : public GameFixture {};

TEST_F(Showcase, ButtonsPlayTheirSoundsAndTheWorldIsDrawn) {
    Load("Showcase");
    Frames(30);
    // The coin turns: half a second into its clip it shows its last frame.
    EXPECT_EQ(world->Find("Coin")->GetComponent<SpriteRenderer>()->sprite->name, "coin:3");
    for (const char* b : {"Gun button", "Boom button", "Coin button"})
        Tap(CentreOf(std::string("Canvas/") + b));
    EXPECT_EQ(PlaysOn("Gunshot"), 1);
    EXPECT_EQ(PlaysOn("Explosion"), 1);
    EXPECT_EQ(PlaysOn("Coin sound"), 1);
    EXPECT_EQ(PlaysOn("Zombie"), 0);

    // The keyboard presses the buttons it is mapped to, as a finger would.
    auto key = [&](KeyCode code, bool down) {
        world->Service<Input>().OnKey(code, down);
        Frames(2);
    };
    key(KeyCode::J, true);
    key(KeyCode::J, false);
    key(KeyCode::K, true);
    key(KeyCode::K, false);
    EXPECT_EQ(PlaysOn("Gunshot"), 2);
    EXPECT_EQ(PlaysOn("Explosion"), 2);

    auto* sparks = world->Find("Sparks")->GetComponent<ParticleSystem>();
    EXPECT_TRUE(sparks->isPlaying());
    EXPECT_GT(sparks->particleCount(), 10);
    EXPECT_GT(world->Service<RenderService>().lastDrawCount(), 20u);
}

}  // namespace
}  // namespace dm::testing
