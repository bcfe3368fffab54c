/*
 * Registers the component and asset kinds the content tests use, and writes each test's files into
 * a fresh directory named after that test.
 */
#include "ContentTestKinds.h"

#include <gtest/gtest.h>

#include <fstream>

namespace dmtest {

using namespace dm;

void RegisterTestKinds() {
    RegisterKinds<Walker, Panel, Marker>();
    AssetKind<Tune>("tune", "tunes", [](const Json& j, ReadContext& cx) -> std::shared_ptr<Tune> {
        auto tune = std::make_shared<Tune>();
        // Reporting and returning null go together: the loader then adds that the tune failed to
        // load for the file that named it.
        if (!j.is_object() || !j.contains("notes")) {
            cx.Expected("", "{\"notes\": [...]}", j);
            return nullptr;
        }
        // The suffix completes error paths, as in /notes/1 for a bad second note.
        auto notes = ListCodec<IntCodec>::Read(j["notes"], cx, "/notes");
        if (!notes) return nullptr;
        tune->notes = (*notes)(nullptr);
        return tune;
    });
}

std::filesystem::path WriteContent(const std::map<std::string, std::string>& files) {
    namespace fs = std::filesystem;
    // Null outside a running test, so call this only from within one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string id = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterised tests contain slashes, which would otherwise create nested
    // directories.
    for (char& c : id)
        if (c == '/') c = '_';
    fs::path dir = fs::temp_directory_path() / ("dunmarrow_" + id) / "content";
    fs::remove_all(dir.parent_path());
    fs::create_directories(dir);
    for (auto& [rel, text] : files) {
        fs::path p = dir / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    return dir;
}

}  // namespace dmtest
