#pragma once
// The guard of a lasting single instance placed in a scene that is entered again and again: the first
// instance is registered and kept across scene loads, and a later copy destroys its own object.

#include "platform/scene/Handle.h"
#include "platform/scene/World.h"

namespace dm {

// False for a later copy, whose object is then on its way out.
template <class T>
bool KeepFirstInstance(T& self, Ref<T>& instance) {
    T* first = instance.get();
    if (first && first != &self && &first->world() == &self.world()) {
        self.world().Destroy(&self.object());
        return false;
    }
    instance = &self;
    self.world().DontDestroyOnLoad(&self.object());
    return true;
}

}  // namespace dm
