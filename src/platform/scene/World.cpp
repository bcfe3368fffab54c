/*
 * Keeps the objects of a world and drives them: creating, copying, activating, destroying, scene
 * changes and the frame itself. Changes of activity end up in RefreshBehaviour, which compares the
 * wanted state with live_ and calls the hooks; inside a Batch they are queued in batchRoots_ and
 * settled when the outermost one ends. Destroy only queues, and FlushDestruction does the work.
 * Step runs the phases of a frame in a fixed order, then flushes destruction, performs a pending
 * scene load and compacts the behaviour list. Hooks may free nearly anything, so queues and walks
 * hold handles and look them up again after each hook.
 */
#include "platform/scene/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/base/Log.h"
#include "platform/save/MemoryPrefStore.h"

namespace dm {

// One started coroutine. The entry owns the frame in co and lives on the heap, so a pointer to it
// stays good when a resumed routine starts another and routines_ grows.
struct World::RoutineEntry {
    RoutineId id;
    Handle owner;
    Routine::Handle co;
    // In scaled game time; looked at only for a wait of WaitKind::Seconds.
    double wakeTime = 0;
    // The first frameCount in which the routine may be resumed.
    uint64_t readyFrame = 0;
    WaitKind wait = WaitKind::None;
    // True while resume() is on the stack; the coroutine frame must not be destroyed then.
    bool running = false;
    // Only a mark: the entry keeps its place in routines_ until the sweep at the end of
    // RunRoutines.
    bool finished = false;
};

// A delayed or repeating call. Cancelling only marks it, so indexes hold while RunInvokes walks
// the list; the entry is erased at the end of that pass.
struct World::InvokeEntry {
    Handle owner;
    std::function<void()> fn;
    double next = 0;
    float interval = 0;
    bool repeat = false;
    bool cancelled = false;
};

namespace {
// The cast is unchecked, so pass only handles taken from a behaviour. Null means the behaviour is
// gone.
Behaviour* AsBehaviour(Handle h) {
    return static_cast<Behaviour*>(EntityTable::Get(h));
}
}  // namespace

std::vector<World*>& World::LiveWorlds() {
    static std::vector<World*> worlds;  // in order of construction
    return worlds;
}

// A new world becomes the current one and uses an in-memory preference store of its own until
// SetPrefs names another.
World::World() : ownPrefs_(std::make_unique<MemoryPrefStore>()), prefs_(ownPrefs_.get()) {
    LiveWorlds().push_back(this);
    current_ = this;
}

World::~World() {
    // The hooks of the tear-down below run in this world, whichever world was current.
    current_ = this;
    // Tear down with the usual hooks so that behaviours can let go of what they hold.
    scenePending_ = false;
    for (SceneObject* r : std::vector<SceneObject*>(roots_))
        Destroy(r);
    for (SceneObject* t : std::vector<SceneObject*>(templates_))
        Destroy(t);
    // Runs until both queues are empty, so objects and components that the hooks queue meanwhile
    // go too.
    FlushDestruction();
    // A routine stopped earlier may already have lost its frame, hence the check for an empty co.
    for (auto& e : routines_)
        if (e->co) e->co.destroy();
    routines_.clear();
    invokes_.clear();
    // Services go last, after everything that may call them. One may still look for another as it goes.
    while (!serviceOrder_.empty()) {
        // Last in the order goes first. The id is popped before the reset, so a change to the
        // order made from a service's destructor does not upset this loop.
        size_t id = serviceOrder_.back();
        serviceOrder_.pop_back();
        services_[id].reset();
    }
    std::erase(LiveWorlds(), this);
    // The newest world still alive takes over, which need not be the one that was current before.
    current_ = LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

// Null goes back to the world's own store. A store passed in is not owned here and must outlive
// its use.
void World::SetPrefs(PrefStore* prefs) {
    prefs_ = prefs ? prefs : ownPrefs_.get();
}

// ---- objects ---------------------------------------------------------------------------------

SceneObject* World::NewObject(std::string name, SceneObject* parent, bool asTemplate) {
    std::unique_ptr<SceneObject> owned(new SceneObject(*this));
    SceneObject* obj = owned.get();
    obj->name = std::move(name);
    obj->handle_ = EntityTable::Allocate(obj);
    // The object's index in objects_, which lets DestroyNow remove it without a search. It must be
    // kept right whenever an entry moves.
    obj->slot_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (parent) {
        obj->parent_ = parent;
        // A whole tree shares one template flag, so under a parent the parent's flag counts and
        // asTemplate is ignored.
        obj->template_ = parent->template_;
        parent->children_.push_back(obj);
    } else if (asTemplate) {
        obj->template_ = true;
        templates_.push_back(obj);
    } else {
        roots_.push_back(obj);
    }
    return obj;
}

// Outside a batch nothing needs refreshing: the object has no components yet, and each one
// attached later is handled by ComponentAttached.
SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    SceneObject* obj = NewObject(std::move(name), parent, false);
    if (batchDepth_ > 0) batchRoots_.push_back(obj->handle_);
    return obj;
}

SceneObject* World::CreateTemplate(std::string name) {
    return NewObject(std::move(name), nullptr, true);
}

SceneObject* World::FindTemplate(std::string_view name) const {
    for (SceneObject* t : templates_)
        if (t->name == name && !t->destroyPending_) return t;
    return nullptr;
}

// A template on its way out is not found, so the source is asked for a new one even while the old
// is still in the list.
SceneObject* World::GetTemplate(std::string_view name) {
    if (SceneObject* t = FindTemplate(name)) return t;
    return templateSource_ ? templateSource_(*this, name) : nullptr;
}

// Copies a whole tree and returns the root of the copy. The batch holds back Awake and OnEnable
// until the tree is complete, or longer if the caller has a batch open.
SceneObject* World::Instantiate(const SceneObject& original, SceneObject* parent) {
    Batch batch(*this);
    std::vector<const SceneObject*> source;
    std::vector<SceneObject*> copies;
    std::vector<std::pair<Handle, Handle>> remap;

    // First every object and every component of the copy gets its identity, so that references
    // to any part of the tree, earlier or later, can be pointed into the copy.
    source.push_back(&original);
    // The list grows while it is walked, which gives breadth-first order: a root with children A
    // and B, and C under A, comes out as root, A, B, C.
    for (size_t i = 0; i < source.size(); ++i)
        for (SceneObject* ch : source[i]->children_)
            source.push_back(ch);
    for (size_t i = 0; i < source.size(); ++i) {
        const SceneObject* s = source[i];
        SceneObject* p = i == 0 ? parent : nullptr;
        if (i > 0) {
            // source and copies share their indexes, and a parent comes before its children, so
            // its copy exists by now. For C above, the parent A is found at 1 and copies[1]
            // becomes the new parent.
            auto it = std::find(source.begin(), source.end(), s->parent_);
            p = copies[static_cast<size_t>(it - source.begin())];
        }
        SceneObject* d = NewObject(s->name, p, false);
        d->tag = s->tag;
        d->layer = s->layer;
        d->activeSelf_ = s->activeSelf_;
        d->localPosition = s->localPosition;
        d->localRotation = s->localRotation;
        d->localScale = s->localScale;
        copies.push_back(d);
        remap.emplace_back(s->handle_, d->handle_);
    }
    std::vector<Handle> reserved;
    for (const SceneObject* s : source)
        for (auto& c : s->components_) {
            // The handle is given out with nothing behind it yet; Bind fills it in once the clone
            // exists.
            reserved.push_back(EntityTable::Allocate(nullptr));
            remap.emplace_back(c->handle_, reserved.back());
        }

    // Set only while the clones are made. The loop below visits components in the same order as
    // the one that reserved the handles, so k picks the matching handle.
    CloneRemap::active_ = &remap;
    size_t k = 0;
    for (size_t i = 0; i < source.size(); ++i)
        for (auto& c : source[i]->components_) {
            std::unique_ptr<Component> copy = c->Clone();
            copy->handle_ = reserved[k++];
            EntityTable::Bind(copy->handle_, copy.get());
            // Attach leaves the reserved handle as it is, and with the batch open it runs no
            // hooks.
            copies[i]->Attach(std::move(copy));
        }
    CloneRemap::active_ = nullptr;

    // The root is enough, since the refresh walks down to its descendants.
    batchRoots_.push_back(copies[0]->handle_);
    return copies[0];
}

// The outer batch keeps the hooks waiting until position and rotation are set, so Awake already
// sees the final place.
SceneObject* World::Instantiate(const SceneObject& original, Vec3 position, Quat rotation) {
    Batch batch(*this);
    SceneObject* copy = Instantiate(original, nullptr);
    copy->localPosition = position;
    copy->localRotation = rotation;
    return copy;
}

// Only the outermost batch does the work. The depth is 0 again before any hook runs, so what a
// hook changes takes effect at once unless it opens a batch itself.
void World::EndBatch() {
    if (--batchDepth_ > 0) return;
    // Hooks may create more objects; those are handled as they come.
    while (!batchRoots_.empty()) {
        // Taken out first, because hooks may add to batchRoots_ or end a batch of their own, which
        // empties it. An object queued twice does no harm: the second refresh finds nothing left
        // to change.
        std::vector<Handle> pending;
        pending.swap(batchRoots_);
        for (Handle h : pending)
            if (auto* o = static_cast<SceneObject*>(EntityTable::Get(h))) RefreshActivation(*o);
    }
}

// Only the new behaviour is refreshed, as attaching it changes nothing for its neighbours. Inside
// a template no hook runs at all.
void World::ComponentAttached(SceneObject& obj, Component& c) {
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b || obj.template_) return;
    if (batchDepth_ > 0)
        batchRoots_.push_back(obj.handle_);
    else
        RefreshBehaviour(*b, obj.activeInHierarchy());
}

