#pragma once
// The copies of one template: a last-in first-out stack of free instances kept inactive under a
// holder object, so that a spawn with a free instance at hand creates nothing.

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Handle.h"

namespace dm {

class World;
class SceneObject;
class PoolIdentify;

// Made by SmartPool through std::make_shared: instances keep a weak reference to their pool.
class Pool : public std::enable_shared_from_this<Pool> {
public:
    Pool(SceneObject& template_, int initQuantify);
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    int nextId = 0;
    size_t reserved = 0;  // room made in the free stack and the holder, doubled as the pool grows
    std::vector<Ref<SceneObject>> inactive;  // the free stack; its top is the back
    Ref<SceneObject> holder;
    Ref<SceneObject> source;

    // setUp, if given, runs on the instance just before it is switched on.
    SceneObject* Spawn(Vec3 position, Quat rotation, const std::function<void(SceneObject&)>& setUp = {});
    void Despawn(SceneObject* obj);
    // Destroys the free instances and the holder; active instances are left alone.
    void DestroyAll();
    bool CheckPoolExist() const;
    // Despawns every active instance that stands under the holder.
    void ReturnPool();

private:
    friend class SmartPool;
    void Despawn(SceneObject& obj, PoolIdentify& id);
    SceneObject* CreateInstance(SceneObject& src, Vec3 position, Quat rotation,
                                const std::function<void(SceneObject&)>& setUp);

    World* world_;
};

}  // namespace dm
