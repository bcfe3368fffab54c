/*
 * Gives the content loader small kinds whose described members range over plain values, enums,
 * vectors, references, lists, a nested record, a shared asset and bindings. Each kind's static
 * Describe hands names and member pointers to whatever describer it is given, and the calls are
 * chained, so each describer method must return something that can be called again. A member left
 * out of Describe stays unknown to the describer, as Panel's calls does; that list is filled by
 * the bound operations and read by tests.
 */
#pragma once
// Component and asset kinds that exist only for the content loader's tests.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "platform/content/EnumNames.h"
#include "platform/scene/World.h"

namespace dmtest {

enum class Mood { Calm, ANGRY_NOW };
// The argument's value is unused; its type alone picks the overload. Nothing ties the table to the
// enum, so a new Mood needs its own row here.
inline dm::EnumNames<Mood> NamesOf(Mood) {
    return {"Mood", {{"Calm", Mood::Calm}, {"ANGRY_NOW", Mood::ANGRY_NOW}}};
}

// A record of values inside a Walker.
struct Gait {
    int steps = 2;
    float length = 0.5f;
    Mood mood = Mood::Calm;

    static void Describe(auto& record) {
        record.Field("steps", &Gait::steps).Field("length", &Gait::length).Field("mood", &Gait::mood);
    }
};

struct Tune {
    std::vector<int> notes;
};

class Walker : public dm::Behaviour {
    DM_KIND(Walker)
public:
    int count = 0;
    float speed = 0;
    double weight = 0;
    bool loud = false;
    std::string label;
    Mood mood = Mood::Calm;
    dm::Vec2 flat;
    dm::Vec3 offset;
    dm::Color tint;
    // An integer in type, as is homeLayer, so Describe uses Mask and Layer instead of Field to
    // tell these two apart from ordinary numbers.
    dm::LayerMaskBits mask = 0;
    int homeLayer = 0;
    dm::Ref<dm::SceneObject> other;
    dm::Ref<Walker> buddy;
    // The same type as other; the difference is made in Describe, which passes this one to
    // Template and that one to Field.
    dm::Ref<dm::SceneObject> spawn;
    std::vector<int> steps;
    std::vector<dm::Ref<dm::SceneObject>> spawns;
    std::vector<Mood> moods;
    std::shared_ptr<const Tune> tune;
    Gait gait;

    static void Describe(auto& kind) {
        kind.Field("count", &Walker::count)
            .Field("speed", &Walker::speed)
            .Field("weight", &Walker::weight)
            .Field("loud", &Walker::loud)
            .Field("label", &Walker::label)
            .Field("mood", &Walker::mood)
            .Field("flat", &Walker::flat)
            .Field("offset", &Walker::offset)
            .Field("tint", &Walker::tint)
            .Mask("mask", &Walker::mask)
            .Layer("homeLayer", &Walker::homeLayer)
            .Field("other", &Walker::other)
            .Field("buddy", &Walker::buddy)
            .Template("spawn", &Walker::spawn)
            .Field("steps", &Walker::steps)
            .Templates("spawns", &Walker::spawns)
            .Field("moods", &Walker::moods)
            .Field("tune", &Walker::tune)
            .Record("gait", &Walker::gait);
    }

    // Scaled by the frame's time, so the pace doesn't depend on the frame rate: speed 2 with a
    // deltaTime of 0.5 moves the object 1 along its local x.
    void Update() override { object().localPosition.x += speed * world().time().deltaTime; }
};

// Receives bound calls and records them.
class Panel : public dm::Behaviour {
    DM_KIND(Panel)
public:
    dm::Binding onClick;
    std::vector<dm::Binding> onHold;
    std::vector<std::string> calls;

    void Close() { calls.push_back("Close"); }
    void BuyGun(int i) { calls.push_back("BuyGun " + std::to_string(i)); }
    // std::to_string writes six decimals, so Zoom(1.5f) is recorded as "Zoom 1.500000".
    void Zoom(float f) { calls.push_back("Zoom " + std::to_string(f)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    // A null object is recorded as "Show none", which keeps a call without an object distinct from
    // no call.
    void Show(dm::SceneObject* o) { calls.push_back(std::string("Show ") + (o ? o->name : "none")); }

    static void Describe(auto& kind) {
        kind.Field("onClick", &Panel::onClick)
            .Field("onHold", &Panel::onHold)
            .Op("Close", &Panel::Close)
            .Op("BuyGun", &Panel::BuyGun)
            .Op("Zoom", &Panel::Zoom)
            .Op("Say", &Panel::Say)
            .Op("Show", &Panel::Show);
    }
};

// A plain component, not a behaviour.
class Marker : public dm::Component {
    DM_KIND(Marker)
public:
    int id = 0;

    static void Describe(auto& kind) { kind.Field("id", &Marker::id); }
};

// Registers the kinds above; safe to call more than once.
void RegisterTestKinds();

// A fresh directory named "content" under the test's temporary folder, holding the given files.
std::filesystem::path WriteContent(const std::map<std::string, std::string>& files);

// The settings used by the tests' content.
inline constexpr const char* kTestSettings = R"({
  "layers": ["Default", "", "", "", "", "", "", "", "Ground", "Enemy", "BodyPlayer"],
  "tags": ["Player", "Enemy"]
})";

}  // namespace dmtest