void World::RefreshActivation(SceneObject& top) {
    // Depth first, parents before children. The hooks may reparent, add or remove objects, so the
    // walk goes over handles of the children as they were when their parent was reached, not over the
    // live child lists. Hooks that start walks of their own stack them above this one's.
    const size_t base = activationWalk_.size();
    activationWalk_.push_back(top.handle_);
    while (activationWalk_.size() > base) {
        Handle h = activationWalk_.back();
        activationWalk_.pop_back();
        auto* obj = static_cast<SceneObject*>(EntityTable::Get(h));
        if (!obj) continue;
        // Walked by index, with the handle checked each turn: a hook may change the component list
        // or free the object.
        for (size_t i = 0; i < obj->components_.size() && EntityTable::Get(h); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(obj->components_[i].get()))
                RefreshBehaviour(*b, obj->activeInHierarchy());
        if (!EntityTable::Get(h)) continue;
        // Pushed last to first, so that the first child is on top: for children A and B, A and all
        // below it are done before B.
        for (auto it = obj->children_.rbegin(); it != obj->children_.rend(); ++it)
            activationWalk_.push_back((*it)->handle_);
    }
}

// Brings one behaviour in line with its state. Awake comes once, when the object is first active,
// even if the behaviour is disabled; OnEnable and OnDisable follow each change of live_. The
// caller must not count on b still existing afterwards.
void World::RefreshBehaviour(Behaviour& b, bool objectActive) {
    Handle h = b.handle_;
    if (objectActive && !b.awakened_) {
        b.awakened_ = true;
        b.Awake();
        if (!EntityTable::Get(h)) return;
    }
    // Worked out afresh rather than from objectActive, since Awake may have switched the object or
    // the behaviour off.
    bool shouldLive = b.awakened_ && b.enabled_ && b.object().activeInHierarchy();
    if (shouldLive && !b.live_) {
        // Set before the hooks, so a refresh started from inside them sees the new state and does
        // not enable it twice.
        b.live_ = true;
        // A disabled behaviour stays in the list until Compact, so one enabled again in the same
        // frame may still be there; a second entry would tick it twice.
        if (!b.listed_) {
            b.listed_ = true;
            behaviours_.push_back(h);
        }
        // Start comes once in a lifetime. startQueued_ stops a second entry when the behaviour
        // goes off and on before its first tick.
        if (!b.started_ && !b.startQueued_) {
            b.startQueued_ = true;
            startQueue_.push_back(h);
        }
        b.JoinServices();
        b.OnEnable();
    } else if (!shouldLive && b.live_) {
        Disable(b);
    }
}

