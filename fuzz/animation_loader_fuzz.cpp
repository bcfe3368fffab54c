// Feeds arbitrary text to the clip and controller loaders: every input gives a load or a message.
// The first byte picks which (odd: a controller, which may name the game's own clips).
//   mkdir -p fuzz/corpus-work/animation_loader && build/fuzz/animation_loader_fuzz -dict=fuzz/animation.dict
//     fuzz/corpus-work/animation_loader fuzz/corpus/animation_loader

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/GameKinds.h"
#include "platform/animation/AnimationLoader.h"

namespace {

// The game's kinds (hook kinds, animated properties, event operations) and its clips.
const dm::AnimationLibrary& GameClips() {
    static const dm::AnimationLibrary library = [] {
        dm::RegisterGameKinds();
        dm::AnimationLibrary l;
        (void)l.LoadDirectory(DUNMARROW_SOURCE_CONTENT);
        return l;
    }();
    return library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    dm::AnimationLibrary library = GameClips();
    bool controller = data[0] & 1;
    std::string error =
        controller ? library.LoadController("Fuzz", "Fuzz", text) : library.LoadClip("Fuzz", "Fuzz", text);
    // A load either keeps the file or says why not.
    bool kept = controller ? library.FindController("Fuzz") != nullptr : library.FindClip("Fuzz") != nullptr;
    if (kept == !error.empty()) __builtin_trap();
    return 0;
}
