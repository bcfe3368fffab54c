#include "ContentTestKinds.h"

#include <gtest/gtest.h>

#include <fstream>

namespace dmtest {

using namespace dm;

void RegisterTestKinds() {
    RegisterEnum<Mood>("Mood", {{"Calm", Mood::Calm}, {"ANGRY_NOW", Mood::ANGRY_NOW}});
    Kind<Walker>()
        .Field("count", &Walker::count)
        .Field("speed", &Walker::speed)
        .Field("weight", &Walker::weight)
        .Field("loud", &Walker::loud)
        .Field("label", &Walker::label)
        .Field("mood", &Walker::mood)
        .Field("flat", &Walker::flat)
        .Field("offset", &Walker::offset)
        .Field("tint", &Walker::tint)
        .Mask("mask", &Walker::mask)
        .Layer("homeLayer", &Walker::homeLayer)
        .Field("other", &Walker::other)
        .Field("buddy", &Walker::buddy)
        .Template("spawn", &Walker::spawn)
        .Field("steps", &Walker::steps)
        .Templates("spawns", &Walker::spawns)
        .Field("moods", &Walker::moods)
        .Field("tune", &Walker::tune);
    Kind<Panel>()
        .Field("onClick", &Panel::onClick)
        .Field("onHold", &Panel::onHold)
        .Op("Close", &Panel::Close)
        .Op("BuyGun", &Panel::BuyGun)
        .Op("Zoom", &Panel::Zoom)
        .Op("Say", &Panel::Say)
        .Op("Show", &Panel::Show);
    Kind<Marker>().Field("id", &Marker::id);
    AssetKind<Tune>("tune", "tunes", [](const Json& j, ReadContext& cx) -> std::shared_ptr<Tune> {
        auto tune = std::make_shared<Tune>();
        if (!j.is_object() || !j.contains("notes")) {
            cx.Expected("", "{\"notes\": [...]}", j);
            return nullptr;
        }
        auto notes = ListCodec<IntCodec>::Read(j["notes"], cx, "/notes");
        if (!notes) return nullptr;
        tune->notes = (*notes)(nullptr);
        return tune;
    });
}

std::filesystem::path WriteContent(const std::map<std::string, std::string>& files) {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string id = std::string(info->test_suite_name()) + "_" + info->name();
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
