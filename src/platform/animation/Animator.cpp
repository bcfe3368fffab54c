/*
 * Runs one controller's states on an object and holds the controller lookups and the registry of
 * state hook kinds. A call to Evaluate takes one of three paths: enter the state Play asked for,
 * enter the default state, or advance the playhead, fire events, write the pose and then take a
 * transition or run the update hooks. Events, pose writes and hooks can call back into the
 * animator, so the code checks StillHere after them and stops once the serial has moved or the
 * animator is off. State indices are shared by the controller's states and hooks_.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/scene/World.h"

namespace dm {

namespace {
// Feeds prefix and name through one running FNV-1a hash, so the result equals
// Animator::StringToHash of the joined text without building that string. The two loops must stay
// in step, or IsName would stop matching full paths.
int HashOfPath(std::string_view prefix, std::string_view name) {
    uint32_t h = 2166136261u;
    for (std::string_view part : {prefix, name})
        for (char c : part) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
    return static_cast<int>(h);
}
// currentStateName returns a reference, so the empty answer needs an object that outlives the
// call.
const std::string kNoState;
}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // A hook may swap the controller from inside its own call: it must outlive that call.
    for (auto& list : hooks_)
        retiredHooks_.push_back(std::move(list));
    hooks_.clear();
    bindings_.Clear();
    if (controller_) {
        // One list per state, even for states without hooks, so a valid state index is also a
        // valid index into hooks_.
        hooks_.resize(controller_->states.size());
        for (size_t s = 0; s < controller_->states.size(); ++s)
            for (auto& proto : controller_->states[s].behaviours)
                hooks_[s].push_back(proto->Clone());
    }
    ResetParameters();
    ClearState();
}

// Parameters the controller does not declare keep their entries and values; only declared ones go
// back to their defaults.
void Animator::ResetParameters() {
    if (!controller_) return;
    for (const AnimatorParameterDef& d : controller_->parameters) {
        Set(d.hash, d.type, d.defaultValue, d.name);
        // Set leaves the type of an existing entry alone. A parameter first set by code under
        // another type takes the declared one here, which matters because Evaluate clears only
        // entries typed Trigger.
        for (auto& p : parameters_)
            if (p.hash == d.hash) p.type = d.type;
    }
}

void Animator::ClearState() {
    current_ = -1;
    pending_ = -1;
    playhead_ = 0;
    fresh_ = false;
    // Makes StillHere fail for an Evaluate or Enter still on the call stack, even if the animator
    // was switched off and on again in between.
    ++serial_;
}

void Animator::EnsureBound() {
    if (controller_ && !bindings_.bound()) bindings_.Bind(object(), controller_->Clips());
}

const AnimatorStateDef* Animator::StateDef(int index) const {
    if (!controller_ || index < 0 || static_cast<size_t>(index) >= controller_->states.size()) return nullptr;
    return &controller_->states[static_cast<size_t>(index)];
}

// Always above 0, with 1 second standing in for a missing or zero-length clip, so callers can
// divide by it.
double Animator::StateLength(int stateIndex) const {
    const AnimatorStateDef* s = StateDef(stateIndex);
    return s && s->clip && s->clip->length > 0 ? static_cast<double>(s->clip->length) : 1.0;
}

bool Animator::StateLoops(int stateIndex) const {
    const AnimatorStateDef* s = StateDef(stateIndex);
    return s && s->loop;
}

AnimatorStateInfo Animator::InfoOf(int stateIndex) const {
    AnimatorStateInfo info;
    const AnimatorStateDef* s = StateDef(stateIndex);
    if (!s) return info;
    info.shortNameHash = s->nameHash;
    info.fullPathHash = HashOfPath("Base Layer.", s->name);
    info.length = static_cast<float>(StateLength(stateIndex));
    info.speed = s->speed;
    info.loop = s->loop;
    // The playhead is not wrapped: 0.75 seconds into a 0.5 second clip gives 1.5, the middle of
    // the second pass. A state that is not current reports 0.
    if (stateIndex == current_) info.normalizedTime = static_cast<float>(playhead_ / StateLength(stateIndex));
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layerIndex*/) const {
    if (!controller_ || controller_->states.empty()) return {};
    return InfoOf(current_ >= 0 ? current_ : controller_->defaultState);
}

const std::string& Animator::currentStateName() const {
    if (!controller_ || controller_->states.empty()) return kNoState;
    return StateDef(current_ >= 0 ? current_ : controller_->defaultState)->name;
}

bool Animator::HasState(int /*layerIndex*/, int stateHash) const {
    return controller_ && controller_->FindStateByHash(stateHash) >= 0;
}

bool Animator::Play(std::string_view stateName, int layerIndex, float normalizedTime) {
    return Play(StringToHash(stateName), layerIndex, normalizedTime);
}

