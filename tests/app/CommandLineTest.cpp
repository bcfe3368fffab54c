#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct ProcessRun {
    int status;
    std::string output;  // stdout and stderr together
};

// Runs the game with a save and a cache that cannot exist, unless the arguments name them.
ProcessRun Dunmarrow(const std::string& args, bool ownPlaces = false) {
    std::string cmd = std::string(DUNMARROW_DUNMARROW_EXE) + " " + args +
                      (ownPlaces ? "" : " --save /dev/null/none --cache /dev/null/none") + " 2>&1";
    ProcessRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p))
        r.output += buf.data();
    int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

TEST(CommandLine, AnswersHelpVersionAndMistakes) {
    struct Case {
        const char* args;
        int status;
        const char* says;
    } cases[] = {
        {"--version", 0, "dunmarrow 0."},  {"--help", 0, "--headless"},
        {"--bogus", 2, "Run with --help"}, {"--frames -3", 2, "Run with --help"},
        {"--frames lots", 2, "--frames"},  {"--content /no/such/folder", 2, "Directory does not exist"},
    };
    for (const Case& c : cases) {
        ProcessRun r = Dunmarrow(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
}

// An empty name would quietly mean the default place, or (for the icon) no icon and a game instead.
TEST(CommandLine, AnEmptyFileOrFolderNameIsAMistake) {
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--save '' --cache /dev/null/none", "--save: expected a file name"},
        {"--cache '' --save /dev/null/none", "--cache: expected a folder name"},
        {"--write-icon '' --save /dev/null/none --cache /dev/null/none",
         "--write-icon: expected a file name"},
    };
    for (const auto& c : cases) {
        ProcessRun r = Dunmarrow(std::string("--headless --frames 1 ") + c.args, true);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
}

// A number no double can hold used to end the check with an uncaught exception.
TEST(CommandLine, ContentCheckNamesANumberOutOfRange) {
    char tmpl[] = "/tmp/dm_check_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    std::filesystem::create_directories(dir / "clips");
    std::ofstream(dir / "settings.json") << R"({"layers": ["Default"], "tags": []})";
    std::ofstream(dir / "clips" / "Fall.json") << R"({"length": 1e400})";
    ProcessRun r = Dunmarrow("--check-content " + dir.string());
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("clips/Fall.json: /length: number 1e400 is out of range"), std::string::npos)
        << r.output;
}

TEST(CommandLine, AMissionStartsStraightAway) {
    ProcessRun r = Dunmarrow("--headless --mission 4 --frames 10");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("scene GamePlay, mission 4 in play"), std::string::npos) << r.output;
    EXPECT_EQ(Dunmarrow("--mission 19").status, 2);
}

TEST(CommandLine, HeadlessRunPrintsASummary) {
    ProcessRun r = Dunmarrow("--headless --frames 30");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("scene Home, no mission, 30 frames, 0.50 s"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("no display"), std::string::npos) << "asked for, so nothing to explain";

    // The tests run with SDL's dummy video driver, or without a display: no window can be shown, and
    // the game says so.
    r = Dunmarrow("--frames 3");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("), so running headless for 3 frames"), std::string::npos) << r.output;
}

}  // namespace
