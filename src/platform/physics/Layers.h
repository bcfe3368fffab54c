#pragma once
// The 32 named physics and rendering layers. Names come from content/settings.json; layer 0 is
// "Default" until the settings say otherwise.
//
// A mask is made from names once, where its owner is set up (a content field of layer names, or
// Awake), and kept: never looked up by name every frame. A name that no layer has is a mistake, so
// it is reported, not quietly left out of the mask.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/Log.h"

namespace dm {

using LayerMaskBits = uint32_t;

class Layers {
public:
    static constexpr int kCount = 32;
    static void SetNames(const std::array<std::string, kCount>& names) { Names() = names; }
    static void SetName(int layer, std::string name) {
        if (layer >= 0 && layer < kCount) Names()[static_cast<size_t>(layer)] = std::move(name);
    }
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name) {
        if (name.empty()) return -1;
        for (int i = 0; i < kCount; ++i)
            if (Names()[static_cast<size_t>(i)] == name) return i;
        return -1;
    }
    static std::string_view LayerToName(int layer) {
        return layer >= 0 && layer < kCount ? std::string_view(Names()[static_cast<size_t>(layer)])
                                            : std::string_view{};
    }
    // The mask of the named layers; an unknown name is reported and adds nothing.
    static LayerMaskBits GetMask(std::initializer_list<std::string_view> names) {
        LayerMaskBits m = 0;
        for (auto n : names)
            if (int l = NameToLayer(n); l >= 0)
                m |= LayerMaskBits{1} << l;
            else
                Log::Error("no layer is named \"" + std::string(n) + "\"; the mask leaves it out");
        return m;
    }

private:
    static std::array<std::string, kCount>& Names() {
        static std::array<std::string, kCount> names{"Default"};
        return names;
    }
};

}  // namespace dm
