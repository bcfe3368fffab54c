// Feeds arbitrary text to the clip and controller loaders: every input gives a load or a message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/animation/AnimationLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    dm::AnimationLibrary library;
    // A clip for controllers to name.
    (void)library.LoadClip("Walk", "Walk", R"({"length": 1, "loop": true})");
    if (data[0] & 1)
        (void)library.LoadController("Fuzz", "Fuzz", text);
    else
        (void)library.LoadClip("Fuzz", "Fuzz", text);
    return 0;
}