// Turns a live behaviour off. Its routines and pending calls end for good and do not resume when
// it is enabled again. b may be freed by the time this returns, so callers check its handle before
// touching it.
void World::Disable(Behaviour& b) {
    b.live_ = false;
    StopRoutinesOf(b);
    CancelInvokesOf(b);
    compactNeeded_ = true;
    // Out of the services first: OnDisable may go as far as loading a scene, which frees the component.
    b.LeaveServices();
    b.OnDisable();
}

// Until the flush the object goes on running and can still be found. A second call does nothing.
void World::Destroy(SceneObject* obj) {
    if (!obj || obj->destroyPending_) return;
    obj->destroyPending_ = true;
    destroyQueue_.push_back(obj->handle_);
}

// Queuing a component twice is harmless: by the second entry its handle no longer leads anywhere.
void World::Destroy(Component* c) {
    if (c) destroyComponentQueue_.push_back(c->handle());
}

// Marks the root, because scene loading looks at roots only; the whole tree around obj is kept
// with it.
void World::DontDestroyOnLoad(SceneObject* obj) {
    if (obj) obj->root().persistent_ = true;
}

namespace {
// Searched from the back: an object just added (a pooled instance going out again) is found at once.
void EraseOne(std::vector<SceneObject*>& list, SceneObject* obj) {
    auto it = std::find(list.rbegin(), list.rend(), obj);
    // base() of a reverse iterator points one past its element, hence the step. In A, B, C with B
    // found, it.base() is C and next(it).base() is B.
    if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

// Takes the object out of whichever list holds it: its parent's children, the templates or the
// roots. Afterwards it is in none, so the caller must file it again or free it.
void World::RemoveRoot(SceneObject* obj) {
    if (obj->parent_) {
        EraseOne(obj->parent_->children_, obj);
        obj->parent_ = nullptr;
    } else if (obj->template_) {
        EraseOne(templates_, obj);
    } else {
        EraseOne(roots_, obj);
    }
}

// The whole tree goes with it: a template's parts are template, a scene object's parts are not.
void World::SetTemplate(SceneObject& top, bool asTemplate) {
    std::vector<SceneObject*> tree{&top};
    for (size_t i = 0; i < tree.size(); ++i) {
        SceneObject& o = *tree[i];
        tree.insert(tree.end(), o.children_.begin(), o.children_.end());
        if (o.template_ == asTemplate) continue;
        // The order matters: both filing calls skip templates. Unfiling has to see the old flag
        // and filing the new one, so a tree turned into a template leaves the tag lists and one
        // turned back enters them.
        UnfileFromTag(o);
        o.template_ = asTemplate;
        FileUnderTag(o);
    }
}

// The counterpart of RemoveRoot for an object without a parent. The template flag decides the
// list, so a part taken out of a template becomes a template of its own.
void World::AddRoot(SceneObject* obj) {
    if (obj->template_)
        templates_.push_back(obj);
    else
        roots_.push_back(obj);
}

// Frees an object with everything below it. The tree is noted as handles because hooks run before
// anything is freed and may themselves destroy parts of it.
void World::DestroyNow(SceneObject* obj) {
    Handle h = obj->handle_;
    // Disable hooks first, for the whole tree, then destroy hooks.
    std::vector<Handle> tree{h};
    for (size_t i = 0; i < tree.size(); ++i)
        if (auto* o = static_cast<SceneObject*>(EntityTable::Get(tree[i])))
            for (SceneObject* ch : o->children_)
                tree.push_back(ch->handle_);
    for (Handle oh : tree)
        if (auto* o = static_cast<SceneObject*>(EntityTable::Get(oh)))
            for (size_t i = 0; i < o->components_.size(); ++i)
                if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()); b && b->live_) Disable(*b);
    for (Handle oh : tree)
        if (auto* o = static_cast<SceneObject*>(EntityTable::Get(oh)))
            for (size_t i = 0; i < o->components_.size(); ++i)
                if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()); b && b->awakened_) {
                    // Cleared before the call, so OnDestroy runs once even if the hook leads back
                    // here. A behaviour that never woke gets no OnDestroy.
                    b->awakened_ = false;
                    b->OnDestroy();
                }
    // The hooks may have freed the object already, so the pointer is looked up anew.
    obj = static_cast<SceneObject*>(EntityTable::Get(h));
    if (!obj) return;
    RemoveRoot(obj);
    compactNeeded_ = true;
    // Free children before parents; the tree list is in breadth-first order.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        auto* o = static_cast<SceneObject*>(EntityTable::Get(*it));
        if (!o) continue;
        UnfileFromTag(*o);
        // Handles are released before the memory goes, so that nothing looked up from a destructor
        // leads to a dying object.
        for (auto& c : o->components_)
            EntityTable::Release(c->handle_);
        EntityTable::Release(o->handle_);
        size_t slot = o->slot_;
        // The last object fills the gap, which frees o. With five objects and slot 2 going, the
        // one in slot 4 moves to 2 and its slot_ follows. The slot is read beforehand because o is
        // gone after the move.
        if (slot != objects_.size() - 1) {
            objects_[slot] = std::move(objects_.back());
            objects_[slot]->slot_ = slot;
        }
        objects_.pop_back();
    }
}