// Only records the request, so a later successful call before the next evaluation replaces it, and
// ClearState drops it. An unknown state leaves an earlier request standing.
bool Animator::Play(int stateHash, int /*layerIndex*/, float normalizedTime) {
    int index = controller_ ? controller_->FindStateByHash(stateHash) : -1;
    if (index < 0) return false;
    pending_ = index;
    pendingTime_ = std::max(normalizedTime, 0.0f);
    return true;
}

void Animator::Rebind() {
    if (controller_ && object_) {
        EnsureBound();
        bindings_.WriteDefaults(nullptr);
        // Bound again at the next evaluation: children added since are found then.
        bindings_.Clear();
    }
    ResetParameters();
    ClearState();
}

// The service keeps handles and drops the animators that are off in its walk: nothing to leave.
void Animator::JoinServices() {
    // The flag stays set after disabling until the service drops the entry, so switching off and
    // on before that does not list the animator twice.
    if (!registered_) {
        registered_ = true;
        world().Service<AnimationSystem>().Add(*this);
    }
}

void Animator::OnDisable() {
    // A switched-off animator starts again from its default state with default parameters, so a
    // pooled character comes back at the start of its first state.
    ResetParameters();
    ClearState();
}

// All conditions must hold, and an empty list passes. A parameter that was never set reads as 0,
// so IfNot holds for it. Triggers are only read here; Evaluate clears them once a transition is
// chosen.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        float v = Get(c.parameterHash);
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
            case ConditionMode::Trigger:
                ok = v != 0;
                break;
            case ConditionMode::IfNot:
                ok = v == 0;
                break;
            case ConditionMode::Equals:
                // Values are stored as floats, so both sides are cut to whole numbers first: a
                // threshold of 2.5 compares as 2.
                ok = static_cast<int>(v) == static_cast<int>(c.threshold);
                break;
            case ConditionMode::NotEqual:
                ok = static_cast<int>(v) != static_cast<int>(c.threshold);
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes from and to in passes over the clip, not seconds.
bool Animator::ExitTimeReached(const AnimatorTransition& t, double from, double to) const {
    if (!t.hasExitTime) return true;
    double e = static_cast<double>(t.exitTime);
    if (e >= 1) return to >= e;
    // Below 1 the exit time comes round once per pass: e, e + 1, e + 2, ...
    double k = fresh_ ? std::ceil(from - e) : std::floor(from - e) + 1;
    // Finds the first e + k past from and asks whether this step reached it. With e = 0.9, from
    // 1.85 and to 1.95, k is 1 and 1.9 is reached. Just after entry ceil lets a point exactly at
    // from count; later floor + 1 skips it, since the step before already covered it.
    return e + std::max(k, 0.0) <= to;
}

// The first match in list order wins, any-state transitions first. Needs a current state, as
// current_ is used as an index.
const AnimatorTransition* Animator::ChooseTransition(double from, double to) const {
    for (const AnimatorTransition& t : controller_->anyStateTransitions) {
        if (t.destination == current_ && !t.canTransitionToSelf) continue;
        if (ExitTimeReached(t, from, to) && ConditionsHold(t)) return &t;
    }
    for (const AnimatorTransition& t : controller_->states[static_cast<size_t>(current_)].transitions)
        if (ExitTimeReached(t, from, to) && ConditionsHold(t)) return &t;
    return nullptr;
}

bool Animator::Enter(int stateIndex, float normalizedTime) {
    const AnimatorStateDef* s = StateDef(stateIndex);
    if (!s) return false;
    ++serial_;
    uint64_t serial = serial_;
    // State, playhead and serial are set before any write or hook runs, so a callback that asks
    // for the current state sees the new one. A normalizedTime of 0.5 in a 0.4 second clip starts
    // at 0.2 seconds.
    current_ = stateIndex;
    playhead_ = static_cast<double>(normalizedTime) * StateLength(stateIndex);
    fresh_ = true;
    // Defaults go in before the sample, so the clip's own values end up on top.
    if (s->writeDefaults) bindings_.WriteDefaults(s->clip.get());
    if (!StillHere(serial)) return false;
    if (s->clip) {
        bindings_.Sample(*s->clip, ClipTimeAt(*s->clip, s->loop, playhead_), true);
        if (!StillHere(serial)) return false;
    }
    AnimatorStateInfo info = InfoOf(stateIndex);
    auto& list = hooks_[static_cast<size_t>(stateIndex)];
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->OnStateEnter(*this, info, 0);
        // Must come before the next list.size(): a hook that swaps the controller clears hooks_,
        // and list would then refer to a destroyed element.
        if (!StillHere(serial)) return false;
    }
    return true;
}

