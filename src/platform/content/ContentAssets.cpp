#include <algorithm>

#include "platform/content/ContentLoaderLocal.h"

namespace dm {

// Loads an asset by kind and name from its JSON file and keeps the result, so later requests share
// one value. AssetFor goes through the kept assets, the loads in progress, the name and file,
// earlier failures and the nesting limit before it reads anything. Mistakes go to the Reader that
// made the reference, or to Report when there is none.
std::shared_ptr<const void> ContentLoader::LoadAsset(const AssetKindInfo& kind, std::string_view name) {
    return AssetFor(kind, name, "", nullptr);
}

std::shared_ptr<const void> ContentLoader::AssetFor(const AssetKindInfo& kind, std::string_view name,
                                                    const std::string& pointer, Reader* from) {
    std::string key = kind.folder + "/" + std::string(name);
    auto fail = [&](std::string msg) -> std::shared_ptr<const void> {
        if (from)
            from->Error(pointer, std::move(msg));
        else
            Report({Display(kind.folder, name) + ": " + msg});
        return nullptr;
    };
    for (auto& a : assets_)
        if (a.key == key) return a.value;
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end())
        return fail(kind.name + " \"" + std::string(name) + "\" refers back to itself (" + Chain(key) + ")");
    std::error_code ec;
    std::filesystem::path file = dir_ / kind.folder / (std::string(name) + ".json");
    // The name is tested first, so one that ValidName rejects is never looked up on disk.
    if (!ValidName(name) || !std::filesystem::is_regular_file(file, ec))
        return fail("unknown " + kind.name + " " + DescribeJson(Json(std::string(name))));
    if (failed_.count(key)) return fail(kind.name + " \"" + std::string(name) + "\" failed to load");
    if (loading_.size() >= kMaxNesting)
        return fail("templates and assets nested more than " + std::to_string(kMaxNesting) + " deep");

    std::string display = Display(kind.folder, name);
    std::vector<std::string> errs;
    auto doc = ReadJsonFile(file, display, errs);
    std::shared_ptr<const void> value;
    if (doc) {
        // The key is listed while the loader runs, so an asset that leads back to itself is
        // refused above instead of recursing.
        loading_.push_back(key);
        Reader r(*this, nullptr, display, false);
        r.SetAssetName(std::string(name));
        value = kind.load(*doc, r);
        loading_.pop_back();
        // A loader that reports a mistake has failed, whatever it returned.
        if (!value && !r.failed()) r.FileError("could not be loaded as a " + kind.name);
        if (r.failed()) value = nullptr;
        errs = r.TakeErrors();
    }
    if (!value) {
        // Remembering the key means the file is not read again and its own errors are reported
        // once; later requests get just the short message. Cycle and depth refusals are not
        // remembered under the refused key, as they depend on what is being loaded around it.
        failed_.insert(key);
        Report(std::move(errs));
        if (from) from->Error(pointer, kind.name + " \"" + std::string(name) + "\" failed to load");
        return nullptr;
    }
    assets_.push_back({key, value});
    return value;
}

}  // namespace dm
