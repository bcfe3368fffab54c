/*
 * Finds or makes the one host object for a world and remembers it in a shared reference. Instance
 * tries the remembered host first, then one placed in the scene, and creates a new one last.
 */
#include "core/SingletonManager.h"

#include "platform/base/Log.h"
#include "platform/scene/World.h"

namespace dm {

SingletonManager* SingletonManager::Instance() {
    World* w = World::Current();
    return w ? Instance(*w) : nullptr;
}

SingletonManager* SingletonManager::Instance(World& world) {
    World* w = &world;
    SingletonManager* host = instance.get();
    // A host of another world, or one already marked for destruction, is not reused, since
    // services added under it would be lost to the caller.
    if (host && &host->world() == w && !host->object().destroyPending()) return host;

    SceneObject* obj = nullptr;
    if (SingletonManager* placed = w->FindObjectOfType<SingletonManager>(true);
        placed && !placed->object().destroyPending()) {
        // Put in the scene by hand: use it, and keep it at the root so that only it persists.
        host = placed;
        obj = &placed->object();
        obj->SetParent(nullptr);
    } else {
        if (w->Find(Default_nameObjectContainer))
            Log::Warning("an object named \"SingletonManager\" is not the host; making the host beside it");
        obj = w->CreateObject(std::string(Default_nameObjectContainer));
        host = obj->AddComponent<SingletonManager>();
    }
    // Adopted and new hosts both pass here, so either one persists.
    instance = host;
    w->DontDestroyOnLoad(obj);
    return host;
}

SceneObject* SingletonManager::CreateChild(SingletonManager& host, std::string_view name) {
    return host.world().CreateObject(std::string(name), &host.object());
}

}  // namespace dm
