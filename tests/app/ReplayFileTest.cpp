/*
 * Checks the replay format in memory, without running the game. One replay that holds every kind
 * of record is encoded, read back and encoded again, then cut at each possible length. The table
 * of bad cases starts from a valid header and adds hand-made bytes, and compares the whole error
 * message, including the byte offset and the frame reached. A change to the layout of the header
 * or of a record therefore shows up here as shifted offsets.
 */
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "app/ReplayFile.h"

using namespace dm;

namespace {

using K = InputEvent::Kind;

InputEvent Event(K kind) {
    InputEvent e;
    e.kind = kind;
    return e;
}

// One frame of each kind of input, a screen that grows, a notice and a state.
Replay EveryRecord() {
    // The values sit at the edges of their types: the seed is above the largest signed 32-bit
    // number, the saved numbers include a negative one and 2147483647, and one state part has all
    // 64 bits set.
    Replay r;
    r.header.gameVersion = "0.1.0";
    r.header.contentDigest = 0x0123456789ABCDEFull;
    r.header.seed = 4000000000u;
    r.header.clockStart = 638'000'000'000'000'000;
    r.header.drawn = true;
    r.header.screen = {1600, 900};
    r.header.mission = 7;
    r.header.saved = {{"Coin", -5}, {"gun_0", 1}, {"Zombie", 2147483647}};
    r.header.notices = {"Your save could not be read"};
    for (int k = 0; k < InputEvent::kKindCount; ++k) {
        InputEvent e = Event(static_cast<K>(k));
        e.code = 3;
        e.down = k % 2 == 0;
        e.device = -k;
        e.finger = k * 1000;
        e.at = {0.25f * static_cast<float>(k), -1.5f};
        e.at2 = {3, 4};
        e.geometry = {1000, 1000, {0, 218.75f, 1000, 562.5f}, 1280, 720};
        ReplayFrame f;
        f.step = k < 3 ? 1.0f / 60 : 0.0137f;
        f.check = 0xA0000000u + static_cast<uint32_t>(k);
        // A frame owns a run of the shared input list, from firstInput for inputCount entries.
        // Frame 5 gets two entries, its event and the new screen size, so the later frames start
        // one further on than their own index.
        f.firstInput = static_cast<uint32_t>(r.inputs.size());
        r.inputs.emplace_back(e);
        if (k == 5) r.inputs.emplace_back(ScreenSize{1920, 1080});
        f.inputCount = static_cast<uint32_t>(r.inputs.size()) - f.firstInput;
        f.firstNotice = static_cast<uint32_t>(r.notices.size());
        if (k == 8) {
            r.notices.push_back("Screenshot saved: shot.png");
            f.noticeCount = 1;
        }
        if (k == 9) {
            // The index into r.states of the entry pushed on the next line.
            f.state = 0;
            r.states.push_back({1, 2, 3, 4, 5, ~uint64_t{0}});
        }
        r.frames.push_back(f);
    }
    return r;
}

// The header of a replay with no frames, to which a test adds records of its own.
std::string Header() {
    std::string b = EncodeReplay(Replay{});
    b.resize(b.size() - 2);  // the end: 0xFF and a count of 0
    return b;
}

// A frame record without a step of its own: the tag 2 and the check, lowest byte first, five bytes
// in all. A check of 0xA0000001 becomes 01 00 00 A0. The offsets in the bad cases count on these
// five bytes.
std::string Frame(uint32_t check = 0) {
    std::string b = "\x02";
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>(check >> (8 * i)));
    return b;
}

// Returns the error text, not a replay. Bytes that do parse fail the test here, and the caller
// then compares whatever the error holds.
std::string Parsed(const std::string& bytes) {
    std::string error;
    EXPECT_FALSE(ParseReplay(bytes, "run.rep", &error).has_value()) << "read without a mistake";
    return error;
}

}  // namespace

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const Replay r = EveryRecord();
    const std::string bytes = EncodeReplay(r);
    std::string error;
    auto back = ParseReplay(bytes, "run.rep", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->header.saved, r.header.saved);
    EXPECT_EQ(back->header.notices, r.header.notices);
    EXPECT_EQ(back->header.screen, r.header.screen);
    EXPECT_EQ(back->header.seed, r.header.seed);
    ASSERT_EQ(back->frames.size(), r.frames.size());
    for (size_t i = 0; i < r.frames.size(); ++i) {
        // Compared exactly, with no tolerance: a step that is off by one bit could lead the
        // replayed game to another state.
        EXPECT_EQ(back->frames[i].step, r.frames[i].step) << i;
        EXPECT_EQ(back->frames[i].check, r.frames[i].check) << i;
        EXPECT_EQ(back->frames[i].inputCount, r.frames[i].inputCount) << i;
    }
    // Each kind keeps the fields it uses.
    for (size_t i = 0; i < r.inputs.size(); ++i) {
        // Null when the entry is a screen size and not an event, which is how the two are told
        // apart below.
        const auto* want = std::get_if<InputEvent>(&r.inputs[i]);
        const auto* got = std::get_if<InputEvent>(&back->inputs[i]);
        if (!want) {
            EXPECT_EQ(std::get<ScreenSize>(back->inputs[i]), std::get<ScreenSize>(r.inputs[i]));
            continue;
        }
        ASSERT_TRUE(got) << i;
        EXPECT_EQ(got->kind, want->kind);
    }
    // The loop above compares only the kinds of the events. Their written fields are covered here,
    // because a value lost in reading would change the second encoding.
    EXPECT_EQ(EncodeReplay(*back), bytes);
    EXPECT_EQ(back->notices, r.notices);
    EXPECT_EQ(back->states, r.states);
}

