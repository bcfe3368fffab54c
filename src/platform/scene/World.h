#pragma once
// The engine: owns the scene objects, runs the frame, loads scenes, clones templates and keeps time.
//
// The frame, in this order (World::Step is the one place it is written down):
//   1. input             engine hooks for FramePhase::Input
//   2. first ticks       Start of behaviours that have not started yet
//   3. per-frame ticks   Update
//   4. animators         engine hooks for FramePhase::Animate (state hooks, animation events)
//   5. timed routines    routines and repeating calls that are due
//   6. late ticks        LateUpdate
//   7. trigger contacts  engine hooks for FramePhase::Triggers
//   8. render            engine hooks for FramePhase::Render
//   9. end of frame      routines waiting for the end of the frame
//  10. clean-up          deferred destruction, then a requested scene load

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Random.h"
#include "platform/base/WallClock.h"
#include "platform/scene/Object.h"

namespace dm {

class PrefStore;

struct Time {
    float timeScale = 1;  // 0 stops game time
    float deltaTime = 0;  // scaled step of this frame
    float unscaledDeltaTime = 0;
    double time = 0;  // scaled game clock
    double unscaledTime = 0;
    uint64_t frameCount = 0;
    int targetFrameRate = 60;
    float fixedStep = 1.0f / 60.0f;  // the step of headless runs
};

enum class FramePhase { Input, Animate, Triggers, Render };

// An engine subsystem (input, animators, physics, rendering) that runs in one phase of the frame.
class FrameHook {
public:
    virtual ~FrameHook() = default;
    virtual void RunPhase(FramePhase phase) = 0;
};

// An engine subsystem that lives as long as its world (physics, animators, rendering, audio, input).
// Made on first request by World::Service<T>(), which constructs T from the World.
class WorldService {
public:
    virtual ~WorldService() = default;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that engine-wide facades (the pool, the registry's look-ups, saved data) work in: the
    // newest world still alive. A scratch world (a content check) hands it back when it ends.
    // Components reach their own world through world(); this is for static calls with nothing at hand.
    static World* Current() { return current_; }

    // Objects.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // A fresh copy of a tree; references inside the tree point into the copy.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, Vec3 position, Quat rotation);
    // Destruction happens at the end of the frame.
    void Destroy(SceneObject* obj);
    void Destroy(Component* c);
    void DontDestroyOnLoad(SceneObject* obj);

    // Templates: trees kept outside the scene, never ticked, found only by these calls.
    SceneObject* CreateTemplate(std::string name);
    SceneObject* FindTemplate(std::string_view name) const;
    // Builds a named template on first request (content files register here).
    void SetTemplateSource(std::function<SceneObject*(World&, std::string_view)> source) {
        templateSource_ = std::move(source);
    }
    SceneObject* GetTemplate(std::string_view name);

    // Scenes.
    using SceneBuilder = std::function<bool(World&)>;
    void RegisterScene(std::string name, SceneBuilder builder);
    // Scenes not registered in code are asked of this source (content files).
    void SetSceneSource(std::function<bool(World&, std::string_view)> source) {
        sceneSource_ = std::move(source);
    }
    void LoadScene(std::string name);  // at the end of this frame
    // Loads at once; for start-up and tests. False when the scene is unknown or failed to build.
    bool LoadSceneNow(std::string_view name);
    const std::string& activeScene() const { return activeScene_; }
    // Called after every scene load.
    void OnSceneLoaded(std::function<void()> fn) { sceneLoadedHandlers_.push_back(std::move(fn)); }

    // Assets that nothing references any more: asset libraries register how to drop theirs.
    void OnUnloadUnusedAssets(std::function<void()> fn) { unloadHandlers_.push_back(std::move(fn)); }
    void UnloadUnusedAssets();
    // Hands freed heap memory back to the system.
    void CollectMemory();
    int unloadUnusedAssetsCalls() const { return unloadCalls_; }
    int collectMemoryCalls() const { return collectCalls_; }

    // Finding objects; only active ones, as in play. By tag, the first found is the one tagged first.
    SceneObject* Find(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    void FindObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_)
            if (!o->template_ && (includeInactive || o->activeInHierarchy()))
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& o : objects_)
            if (!o->template_ && (includeInactive || o->activeInHierarchy())) o->GetComponents(out);
    }
    const std::vector<SceneObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }

    // The frame.
    void Step(float unscaledDelta);
    void StepFixed() { Step(time_.fixedStep); }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void AddHook(FrameHook* hook) { hooks_.push_back(hook); }
    void RemoveHook(FrameHook* hook);

    // Services.
    Random& random() { return random_; }
    WallClock& clock() { return clock_; }
    PrefStore& prefs() { return *prefs_; }
    void SetPrefs(PrefStore* prefs);

    // The world's one T, made on first request. Services outlive every object of the world and go in
    // reverse order of completed construction, so each outlives the services made after it; one that
    // T's constructor asks for is completed first, and so outlives T.
    template <class T>
    T& Service() {
        size_t id = ServiceId<T>();
        if (services_.size() <= id) services_.resize(id + 1);
        if (!services_[id]) {
            auto made = std::make_unique<T>(*this);
            services_[id] = std::move(made);
            serviceOrder_.push_back(id);
        }
        return static_cast<T&>(*services_[id]);
    }
    // The world's T if it has been made, else null.
    template <class T>
    T* FindService() const {
        size_t id = ServiceId<T>();
        return id < services_.size() ? static_cast<T*>(services_[id].get()) : nullptr;
    }

    // An exception that ends a routine is reported in the log with the routine's behaviour (its kind
    // and its object's name), and then handed to this stop. Debug builds stop the game there, where
    // the fault is fresh; release builds go on without that routine. Tests set their own; the
    // previous one is returned.
    using RoutineFailureStop = void (*)(std::string_view report);
    static RoutineFailureStop SetRoutineFailureStop(RoutineFailureStop stop);

    // Groups object creation so that hooks run once the whole tree exists.
    class Batch {
    public:
        explicit Batch(World& w) : w_(w) { ++w_.batchDepth_; }
        ~Batch() { w_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        World& w_;
    };

private:
    friend class SceneObject;
    friend class ObjectTag;
    friend class Behaviour;
    struct RoutineEntry;
    struct InvokeEntry;

    SceneObject* NewObject(std::string name, SceneObject* parent, bool asTemplate);
    void Register(SceneObject* obj);
    void AddRoot(SceneObject* obj);
    void RemoveRoot(SceneObject* obj);
    // The tag index: every object of the scene (templates are not) that has a tag, filed under it.
    void FileUnderTag(SceneObject& obj);
    void UnfileFromTag(SceneObject& obj);
    void SetTemplate(SceneObject& top, bool asTemplate);
    void EndBatch();
    void ComponentAttached(SceneObject& obj, Component& c);
    // Delivers Awake, OnEnable and OnDisable to match the active flags below obj.
    void RefreshActivation(SceneObject& obj);
    void RefreshBehaviour(Behaviour& b, bool objectActive);
    void Disable(Behaviour& b);
    void DestroyNow(SceneObject* obj);
    void DestroyComponentNow(Component* c);
    void FlushDestruction();
    void PerformSceneLoad(std::string name);
    void RunHooks(FramePhase phase);
    void RunFirstTicks();
    void RunRoutines(WaitKind kind);
    void RunInvokes();
    void Compact();

    // Routines.
    RoutineId StartRoutine(Behaviour& owner, Routine r);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Behaviour& owner);
    void ResumeRoutine(RoutineEntry& e);
    void ScheduleRoutine(RoutineEntry& e);
    void AddInvoke(Behaviour& owner, std::function<void()> fn, float delay, float interval);
    void CancelInvokesOf(const Behaviour& owner);

    static size_t NextServiceId() {
        static size_t next = 0;
        return next++;
    }
    template <class T>
    static size_t ServiceId() {
        static const size_t id = NextServiceId();
        return id;
    }

    static inline World* current_ = nullptr;
    static std::vector<World*>& LiveWorlds();
    std::vector<std::unique_ptr<WorldService>> services_;  // by type id
    std::vector<size_t> serviceOrder_;                     // type ids in order of completed construction

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> templates_;
    std::vector<std::vector<SceneObject*>> tagged_;  // by tag number, in order of tagging
    std::vector<Handle> behaviours_;                 // tick list, in order of first enable
    std::vector<Handle> startQueue_;
    std::vector<Handle> destroyQueue_;
    std::vector<Handle> destroyComponentQueue_;
    std::vector<Handle> batchRoots_;      // objects whose hooks wait for the batch to end
    std::vector<Handle> activationWalk_;  // RefreshActivation's stack, kept to walk without allocating
    int batchDepth_ = 0;
    bool compactNeeded_ = false;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<RoutineEntry>> spareRoutines_;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    uint64_t nextRoutineId_ = 1;

    std::vector<std::pair<std::string, SceneBuilder>> scenes_;
    std::function<bool(World&, std::string_view)> sceneSource_;
    std::function<SceneObject*(World&, std::string_view)> templateSource_;
    std::vector<std::function<void()>> sceneLoadedHandlers_;
    std::vector<std::function<void()>> unloadHandlers_;
    int unloadCalls_ = 0;
    int collectCalls_ = 0;
    std::string activeScene_;
    std::string pendingScene_;
    bool scenePending_ = false;

    std::vector<FrameHook*> hooks_;
    Time time_;
    Random random_;
    WallClock clock_;
    std::unique_ptr<PrefStore> ownPrefs_;
    PrefStore* prefs_ = nullptr;
};

}  // namespace dm
