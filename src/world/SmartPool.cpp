/*
 * Routes static calls to one Pool per template, found by the template's handle. Spawn starts from
 * the template and creates its pool on demand, while Despawn starts from the instance and follows
 * the marker that Pool put on it, without touching the map. Pools whose holder was lost with a
 * scene are dropped after a load, or earlier if a spawn meets one first.
 */
#include "world/SmartPool.h"

#include <vector>

#include "core/SingletonManager.h"
#include "platform/base/Log.h"
#include "platform/scene/World.h"

namespace dm {

SmartPool* SmartPool::Instance() {
    World* w = World::Current();
    return w ? Instance(*w) : nullptr;
}

SmartPool* SmartPool::Instance(World& w) {
    SmartPool* sp = instance.get();
    // The cached service serves one world; a call for another world replaces it.
    if (sp && &sp->world() == &w) return sp;
    sp = SingletonManager::AddComponent<SmartPool>(w);
    if (!sp) return nullptr;
    instance = sp;
    if (!sp->sceneHookInstalled_) {
        // One hook per service, however often the cache switches between worlds. It holds a Ref,
        // so a load after the service is gone does nothing.
        sp->sceneHookInstalled_ = true;
        Ref<SmartPool> self = sp;
        w.OnSceneLoaded([self] {
            if (SmartPool* p = self.get()) p->OnSceneLoaded();
        });
    }
    return sp;
}

Pool* SmartPool::FindPool(const SceneObject* obj) const {
    if (!obj) return nullptr;
    auto it = pools.find(obj->handle());
    return it != pools.end() ? it->second.get() : nullptr;
}

Pool& SmartPool::PoolFor(SceneObject& obj, int quantify) {
    auto it = pools.find(obj.handle());
    if (it != pools.end()) {
        if (it->second->CheckPoolExist()) return *it->second;
        // Its holder went with a scene before the clean-up ran: start afresh, as the clean-up would.
        pools.erase(it);
    }
    auto pool = std::make_shared<Pool>(obj, quantify);
    Pool& ref = *pool;
    pools.emplace(obj.handle(), std::move(pool));
    return ref;
}

// Makes the pool and its holder but no instances: quantify only reserves room in the free stack,
// and is ignored when the pool already exists.
void SmartPool::Init(SceneObject* obj, int quantify) {
    SmartPool* sp = obj ? Instance(obj->world()) : nullptr;
    if (!sp) return;
    sp->PoolFor(*obj, quantify);
}

SceneObject* SmartPool::Spawn(SceneObject* obj, Vec3 position, Quat rotation) {
    return Spawn(obj, position, rotation, {});
}

SceneObject* SmartPool::Spawn(SceneObject* obj, Vec3 position, Quat rotation,
                              const std::function<void(SceneObject&)>& setUp) {
    if (!obj) {
        Log::Warning("SmartPool.Spawn without a template");
        return nullptr;
    }
    SmartPool* sp = Instance(obj->world());
    if (!sp) return nullptr;
    return sp->PoolFor(*obj, DEFAULT_POOL_SIZE).Spawn(position, rotation, setUp);
}

void SmartPool::Despawn(SceneObject* obj) {
    if (!obj) return;
    if (auto* mark = obj->GetComponent<PoolIdentify>())
        if (auto pool = mark->pool.lock()) {
            pool->Despawn(*obj, *mark);
            return;
        }
    // Not pooled, or its pool was destroyed: only put away.
    obj->SetActive(false);
}

void SmartPool::Preload(SceneObject* obj, int quantify) {
    if (!obj) return;
    Init(obj, quantify);
    // All are held out together before any goes back; despawning inside the first loop would hand
    // out the same instance each time. With one already free and quantify 3, two are made. Each is
    // switched on briefly at the origin, so its enable hooks run.
    std::vector<SceneObject*> made;
    for (int i = 0; i < quantify; ++i)
        made.push_back(Spawn(obj, Vec3{}, Quat::Identity()));
    for (SceneObject* o : made)
        Despawn(o);
}

void SmartPool::DestroyPool(SceneObject* obj) {
    SmartPool* sp = obj ? Instance(obj->world()) : nullptr;
    if (!sp) return;
    auto it = sp->pools.find(obj->handle());
    if (it == sp->pools.end()) return;
    // Keep the pool alive through DestroyAll, whatever its hooks do to the map.
    std::shared_ptr<Pool> pool = it->second;
    // Off the map before destruction, so that a spawn made meanwhile builds a new pool instead of
    // drawing on this one.
    sp->pools.erase(it);
    pool->DestroyAll();
}

void SmartPool::ReturnPool(SceneObject* obj) {
    SmartPool* sp = obj ? Instance(obj->world()) : nullptr;
    if (!sp) return;
    auto it = sp->pools.find(obj->handle());
    if (it == sp->pools.end()) return;
    std::shared_ptr<Pool> pool = it->second;
    pool->ReturnPool();
}

void SmartPool::ReturnPoolAll() {
    World* w = World::Current();
    if (!w || !Instance()) return;
    std::vector<PoolIdentify*> marks;
    w->FindObjectsOfType(marks);
    // Kept as Refs because the hooks run by a despawn may destroy objects later in the list.
    std::vector<Ref<SceneObject>> objects;
    objects.reserve(marks.size());
    for (PoolIdentify* m : marks)
        objects.emplace_back(&m->object());
    // Despawning one may deactivate others under it; each found one still goes back to its pool.
    for (auto& r : objects)
        if (SceneObject* o = r.get()) Despawn(o);
}

void SmartPool::OnSceneLoaded() {
    std::erase_if(pools, [](const auto& entry) { return !entry.second->CheckPoolExist(); });
    world().UnloadUnusedAssets();
    world().CollectMemory();
}

}  // namespace dm
