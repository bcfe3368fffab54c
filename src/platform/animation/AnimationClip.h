#pragma once
// Animation clips as data: keyed values of an object and its descendants (by path relative to the
// animated object) and animation events. Plus the two seams the content layer plugs into: animated
// properties of component kinds beyond the transform, and the operation invoker for events.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Handle.h"

namespace dm {

class SceneObject;
class Component;

// ---- animated properties ------------------------------------------------------------------------

// A property a clip can key. The transform parts and the active flag are built in; anything else
// is a component kind's property registered by name ("SpriteRenderer.sprite").
struct AnimatedProperty {
    // Exactly one of the setters is given: numbers are keyed linearly (or stepped), texts stepped.
    std::function<void(Component&, float)> setNumber;
    std::function<void(Component&, std::string_view)> setText;
    // Optional: read the value before animation, so that states which do not key the property put
    // it back (write defaults) and Rebind restores the authored pose.
    std::function<float(const Component&)> getNumber;
    std::function<std::string(const Component&)> getText;
    bool isText() const { return static_cast<bool>(setText); }
};

class AnimatedProperties {
public:
    // Registering a name again replaces the earlier entry.
    static void Register(std::string_view kind, std::string_view property, AnimatedProperty p);
    static void Unregister(std::string_view kind, std::string_view property);
    static std::shared_ptr<const AnimatedProperty> Find(std::string_view kind, std::string_view property);
};

struct AnimatedPropertyId {
    enum class Builtin : uint8_t {
        PositionX,
        PositionY,
        PositionZ,
        RotationX,
        RotationY,
        RotationZ,  // Euler degrees
        ScaleX,
        ScaleY,
        ScaleZ,
        Active,
        Custom,  // kind.name from the registry
    };
    Builtin builtin = Builtin::PositionX;
    std::string kind, name;  // Custom only

    // "position.x", "rotation.z", "scale.y", "active" or "Kind.property"; none when malformed.
    static std::optional<AnimatedPropertyId> Parse(std::string_view text);
    std::string ToString() const;
    bool IsStepped() const { return builtin == Builtin::Active; }
    bool operator==(const AnimatedPropertyId&) const = default;
};

// ---- clips ----------------------------------------------------------------------------------------

enum class CurveInterpolation : uint8_t { Linear, Step };

struct NumberKey {
    float time;
    float value;  // the active flag keys 0 or 1
};
struct TextKey {
    float time;
    std::string value;
};

struct AnimationCurve {
    std::string path;  // slash-separated child names below the animated object; "" is the object itself
    AnimatedPropertyId property;
    CurveInterpolation interpolation = CurveInterpolation::Linear;  // the active flag always steps
    std::vector<NumberKey> numbers;  // keys in increasing time, for numbers and the active flag
    std::vector<TextKey> texts;      // keys in increasing time, for text properties (sprites)

    bool isText() const { return !texts.empty(); }
    bool stepped() const { return interpolation == CurveInterpolation::Step || property.IsStepped(); }
    // Index of the key in force at time t (the last one at or before t, else the first).
    int KeyAt(float t) const;
    float SampleNumber(float t) const;
};

struct EventArgument {
    enum class Type : uint8_t { None, Int, Float, Text };
    Type type = Type::None;
    int intValue = 0;
    float floatValue = 0;
    std::string text;
};

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    EventArgument argument;
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds, > 0
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // in increasing time
};

// ---- animation events -----------------------------------------------------------------------------

// Calls a named operation on the behaviours of an object; false when none of them has it.
using AnimationEventInvoker =
    std::function<bool(SceneObject& target, std::string_view operation, const EventArgument& argument)>;
// Whether some behaviour kind has an operation of this name; asked when clips load.
using AnimationOperationCheck = std::function<bool(std::string_view operation)>;

class AnimationEvents {
public:
    static void SetInvoker(AnimationEventInvoker invoker);
    static void SetOperationCheck(AnimationOperationCheck check);
    // Warns (once per object name and operation) when nobody received the call.
    static bool Invoke(SceneObject& target, std::string_view operation, const EventArgument& argument);
    // True when no check is installed: the loader cannot tell, so it lets the name through.
    static bool OperationExists(std::string_view operation);
};

// Calls the events met while the playhead moves from `from` to `to` (clip seconds, growing past the
// length when the clip loops; from < to). The start is included only for a fresh playback, so every
// event fires exactly once per pass. `keepGoing` is asked after each call: a receiver may stop the
// playback (switch the object off, jump to another state).
// `loop` is the player's setting (an animator state may loop a clip that does not, or the reverse).
void FireClipEvents(const AnimationClip& clip, bool loop, double from, double to, bool includeFrom,
                    SceneObject& receiver, const std::function<bool()>& keepGoing);

// Where the playhead of a clip falls inside it.
float ClipTimeAt(const AnimationClip& clip, bool loop, double playhead);

// The curves of some clips resolved against one object tree, with the values they had before
// animation. Shared by the animator and the simple clip player.
class ClipBindings {
public:
    void Bind(SceneObject& root, const std::vector<const AnimationClip*>& clips);
    bool bound() const { return bound_; }
    bool Covers(const AnimationClip* clip) const { return MapOf(clip) != nullptr; }
    void Clear();
    // Applies the clip at a time inside it. Stepped values are written when their key changes, or
    // always when `entering` (a new state or clip starts).
    void Sample(const AnimationClip& clip, float clipTime, bool entering);
    // Puts back the values that this clip does not key (none: every bound value).
    void WriteDefaults(const AnimationClip* except);

private:
    struct Binding {
        std::string path;
        AnimatedPropertyId property;
        std::shared_ptr<const AnimatedProperty> custom;
        Ref<SceneObject> object;
        Ref<Component> component;
        bool hasAuthored = false;
        float authoredNumber = 0;
        std::string authoredText;
        int lastKey = -1;
    };
    struct ClipMap {
        const AnimationClip* clip;
        std::vector<int> bindingOfCurve;  // -1: the curve's target was not found
    };
    void WriteNumber(Binding& b, float v);
    void WriteText(Binding& b, std::string_view v);
    const ClipMap* MapOf(const AnimationClip* clip) const;

    std::vector<Binding> bindings_;
    std::vector<ClipMap> maps_;
    bool bound_ = false;
    // Bumped by Clear: a write may switch an object off, and its handlers may rebind us mid-loop.
    uint64_t generation_ = 0;
};

}  // namespace dm
