// Feeds arbitrary text to the content loader as a template, a scene or the settings.
// The first byte picks which; the loader must report errors and never crash or leak.
//   mkdir -p fuzz/corpus-work/content && build/fuzz/content_fuzz
//     -dict=fuzz/content.dict fuzz/corpus-work/content
//   fuzz/corpus/content

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameKinds.h"
#include "platform/content/ContentLoader.h"
#include "platform/scene/World.h"

namespace {

using namespace dm;

enum class Pose { Idle, RUN_FAST };
// The argument's value is ignored; its type alone selects this overload.
EnumNames<Pose> NamesOf(Pose) {
    return {"Pose", {{"Idle", Pose::Idle}, {"RUN_FAST", Pose::RUN_FAST}}};
}

// A component with many shapes of field a content file can set: numbers, text, an enum,
// references, lists and bindings. Its four operations take an int, a string, an object and
// nothing, so bindings in the input have differing signatures to match.
class FuzzWalker : public Behaviour {
    DM_KIND(FuzzWalker)
public:
    int count = 0;
    float speed = 0;
    bool loud = false;
    std::string label;
    Pose pose = Pose::Idle;
    Vec3 offset;
    Color tint;
    LayerMaskBits mask = 0;
    Ref<SceneObject> other;
    Ref<FuzzWalker> buddy;
    // Same type as other, yet registered through Template instead of Field, so the declaration
    // alone does not tell the two apart.
    Ref<SceneObject> spawn;
    std::vector<float> steps;
    std::vector<Ref<SceneObject>> spawns;
    Binding onClick;
    std::vector<Binding> onHold;
    void Hit(int n) { count += n; }
    void Rename(const std::string& s) { label = s; }
    void Follow(SceneObject* o) { other = o; }
    void Stop() { speed = 0; }
    // The strings are the keys content text uses, as Base.json does with "speed" and "buddy";
    // renaming one also breaks saved inputs that use it.
    static void Describe(auto& kind) {
        kind.Field("count", &FuzzWalker::count)
            .Field("speed", &FuzzWalker::speed)
            .Field("loud", &FuzzWalker::loud)
            .Field("label", &FuzzWalker::label)
            .Field("pose", &FuzzWalker::pose)
            .Field("offset", &FuzzWalker::offset)
            .Field("tint", &FuzzWalker::tint)
            .Mask("mask", &FuzzWalker::mask)
            .Field("other", &FuzzWalker::other)
            .Field("buddy", &FuzzWalker::buddy)
            .Template("spawn", &FuzzWalker::spawn)
            .Field("steps", &FuzzWalker::steps)
            .Templates("spawns", &FuzzWalker::spawns)
            .Field("onClick", &FuzzWalker::onClick)
            .Field("onHold", &FuzzWalker::onHold)
            .Op("Hit", &FuzzWalker::Hit)
            .Op("Rename", &FuzzWalker::Rename)
            .Op("Follow", &FuzzWalker::Follow)
            .Op("Stop", &FuzzWalker::Stop);
    }
    // Invoking the bindings here makes those read from the input run, not just parse.
    void Update() override {
        object().localPosition.x += speed * world().time().deltaTime;
        onClick.Invoke();
        for (auto& b : onHold)
            b.Invoke();
    }
};

std::filesystem::path g_dir;

void Setup() {
    // The game's own kinds too, so that inputs can build anything a real scene holds.
    RegisterGameKinds();
    RegisterKinds<FuzzWalker>();
    // A small directory for the names the input may refer to.
    g_dir = std::filesystem::temp_directory_path() / "dunmarrow_content_fuzz" / "content";
    std::filesystem::create_directories(g_dir / "templates");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // loader reads it.
    std::ofstream(g_dir / "settings.json")
        << R"({"layers": ["Default", "Ground", "Enemy"], "tags": ["Player"]})";
    // "buddy" names the child Leg, which carries a FuzzWalker of its own for the reference to
    // find.
    std::ofstream(g_dir / "templates" / "Base.json")
        << R"({"components": [{"kind": "FuzzWalker", "speed": 1, "buddy": "Leg"}],
              "children": [{"name": "Leg", "components": [{"kind": "FuzzWalker"}]}]})";
    // Loop has itself as a child, so an input naming it confronts the loader with a cycle.
    std::ofstream(g_dir / "templates" / "Loop.json") << R"({"children": [{"template": "Loop"}]})";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser runs Setup once per process, before g_dir is first used; the comma
    // expression then yields true.
    static bool ready = (Setup(), true);
    (void)ready;
    // Without a first byte there is no selector, and size - 1 would wrap around.
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // World and loader are made anew for each input, and the loader, declared later, is destroyed
    // first.
    World world;
    ContentLoader loader(g_dir);
    loader.SetLogErrors(false);
    loader.LoadSettings();
    loader.Install(world);
    // For instance, the character '0' is 48 and picks a template, '1' a scene and '2' the
    // settings.
    switch (data[0] % 3) {
        case 0:
            if (SceneObject* t = loader.LoadTemplateText(world, "Fuzz", text)) {
                world.Instantiate(*t);
                world.StepFixed();
            }
            break;
        case 1:
            if (loader.LoadSceneText(world, "Fuzz", text)) world.StepFixed();
            break;
        default:
            loader.LoadSettingsText(text);
            break;
    }
    return 0;
}
