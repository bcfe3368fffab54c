/*
 * Turns JSON texts into animation clips and animator controllers and stores them in an
 * AnimationLibrary, where they are found by name. Reading is strict: each reader gets a parsed
 * value with its JSON pointer, checks it before use, and the first wrong value throws a Failure
 * that ends the whole read. LoadClip and LoadController catch it and return it as a message, so a
 * text is either taken whole or leaves the library unchanged. Controllers look up their clips
 * while they are read, so clips have to be in the library first; LoadDirectory keeps that order.
 * Custom properties and state hook kinds must likewise be registered before the texts that use
 * them.
 */
#include "platform/animation/AnimationLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/animation/Animator.h"
#include "platform/content/Json.h"

namespace dm {

namespace {

using json = nlohmann::json;

// Thrown inside this file only, caught per file.
struct Failure {
    // Empty when the failure concerns the whole document; Message then leaves this part out.
    std::string where;  // JSON pointer
    std::string what;
};

// Being noreturn matters to the callers: OneOf ends with this call and returns nothing after it,
// and Required and Parse dereference right after their check.
[[noreturn]] void Fail(const std::string& where, std::string what) {
    throw Failure{where, std::move(what)};
}

// Shortens long values so that a wrong object or array does not flood the message: above 60
// characters, the first 57 plus three dots give exactly 60. Strings come out in JSON quotes, which
// makes an empty or blank one visible.
std::string Describe(const json& v) {
    std::string s = v.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? ", " : "") + names[i];
    return out;
}

// An object with only the given fields.
void ExpectObject(const json& v, const std::string& p, std::initializer_list<std::string_view> allowed) {
    // Readers call this before they look up fields, so a wrong type is reported at the value
    // itself rather than as a missing field.
    if (!v.is_object()) Fail(p, "expected an object, got " + Describe(v));
    // A misspelt optional field would otherwise be ignored and its default used without notice;
    // here "lop" instead of "loop" stops the load and the message lists the allowed names.
    for (auto it = v.begin(); it != v.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
            std::vector<std::string> names(allowed.begin(), allowed.end());
            Fail(JsonPointer(p, it.key()), "unknown field; expected one of " + Join(names));
        }
}

// Null means the field is absent. A field holding JSON null counts as present, so the type checks
// of the caller reject it. The pointer leads into obj and is valid only as long as the document
// lives.
const json* Field(const json& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// The failure points at the field that should be there, not at the object lacking it.
const json& Required(const json& obj, const std::string& p, std::string_view key) {
    const json* v = Field(obj, key);
    if (!v) Fail(JsonPointer(p, key), "missing");
    return *v;
}

const json& Array(const json& v, const std::string& p) {
    if (!v.is_array()) Fail(p, "expected an array, got " + Describe(v));
    return v;
}

// Whole numbers are accepted too. The range is checked as a double before narrowing, because a
// value such as 1e39 is a fine double but does not fit a float.
float Number(const json& v, const std::string& p) {
    if (!v.is_number()) Fail(p, "expected a number, got " + Describe(v));
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        Fail(p, "expected a finite number, got " + Describe(v));
    return static_cast<float>(d);
}

// Both bounds are included. The range text only words the message, so it has to be kept in step
// with lo and hi by the caller.
float NumberIn(const json& v, const std::string& p, float lo, float hi, const std::string& range) {
    float f = Number(v, p);
    if (f < lo || f > hi) Fail(p, "expected a number " + range + ", got " + Describe(v));
    return f;
}

// A number written with a fraction or exponent, such as 2.0, is a floating-point value to the JSON
// library and is refused here.
int Integer(const json& v, const std::string& p) {
    if (!v.is_number_integer()) Fail(p, "expected a whole number, got " + Describe(v));
    // Non-negative literals are stored unsigned and are compared as such: a value above the int64
    // range would wrap when read as int64_t and could slip through the check.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())
                               : (v.get<int64_t>() > std::numeric_limits<int>::max() ||
                                  v.get<int64_t>() < std::numeric_limits<int>::min()))
        Fail(p, "expected a 32-bit whole number, got " + Describe(v));
    return static_cast<int>(v.get<int64_t>());
}

bool Bool(const json& v, const std::string& p) {
    if (!v.is_boolean()) Fail(p, "expected true or false, got " + Describe(v));
    return v.get<bool>();
}

std::string String(const json& v, const std::string& p) {
    if (!v.is_string()) Fail(p, "expected a string, got " + Describe(v));
    return v.get<std::string>();
}

std::string Name(const json& v, const std::string& p) {
    std::string s = String(v, p);
    if (s.empty()) Fail(p, "expected a non-empty name");
    return s;
}

// One of a fixed list of words; returns its index.
size_t OneOf(const json& v, const std::string& p, const std::vector<std::string>& words) {
    // A value that is not a string and a string that is not in the list both fall through to the
    // same failure. Several callers cast the returned index to an enum, so the order of their
    // words carries meaning.
    if (v.is_string())
        for (size_t i = 0; i < words.size(); ++i)
            if (v.get<std::string>() == words[i]) return i;
    Fail(p, "expected one of " + Join(words) + ", got " + Describe(v));
}

// Syntax errors get a prefix, while other complaints of the parser are passed on as they are. Both
// keep the pointer the parser reported.
json Parse(std::string_view text) {
    JsonTextError e;
    std::optional<json> doc = ParseJsonText(text, e);
    if (!doc) Fail(e.pointer, e.syntax ? "invalid JSON: " + e.Message() : e.Message());
    // Moves the document out of the optional; returning *doc plainly would copy the whole tree.
    return std::move(*doc);
}

// Gives "path: pointer: what", for instance "clips/run.json: /length: missing".
std::string Message(std::string_view displayPath, const Failure& f) {
    std::string out(displayPath);
    out += ": ";
    if (!f.where.empty()) out += f.where + ": ";
    return out + f.what;
}

// ---- clips ----------------------------------------------------------------------------------------

AnimationCurve ReadCurve(const json& v, const std::string& p, float length) {
    // The clip's length must be known by now, since key times are checked against it.
    ExpectObject(v, p, {"path", "property", "interpolation", "keys"});
    AnimationCurve curve;
    if (const json* path = Field(v, "path")) {
        // A missing path stays empty and means the animated object itself. "body/arm" passes;
        // "/body", "body/" and "body//arm" are refused, as each would contain an empty child name.
        curve.path = String(*path, JsonPointer(p, "path"));
        if (!curve.path.empty() && (curve.path.front() == '/' || curve.path.back() == '/' ||
                                    curve.path.find("//") != std::string::npos))
            Fail(JsonPointer(p, "path"),
                 "expected child names separated by single slashes, got " + Describe(*path));
    }
    std::string propPtr = JsonPointer(p, "property");
    std::string propText = String(Required(v, p, "property"), propPtr);
    auto id = AnimatedPropertyId::Parse(propText);
    std::shared_ptr<const AnimatedProperty> custom;
    // Built-in properties need no lookup. A Kind.property must be in the registry at this moment,
    // because the registered entry also tells whether the keys are texts or numbers.
    if (id && id->builtin == AnimatedPropertyId::Builtin::Custom)
        custom = AnimatedProperties::Find(id->kind, id->name);
    if (!id || (id->builtin == AnimatedPropertyId::Builtin::Custom && !custom))
        Fail(propPtr,
             "expected position.x/y/z, rotation.x/y/z, scale.x/y/z, active or a registered "
             "Kind.property, got " +
                 Describe(propText));
    curve.property = *id;
    bool text = custom && custom->isText();
    bool isActive = id->builtin == AnimatedPropertyId::Builtin::Active;

    if (const json* interp = Field(v, "interpolation")) {
        std::string ip = JsonPointer(p, "interpolation");
        // Texts and the active flag cannot be interpolated, so "step" is the only word accepted
        // and "linear" is an error rather than being ignored. Without the field an active curve
        // keeps Linear here, but stepped() still reports it as stepped.
        if (text || isActive) {
            if (OneOf(*interp, ip, {"step"}) == 0) curve.interpolation = CurveInterpolation::Step;
        } else {
            curve.interpolation = OneOf(*interp, ip, {"linear", "step"}) == 0 ? CurveInterpolation::Linear
                                                                              : CurveInterpolation::Step;
        }
    }

    std::string keysPtr = JsonPointer(p, "keys");
    const json& keys = Array(Required(v, p, "keys"), keysPtr);
    if (keys.empty()) Fail(keysPtr, "expected at least one key");
    // Starts below the lowest allowed time so that a first key at 0 passes the "after the last
    // one" check.
    float last = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string kp = JsonPointer(keysPtr, i);
        const json& k = keys[i];
        if (!k.is_array() || k.size() != 2) Fail(kp, "expected a key [time, value], got " + Describe(k));
        float t =
            NumberIn(k[0], JsonPointer(kp, 0), 0, length, "from 0 to the clip's length " + Describe(length));
        // Keys must be strictly increasing and are not sorted here: times 0, 0.5, 0.5 fail at the
        // third key. KeyAt relies on this order, and two keys at one time would leave the value
        // there ambiguous.
        if (t <= last)
            Fail(JsonPointer(kp, 0), "expected a time after " + Describe(last) + ", got " + Describe(k[0]));
        last = t;
        std::string vp = JsonPointer(kp, 1);
        // A curve fills exactly one of its two lists. AnimationCurve::isText() looks only at
        // whether texts is empty, which works because at least one key is required above.
        if (text)
            curve.texts.push_back({t, String(k[1], vp)});
        else if (isActive)
            curve.numbers.push_back({t, Bool(k[1], vp) ? 1.0f : 0.0f});
        else
            curve.numbers.push_back({t, Number(k[1], vp)});
    }
    return curve;
}

