#include "world/Pool.h"

#include <algorithm>
#include <string>

#include "platform/scene/World.h"
#include "world/PoolIdentify.h"
#include "world/SmartPool.h"

namespace dm {

namespace {
constexpr size_t kRoomForEffects = 16;
}  // namespace

Pool::Pool(SceneObject& template_, int initQuantify) : source(&template_), world_(&template_.world()) {
    holder = world_->CreateObject(template_.name + "_pool");
    inactive.reserve(static_cast<size_t>(std::max(0, initQuantify)));
}

bool Pool::CheckPoolExist() const {
    const SceneObject* h = holder.get();
    return h && !h->destroyPending();
}

SceneObject* Pool::CreateInstance(SceneObject& src, Vec3 position, Quat rotation,
                                  const std::function<void(SceneObject&)>& setUp) {
    // Hooks wait until the copy has its name, its marker and its place.
    World::Batch batch(*world_);
    SceneObject* obj = world_->Instantiate(src, position, rotation);
    int id = nextId++;
    // Every instance may be back at once, and a character in play is hung with effects (blood) that
    // come and go: room for all of it now, while making an instance allocates anyway. The room
    // doubles, so that a growing pool does not copy its lists again for every new instance.
    if (static_cast<size_t>(nextId) > reserved) {
        reserved = std::max(static_cast<size_t>(nextId), 2 * reserved);
        inactive.reserve(reserved);
        if (SceneObject* h = holder.get()) h->ReserveChildren(reserved);
    }
    obj->ReserveChildren(static_cast<size_t>(obj->childCount()) + kRoomForEffects);
    obj->name = src.name;
    obj->name += id < 10 ? "_0" : "_";
    obj->name += std::to_string(id);
    // A template that is itself a pooled copy already carries a marker; it now belongs here.
    auto* mark = obj->GetComponent<PoolIdentify>();
    if (!mark) mark = obj->AddComponent<PoolIdentify>();
    mark->pool = weak_from_this();
    mark->inPool_ = false;
    obj->SetPosition(position);
    obj->SetRotation(rotation);
    if (setUp) setUp(*obj);
    obj->SetActive(true);
    return obj;
}

SceneObject* Pool::Spawn(Vec3 position, Quat rotation, const std::function<void(SceneObject&)>& setUp) {
    while (!inactive.empty()) {
        SceneObject* obj = inactive.back().get();
        inactive.pop_back();
        // Destroyed by a scene change or by other code while it waited here.
        if (!obj || obj->destroyPending()) continue;
        if (auto* mark = obj->GetComponent<PoolIdentify>()) mark->inPool_ = false;
        obj->SetParent(nullptr, true);
        obj->SetPosition(position);
        obj->SetRotation(rotation);
        if (setUp) setUp(*obj);
        obj->SetActive(true);
        return obj;
    }
    SceneObject* src = source.get();
    return src ? CreateInstance(*src, position, rotation, setUp) : nullptr;
}

void Pool::Despawn(SceneObject* obj) {
    if (!obj) return;
    auto* mark = obj->GetComponent<PoolIdentify>();
    if (mark && mark->pool.lock().get() == this)
        Despawn(*obj, *mark);
    else
        obj->SetActive(false);  // not one of ours: only put away
}

void Pool::Despawn(SceneObject& obj, PoolIdentify& id) {
    SceneObject* h = holder.get();
    if (!h || h->destroyPending()) {
        // The pool is going; nothing would hand the instance out again.
        obj.SetActive(false);
        return;
    }
    if (id.inPool_) {
        // Already free: pushing it again would hand it out twice. Only undo any tampering.
        obj.SetParent(h, true);
        obj.SetActive(false);
        return;
    }
    // Marked first, so that a disable hook despawning it again finds it free.
    id.inPool_ = true;
    obj.SetParent(h, true);
    obj.SetActive(false);
    inactive.push_back(&obj);
}

void Pool::DestroyAll() {
    source.reset();
    inactive.clear();
    if (SceneObject* h = holder.get()) {
        // Destruction waits for the end of the frame, so the child list holds still meanwhile.
        for (int i = 0, n = h->childCount(); i < n; ++i)
            world_->Destroy(h->GetChild(i));
        world_->Destroy(h);
    }
    world_->UnloadUnusedAssets();
}

void Pool::ReturnPool() {
    SceneObject* h = holder.get();
    if (!h) return;
    std::vector<Ref<SceneObject>> children(h->children().begin(), h->children().end());
    for (auto& child : children)
        if (SceneObject* obj = child.get(); obj && obj->activeSelf()) SmartPool::Despawn(obj);
}

}  // namespace dm
