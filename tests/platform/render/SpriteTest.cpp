/*
 * Feeds the sprite library text, folders and bitmaps and checks what comes out: frames found by
 * name, their pixels inside shared pages, and the wording and line numbers of errors. Good input
 * is checked through Find, whose sprites point into a page by texture and rect, so pixels are read
 * at the rect's offset. Bad input comes back as a list of messages or a null sprite, and a file
 * with an error adds nothing to the library.
 */
#include <gtest/gtest.h>

#include "platform/render/Sprite.h"

namespace dm {
namespace {

const char* kGood = R"(# two frames and a shared palette
ppu 16
palette
. clear
r #ff0000
g #00ff0080
end
sprite flag
pivot 1 0
frame
rg.
rr.
end
frame
.gr
.rr
end
sprite dot
ppu 8
pivot center
frame
r
end
)";

TEST(SpriteLibrary, ReadsFramesPaletteAndPivot) {
    SpriteLibrary lib;
    auto errors = lib.LoadText("flag.txt", kGood);
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(lib.FrameCount("flag"), 2);
    const Sprite* f0 = lib.Find("flag");
    const Sprite* f1 = lib.Find("flag", 1);
    ASSERT_TRUE(f0 && f1);
    EXPECT_EQ(f1, lib.Find("flag:1"));
    EXPECT_EQ(lib.Find("flag", 2), nullptr);
    EXPECT_EQ(f0->width(), 3);
    EXPECT_EQ(f0->height(), 2);
    EXPECT_EQ(f0->pivot, (Vec2{1, 0}));
    EXPECT_FLOAT_EQ(f0->pixelsPerUnit, 16);
    // Top row first in the file, top row first in the page.
    EXPECT_EQ(f0->texture->At(f0->rect.x, f0->rect.y), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(f0->texture->At(f0->rect.x + 1, f0->rect.y), (Rgba8{0, 255, 0, 128}));
    EXPECT_EQ(f0->texture->At(f0->rect.x + 2, f0->rect.y), (Rgba8{0, 0, 0, 0}));
    EXPECT_EQ(f1->texture->At(f1->rect.x + 2, f1->rect.y), (Rgba8{255, 0, 0, 255}));
    const Sprite* dot = lib.Find("dot");
    ASSERT_TRUE(dot);
    EXPECT_FLOAT_EQ(dot->pixelsPerUnit, 8);
    EXPECT_EQ(dot->pivot, (Vec2{0.5f, 0.5f}));
    // Half of the one-pixel sprite lies left of its centre pivot, and 8 pixels make a unit: -0.5 /
    // 8 = -0.0625.
    EXPECT_FLOAT_EQ(dot->localMin().x, -0.5f / 8);
}

TEST(SpriteLibrary, ErrorsNameTheFileAndLine) {
    const std::string pal = "palette\n. clear\nk #000000\nend\n";
    struct Case {
        std::string text, error;
    } cases[] = {
        {pal + "sprite a\nframe\nkkkk\nkkk\nend\n", "x.txt:8: row has 3 pixels, expected 4"},
        {pal + "sprite a\nframe\nkk\nend\nframe\nkk\nkk\nend\n", "x.txt:12: frame has 2 rows, expected 1"},
        {pal + "sprite a\nframe\nkz\nend\n", "x.txt:7: pixel 'z' at column 2 is not in the palette"},
        {pal + "sprite a\nframe\nkk\n", "x.txt:6: frame is not closed with \"end\""},
        {pal + "sprite a\nsprite b\nframe\nk\nend\n", "x.txt:5: sprite \"a\" has no frames"},
        {pal + "sprite a\nframe\nk\nend\nsprite a\nframe\nk\nend\n",
         "x.txt:9: sprite \"a\" is defined twice"},
        {"palette\nk #00000\nend\n", "x.txt:2: bad colour \"#00000\""},
        {"palette\nk #000000\nk #ffffff\nend\n", "x.txt:3: palette character 'k' is defined twice"},
        {"palette\nkk #000000\nend\n", "x.txt:2: palette entry"},
        {"palette\nk #000000\n", "palette is not closed"},
        {pal + "ppu 0\n", "x.txt:5: expected \"ppu N\""},
        {pal + "sprite a\npivot left\n", "x.txt:6: expected \"pivot X Y\""},
        {pal + "sprite bad/name\n", "x.txt:5: expected \"sprite NAME\""},
        {pal + "frame\n", "x.txt:5: \"frame\" before any \"sprite\""},
        {pal + "colour k red\n", "x.txt:5: unknown line \"colour k red\""},
        {pal, "x.txt:1: no sprites in this file"},
        {pal + "sprite a\nframe\n" + std::string(257, 'k') + "\nend\n",
         "x.txt:7: row has 257 pixels, at most 256"},
        {std::string(SpriteLimits::kMaxFileBytes + 1, '#'), "x.txt:1: file is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SpriteLibrary lib;
        auto errors = lib.LoadText("x.txt", c.text);
        // One mistake must give one message, without follow-on errors from the lines after it.
        ASSERT_EQ(errors.size(), 1u) << c.error;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0] << "\n expected: " << c.error;
        // Holds also where a sprite was complete before the error, as in the case that defines a
        // twice: the first a is dropped as well.
        EXPECT_EQ(lib.size(), 0u) << "a bad file adds nothing: " << c.error;
    }
}

TEST(SpriteLibrary, TooManyRowsAndFramesAreRefused) {
    std::string text = "palette\nk #000000\nend\nsprite a\nframe\n";
    for (int i = 0; i < 257; ++i)
        text += "k\n";
    text += "end\n";
    SpriteLibrary lib;
    auto errors = lib.LoadText("tall.txt", text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "tall.txt:262: frame has more than 256 rows");

    std::string many = "palette\nk #000000\nend\nsprite a\n";
    for (int i = 0; i < 65; ++i)
        many += "frame\nk\nend\n";
    errors = lib.LoadText("many.txt", many);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("many.txt:197: more than 64 frames"), std::string::npos) << errors[0];
}

TEST(SpriteLibrary, ShippedSpritesLoad) {
    SpriteLibrary lib;
    auto errors = lib.LoadDirectory(std::string(DUNMARROW_SOURCE_CONTENT) + "/sprites");
    // Reports all errors instead of stopping at the first, so one run shows the whole list.
    for (const auto& e : errors)
        ADD_FAILURE() << e;
    for (const char* name : {"hero", "zombie", "skeleton", "crate", "coin", "street"})
        EXPECT_TRUE(lib.Find(name)) << name;
    EXPECT_EQ(lib.FrameCount("coin"), 4);
}

TEST(SpriteLibrary, ADirectoryWithABadFileStillLoadsTheGoodOnes) {
    SpriteLibrary lib;
    auto errors = lib.LoadDirectory(std::string(DUNMARROW_TEST_DATA) + "/sprites");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/sprites/broken.txt:7: row has 2 pixels, expected 3"), std::string::npos)
        << errors[0];
    EXPECT_TRUE(lib.Find("fine"));

    errors = lib.LoadDirectory("/no/such/folder");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/no/such/folder"), std::string::npos);
}

TEST(SpriteLibrary, PicturesMadeInCodeGoIntoPages) {
    SpriteLibrary lib;
    Bitmap img(300, 300, {1, 2, 3, 255});
    // Several per page, and a new page when one is full.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(lib.AddImage("big" + std::to_string(i), img, {0, 0}, 32));
    EXPECT_EQ(lib.pages().size(), 2u);
    const Sprite* s = lib.Find("big11");
    EXPECT_EQ(s->texture->At(s->rect.x + 299, s->rect.y + 299), (Rgba8{1, 2, 3, 255}));
    // A name in use and a picture 2000 pixels wide are both refused with null.
    EXPECT_EQ(lib.AddImage("big0", img, {0, 0}, 32), nullptr);
    EXPECT_EQ(lib.AddImage("huge", Bitmap(2000, 10), {0, 0}, 32), nullptr);
}

}  // namespace
}  // namespace dm