// Same hooks as in DestroyNow, for one component. Each may free it, so the handle is checked
// before c is touched again.
void World::DestroyComponentNow(Component* c) {
    Handle h = c->handle_;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (b->live_) Disable(*b);
        if (EntityTable::Get(h) && b->awakened_) {
            b->awakened_ = false;
            b->OnDestroy();
        }
    }
    if (!EntityTable::Get(h)) return;
    auto& list = c->object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    EntityTable::Release(h);
    compactNeeded_ = true;
    if (it != list.end()) list.erase(it);
}

// Components go before objects. Each queue is swapped out first because hooks may queue more, and
// the outer loop takes those up in turn.
void World::FlushDestruction() {
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        std::vector<Handle> comps;
        comps.swap(destroyComponentQueue_);
        for (Handle h : comps)
            if (auto* c = static_cast<Component*>(EntityTable::Get(h))) DestroyComponentNow(c);
        std::vector<Handle> objs;
        objs.swap(destroyQueue_);
        for (Handle h : objs)
            if (auto* o = static_cast<SceneObject*>(EntityTable::Get(h))) DestroyNow(o);
    }
}

// ---- finding ----------------------------------------------------------------------------------

SceneObject* World::Find(std::string_view name) const {
    // Inactive objects are not found. Destruction moves the last object into the freed slot, so
    // which of several with the same name comes first can change.
    for (auto& o : objects_)
        if (!o->template_ && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    // Find, not Id: asking for a name nobody has used must not give it a number.
    const int id = Tags::Find(tag);
    if (id == Tags::kUntagged) {
        // Nobody looks for the untagged often; they are not filed.
        for (auto& o : objects_)
            if (!o->template_ && o->tag.id() == id && o->activeInHierarchy()) return o.get();
        return nullptr;
    }
    // A tag can have a number and still no list here, if no object was filed under it or a higher
    // one. With 5 lists, tag 7 finds nothing.
    if (id < 0 || static_cast<size_t>(id) >= tagged_.size()) return nullptr;
    for (SceneObject* o : tagged_[static_cast<size_t>(id)])
        if (o->activeInHierarchy()) return o;
    return nullptr;
}

// Adds to out without clearing it. Inactive objects are left out.
void World::FindObjectsWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    const int id = Tags::Find(tag);
    if (id == Tags::kUntagged) {
        for (auto& o : objects_)
            if (!o->template_ && o->tag.id() == id && o->activeInHierarchy()) out.push_back(o.get());
        return;
    }
    if (id < 0 || static_cast<size_t>(id) >= tagged_.size()) return;
    for (SceneObject* o : tagged_[static_cast<size_t>(id)])
        if (o->activeInHierarchy()) out.push_back(o);
}

