#pragma once
// The animator: runs one controller on its object. Its parameter table holds bool, int, float and
// trigger parameters set by name or by the name's hash; equal names give equal hashes, so both ways
// reach the same parameter. The world's AnimationSystem evaluates every live animator once per
// frame, after the per-frame ticks, in game time (a time scale of 0 freezes it).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/scene/Object.h"

namespace dm {

enum class AnimatorUpdateMode : uint8_t { Normal, UnscaledTime };

class Animator : public Behaviour {
    DM_KIND(Animator)
public:
    // A copy runs the same controller with its own copies of the hooks, from the default state.

    // FNV-1a over the name's bytes.
    static constexpr int StringToHash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    // ---- parameters ----
    void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v, name); }
    void SetBool(int hash, bool v, std::string_view name = {}) {
        Set(hash, AnimatorParamType::Bool, v ? 1.0f : 0.0f, name);
    }
    void SetInteger(std::string_view name, int v) { SetInteger(StringToHash(name), v, name); }
    void SetInteger(int hash, int v, std::string_view name = {}) {
        Set(hash, AnimatorParamType::Int, static_cast<float>(v), name);
    }
    void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v, name); }
    void SetFloat(int hash, float v, std::string_view name = {}) {
        Set(hash, AnimatorParamType::Float, v, name);
    }
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name), name); }
    void SetTrigger(int hash, std::string_view name = {}) {
        Set(hash, AnimatorParamType::Trigger, 1.0f, name);
    }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int hash) { Set(hash, AnimatorParamType::Trigger, 0.0f, {}); }

    bool GetBool(std::string_view name) const { return Get(StringToHash(name)) != 0; }
    bool GetBool(int hash) const { return Get(hash) != 0; }
    int GetInteger(std::string_view name) const { return static_cast<int>(Get(StringToHash(name))); }
    int GetInteger(int hash) const { return static_cast<int>(Get(hash)); }
    float GetFloat(std::string_view name) const { return Get(StringToHash(name)); }
    float GetFloat(int hash) const { return Get(hash); }
    bool IsTriggerSet(std::string_view name) const { return Get(StringToHash(name)) != 0; }
    bool IsTriggerSet(int hash) const { return Get(hash) != 0; }

    struct Parameter {
        int hash;
        std::string name;
        AnimatorParamType type;
        float value;
    };
    const std::vector<Parameter>& parameters() const { return parameters_; }
    // Declares a parameter with its default (the controller's list).
    void AddParameter(std::string_view name, AnimatorParamType type, float value = 0) {
        Set(StringToHash(name), type, value, name);
    }

    // ---- controller and playback ----
    // Takes the controller's parameters with their defaults and copies of its hooks; starts over
    // from the default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    float speed = 1;  // multiplies every state's speed

    static void Describe(auto& kind) {
        kind.Property("controller",
                      [](Animator& a, std::shared_ptr<const AnimatorController> c) {
                          a.SetController(std::move(c));
                      })
            .Field("speed", &Animator::speed);
    }
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // The state playing now; before the first evaluation, the default state at time 0.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex = 0) const;
    const std::string& currentStateName() const;
    bool HasState(int layerIndex, int stateHash) const;
    // Jumps to a state at the next evaluation (its exit and enter hooks run then). False when the
    // controller has no such state.
    bool Play(std::string_view stateName, int layerIndex = 0, float normalizedTime = 0);
    bool Play(int stateHash, int layerIndex = 0, float normalizedTime = 0);
    // Puts back the authored pose, the parameters' defaults and the default state (entered at the
    // next evaluation). No exit hooks: the old state is simply dropped, as on disabling.
    void Rebind();

    // One step of deltaTime seconds; the AnimationSystem calls this in the animate phase.
    void Evaluate(float deltaTime);

    // ---- hooks ----
    // The first hook of kind T on any state (in state order), for code that hands it an object.
    template <class T>
    T* GetBehaviour() const {
        for (auto& list : hooks_)
            for (auto& h : list)
                if (auto* t = dynamic_cast<T*>(h.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetBehaviours(std::vector<T*>& out) const {
        for (auto& list : hooks_)
            for (auto& h : list)
                if (auto* t = dynamic_cast<T*>(h.get())) out.push_back(t);
    }

    void OnDisable() override;

protected:
    void JoinServices() final;

private:
    friend class AnimationSystem;

    void Set(int hash, AnimatorParamType type, float value, std::string_view name) {
        for (auto& p : parameters_)
            if (p.hash == hash) {
                p.value = value;
                if (p.name.empty()) p.name = std::string(name);
                return;
            }
        parameters_.push_back({hash, std::string(name), type, value});
    }
    float Get(int hash) const {
        for (auto& p : parameters_)
            if (p.hash == hash) return p.value;
        return 0;
    }
    void ResetParameters();
    void ClearState();
    void EnsureBound();
    const AnimatorStateDef* StateDef(int index) const;
    AnimatorStateInfo InfoOf(int stateIndex) const;
    double StateLength(int stateIndex) const;
    bool StateLoops(int stateIndex) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, double from, double to) const;
    const AnimatorTransition* ChooseTransition(double from, double to) const;
    // Enters a state; false when a hook switched the animator off or moved it elsewhere.
    bool Enter(int stateIndex, float normalizedTime);
    bool StillHere(uint64_t serial) const { return serial == serial_ && isActiveAndEnabled(); }

    std::vector<Parameter> parameters_;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<std::vector<Cloned<StateMachineBehaviour>>> hooks_;  // per state, this animator's own
    Runtime<std::vector<std::vector<Cloned<StateMachineBehaviour>>>> retiredHooks_;
    Runtime<ClipBindings> bindings_;

    Runtime<int, -1> current_;  // state index; -1 until the default state is entered
    Runtime<double> playhead_;  // seconds into the state, at the state's speed
    Runtime<bool> fresh_;       // the playhead has not moved since entering: events at the start are due
    Runtime<int, -1> pending_;  // state asked for by Play
    Runtime<float> pendingTime_;
    Runtime<uint64_t> serial_;  // bumped on every state change and reset
    Runtime<bool> registered_;  // in the AnimationSystem's list
};

}  // namespace dm
