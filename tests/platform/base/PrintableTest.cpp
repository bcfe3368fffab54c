/*
 * Checks that PrintableText escapes control characters and malformed UTF-8 byte by byte or by code
 * point, and passes valid text through.
 */
#include "platform/base/Printable.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintableText, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
    struct Case {
        std::string in, out;
    };
    // Backslashes are doubled so that escapes stay unambiguous. The C1 literal is split because
    // its hex escape would otherwise swallow the digits 31.
    const Case cases[] = {
        {"Coin", "Coin"},
        {"h\xc3\xa9ros \xe2\x9c\x93 \xf0\x9f\x92\xb0", "h\xc3\xa9ros \xe2\x9c\x93 \xf0\x9f\x92\xb0"},
        {"\x1b[2Jgone", "\\x1b[2Jgone"},
        {std::string("a\0b\n\x7f", 5), "a\\x00b\\x0a\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},                                           // C1 control sequence introducer
        {"\xff\xc3", "\\xff\\xc3"},                               // not UTF-8, and cut short
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
        {"C:\\save", "C:\\\\save"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dm::PrintableText(c.in), c.out) << c.in;
}

}  // namespace
