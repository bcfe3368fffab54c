/*
 * These tests drive a World through scene loads and memory requests whose callbacks call back into
 * the World, then check what ran and how often. LoadSceneNow loads at once, while LoadScene leaves
 * a request that StepFixed carries out.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/World.h"

namespace dm {
namespace {

TEST(SceneLoadTest, HandlerMayRegisterAnotherWhileCalled) {
    World w;
    w.RegisterScene("Home", [](World&) { return true; });
    struct Counts {
        int outer = 0, inner = 0;
    } counts;
    // Small enough to live inside the handler list, which grows while it runs.
    w.OnSceneLoaded([&w, &counts] {
        // Added once, during the first load, yet inner ends at 2, so a handler added mid-call
        // already hears that same load.
        if (counts.outer == 0) w.OnSceneLoaded([&counts] { ++counts.inner; });
        ++counts.outer;
    });
    ASSERT_TRUE(w.LoadSceneNow("Home"));
    ASSERT_TRUE(w.LoadSceneNow("Home"));
    EXPECT_EQ(counts.outer, 2);
    EXPECT_EQ(counts.inner, 2);
}

TEST(SceneLoadTest, SceneThatAsksForAnotherLoadWhileFailing) {
    World w;
    const std::string first = "a scene with a long enough name";
    const std::string second = "another scene with a long name";
    w.RegisterScene(first, [&](World& world) {
        // The new request arrives while this load is still running, then the load itself fails.
        world.LoadScene(second);
        return false;
    });
    w.RegisterScene(second, [](World&) { return true; });
    w.LoadScene(first);
    w.StepFixed();
    EXPECT_EQ(w.activeScene(), first);
    w.StepFixed();
    EXPECT_EQ(w.activeScene(), second);
}

TEST(SceneLoadTest, UnloadUnusedAssetsAsksEveryLibrary) {
    World w;
    int dropped = 0;
    w.OnUnloadUnusedAssets([&] { ++dropped; });
    w.OnUnloadUnusedAssets([&] { dropped += 10; });
    w.UnloadUnusedAssets();
    w.CollectMemory();
    // 1 + 10 shows each callback ran once; a second round from CollectMemory would give 22.
    EXPECT_EQ(dropped, 11);
    EXPECT_EQ(w.unloadUnusedAssetsCalls(), 1);
    EXPECT_EQ(w.collectMemoryCalls(), 1);
}

}  // namespace
}  // namespace dm
