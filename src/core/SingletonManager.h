#pragma once
// The persistent anchor under which lazily made services live, each on its own child object named
// after its kind ("SmartPool").

#include <string>
#include <string_view>

#include "platform/scene/Object.h"

namespace dm {

class SingletonManager : public Component {
    DM_KIND(SingletonManager)
public:
    static constexpr std::string_view Default_nameObjectContainer = "SingletonManager";

    // The host, made on first use. A host already standing in the scene is adopted rather than
    // doubled; an unrelated object that merely carries the name is left alone.
    // In the given world, or in World::Current() for callers with nothing of their own at hand.
    static SingletonManager* Instance();
    static SingletonManager* Instance(World& w);

    // The one T under the host, made on first request.
    template <class T>
    static T* AddComponent() {
        return Under<T>(Instance());
    }
    template <class T>
    static T* AddComponent(World& w) {
        return Under<T>(Instance(w));
    }

private:
    template <class T>
    static T* Under(SingletonManager* host) {
        if (!host) return nullptr;
        if (T* found = host->object().GetComponentInChildren<T>(true)) return found;
        SceneObject* child = CreateChild(*host, T::kKindName);
        return child->AddComponent<T>();
    }
    static SceneObject* CreateChild(SingletonManager& host, std::string_view name);
    static inline Ref<SingletonManager> instance;
};

}  // namespace dm