void World::FileUnderTag(SceneObject& obj) {
    const int id = obj.tag.id();
    if (obj.template_ || id == Tags::kUntagged) return;
    // Lists are made up to the number needed: tag 3 with one list present gives four, with 1 and 2
    // left empty.
    if (tagged_.size() <= static_cast<size_t>(id)) tagged_.resize(static_cast<size_t>(id) + 1);
    tagged_[static_cast<size_t>(id)].push_back(&obj);
}

void World::UnfileFromTag(SceneObject& obj) {
    const int id = obj.tag.id();
    if (obj.template_ || id == Tags::kUntagged || tagged_.size() <= static_cast<size_t>(id)) return;
    auto& list = tagged_[static_cast<size_t>(id)];
    if (auto it = std::find(list.begin(), list.end(), &obj); it != list.end()) list.erase(it);
}

// Unfiling works from the current id_, so it must come before the change and filing after it.
// Setting the same tag again keeps the object's place in its list.
ObjectTag& ObjectTag::operator=(std::string_view name) {
    const int id = Tags::Id(name);
    if (id == id_) return *this;
    World& w = owner_.world();
    w.UnfileFromTag(owner_);
    id_ = id;
    w.FileUnderTag(owner_);
    return *this;
}

// ---- scenes -----------------------------------------------------------------------------------

void World::RegisterScene(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    for (auto& [n, b] : scenes_)
        if (n == name) {
            b = std::move(builder);
            return;
        }
    scenes_.emplace_back(std::move(name), std::move(builder));
}

// Only noted here; Step loads it after the frame's destruction. Of several requests in one frame
// the last one counts.
void World::LoadScene(std::string name) {
    pendingScene_ = std::move(name);
    scenePending_ = true;
}

// Replaces the scene at once: roots not marked persistent are destroyed, hooks included, before
// the new scene is built. The pending flag is cleared first, so a load asked for by a hook,
// builder or handler stays pending.
bool World::LoadSceneNow(std::string_view name) {
    scenePending_ = false;
    FlushDestruction();
    for (SceneObject* r : std::vector<SceneObject*>(roots_))
        if (!r->persistent_) Destroy(r);
    FlushDestruction();
    activeScene_ = std::string(name);
    bool built = false;
    {
        // Closes before the handlers below run. The objects of the new scene wake together once
        // all are built, and handlers find them awake. A registered builder goes before the scene
        // source.
        Batch batch(*this);
        auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.first == name; });
        if (it != scenes_.end())
            built = it->second(*this);
        else if (sceneSource_)
            built = sceneSource_(*this, name);
    }
    // A failed load still leaves the old scene gone and the new name active, and the handlers run
    // all the same.
    if (!built) Log::Error("scene \"" + std::string(name) + "\" could not be loaded");
    // A handler may register more handlers, which moves the list; call a copy.
    for (size_t i = 0; i < sceneLoadedHandlers_.size(); ++i) {
        auto fn = sceneLoadedHandlers_[i];
        fn();
    }
    return built;
}

// The name is copied: the new scene may ask for another load, which overwrites the pending one.
void World::PerformSceneLoad(std::string name) {
    LoadSceneNow(name);
}

void World::UnloadUnusedAssets() {
    ++unloadCalls_;
    for (size_t i = 0; i < unloadHandlers_.size(); ++i) {
        auto fn = unloadHandlers_[i];
        fn();
    }
}

void World::CollectMemory() {
    ++collectCalls_;
#if defined(__GLIBC__)
    // Hands free heap memory back to the system; without glibc the call is only counted.
    malloc_trim(0);
#endif
}

// ---- the frame --------------------------------------------------------------------------------

void World::RemoveHook(FrameHook* hook) {
    std::erase(hooks_, hook);
}

void World::RunHooks(FramePhase phase) {
    for (size_t i = 0; i < hooks_.size(); ++i)
        hooks_[i]->RunPhase(phase);
}

