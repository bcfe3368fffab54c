/*
 * Keeps the loaded sprite and animation libraries and turns names in content files into pointers
 * to their entries. The registered callbacks each read into a new library, and the codecs look
 * names up in the newest one. A library must therefore be loaded before any file that names
 * something in it is read.
 */
#include "platform/content/ContentLibraries.h"

#include <vector>

namespace dm {

namespace {

// The newest library is last. Each sits behind a unique_ptr, so its address holds while the vector
// grows and a reference from current() stays valid after fresh().
template <class L>
struct Generations {
    std::vector<std::unique_ptr<L>> all;
    L& current() {
        if (all.empty()) all.push_back(std::make_unique<L>());
        return *all.back();
    }
    L& fresh() {
        all.push_back(std::make_unique<L>());
        return *all.back();
    }
};

Generations<SpriteLibrary>& Sprites() {
    static Generations<SpriteLibrary> g;
    return g;
}
Generations<AnimationLibrary>& Animations() {
    static Generations<AnimationLibrary> g;
    return g;
}

// Errors name files as "content/sprites/hero.txt:12: ...", not by the machine's path.
std::vector<std::string> Relabel(std::vector<std::string> errs, const std::string& real,
                                 const std::string& shown) {
    // Only a match at the very start is replaced. With real "data/sprites" and shown
    // "content/sprites", "data/sprites/hero.txt:12: x" becomes "content/sprites/hero.txt:12: x";
    // other messages pass unchanged.
    for (auto& e : errs)
        if (e.rfind(real, 0) == 0) e = shown + e.substr(real.size());
    return errs;
}

template <class V, class Find>
std::optional<Maker<V>> ReadName(const Json& j, ReadContext& cx, const std::string& p, const char* what,
                                 Find find) {
    // A JSON null is a valid value meaning no reference. It yields a maker of an empty V, unlike
    // nullopt, which means an error was reported.
    if (j.is_null()) return Constant(V{});
    if (!j.is_string()) {
        cx.Expected(p, std::string("the name of a ") + what, j);
        return std::nullopt;
    }
    const std::string& name = j.get_ref<const std::string&>();
    // The lookup happens while the file is read, not when it is built, so a misspelt name stops
    // the file before any of its objects exist.
    V v = find(name);
    if (!v) {
        cx.Error(p, std::string("unknown ") + what + " " + DescribeJson(j));
        return std::nullopt;
    }
    return Constant(std::move(v));
}

}  // namespace

SpriteLibrary& LoadedSprites() {
    return Sprites().current();
}
AnimationLibrary& LoadedAnimations() {
    return Animations().current();
}

void RegisterContentLibraries() {
    auto& reg = ContentRegistry::Instance();
    reg.AddLibrary({{"sprites"}, [](const std::filesystem::path& dir, const std::string& display) {
                        std::string real = (dir / "sprites").string();
                        // A missing folder is no error. Returning before fresh() also leaves the
                        // previous sprite library current.
                        if (!std::filesystem::is_directory(real)) return std::vector<std::string>{};
                        return Relabel(Sprites().fresh().LoadDirectory(real), real, display + "/sprites");
                    }});
    reg.AddLibrary({{"clips", "animators"}, [](const std::filesystem::path& dir, const std::string& display) {
                        // One library covers both folders, so it is given their parent directory.
                        // The prefix uses forward slashes here, and Relabel finds it only if the
                        // messages spell the path the same way.
                        return Relabel(Animations().fresh().LoadDirectory(dir), dir.generic_string(),
                                       display);
                    }});
}

std::optional<Maker<const Sprite*>> SpriteCodec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    return ReadName<const Sprite*>(j, cx, p, "sprite",
                                   [](const std::string& n) { return LoadedSprites().Find(n); });
}

std::optional<Maker<std::shared_ptr<const AnimationClip>>> ClipCodec::Read(const Json& j, ReadContext& cx,
                                                                           const std::string& p) {
    return ReadName<Value>(j, cx, p, "clip",
                           [](const std::string& n) { return LoadedAnimations().FindClip(n); });
}

std::optional<Maker<std::shared_ptr<const AnimatorController>>> ControllerCodec::Read(const Json& j,
                                                                                      ReadContext& cx,
                                                                                      const std::string& p) {
    return ReadName<Value>(j, cx, p, "animator",
                           [](const std::string& n) { return LoadedAnimations().FindController(n); });
}

}  // namespace dm
