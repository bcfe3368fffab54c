#pragma once
// A world set up from the real content as the game does it, headless, with an off-screen picture,
// the in-memory save, the recording audio back end and scripted touches.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/Game.h"
#include "platform/audio/Audio.h"
#include "platform/content/ContentLoader.h"
#include "platform/input/Input.h"
#include "platform/render/RenderService.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"

namespace dm::testing {

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<World>();
        world->Service<RenderService>().SetBackend(std::make_unique<SoftwareBackend>(1280, 720));
        ASSERT_TRUE(PrepareWorld(*world, content)) << (content.errors().empty() ? "" : content.errors()[0]);
    }
    void TearDown() override { world.reset(); }

    void Load(const std::string& scene) { ASSERT_TRUE(world->LoadSceneNow(scene)); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world->StepFixed();
    }
    // A finger down on this screen point (top-left origin) in one frame and up in the next.
    void Tap(Vec2 at) {
        Input& in = world->Service<Input>();
        int f = in.FingerDown(at);
        Frames(1);
        in.FingerUp(f);
        Frames(2);
    }
    // Where a named object of the UI sits on the screen.
    Vec2 CentreOf(const std::string& path);
    // An object by its path from a root object ("Canvas/TopMenu/Coins"), or null.
    SceneObject* At(const std::string& path);
    bool Shown(const std::string& path) {
        SceneObject* o = At(path);
        return o && o->activeInHierarchy();
    }
    std::string TextOf(const std::string& path);
    int Pref(std::string_view key) { return world->prefs().GetInt(key); }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    // The front end after its loading bar.
    void EnterHome() {
        Load("Home");
        Seconds(5.2);
    }
    // Mission n from a fresh install: Home's first frame gives the hero and gun, afterInstall may
    // change the save (the shop's choices), then the street loads; no frames after it.
    void EnterMission(int n, const std::function<void()>& afterInstall = {});
    int PlaysOn(const std::string& channel) const;

    ContentLoader content{DUNMARROW_SOURCE_CONTENT};
    std::unique_ptr<World> world;
};

}  // namespace dm::testing