void World::Step(float unscaledDelta) {
    time_.frameCount++;
    time_.unscaledDeltaTime = unscaledDelta;
    // With timeScale 0.5 a frame of 0.02 s counts as 0.01. At 0 frames still run, but time_.time
    // stands still, so delayed calls and waits in seconds make no progress.
    time_.deltaTime = unscaledDelta * time_.timeScale;
    time_.unscaledTime += static_cast<double>(unscaledDelta);
    time_.time += static_cast<double>(time_.deltaTime);

    RunHooks(FramePhase::Input);
    // Before the updates, so that a behaviour has had its Start by its first Update.
    RunFirstTicks();
    // Behaviours enabled during a walk are ticked from the next frame on.
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
        if (Behaviour* b = AsBehaviour(behaviours_[i]); b && b->live_ && b->started_) b->Update();
    RunHooks(FramePhase::Animate);
    RunInvokes();
    // Despite the argument this pass also resumes routines waiting for the next frame; only
    // end-of-frame waits are left for the later pass.
    RunRoutines(WaitKind::Seconds);
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
        if (Behaviour* b = AsBehaviour(behaviours_[i]); b && b->live_ && b->started_) b->LateUpdate();
    RunHooks(FramePhase::Triggers);
    RunHooks(FramePhase::Render);
    RunRoutines(WaitKind::EndOfFrame);

    // Nothing is ticking any more, so objects can be freed and the scene replaced. Compact comes
    // last, to drop what both have left in the behaviour list.
    FlushDestruction();
    if (scenePending_) PerformSceneLoad(pendingScene_);
    Compact();
}

void World::RunFirstTicks() {
    // Starts may enable more behaviours; they start in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = AsBehaviour(startQueue_[i]);
        if (!b) continue;
        // Cleared even if the behaviour is off now, so that enabling it later queues it again.
        b->startQueued_ = false;
        if (b->live_ && !b->started_) {
            b->started_ = true;
            b->Start();
        }
    }
    startQueue_.clear();
}

// Drops dead and disabled behaviours and keeps the order of the rest. Clearing listed_ lets a
// disabled one join again later, then at the end of the list.
void World::Compact() {
    if (!compactNeeded_) return;
    compactNeeded_ = false;
    std::erase_if(behaviours_, [](Handle h) {
        Behaviour* b = AsBehaviour(h);
        if (!b) return true;
        if (b->live_) return false;
        b->listed_ = false;
        return true;
    });
}

// ---- routines and repeating calls -------------------------------------------------------------

RoutineId World::StartRoutine(Behaviour& owner, Routine r) {
    // A routine needs a live owner: one that is off has already had its routines stopped and would
    // not stop this one.
    if (!owner.live_) return {};
    // Entries of finished routines are used again, so that starting one allocates nothing.
    std::unique_ptr<RoutineEntry> entry;
    if (spareRoutines_.empty()) {
        entry = std::make_unique<RoutineEntry>();
    } else {
        entry = std::move(spareRoutines_.back());
        spareRoutines_.pop_back();
        *entry = RoutineEntry{};
    }
    RoutineEntry* e = entry.get();
    e->id = RoutineId{nextRoutineId_++};
    e->owner = owner.handle_;
    e->co = r.Release();
    if (!e->co) return {};
    // Listed before the first resume, so the routine can be stopped from inside its own first
    // stretch. That stretch runs within this call, up to the first wait.
    routines_.push_back(std::move(entry));
    ResumeRoutine(*e);
    RoutineId id = e->id;
    // finished without done means the routine stopped itself while running; it is suspended now,
    // so its frame can go. The entry waits for the sweep in RunRoutines.
    if (e->finished || e->co.done()) {
        e->finished = true;
        e->co.destroy();
        e->co = {};
        return id;
    }
    ScheduleRoutine(*e);
    return id;
}

namespace {
#ifdef NDEBUG
// Null means that a failure is only logged. Shared by all worlds.
World::RoutineFailureStop routineFailureStop = nullptr;
#else
void StopTheGame(std::string_view report) {
    std::fprintf(stderr, "stopped (debug build): %.*s\n", static_cast<int>(report.size()), report.data());
    std::abort();
}
World::RoutineFailureStop routineFailureStop = StopTheGame;
#endif
}  // namespace

// Returns the previous handler, so that a caller can put it back.
World::RoutineFailureStop World::SetRoutineFailureStop(RoutineFailureStop stop) {
    return std::exchange(routineFailureStop, stop);
}

// Runs the routine to its next wait or its end. An exception is taken from the promise and
// reported here, so it does not escape into the frame loop; callers learn of the end through
// done().
void World::ResumeRoutine(RoutineEntry& e) {
    e.running = true;
    e.co.resume();
    e.running = false;
    std::exception_ptr failure = std::exchange(e.co.promise().failure, nullptr);
    if (!failure) return;
    std::string what = "an exception of an unknown type";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& x) {
        what = x.what();
    } catch (...) {
    }
    // Looked up by handle, since the owner may have been destroyed while the routine ran.
    const Behaviour* owner = AsBehaviour(e.owner);
    std::string report = "a routine of " +
                         (owner ? std::string(owner->KindName()) + " on \"" + owner->object().name + "\""
                                : std::string("a destroyed behaviour")) +
                         " stopped on an exception: " + what;
    Log::Error(report);
    if (routineFailureStop) routineFailureStop(report);
}

