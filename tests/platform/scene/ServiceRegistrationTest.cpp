#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/particles/Particles.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/World.h"

namespace dm {
namespace {

// Subclasses that override an enable hook and call no base.
template <class T>
class SkipsBaseOnEnable final : public T {
public:
    void OnEnable() override {}
};
template <class T>
class SkipsBaseOnDisable final : public T {
public:
    void OnDisable() override {}
};

// The services that keep pointers to engine components see such a subclass join when it is enabled
// and leave when it is disabled or destroyed; after it is gone nothing points at it (the address
// sanitizer of the debug build watches the frames that follow).
template <template <class> class Careless>
void ExpectToJoinAndLeave() {
    struct Case {
        const char* kind;
        std::function<Behaviour*(SceneObject&, SpriteLibrary&)> add;
        std::function<size_t(World&)> listed;
    };
    const Case cases[] = {
        {"SpriteRenderer",
         [](SceneObject& o, SpriteLibrary& lib) {
             auto* r = o.AddComponent<Careless<SpriteRenderer>>();
             r->sprite = lib.AddImage("dot", Bitmap(2, 2, {255, 0, 0, 255}), {0, 0}, 2);
             return r;
         },
         [](World& w) { return w.Service<RenderService>().lastDrawCount(); }},
        {"Camera", [](SceneObject& o, SpriteLibrary&) { return o.AddComponent<Careless<Camera>>(); },
         [](World& w) { return size_t{Camera::main(w) != nullptr}; }},
        {"ParticleSystem",
         [](SceneObject& o, SpriteLibrary&) { return o.AddComponent<Careless<ParticleSystem>>(); },
         [](World& w) { return w.Service<ParticleWorld>().systems().size(); }},
        {"Animator", [](SceneObject& o, SpriteLibrary&) { return o.AddComponent<Careless<Animator>>(); },
         [](World& w) { return w.Service<AnimationSystem>().animatorCount(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        World w;
        SpriteLibrary lib;
        w.Service<RenderService>().SetBackend(std::make_unique<SoftwareBackend>(16, 9));
        // Sprites need a camera to be drawn; the camera case brings its own.
        if (std::string_view(c.kind) == "SpriteRenderer") w.CreateObject("camera")->AddComponent<Camera>();

        SceneObject* o = w.CreateObject(c.kind);
        Behaviour* b = c.add(*o, lib);
        w.StepFixed();
        EXPECT_EQ(c.listed(w), 1u) << "joined on enable";
        b->SetEnabled(false);
        w.StepFixed();
        EXPECT_EQ(c.listed(w), 0u) << "left on disable";
        b->SetEnabled(true);
        w.StepFixed();
        EXPECT_EQ(c.listed(w), 1u);
        w.Destroy(o);
        w.StepFixed();
        w.StepFixed();
        EXPECT_EQ(c.listed(w), 0u) << "left when destroyed";
    }
}

TEST(ServiceRegistration, ASubclassThatSkipsABaseHookNeitherStaysOutNorLeavesAPointerBehind) {
    {
        SCOPED_TRACE("skips the base OnEnable");
        ExpectToJoinAndLeave<SkipsBaseOnEnable>();
    }
    {
        SCOPED_TRACE("skips the base OnDisable");
        ExpectToJoinAndLeave<SkipsBaseOnDisable>();
    }
}

}  // namespace
}  // namespace dm
