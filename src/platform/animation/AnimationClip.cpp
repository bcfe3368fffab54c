/*
 * Turns clip data into changes on live objects. Bind resolves curves to objects and properties and
 * records the values found there; Sample then writes curve values through those bindings, and
 * WriteDefaults puts the recorded values back. Custom properties come from a program-wide table
 * and must be registered before Bind, as a curve that finds no target stays unbound until the next
 * Bind. FireClipEvents and ClipTimeAt turn an ever-growing playhead into event calls and a time
 * within the clip.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/base/Log.h"
#include "platform/scene/Object.h"

namespace dm {

// ---- animated properties ------------------------------------------------------------------------

namespace {
std::map<std::string, std::shared_ptr<const AnimatedProperty>, std::less<>>& PropertyTable() {
    // Created on first use, so registering from another file's static initialiser works whatever
    // the initialisation order.
    static std::map<std::string, std::shared_ptr<const AnimatedProperty>, std::less<>> table;
    return table;
}
std::string PropertyKey(std::string_view kind, std::string_view property) {
    std::string k(kind);
    k += '.';
    k += property;
    return k;
}
}  // namespace

void AnimatedProperties::Register(std::string_view kind, std::string_view property, AnimatedProperty p) {
    // Registering the same key again replaces the entry. Bindings hold their own shared pointer,
    // so they keep the old property until they are bound again, and the same goes for Unregister.
    PropertyTable()[PropertyKey(kind, property)] = std::make_shared<const AnimatedProperty>(std::move(p));
}

void AnimatedProperties::Unregister(std::string_view kind, std::string_view property) {
    auto& t = PropertyTable();
    if (auto it = t.find(PropertyKey(kind, property)); it != t.end()) t.erase(it);
}

std::shared_ptr<const AnimatedProperty> AnimatedProperties::Find(std::string_view kind,
                                                                 std::string_view property) {
    auto& t = PropertyTable();
    auto it = t.find(PropertyKey(kind, property));
    return it == t.end() ? nullptr : it->second;
}

std::optional<AnimatedPropertyId> AnimatedPropertyId::Parse(std::string_view text) {
    using B = Builtin;
    static const std::pair<std::string_view, B> builtins[] = {
        {"position.x", B::PositionX}, {"position.y", B::PositionY}, {"position.z", B::PositionZ},
        {"rotation.x", B::RotationX}, {"rotation.y", B::RotationY}, {"rotation.z", B::RotationZ},
        {"scale.x", B::ScaleX},       {"scale.y", B::ScaleY},       {"scale.z", B::ScaleZ},
        {"active", B::Active},
    };
    for (auto& [name, b] : builtins)
        if (text == name) return AnimatedPropertyId{b, {}, {}};
    size_t dot = text.find('.');
    // The split is at the first dot, so "A.b.c" gives kind "A" and name "b.c". Text with no dot,
    // or with nothing before or after it, is refused.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) return std::nullopt;
    std::string_view kind = text.substr(0, dot);
    // "position.w" is a typo, not a component kind called "position".
    if (kind == "position" || kind == "rotation" || kind == "scale" || kind == "active") return std::nullopt;
    return AnimatedPropertyId{B::Custom, std::string(kind), std::string(text.substr(dot + 1))};
}

std::string AnimatedPropertyId::ToString() const {
    static const char* names[] = {"position.x", "position.y", "position.z", "rotation.x", "rotation.y",
                                  "rotation.z", "scale.x",    "scale.y",    "scale.z",    "active"};
    if (builtin == Builtin::Custom) return kind + "." + name;
    // Indexed by the enum's value, so the list above must keep the order of Builtin.
    return names[static_cast<int>(builtin)];
}

// ---- curves -----------------------------------------------------------------------------------------

int AnimationCurve::KeyAt(float t) const {
    // Finds the last key at or before t, which relies on keys sorted by time. With keys at 0, 1
    // and 2, t = 1 gives index 1. A time before the first key gives 0, and so does an empty list,
    // so the result alone does not prove that a key exists.
    auto pick = [t](const auto& keys) {
        auto it =
            std::upper_bound(keys.begin(), keys.end(), t, [](float v, const auto& k) { return v < k.time; });
        return it == keys.begin() ? 0 : static_cast<int>(it - keys.begin()) - 1;
    };
    return isText() ? pick(texts) : pick(numbers);
}

float AnimationCurve::SampleNumber(float t) const {
    if (numbers.empty()) return 0;
    int i = KeyAt(t);
    const NumberKey& a = numbers[static_cast<size_t>(i)];
    // The value is held flat before the first key and after the last.
    if (stepped() || t <= a.time || static_cast<size_t>(i) + 1 >= numbers.size()) return a.value;
    const NumberKey& b = numbers[static_cast<size_t>(i) + 1];
    float span = b.time - a.time;
    // Between key (1, 10) and key (3, 20), t = 1.5 is a quarter of the way and gives 12.5. The
    // test on span avoids dividing by zero.
    return span > 0 ? a.value + (b.value - a.value) * ((t - a.time) / span) : b.value;
}

// ---- events -----------------------------------------------------------------------------------------

namespace {
AnimationEventInvoker& Invoker() {
    static AnimationEventInvoker fn;
    return fn;
}
AnimationOperationCheck& Check() {
    static AnimationOperationCheck fn;
    return fn;
}
}  // namespace

void AnimationEvents::SetInvoker(AnimationEventInvoker invoker) {
    Invoker() = std::move(invoker);
}
void AnimationEvents::SetOperationCheck(AnimationOperationCheck check) {
    Check() = std::move(check);
}

bool AnimationEvents::Invoke(SceneObject& target, std::string_view operation, const EventArgument& argument) {
    // With no invoker set, the event counts as not received and is warned about below.
    bool received = Invoker() && Invoker()(target, operation, argument);
    if (!received) {
        // Once per object and name: a looping clip would otherwise fill the log.
        static std::set<std::string, std::less<>> warned;
        std::string key = target.name + "/" + std::string(operation);
        if (warned.insert(key).second)
            Log::Warning("animation event \"" + std::string(operation) + "\": no behaviour on \"" +
                         target.name + "\" has this operation");
    }
    return received;
}

bool AnimationEvents::OperationExists(std::string_view operation) {
    // Until a check is set, any name is accepted.
    return !Check() || Check()(operation);
}

void FireClipEvents(const AnimationClip& clip, bool loop, double from, double to, bool includeFrom,
                    SceneObject& receiver, const std::function<bool()>& keepGoing) {
    if (clip.events.empty() || to < from) return;
    // The window leaves out its start and includes its end, so an event on the border of two steps
    // fires once: with steps 0 to 0.5 and 0.5 to 1, an event at 0.5 belongs to the first. A clip's
    // first step sets includeFrom, or events at 0 would be lost.
    auto inRange = [&](double t) { return (includeFrom ? t >= from : t > from) && t <= to; };
    double len = static_cast<double>(clip.length);
    // A looping clip of zero length comes here too, since the loop count below divides by the
    // length.
    if (!loop || len <= 0) {
        for (const AnimationEvent& e : clip.events)
            if (inRange(static_cast<double>(e.time))) {
                AnimationEvents::Invoke(receiver, e.functionName, e.argument);
                // Asked after each call because the handler may have stopped or changed the
                // player.
                if (!keepGoing()) return;
            }
        return;
    }
    // Each pass over the clip is one loop; a long frame step may cover several. The cap only guards
    // against a pathological step (a clip of a millisecond and a frame of minutes).
    constexpr double kMaxLoopsPerStep = 1000;
    // Starts one loop early to find an event placed at the clip's very end when the window opens
    // there. With length 2 and from 4, loop 1 gives 1 * 2 + 2 = 4, which counts if includeFrom is
    // set. Candidates outside the window are dropped by inRange.
    double firstLoop = std::max(0.0, std::floor(from / len) - 1);
    double lastLoop = std::min(std::floor(to / len), firstLoop + kMaxLoopsPerStep);
    for (double k = firstLoop; k <= lastLoop; k += 1)
        for (const AnimationEvent& e : clip.events) {
            double t = k * len + static_cast<double>(e.time);
            if (inRange(t)) {
                AnimationEvents::Invoke(receiver, e.functionName, e.argument);
                if (!keepGoing()) return;
            }
        }
}

float ClipTimeAt(const AnimationClip& clip, bool loop, double playhead) {
    double len = static_cast<double>(clip.length);
    if (len <= 0) return 0;
    if (!loop) return static_cast<float>(std::clamp(playhead, 0.0, len));
    // A looping clip of length 2 at playhead 5 samples time 1, and at exactly 2 it is back at 0. A
    // clip that plays once would stay at 2 instead, on its last pose.
    return static_cast<float>(std::fmod(std::max(playhead, 0.0), len));
}

// ---- bindings -----------------------------------------------------------------------------------------

namespace {
// If an object has several components of one kind, only the first is animated.
Component* FindKind(SceneObject& o, std::string_view kind) {
    for (auto& c : o.components())
        if (c->KindName() == kind) return c.get();
    return nullptr;
}

// Position and scale can be written in place through this pointer. Rotation, the active flag and
// custom properties give null, which sends the callers on to their own branches.
float* TransformPart(SceneObject& o, AnimatedPropertyId::Builtin b) {
    using B = AnimatedPropertyId::Builtin;
    switch (b) {
        case B::PositionX:
            return &o.localPosition.x;
        case B::PositionY:
            return &o.localPosition.y;
        case B::PositionZ:
            return &o.localPosition.z;
        case B::ScaleX:
            return &o.localScale.x;
        case B::ScaleY:
            return &o.localScale.y;
        case B::ScaleZ:
            return &o.localScale.z;
        default:
            return nullptr;
    }
}

float RotationPart(Vec3 e, AnimatedPropertyId::Builtin b) {
    using B = AnimatedPropertyId::Builtin;
    return b == B::RotationX ? e.x : b == B::RotationY ? e.y : e.z;
}
}  // namespace

void ClipBindings::Clear() {
    bindings_.clear();
    maps_.clear();
    bound_ = false;
    // Tells a Sample or WriteDefaults loop still running further up the stack that its map and
    // binding references are no longer valid.
    ++generation_;
}

void ClipBindings::Bind(SceneObject& root, const std::vector<const AnimationClip*>& clips) {
    using B = AnimatedPropertyId::Builtin;
    Clear();
    bound_ = true;
    for (const AnimationClip* clip : clips) {
        // Null clips and repeats are skipped, so callers may pass overlapping lists.
        if (!clip || MapOf(clip)) continue;
        ClipMap map{clip, {}};
        for (const AnimationCurve& curve : clip->curves) {
            // Curves with the same path and property share one binding, also across clips. The
            // recorded value is thus taken once per target, and switching clips does not lose
            // track of the last key written.
            int index = -1;
            for (size_t i = 0; i < bindings_.size(); ++i)
                if (bindings_[i].path == curve.path && bindings_[i].property == curve.property)
                    index = static_cast<int>(i);
            if (index < 0) {
                Binding b;
                b.path = curve.path;
                b.property = curve.property;
                SceneObject* target = root.FindChild(curve.path);
                Component* comp = nullptr;
                if (target && curve.property.builtin == B::Custom) {
                    b.custom = AnimatedProperties::Find(curve.property.kind, curve.property.name);
                    comp = b.custom ? FindKind(*target, curve.property.kind) : nullptr;
                    // A custom property needs both a registered entry and a matching component;
                    // lacking either, it is treated like a missing object.
                    if (!comp) target = nullptr;
                }
                if (!target) {
                    // Once per clip and curve: every pooled copy of a template would repeat it.
                    static std::set<std::string, std::less<>> warned;
                    std::string msg = "clip \"" + clip->name + "\" on \"" + root.name +
                                      "\": nothing to animate at \"" + curve.path + "\" for " +
                                      curve.property.ToString();
                    if (warned.insert(msg).second) Log::Warning(msg);
                } else {
                    b.object = target;
                    b.component = comp;
                    // The values before animation: the authored pose.
                    b.hasAuthored = true;
                    if (float* part = TransformPart(*target, b.property.builtin)) {
                        b.authoredNumber = *part;
                    } else if (b.property.builtin == B::Active) {
                        b.authoredNumber = target->activeSelf() ? 1.0f : 0.0f;
                    } else if (b.property.builtin == B::Custom) {
                        // A property without a getter can still be animated, but there is nothing
                        // to put back, so WriteDefaults passes over it.
                        if (b.custom->getText)
                            b.authoredText = b.custom->getText(*comp);
                        else if (b.custom->getNumber)
                            b.authoredNumber = b.custom->getNumber(*comp);
                        else
                            b.hasAuthored = false;
                    } else {
                        b.authoredNumber = RotationPart(target->localEulerAngles(), b.property.builtin);
                    }
                }
                // Unresolved bindings are kept as well, so later curves with the same path and
                // property reuse the result instead of searching again.
                bindings_.push_back(std::move(b));
                index = static_cast<int>(bindings_.size()) - 1;
            }
            // Runs parallel to the clip's curves, with -1 for one that Sample must skip. The curve
            // list must therefore not change while the clip is bound. Indices are stored because
            // bindings_ may move its elements as it grows.
            map.bindingOfCurve.push_back(bindings_[static_cast<size_t>(index)].object ? index : -1);
        }
        maps_.push_back(std::move(map));
    }
}

const ClipBindings::ClipMap* ClipBindings::MapOf(const AnimationClip* clip) const {
    // Clips are matched by address alone, so the caller has to keep bound clips alive.
    for (const ClipMap& m : maps_)
        if (m.clip == clip) return &m;
    return nullptr;
}

void ClipBindings::WriteNumber(Binding& b, float v) {
    using B = AnimatedPropertyId::Builtin;
    SceneObject* o = b.object.get();
    if (!o) return;
    if (float* part = TransformPart(*o, b.property.builtin)) {
        *part = v;
    } else if (b.property.builtin == B::Active) {
        // Any nonzero value means on, and SetActive is called only for a real change.
        if (o->activeSelf() != (v != 0)) o->SetActive(v != 0);
    } else if (b.property.builtin == B::Custom) {
        if (Component* c = b.component.get(); c && b.custom->setNumber) b.custom->setNumber(*c, v);
    } else {
        // Reads all three angles, replaces one and writes them back, so curves for x, y and z can
        // be applied one after another.
        Vec3 e = o->localEulerAngles();
        (b.property.builtin == B::RotationX ? e.x : b.property.builtin == B::RotationY ? e.y : e.z) = v;
        o->SetLocalEulerAngles(e);
    }
}

void ClipBindings::WriteText(Binding& b, std::string_view v) {
    if (Component* c = b.component.get(); c && b.custom && b.custom->setText) b.custom->setText(*c, v);
}

void ClipBindings::Sample(const AnimationClip& clip, float clipTime, bool entering) {
    const ClipMap* map = MapOf(&clip);
    if (!map) return;
    // Writing a value can run other code, for instance through SetActive or a custom setter, and
    // that code may bind again. The loop condition checks the generation before map or bindings_
    // is touched again.
    uint64_t generation = generation_;
    for (size_t i = 0; i < clip.curves.size() && generation == generation_; ++i) {
        int bi = map->bindingOfCurve[i];
        if (bi < 0) continue;
        Binding& b = bindings_[static_cast<size_t>(bi)];
        const AnimationCurve& curve = clip.curves[i];
        if (curve.isText() || curve.stepped()) {
            // Stepped values are written when their key comes up, so code may change them in between.
            int key = curve.KeyAt(clipTime);
            // Entering a clip forces the write, so a restart on the same key still sets the value.
            if (!entering && key == b.lastKey) continue;
            // Set before the write, because b may no longer be valid after it.
            b.lastKey = key;
            if (curve.isText())
                WriteText(b, curve.texts[static_cast<size_t>(key)].value);
            else
                WriteNumber(b, curve.numbers[static_cast<size_t>(key)].value);
        } else {
            WriteNumber(b, curve.SampleNumber(clipTime));
        }
    }
}

void ClipBindings::WriteDefaults(const AnimationClip* except) {
    // Properties driven by the excepted clip are left alone. With null, or a clip that is not
    // bound, there are no such exceptions.
    const ClipMap* map = except ? MapOf(except) : nullptr;
    uint64_t generation = generation_;
    for (size_t i = 0; i < bindings_.size() && generation == generation_; ++i) {
        Binding& b = bindings_[i];
        if (!b.hasAuthored || !b.object) continue;
        // The animated object's own flag is left alone: putting it back from inside its switching
        // off (a pool putting a character away) would switch it on again.
        if (b.path.empty() && b.property.builtin == AnimatedPropertyId::Builtin::Active) continue;
        if (map && std::find(map->bindingOfCurve.begin(), map->bindingOfCurve.end(), static_cast<int>(i)) !=
                       map->bindingOfCurve.end())
            continue;
        // KeyAt never returns a negative index, so the next Sample of a stepped curve is sure to
        // write its key again over the restored value.
        b.lastKey = -1;
        if (b.property.builtin == AnimatedPropertyId::Builtin::Custom && b.custom && b.custom->isText())
            WriteText(b, b.authoredText);
        else
            WriteNumber(b, b.authoredNumber);
    }
}

}  // namespace dm