// Turns the wait left in the promise into a schedule. In frame 10 at time 2.0, a wait of 0.5 s
// gives readyFrame 11 and wakeTime 2.5, while a wait for the frame's end gives readyFrame 10.
void World::ScheduleRoutine(RoutineEntry& e) {
    auto& p = e.co.promise();
    e.wait = p.wait == WaitKind::None ? WaitKind::NextFrame : p.wait;
    // A wait of any length lasts at least until the next frame, except a wait for this frame's end.
    e.readyFrame = e.wait == WaitKind::EndOfFrame ? time_.frameCount : time_.frameCount + 1;
    e.wakeTime = time_.time + p.seconds;
    // Reset, so that a later suspension without a wait of its own counts as one frame rather than
    // repeating this one.
    p.wait = WaitKind::None;
    p.seconds = 0;
}

void World::RunRoutines(WaitKind pass) {
    // The count is fixed first: a routine started during the pass has already run its first
    // stretch. Each entry is visited once, so one that waits for the frame's end again during that
    // pass resumes in the next frame.
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->finished || time_.frameCount < e->readyFrame) continue;
        if (pass == WaitKind::EndOfFrame ? e->wait != WaitKind::EndOfFrame : e->wait == WaitKind::EndOfFrame)
            continue;
        if (e->wait == WaitKind::Seconds && time_.time < e->wakeTime) continue;
        Behaviour* owner = AsBehaviour(e->owner);
        if (!owner || !owner->live_) {
            e->finished = true;
            continue;
        }
        ResumeRoutine(*e);
        if (e->finished || e->co.done())
            e->finished = true;
        else
            ScheduleRoutine(*e);
    }
    // Finished entries go to the spare list and the rest close up in order: with b finished in a,
    // b, c, c moves to index 1 and two remain. This waits until after the loop, which goes by
    // index.
    size_t kept = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
        std::unique_ptr<RoutineEntry>& e = routines_[i];
        if (e->finished) {
            if (e->co) e->co.destroy();
            e->co = {};
            spareRoutines_.push_back(std::move(e));
        } else {
            if (kept != i) routines_[kept] = std::move(e);
            ++kept;
        }
    }
    routines_.resize(kept);
}

void World::StopRoutine(RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id && !e->finished) {
            e->finished = true;
            // A routine that stops itself is freed once it is suspended again.
            if (!e->running) {
                e->co.destroy();
                e->co = {};
            }
        }
}

void World::StopRoutinesOf(const Behaviour& owner) {
    for (auto& e : routines_)
        if (e->owner == owner.handle_ && !e->finished) StopRoutine(e->id);
}

// Dropped without notice if the owner is not live. An interval of 0 or less means a single call.
void World::AddInvoke(Behaviour& owner, std::function<void()> fn, float delay, float interval) {
    if (!owner.live_) return;
    auto e = std::make_unique<InvokeEntry>();
    e->owner = owner.handle_;
    e->fn = std::move(fn);
    e->next = time_.time + static_cast<double>(delay);
    e->interval = interval;
    e->repeat = interval > 0;
    invokes_.push_back(std::move(e));
}

void World::CancelInvokesOf(const Behaviour& owner) {
    for (auto& e : invokes_)
        if (e->owner == owner.handle_) e->cancelled = true;
}

void World::RunInvokes() {
    // Calls added during the pass wait for the next one, even with no delay.
    for (size_t i = 0, n = invokes_.size(); i < n; ++i) {
        InvokeEntry* e = invokes_[i].get();
        if (e->cancelled || time_.time < e->next) continue;
        Behaviour* owner = AsBehaviour(e->owner);
        if (!owner || !owner->live_) {
            e->cancelled = true;
            continue;
        }
        // Counted from the due time, not from now, so the rhythm does not drift. Due at 1.0 with
        // interval 0.1 and a frame at 1.25, it runs once and is next due at 1.1, so it catches up
        // by one call a frame.
        if (e->repeat)
            e->next += static_cast<double>(e->interval);
        else
            e->cancelled = true;
        auto fn = e->fn;  // the call may cancel (and so release) its own entry
        fn();
    }
    std::erase_if(invokes_, [](const std::unique_ptr<InvokeEntry>& e) { return e->cancelled; });
}

// ---- objects and behaviours -------------------------------------------------------------------

World& Component::world() const {
    return object_->world();
}

void Behaviour::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Before it is attached, or inside a template, only the flag changes; Attach or leaving the
    // template brings the hooks later.
    if (!object_ || object_->template_) return;
    World& w = object_->world();
    if (w.batchDepth_ > 0)
        w.batchRoots_.push_back(object_->handle());
    else
        w.RefreshBehaviour(*this, object_->activeInHierarchy());
}

