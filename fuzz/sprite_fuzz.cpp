// Sprite files are outside data: any bytes must give sprites or "file:line: message", never a crash.
//   mkdir -p fuzz/corpus-work/sprite && build/fuzz/sprite_fuzz fuzz/corpus-work/sprite fuzz/corpus/sprite

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/render/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dm::SpriteLibrary lib;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto errors = lib.LoadText("fuzz.txt", text);
    // Either everything went in or nothing did.
    if (!errors.empty() && lib.size() != 0) __builtin_trap();
    for (size_t i = 0; i < lib.size(); ++i)
        (void)lib.Find("a");
    return 0;
}