AnimationEvent ReadEvent(const json& v, const std::string& p, float length) {
    ExpectObject(v, p, {"time", "function", "int", "float", "text"});
    AnimationEvent e;
    // An event may lie exactly at 0 or exactly at the clip's end.
    e.time = NumberIn(Required(v, p, "time"), JsonPointer(p, "time"), 0, length,
                      "from 0 to the clip's length " + Describe(length));
    std::string fp = JsonPointer(p, "function");
    e.functionName = Name(Required(v, p, "function"), fp);
    // Catches a misspelt operation at load time instead of during playback. It only bites when an
    // operation check is installed; without one the name is let through.
    if (!AnimationEvents::OperationExists(e.functionName))
        Fail(fp, "no behaviour has an operation named " + Describe(e.functionName));
    // The argument holds a single type, so with two fields the later block would overwrite the
    // type set by the earlier one. Counting them turns that into an error; none at all leaves the
    // type None.
    int given = 0;
    if (const json* a = Field(v, "int")) {
        e.argument.type = EventArgument::Type::Int;
        e.argument.intValue = Integer(*a, JsonPointer(p, "int"));
        ++given;
    }
    if (const json* a = Field(v, "float")) {
        e.argument.type = EventArgument::Type::Float;
        e.argument.floatValue = Number(*a, JsonPointer(p, "float"));
        ++given;
    }
    if (const json* a = Field(v, "text")) {
        e.argument.type = EventArgument::Type::Text;
        e.argument.text = String(*a, JsonPointer(p, "text"));
        ++given;
    }
    if (given > 1) Fail(p, "expected at most one argument (int, float or text)");
    return e;
}