RoutineId Behaviour::StartRoutine(Routine r) {
    return world().StartRoutine(*this, std::move(r));
}
void Behaviour::StopRoutine(RoutineId id) {
    world().StopRoutine(id);
}
void Behaviour::StopAllRoutines() {
    world().StopRoutinesOf(*this);
}
void Behaviour::InvokeRepeating(std::function<void()> fn, float delay, float interval) {
    world().AddInvoke(*this, std::move(fn), delay, interval);
}
void Behaviour::Invoke(std::function<void()> fn, float delay) {
    world().AddInvoke(*this, std::move(fn), delay, 0);
}
void Behaviour::CancelInvoke() {
    world().CancelInvokesOf(*this);
}

SceneObject::~SceneObject() = default;

// False for anything in a template, whatever its own flags say, which is what keeps hooks from
// running there.
bool SceneObject::activeInHierarchy() const {
    if (template_) return false;
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

// The flag is the object's own, but it decides for everything below, so the whole tree is
// refreshed.
void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (template_) return;
    if (world_->batchDepth_ > 0)
        world_->batchRoots_.push_back(handle_);
    else
        world_->RefreshActivation(*this);
}

Component* SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    // Already set for a clone, whose handle Instantiate reserved so that references could point to
    // it.
    if (!raw->handle_) raw->handle_ = EntityTable::Allocate(raw);
    components_.push_back(std::move(c));
    // Outside a batch this may run Awake and OnEnable before Attach returns, so whatever they need
    // must be set on the component beforehand.
    world_->ComponentAttached(*this, *raw);
    return raw;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return *o;
}

SceneObject* SceneObject::GetChild(int i) const {
    return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)] : nullptr;
}

// An object counts as a child of itself, so SetParent also refuses to hang one under itself.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

// Follows names down the tree: "Arm/Hand" looks for Arm among the children, then Hand among Arm's.
// Inactive children count, the first of equal names wins, and an empty path gives the object
// itself.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* o = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* ch : o->children_)
            if (ch->name == part) {
                next = ch;
                break;
            }
        if (!next) return nullptr;
        o = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(o);
}

void SceneObject::SetParent(SceneObject* p, bool worldPositionStays) {
    if (p == parent_) return;
    if (p && p->IsChildOf(*this)) return;  // would make a cycle
    // Read while the old parent is still in place; afterwards these values could not be worked
    // out.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    world_->RemoveRoot(this);
    parent_ = p;
    // A full list of 4 gets room for 12, one of 20 room for 40.
    if (p) {
        // Things hung on a character while it runs (blood, effects) come and go by the handful: room
        // for several at once, so that a pooled character's list stops growing after its first hits.
        if (p->children_.size() == p->children_.capacity())
            p->children_.reserve(std::max<size_t>(2 * p->children_.size(), p->children_.size() + 8));
        p->children_.push_back(this);
        if (template_ != p->template_) world_->SetTemplate(*this, p->template_);
    } else {
        world_->AddRoot(this);
    }
    // Otherwise the local values stay, and the object moves along to wherever they put it under
    // the new parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
        // A world scale of 6 under a parent of 2 gives a local 3. Where the parent's scale is 0,
        // the world value is kept rather than divided.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    // Also when it went into a template: what was running in it stops.
    if (world_->batchDepth_ > 0)
        world_->batchRoots_.push_back(handle_);
    else
        world_->RefreshActivation(*this);
}

// Scales, turns, then shifts at each level up to the root. With scale 2, no rotation and
// localPosition x = 1, a local x of 3 becomes 7.
Vec3 SceneObject::TransformPoint(Vec3 local) const {
    Vec3 v = local;
    for (const SceneObject* o = this; o; o = o->parent_)
        v = o->localPosition + o->localRotation * Vec3::Scale(o->localScale, v);
    return v;
}

// Undoes TransformPoint from the root down, each step in reverse: x = 7 becomes 6, then 3. An axis
// scaled to 0 cannot be undone and gives 0.
Vec3 SceneObject::InverseTransformPoint(Vec3 w) const {
    Vec3 v = parent_ ? parent_->InverseTransformPoint(w) : w;
    v = localRotation.Inverse() * (v - localPosition);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(v.x, localScale.x), div(v.y, localScale.y), div(v.z, localScale.z)};
}

Vec3 SceneObject::position() const {
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}
void SceneObject::SetPosition(Vec3 p) {
    localPosition = parent_ ? parent_->InverseTransformPoint(p) : p;
}
Quat SceneObject::rotation() const {
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}
// Takes the parent's rotation out in advance, so that rotation() multiplies it back in and returns
// q.
void SceneObject::SetRotation(Quat q) {
    localRotation = parent_ ? parent_->rotation().Inverse() * q : q;
}

// Multiplies the scales axis by axis and ignores rotations in between, so under a turned parent
// with uneven scale it is only an approximation.
Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale;
    for (const SceneObject* o = parent_; o; o = o->parent_)
        s = Vec3::Scale(s, o->localScale);
    return s;
}

}  // namespace dm