TEST(ReplayFile, ACutFileIsToldAsCutWhereverItEnds) {
    const std::string bytes = EncodeReplay(EveryRecord());
    // Stops one short of the full size. Cuts that fall neatly between two records must fail too,
    // since a file is complete only with its end mark and frame count.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error = Parsed(bytes.substr(0, n));
        EXPECT_NE(error.find("run.rep: offset "), std::string::npos) << n << ": " << error;
        EXPECT_NE(error.find("found the end of the file"), std::string::npos) << n << ": " << error;
    }
}

struct BadCase {
    const char* name;
    std::string bytes;
    std::string says;
};

class BadReplay : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadReplay, SaysWhereAndWhat) {
    EXPECT_EQ(Parsed(GetParam().bytes), GetParam().says);
}

// The bad cases give their offsets relative to this header's size, so most of them survive a
// longer header. MissionOutOfRange also needs the mission to be the third byte from its end.
const std::string kHead = Header();

// Strings with zero bytes inside are given an explicit length, or they would end at the first
// zero. Whole numbers are stored seven bits to a byte, lowest first: E8 07 is 104 + 7 * 128 =
// 1000. The controller number is signed, with its sign in the lowest bit, so FE FF FF FF 1F is
// 8589934590 and stands for half of that, 4294967295. Steps are floats with the lowest byte first:
// 00 00 C0 7F is not a number, and 00 00 20 41 is 10.
INSTANTIATE_TEST_SUITE_P(
    ReplayFile, BadReplay,
    ::testing::Values(
        BadCase{"NotAReplay", "PK\x03\x04 a zip file",
                "run.rep: offset 0, in the header: expected the mark DMREPLAY: this is not a replay file"},
        BadCase{"LaterVersion", "DMREPLAY\x02",
                "run.rep: offset 8, in the header: expected version 1, found version 2 (made by another "
                "version of the game)"},
        BadCase{"MissionOutOfRange",
                kHead.substr(0, kHead.size() - 3) + "\x13" + kHead.substr(kHead.size() - 2),
                "run.rep: offset " + std::to_string(kHead.size() - 3) +
                    ", in the header: expected the mission from 0 to 18, found 19"},
        BadCase{"NoEnd", kHead + Frame(),
                "run.rep: offset " + std::to_string(kHead.size() + 5) +
                    ", after frame 1: expected a record or the end, found the end of the file (the recording "
                    "was cut short)"},
        BadCase{"UnknownTag", kHead + Frame() + "\x06",
                "run.rep: offset " + std::to_string(kHead.size() + 5) +
                    ", after frame 1: expected a record, found the unknown tag 6"},
        BadCase{"KeyCodeOutOfRange", kHead + std::string("\x10\xE8\x07\x01\x00", 5) + Frame(),
                "run.rep: offset " + std::to_string(kHead.size() + 1) +
                    ", before the first frame: expected a key code from 0 to 511, found 1000"},
        BadCase{"BoolNotZeroOrOne", kHead + std::string("\x10\x04\x02\x00", 4),
                "run.rep: offset " + std::to_string(kHead.size() + 2) +
                    ", before the first frame: expected whether the key went down (0 or 1), found 2"},
        BadCase{"StepNotANumber", kHead + std::string("\x01\x00\x00\xC0\x7F", 5) + "\0\0\0\0",
                "run.rep: offset " + std::to_string(kHead.size() + 1) +
                    ", before the first frame: expected the frame's step, found a number that is not finite"},
        BadCase{"StepTooLong", kHead + std::string("\x01\x00\x00\x20\x41", 5) + "\0\0\0\0",
                "run.rep: offset " + std::to_string(kHead.size() + 1) +
                    ", before the first frame: expected a step from 0 to 1 s, found 10.000000"},
        BadCase{"StateBeforeAnyFrame", kHead + "\x03",
                "run.rep: offset " + std::to_string(kHead.size()) +
                    ", before the first frame: expected a frame before this state, found none"},
        BadCase{"PadTooBig", kHead + std::string("\x13\xFE\xFF\xFF\xFF\x1F", 6),
                "run.rep: offset " + std::to_string(kHead.size() + 1) +
                    ", before the first frame: expected a controller of 32 bits, found 4294967295"},
        BadCase{"WrongFrameCount", kHead + Frame() + Frame() + "\xFF\x03",
                "run.rep: offset " + std::to_string(kHead.size() + 11) +
                    ", after frame 2: expected the number of frames, 2, found 3"},
        BadCase{"MoreAfterTheEnd", kHead + Frame() + "\xFF\x01" + Frame(),
                "run.rep: offset " + std::to_string(kHead.size() + 7) +
                    ", after frame 1: expected nothing after the end, found more bytes"}),
    dmtest::CaseName{});
