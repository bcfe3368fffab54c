#pragma once
// Animator controllers as data (parameters, states, transitions, an any-state) and the state hooks
// that states carry. A controller is shared by every animator that uses it; each animator gets its
// own copies of the hooks, so a hook's fields belong to one character.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace dm {

class Animator;

enum class AnimatorParamType : uint8_t { Bool, Int, Float, Trigger };

// What a hook learns about the state it is called for.
struct AnimatorStateInfo {
    int shortNameHash = 0;     // Animator::StringToHash(name)
    int fullPathHash = 0;      // Animator::StringToHash("Base Layer." + name)
    float normalizedTime = 0;  // 1 per pass over the clip; keeps growing while the state plays on
    float length = 0;          // the clip's length in seconds
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

// Declares a state hook kind's name and how each animator copies it.
#define DM_STATE_HOOK(Type)                                               \
public:                                                                   \
    static constexpr std::string_view kKindName = #Type;                  \
    std::string_view KindName() const override {                          \
        return kKindName;                                                 \
    }                                                                     \
    std::unique_ptr<::dm::StateMachineBehaviour> Clone() const override { \
        return std::make_unique<Type>(*this);                             \
    }                                                                     \
                                                                          \
private:

// A state hook: called when its state is entered, on every animator update while it plays, and when
// it is left. Per frame a state gets exactly one of the three.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual std::string_view KindName() const = 0;
    virtual std::unique_ptr<StateMachineBehaviour> Clone() const = 0;

    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/,
                              int /*layerIndex*/) {}
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/,
                               int /*layerIndex*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/,
                             int /*layerIndex*/) {}
};

// ---- hook kinds, for the controller files --------------------------------------------------------

enum class HookFieldType : uint8_t { Bool, Int, Float, Text, Enum };

struct HookField {
    std::string name;
    HookFieldType type;
    std::vector<std::pair<std::string, int>> enumValues;  // Enum: member names and values
    // Receives the number (Bool 0/1, Int, Float, Enum value) or the text.
    std::function<void(StateMachineBehaviour&, double, std::string_view)> set;
};

struct HookKind {
    std::string name;
    std::function<std::unique_ptr<StateMachineBehaviour>()> make;
    std::vector<HookField> fields;
    const HookField* FindField(std::string_view field) const;
};

class StateHookKinds {
public:
    static void Add(HookKind kind);  // replaces a kind of the same name
    static const HookKind* Find(std::string_view name);
};

// Registers hook kind T and its settable fields:
//   RegisterStateHook<SMBAttack>().Float("offset", &SMBAttack::offset);
template <class T>
class StateHookRegistration {
public:
    StateHookRegistration() {
        kind_.name = std::string(T::kKindName);
        kind_.make = [] { return std::make_unique<T>(); };
    }
    ~StateHookRegistration() { StateHookKinds::Add(std::move(kind_)); }
    StateHookRegistration(const StateHookRegistration&) = delete;
    StateHookRegistration& operator=(const StateHookRegistration&) = delete;

    StateHookRegistration& Bool(std::string name, bool T::*m) {
        return Field(std::move(name), HookFieldType::Bool,
                     [m](T& t, double v, std::string_view) { t.*m = v != 0; });
    }
    StateHookRegistration& Int(std::string name, int T::*m) {
        return Field(std::move(name), HookFieldType::Int,
                     [m](T& t, double v, std::string_view) { t.*m = static_cast<int>(v); });
    }
    StateHookRegistration& Float(std::string name, float T::*m) {
        return Field(std::move(name), HookFieldType::Float,
                     [m](T& t, double v, std::string_view) { t.*m = static_cast<float>(v); });
    }
    StateHookRegistration& Text(std::string name, std::string T::*m) {
        return Field(std::move(name), HookFieldType::Text,
                     [m](T& t, double, std::string_view s) { t.*m = std::string(s); });
    }
    template <class E>
    StateHookRegistration& Enum(std::string name, E T::*m, std::vector<std::pair<std::string, E>> members) {
        Field(std::move(name), HookFieldType::Enum,
              [m](T& t, double v, std::string_view) { t.*m = static_cast<E>(static_cast<int>(v)); });
        for (auto& [n, e] : members)
            kind_.fields.back().enumValues.emplace_back(n, static_cast<int>(e));
        return *this;
    }

private:
    template <class F>
    StateHookRegistration& Field(std::string name, HookFieldType type, F f) {
        kind_.fields.push_back(
            {std::move(name), type, {}, [f](StateMachineBehaviour& b, double v, std::string_view s) {
                 f(static_cast<T&>(b), v, s);
             }});
        return *this;
    }
    HookKind kind_;
};

template <class T>
StateHookRegistration<T> RegisterStateHook() {
    return {};
}

// Registers each hook kind with the fields its static Describe(auto& hook) declares, as RegisterKinds
// does for component kinds; a hook without fields needs no Describe.
template <class... T>
void RegisterStateHooks() {
    (
        [] {
            StateHookRegistration<T> hook;
            if constexpr (requires { T::Describe(hook); }) T::Describe(hook);
        }(),
        ...);
}

// ---- controllers ----------------------------------------------------------------------------------

enum class ConditionMode : uint8_t { If, IfNot, Equals, Greater, Less, NotEqual, Trigger };

struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    int parameterHash = 0;
    float threshold = 0;
};

struct AnimatorTransition {
    int destination = 0;  // state index
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    // Normalised: below 1 the transition may go on every pass when the playhead crosses it; from 1
    // on it may go at any time after.
    float exitTime = 0;
    float offset = 0;                 // normalised start time in the destination
    bool canTransitionToSelf = true;  // any-state transitions only
};

struct AnimatorStateDef {
    std::string name;
    int nameHash = 0;
    std::shared_ptr<const AnimationClip> clip;  // none: an empty state of one second
    float speed = 1;
    bool loop = false;  // the clip's own setting unless the state says otherwise
    // On entry, put back the authored values of whatever this state's clip does not key.
    bool writeDefaults = true;
    std::vector<AnimatorTransition> transitions;
    std::vector<std::shared_ptr<const StateMachineBehaviour>> behaviours;  // prototypes, copied per animator
};

struct AnimatorParameterDef {
    std::string name;
    int hash = 0;
    AnimatorParamType type = AnimatorParamType::Bool;
    float defaultValue = 0;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> anyStateTransitions;  // checked before the current state's own
    int defaultState = 0;

    int FindState(std::string_view stateName) const;  // -1 when absent
    int FindStateByHash(int hash) const;
    const AnimatorParameterDef* FindParameter(std::string_view paramName) const;
    // Every clip its states play, each once.
    std::vector<const AnimationClip*> Clips() const;
};

}  // namespace dm
