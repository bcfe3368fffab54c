#include "platform/base/Printable.h"

#include <cstdint>

namespace dm {

namespace {

// The length of the well-formed UTF-8 sequence at the start of s, or 0.
size_t SequenceLength(std::string_view s) {
    auto at = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    uint8_t b = at(0);
    if (b < 0x80) return 1;
    size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || s.size() < n) return 0;
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    uint8_t lo = 0x80, hi = 0xBF;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
    if (at(1) < lo || at(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto hex = [&](const char* prefix, uint8_t v) {
        out += prefix;
        out += kHex[v >> 4];
        out += kHex[v & 0xf];
    };
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<uint8_t>(text[i]);
        size_t n = SequenceLength(text.substr(i));
        if (n == 0 || b < 0x20 || b == 0x7F) {
            hex("\\x", b);
            ++i;
        } else if (b == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0) {
            hex("\\u00", static_cast<uint8_t>(text[i + 1]));  // a C1 control
            i += 2;
        } else {
            if (b == '\\') out += '\\';
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace dm