std::shared_ptr<AnimationClip> ReadClip(std::string_view name, const json& root) {
    ExpectObject(root, "", {"length", "loop", "curves", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::string(name);
    // Read before curves and events, which both use it as the upper limit of their times.
    clip->length = Number(Required(root, "", "length"), "/length");
    if (clip->length <= 0) Fail("/length", "expected a number above 0, got " + Describe(root["length"]));
    if (const json* loop = Field(root, "loop")) clip->loop = Bool(*loop, "/loop");
    if (const json* curves = Field(root, "curves")) {
        Array(*curves, "/curves");
        for (size_t i = 0; i < curves->size(); ++i)
            clip->curves.push_back(ReadCurve((*curves)[i], JsonPointer("/curves", i), clip->length));
    }
    if (const json* events = Field(root, "events")) {
        Array(*events, "/events");
        for (size_t i = 0; i < events->size(); ++i)
            clip->events.push_back(ReadEvent((*events)[i], JsonPointer("/events", i), clip->length));
        // Unlike curve keys, events may be listed in any order and are put in time order here,
        // which AnimationClip::events promises. The stable sort keeps events of equal time in the
        // order they were written.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

// ---- controllers ----------------------------------------------------------------------------------

const std::vector<std::string> kParamTypes = {"bool", "int", "float", "trigger"};
// The index of a word in this list and in kParamTypes is cast to ConditionMode and
// AnimatorParamType, and enum values are used as indexes on the way back for messages. A change to
// either enum needs the same change in its list.
const std::vector<std::string> kModes = {"if", "ifnot", "equals", "greater", "less", "notequal", "trigger"};

const char* TypeName(AnimatorParamType t) {
    return kParamTypes[static_cast<size_t>(t)].c_str();
}

// Looks the parameter up in the controller being built, so all parameters must have been read
// before the first transition.
AnimatorCondition ReadCondition(const json& v, const std::string& p, const AnimatorController& c) {
    ExpectObject(v, p, {"mode", "parameter", "threshold"});
    AnimatorCondition cond;
    cond.mode = static_cast<ConditionMode>(OneOf(Required(v, p, "mode"), JsonPointer(p, "mode"), kModes));
    std::string pp = JsonPointer(p, "parameter");
    cond.parameter = Name(Required(v, p, "parameter"), pp);
    const AnimatorParameterDef* param = c.FindParameter(cond.parameter);
    if (!param) Fail(pp, "unknown parameter " + Describe(cond.parameter));
    // Keeps the hash next to the name, taken from the definition so the two cannot disagree.
    cond.parameterHash = param->hash;

    using M = ConditionMode;
    using T = AnimatorParamType;
    // Stays false unless the mode suits the parameter's type. "equals" and "notequal" take ints
    // only, "greater" and "less" ints or floats, and "if" accepts a trigger as well as a bool
    // while "ifnot" does not.
    bool fits = false;
    switch (cond.mode) {
        case M::If:
            fits = param->type == T::Bool || param->type == T::Trigger;
            break;
        case M::IfNot:
            fits = param->type == T::Bool;
            break;
        case M::Equals:
        case M::NotEqual:
            fits = param->type == T::Int;
            break;
        case M::Greater:
        case M::Less:
            fits = param->type == T::Int || param->type == T::Float;
            break;
        case M::Trigger:
            fits = param->type == T::Trigger;
            break;
    }
    if (!fits)
        Fail(JsonPointer(p, "mode"), "mode " + kModes[static_cast<size_t>(cond.mode)] +
                                         " does not apply to the " + TypeName(param->type) + " parameter " +
                                         Describe(cond.parameter));
    // A threshold is required for the four comparing modes and refused for the others, so a
    // leftover one cannot suggest a comparison that does not happen.
    bool needsThreshold =
        cond.mode == M::Equals || cond.mode == M::NotEqual || cond.mode == M::Greater || cond.mode == M::Less;
    const json* th = Field(v, "threshold");
    if (needsThreshold && !th) Fail(JsonPointer(p, "threshold"), "missing");
    if (!needsThreshold && th)
        Fail(JsonPointer(p, "threshold"), "unexpected: this mode compares with nothing");
    // For an int parameter the threshold must itself be whole: "greater" than 2.5 is refused for
    // an int but accepted for a float. Either way it is stored as a float.
    if (th)
        cond.threshold = param->type == T::Int ? static_cast<float>(Integer(*th, JsonPointer(p, "threshold")))
                                               : Number(*th, JsonPointer(p, "threshold"));
    return cond;
}

AnimatorTransition ReadTransition(const json& v, const std::string& p, const AnimatorController& c,
                                  const std::vector<std::string>& stateNames, bool fromAnyState) {
    // Only a transition from any state may say whether it can lead back to the current state; in a
    // state's own list that field counts as unknown.
    if (fromAnyState)
        ExpectObject(v, p, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
    else
        ExpectObject(v, p, {"to", "conditions", "exitTime", "duration", "offset"});
    AnimatorTransition t;
    std::string tp = JsonPointer(p, "to");
    std::string to = Name(Required(v, p, "to"), tp);
    auto it = std::find(stateNames.begin(), stateNames.end(), to);
    if (it == stateNames.end())
        Fail(tp, "unknown state " + Describe(to) + "; states are " + Join(stateNames));
    // The position in stateNames serves as the state's index, which holds because ReadController
    // appends the states in the same order.
    t.destination = static_cast<int>(it - stateNames.begin());
    if (const json* conds = Field(v, "conditions")) {
        std::string cp = JsonPointer(p, "conditions");
        Array(*conds, cp);
        for (size_t i = 0; i < conds->size(); ++i)
            t.conditions.push_back(ReadCondition((*conds)[i], JsonPointer(cp, i), c));
    }
    if (const json* e = Field(v, "exitTime")) {
        // The flag is separate from the value because an exitTime of 0 is allowed and differs from
        // having none.
        t.hasExitTime = true;
        t.exitTime =
            NumberIn(*e, JsonPointer(p, "exitTime"), 0, std::numeric_limits<float>::max(), "of 0 or more");
    }
    // The field is accepted for its zero value alone and is not stored; any other number is
    // refused rather than silently played as a hard cut.
    if (const json* d = Field(v, "duration"))
        if (Number(*d, JsonPointer(p, "duration")) != 0)
            Fail(JsonPointer(p, "duration"),
                 "expected 0 (sprite animation does not blend), got " + Describe(*d));
    if (const json* o = Field(v, "offset"))
        t.offset = NumberIn(*o, JsonPointer(p, "offset"), 0, 1, "from 0 to 1");
    if (const json* s = Field(v, "canTransitionToSelf"))
        t.canTransitionToSelf = Bool(*s, JsonPointer(p, "canTransitionToSelf"));
    // With neither of them, nothing would say when the transition is to be taken.
    if (t.conditions.empty() && !t.hasExitTime) Fail(p, "a transition needs conditions or an exitTime");
    return t;
}

// Makes one hook object per entry and sets its fields through the setters of its kind. Fields that
// are not given keep what make() put there. The result is handed on as const, so configuration
// ends here.
std::shared_ptr<const StateMachineBehaviour> ReadHook(const json& v, const std::string& p) {
    ExpectObject(v, p, {"kind", "fields"});
    std::string kp = JsonPointer(p, "kind");
    std::string kindName = Name(Required(v, p, "kind"), kp);
    const HookKind* kind = StateHookKinds::Find(kindName);
    if (!kind) Fail(kp, "unknown state hook kind " + Describe(kindName));
    std::unique_ptr<StateMachineBehaviour> hook = kind->make();
    if (const json* fields = Field(v, "fields")) {
        std::string fp = JsonPointer(p, "fields");
        if (!fields->is_object()) Fail(fp, "expected an object, got " + Describe(*fields));
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            std::string ep = JsonPointer(fp, it.key());
            const HookField* f = kind->FindField(it.key());
            if (!f) {
                std::vector<std::string> names;
                for (const HookField& known : kind->fields)
                    names.push_back(known.name);
                Fail(ep, kindName + " has no field of this name" +
                             (names.empty() ? std::string(" (it has none)") : "; fields are " + Join(names)));
            }
            const json& val = it.value();
            // Each setter takes a number and a text, and the one that does not apply is passed as
            // 0 or empty. A bool true arrives as 1.
            switch (f->type) {
                case HookFieldType::Bool:
                    f->set(*hook, Bool(val, ep) ? 1 : 0, {});
                    break;
                case HookFieldType::Int:
                    f->set(*hook, Integer(val, ep), {});
                    break;
                case HookFieldType::Float:
                    f->set(*hook, static_cast<double>(Number(val, ep)), {});
                    break;
                case HookFieldType::Text:
                    f->set(*hook, 0, String(val, ep));
                    break;
                case HookFieldType::Enum: {
                    std::vector<std::string> names;
                    for (auto& [n, value] : f->enumValues)
                        names.push_back(n);
                    // The index picks the entry, and the value paired with the name is what gets
                    // set; the two may differ, as enum values need not count from 0.
                    size_t i = OneOf(val, ep, names);
                    f->set(*hook, f->enumValues[i].second, {});
                    break;
                }
            }
        }
    }
    return hook;
}

// The order of the steps matters: parameters first, as conditions look them up, then the names of
// all states, then the states with their transitions, and last the default state, which is
// searched among the finished states.
std::shared_ptr<AnimatorController> ReadController(std::string_view name, const json& root,
                                                   const AnimationLibrary& library) {
    ExpectObject(root, "", {"parameters", "defaultState", "states", "anyState"});
    auto c = std::make_shared<AnimatorController>();
    c->name = std::string(name);

    if (const json* params = Field(root, "parameters")) {
        Array(*params, "/parameters");
        for (size_t i = 0; i < params->size(); ++i) {
            std::string p = JsonPointer("/parameters", i);
            const json& v = (*params)[i];
            ExpectObject(v, p, {"name", "type", "default"});
            AnimatorParameterDef d;
            d.name = Name(Required(v, p, "name"), JsonPointer(p, "name"));
            d.hash = Animator::StringToHash(d.name);
            // Parameters are identified by hash as well as by name, so two different names with
            // one hash are as wrong as a repeated name. The message tells the two cases apart.
            for (const AnimatorParameterDef& other : c->parameters)
                if (other.hash == d.hash)
                    Fail(JsonPointer(p, "name"), other.name == d.name
                                                     ? "a second parameter " + Describe(d.name)
                                                     : "same hash as the parameter " + Describe(other.name));
            d.type = static_cast<AnimatorParamType>(
                OneOf(Required(v, p, "type"), JsonPointer(p, "type"), kParamTypes));
            // Without a default the definition keeps its initial value. A bool is stored as 1 or 0
            // and an int as a float, so all types share one field.
            if (const json* def = Field(v, "default")) {
                std::string dp = JsonPointer(p, "default");
                switch (d.type) {
                    case AnimatorParamType::Bool:
                        d.defaultValue = Bool(*def, dp) ? 1.0f : 0.0f;
                        break;
                    case AnimatorParamType::Int:
                        d.defaultValue = static_cast<float>(Integer(*def, dp));
                        break;
                    case AnimatorParamType::Float:
                        d.defaultValue = Number(*def, dp);
                        break;
                    case AnimatorParamType::Trigger:
                        Fail(dp, "unexpected: a trigger starts unset");
                }
            }
            c->parameters.push_back(std::move(d));
        }
    }

    const json& states = Array(Required(root, "", "states"), "/states");
    if (states.empty()) Fail("/states", "expected at least one state");
    // Names first: transitions may lead to states further down.
    std::vector<std::string> stateNames;
    for (size_t i = 0; i < states.size(); ++i) {
        std::string p = JsonPointer("/states", i);
        // Only the type and the name are checked in this pass; unknown fields are caught when the
        // state is read in full below.
        if (!states[i].is_object()) Fail(p, "expected an object, got " + Describe(states[i]));
        std::string n = Name(Required(states[i], p, "name"), JsonPointer(p, "name"));
        for (const std::string& other : stateNames)
            if (Animator::StringToHash(other) == Animator::StringToHash(n))
                Fail(JsonPointer(p, "name"), other == n ? "a second state " + Describe(n)
                                                        : "same hash as the state " + Describe(other));
        stateNames.push_back(n);
    }
    for (size_t i = 0; i < states.size(); ++i) {
        std::string p = JsonPointer("/states", i);
        const json& v = states[i];
        ExpectObject(v, p, {"name", "clip", "speed", "loop", "writeDefaults", "hooks", "transitions"});
        AnimatorStateDef s;
        s.name = stateNames[i];
        s.nameHash = Animator::StringToHash(s.name);
        // A state may do without a clip, but a clip that is named must already be in the library.
        if (const json* clip = Field(v, "clip")) {
            std::string cp = JsonPointer(p, "clip");
            std::string clipName = Name(*clip, cp);
            s.clip = library.FindClip(clipName);
            if (!s.clip) Fail(cp, "unknown clip " + Describe(clipName));
            // The clip's own setting is the default and must be copied before the state's "loop"
            // field is read, which may override it in either direction.
            s.loop = s.clip->loop;
        }
        // A speed of 0 is allowed, a negative one is not.
        if (const json* sp = Field(v, "speed"))
            s.speed =
                NumberIn(*sp, JsonPointer(p, "speed"), 0, std::numeric_limits<float>::max(), "of 0 or more");
        if (const json* loop = Field(v, "loop")) s.loop = Bool(*loop, JsonPointer(p, "loop"));
        if (const json* wd = Field(v, "writeDefaults"))
            s.writeDefaults = Bool(*wd, JsonPointer(p, "writeDefaults"));
        if (const json* hooks = Field(v, "hooks")) {
            std::string hp = JsonPointer(p, "hooks");
            Array(*hooks, hp);
            for (size_t h = 0; h < hooks->size(); ++h)
                s.behaviours.push_back(ReadHook((*hooks)[h], JsonPointer(hp, h)));
        }
        if (const json* ts = Field(v, "transitions")) {
            std::string tp = JsonPointer(p, "transitions");
            Array(*ts, tp);
            for (size_t t = 0; t < ts->size(); ++t)
                s.transitions.push_back(ReadTransition((*ts)[t], JsonPointer(tp, t), *c, stateNames, false));
        }
        c->states.push_back(std::move(s));
    }
    if (const json* any = Field(root, "anyState")) {
        Array(*any, "/anyState");
        for (size_t t = 0; t < any->size(); ++t)
            c->anyStateTransitions.push_back(
                ReadTransition((*any)[t], JsonPointer("/anyState", t), *c, stateNames, true));
    }
    // Optional: without the field the controller keeps its initial defaultState.
    if (const json* def = Field(root, "defaultState")) {
        std::string n = Name(*def, "/defaultState");
        c->defaultState = c->FindState(n);
        if (c->defaultState < 0)
            Fail("/defaultState", "unknown state " + Describe(n) + "; states are " + Join(stateNames));
    }
    return c;
}

// Binary mode hands the bytes over unchanged. An empty file counts as read and yields an empty
// text; out is left alone on failure.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

}  // namespace

// Returns an empty string on success, otherwise the message. The clip is added only after it was
// read completely, so after a failure an earlier clip of this name stays in place.
std::string AnimationLibrary::LoadClip(std::string_view name, std::string_view displayPath,
                                       std::string_view text) {
    try {
        AddClip(ReadClip(name, Parse(text)));
        return {};
    } catch (const Failure& f) {
        // Covers the problems found by the readers; the second handler takes exceptions of the
        // JSON library itself, which carry no pointer of ours. Nothing else is caught.
        return Message(displayPath, f);
    } catch (const json::exception& e) {
        return Message(displayPath, {"", std::string("cannot be read: ") + e.what()});
    }
}

// Works like LoadClip, but passes the library along so that states can find their clips by name.
std::string AnimationLibrary::LoadController(std::string_view name, std::string_view displayPath,
                                             std::string_view text) {
    try {
        AddController(ReadController(name, Parse(text), *this));
        return {};
    } catch (const Failure& f) {
        return Message(displayPath, f);
    } catch (const json::exception& e) {
        return Message(displayPath, {"", std::string("cannot be read: ") + e.what()});
    }
}

// Collects the errors and goes on, so one bad file does not keep the others from loading. A clip
// that failed may still cause a second error in a controller that names it.
std::vector<std::string> AnimationLibrary::LoadDirectory(const std::filesystem::path& root) {
    std::vector<std::string> errors;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        errors.push_back(root.generic_string() + ": not a folder");
        return errors;
    }
    // Clips come first, since ReadController refuses a clip it cannot find.
    for (const char* sub : {"clips", "animators"}) {
        std::filesystem::path dir = root / sub;
        // Either folder may be absent; that is not an error.
        if (!std::filesystem::is_directory(dir, ec)) continue;
        std::vector<std::filesystem::path> files;
        // Uses the error_code forms so that a failing folder ends the loop instead of throwing.
        // Files listed up to then are still loaded.
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json") files.push_back(it->path());
        if (ec) errors.push_back(dir.generic_string() + ": cannot list the folder: " + ec.message());
        // The order of a directory listing is unspecified; sorting makes the order of loading and
        // of the messages repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::string display = file.generic_string();
            std::string text;
            if (!ReadFile(file, text)) {
                errors.push_back(display + ": cannot read the file");
                continue;
            }
            // The file name without its extension becomes the name used for lookup:
            // "clips/run.json" is the clip "run".
            std::string name = file.stem().string();
            std::string err = std::string(sub) == "clips" ? LoadClip(name, display, text)
                                                          : LoadController(name, display, text);
            if (!err.empty()) errors.push_back(std::move(err));
        }
    }
    return errors;
}

// Null when there is no such clip. The caller shares ownership of what it gets.
std::shared_ptr<const AnimationClip> AnimationLibrary::FindClip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::FindController(std::string_view name) const {
    auto it = controllers_.find(name);
    return it == controllers_.end() ? nullptr : it->second;
}

// Replaces a clip of the same name and ignores null. States read earlier hold their own shared
// pointer, so they go on using the replaced clip until their controller is loaded again.
void AnimationLibrary::AddClip(std::shared_ptr<const AnimationClip> clip) {
    if (clip) clips_[clip->name] = std::move(clip);
}

// Same rule as for clips: the last one added under a name is the one found, and holders of the
// earlier one keep it alive.
void AnimationLibrary::AddController(std::shared_ptr<const AnimatorController> controller) {
    if (controller) controllers_[controller->name] = std::move(controller);
}

}  // namespace dm
