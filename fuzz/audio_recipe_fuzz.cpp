// Sound recipes and scores come from content files: any text must give a clip or an error, never a crash.
//   mkdir -p fuzz/corpus-work/audio_recipe && build/fuzz/audio_recipe_fuzz -dict=fuzz/recipe.dict
//     fuzz/corpus-work/audio_recipe fuzz/corpus/audio_recipe
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/audio/AudioSynth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    dm::AudioClipResult r = dm::SynthesizeAudioFile("fuzz", "fuzz.json", text);
    if (!r.clip == !r.error) __builtin_trap();  // exactly one of them
    return 0;
}
