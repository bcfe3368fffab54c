// The built-in player, headless on the real content, plays one mission of each kind from the map to
// its result and back to the map, through the same touches a person makes; it must win each.

#include "integration/GameFixture.h"

#include "CaseName.h"
#include "app/AutoPlayer.h"
#include "core/PrefKeys.h"
#include "platform/save/PrefStore.h"

namespace dm::testing {
namespace {

struct MissionCase {
    const char* name;
    int mission;
    int gun;  // the gun carried: 0 the pistol everyone starts with, 1 the MP5 bought for 500 coins
};
const MissionCase kMissionCases[] = {
    {"KillCount", 1, 0},     {"KeepTime", 2, 0}, {"Defence", 3, 0}, {"Distance", 4, 0},
    {"DestroyTarget", 5, 1}, {"Boss", 6, 0},     {"Collect", 9, 1},
};
// Every mission plays the same run of chance, so a loss is one that can be replayed.
constexpr unsigned kSeed = 1;

class Autoplay : public GameFixture, public ::testing::WithParamInterface<MissionCase> {
protected:
    // Headless, as the game runs with --headless: nothing is drawn.
    void SetUp() override {
        world = std::make_unique<World>();
        ASSERT_TRUE(PrepareWorld(*world, content)) << (content.errors().empty() ? "" : content.errors()[0]);
    }
    // A save that has come this far: the earlier groups of missions done (the map then offers this
    // one), and after the first-run gift, the gun bought and the only one carried.
    void Progress(int mission) {
        const int groupStart = (mission - 1) / 3 * 3 + 1;
        for (int n = 1; n < groupStart; ++n)
            world->prefs().SetInt(PrefKeys::Mission(n), 1);
    }
    void Carry(int gun) {
        PrefStore& prefs = world->prefs();
        if (gun != 0) {
            prefs.SetInt(PrefKeys::Owned(PrefKeys::Gun, gun), 1);
            prefs.SetInt(PrefKeys::Equip(PrefKeys::Gun, gun), 1);
            prefs.SetInt(PrefKeys::Equip(PrefKeys::Gun, 0), 0);
        }
    }
};

TEST_P(Autoplay, WinsTheMissionFromTheMapAndComesBack) {
    const MissionCase& c = GetParam();
    SeedRun(*world, kSeed);
    Progress(c.mission);
    Load("Home");
    StepRun(*world, world->time().fixedStep);  // the first-run gift
    Carry(c.gun);
    AutoPlayer& player = world->Service<AutoPlayer>();
    player.Play({c.mission});
    // Twenty minutes of play at most; every one of these missions takes a few.
    for (int frame = 0; frame < 20 * 60 * 60 && !player.finished(); ++frame)
        StepRun(*world, world->time().fixedStep);
    ASSERT_TRUE(player.finished()) << "back on the map";
    ASSERT_EQ(player.outcomes().size(), 1u);
    const AutoPlayer::Outcome& o = player.outcomes().front();
    EXPECT_EQ(o.mission, c.mission);
    EXPECT_TRUE(o.completed) << o.seconds << " s, " << o.kills << " kills";
    EXPECT_EQ(world->prefs().GetInt(PrefKeys::Mission(c.mission)), 1);
    EXPECT_EQ(world->activeScene(), "Home");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Autoplay, ::testing::ValuesIn(kMissionCases), dmtest::CaseName{});

}  // namespace
}  // namespace dm::testing