void Animator::Evaluate(float deltaTime) {
    // Hooks set aside by SetController are freed here, at the start of a later step, rather than
    // during the call that replaced them.
    retiredHooks_.clear();
    if (!controller_ || controller_->states.empty() || !isActiveAndEnabled()) return;
    // Held for the whole step, in case a hook or an event swaps the controller.
    std::shared_ptr<const AnimatorController> keep = controller_;
    EnsureBound();
    uint64_t serial = serial_;

    auto exitCurrent = [&]() {
        AnimatorStateInfo info = InfoOf(current_);
        auto& list = hooks_[static_cast<size_t>(current_)];
        for (size_t i = 0; i < list.size(); ++i) {
            list[i]->OnStateExit(*this, info, 0);
            if (!StillHere(serial)) return false;
        }
        return true;
    };

    if (pending_ >= 0) {
        int target = pending_;
        float at = pendingTime_;
        // Cleared before the exit hooks run, so a Play made by one of them is kept for the next
        // evaluation, while this target is still entered now.
        pending_ = -1;
        if (current_ >= 0 && !exitCurrent()) return;
        Enter(target, at);
        // Entering uses up the whole step: deltaTime is not added, and the clip's events wait for
        // the next evaluation.
        return;
    }
    if (current_ < 0) {
        Enter(controller_->defaultState, 0);
        return;
    }

    const AnimatorStateDef& s = controller_->states[static_cast<size_t>(current_)];
    double length = StateLength(current_);
    double from = playhead_;
    double step = static_cast<double>(deltaTime) * static_cast<double>(s.speed) * static_cast<double>(speed);
    // Both speeds multiply: 0.1 seconds at state speed 2 and animator speed 0.5 moves 0.1. A
    // negative product holds the playhead still instead of running backwards.
    playhead_ += std::max(step, 0.0);
    bool includeFrom = fresh_;
    if (s.clip) {
        FireClipEvents(*s.clip, s.loop, from, playhead_, includeFrom, object(),
                       [&] { return StillHere(serial); });
        if (!StillHere(serial)) return;
        bindings_.Sample(*s.clip, ClipTimeAt(*s.clip, s.loop, playhead_), false);
        if (!StillHere(serial)) return;
    }

    // Seconds become passes here: with a length of 0.5, a step from 0.4 to 0.5 is tested as 0.8 to
    // 1.0. fresh_ must keep its value until this call has used it.
    const AnimatorTransition* t = ChooseTransition(from / length, playhead_ / length);
    fresh_ = false;
    if (t) {
        // Only the transition that goes uses up its triggers; others stay set.
        for (const AnimatorCondition& c : t->conditions)
            for (auto& p : parameters_)
                if (p.hash == c.parameterHash && p.type == AnimatorParamType::Trigger) p.value = 0;
        int destination = t->destination;
        float offset = t->offset;
        // The triggers are already cleared, so one that an exit hook sets again survives for a
        // later transition.
        if (!exitCurrent()) return;
        Enter(destination, offset);
        return;
    }

    auto& list = hooks_[static_cast<size_t>(current_)];
    if (list.empty()) return;  // most states have no hooks; spare them the state's info
    AnimatorStateInfo info = InfoOf(current_);
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->OnStateUpdate(*this, info, 0);
        if (!StillHere(serial)) return;
    }
}

// ---- controller data ------------------------------------------------------------------------------

bool AnimatorStateInfo::IsName(std::string_view name) const {
    int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

int AnimatorController::FindState(std::string_view stateName) const {
    return FindStateByHash(Animator::StringToHash(stateName));
}

// Returns the first state with this hash, or -1, which StateDef turns into null.
int AnimatorController::FindStateByHash(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

const AnimatorParameterDef* AnimatorController::FindParameter(std::string_view paramName) const {
    for (const AnimatorParameterDef& p : parameters)
        if (p.name == paramName) return &p;
    return nullptr;
}

// Lists clips in order of first use, compared by pointer. The pointers do not own the clips; the
// controller's states keep them alive.
std::vector<const AnimationClip*> AnimatorController::Clips() const {
    std::vector<const AnimationClip*> out;
    for (const AnimatorStateDef& s : states)
        if (s.clip && std::find(out.begin(), out.end(), s.clip.get()) == out.end())
            out.push_back(s.clip.get());
    return out;
}

const HookField* HookKind::FindField(std::string_view field) const {
    for (const HookField& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

namespace {
std::vector<HookKind>& HookKinds() {
    // Built on first use, so kinds can be registered from static initialisers in any order.
    static std::vector<HookKind> kinds;
    return kinds;
}
}  // namespace

void StateHookKinds::Add(HookKind kind) {
    for (HookKind& k : HookKinds())
        if (k.name == kind.name) {
            k = std::move(kind);
            return;
        }
    HookKinds().push_back(std::move(kind));
}

// The pointer refers into the registry's vector, so a later Add may move the kind or replace its
// contents; look it up again rather than keeping it.
const HookKind* StateHookKinds::Find(std::string_view name) {
    for (const HookKind& k : HookKinds())
        if (k.name == name) return &k;
    return nullptr;
}

}  // namespace dm
