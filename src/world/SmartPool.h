#pragma once
// The process-wide object pool: one Pool per template, reached through static calls. Bullets,
// effects, zombies and coins come from here and go back here instead of being made and destroyed.

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/base/Math.h"
#include "platform/scene/Object.h"
#include "world/Pool.h"
#include "world/PoolIdentify.h"

namespace dm {

struct HandleHash {
    size_t operator()(Handle h) const {
        return std::hash<uint64_t>{}((static_cast<uint64_t>(h.generation) << 32) | h.index);
    }
};

class SmartPool : public Component {
    DM_KIND(SmartPool)
public:
    static constexpr int DEFAULT_POOL_SIZE = 3;

    // Keyed by the template's identity, not its name. A copied service starts with no pools of its own.
    Runtime<std::unordered_map<Handle, std::shared_ptr<Pool>, HandleHash>> pools;

    // Made on first use, on its own child "SmartPool" of the singleton host; in World::Current(), or
    // in the given world. The calls given a template work in the template's world.
    static SmartPool* Instance();
    static SmartPool* Instance(World& w);
    static void Init(SceneObject* obj, int quantify);
    // An active root instance at the given place; none when given no template.
    static SceneObject* Spawn(SceneObject* obj, Vec3 position, Quat rotation);
    // The same, with setUp run on the instance just before it is switched on (for a new copy,
    // before any of its hooks), so that its enable hooks already see what the caller gives it.
    static SceneObject* Spawn(SceneObject* obj, Vec3 position, Quat rotation,
                              const std::function<void(SceneObject&)>& setUp);
    static void Despawn(SceneObject* obj);
    static void Preload(SceneObject* obj, int quantify);
    static void DestroyPool(SceneObject* obj);
    static void ReturnPool(SceneObject* obj);
    static void ReturnPoolAll();

    // The template's pool, or none.
    Pool* FindPool(const SceneObject* obj) const;

private:
    Pool& PoolFor(SceneObject& obj, int quantify);
    void OnSceneLoaded();

    static inline Ref<SmartPool> instance;
    Runtime<bool> sceneHookInstalled_;
};

}  // namespace dm
