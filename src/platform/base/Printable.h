#pragma once
// Text from outside (key names read from a save, SQLite's messages about it) made safe to print on a
// terminal, where a crafted name could otherwise send escape sequences.

#include <string>
#include <string_view>

namespace dm {

// Control characters (C0, DEL and C1) and bytes that are not UTF-8 become \xNN (C1 as \u0080 ...),
// a backslash becomes \\; everything else is kept as it is.
std::string PrintableText(std::string_view text);

}  // namespace dm
