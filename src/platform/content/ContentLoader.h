#pragma once
// Loads the content directory: settings.json, scenes/NAME.json, templates/NAME.json and the asset
// folders of the registered asset kinds. A file with any mistake builds nothing: it is read and
// checked whole first, and every error names the file, the place in it and what was expected:
//   content/templates/Zombie.json: /components/2/maxHorizontalSpeed: expected a number, got "fast"
//
// Scene file:    { "objects": [ OBJECT, ... ] }
// Template file: OBJECT (its name is the file's name)
// OBJECT:        { "name": "Hero", "tag": "Player", "layer": "BodyPlayer", "active": true,
//                  "position": [x, y, z], "rotation": [x, y, z] (degrees), "scale": [x, y, z],
//                  "components": [ { "kind": "Tommy", "enabled": true, FIELD: VALUE, ... } ],
//                  "children": [ OBJECT, ... ] }
//   or an instance of a template, with the same keys changing the copy's root, components and
//   children added to it, and overrides of objects inside the copy by path from its root:
//                { "template": "Zombie", "name": "Boss", "position": [4, 0],
//                  "overrides": { "Body/Blade": { "active": false, "MeleeWeapon": { "damage": 5 } } } }
// Object paths are child names joined by "/": in a template from its root ("" or "." is the
// root itself), in a scene starting with the name of a root object.

#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentRegistry.h"
#include "platform/physics/Layers.h"

namespace dm {

class World;

struct ContentSettings {
    std::array<std::string, Layers::kCount> layers{"Default"};
    std::vector<std::string> tags{"Untagged"};
    int referenceWidth = 1280;
    int referenceHeight = 720;
    int targetFrameRate = 60;
};

class ContentLoader {
public:
    explicit ContentLoader(std::filesystem::path directory);
    ~ContentLoader();
    ContentLoader(const ContentLoader&) = delete;
    ContentLoader& operator=(const ContentLoader&) = delete;

    const std::filesystem::path& directory() const { return dir_; }

    // Reads settings.json and, if it has no mistakes, applies it (layer names go to Layers).
    bool LoadSettings();
    // Loads the registered library folders (sprites, clips and animators); true when all loaded
    // cleanly. Call it after the settings and before any scene or template.
    bool LoadLibraries();
    bool LoadSettingsText(std::string_view text);
    const ContentSettings& settings() const { return settings_; }

    // Makes world load scenes and templates from this directory and sets its frame rate.
    // The loader must outlive the world's use of it.
    void Install(World& world);

    // Builds the scene's objects into world (World::LoadScene calls this once installed).
    bool LoadScene(World& world, std::string_view name);
    bool LoadSceneText(World& world, std::string_view name, std::string_view text);
    // Reads and checks a scene without building it.
    bool CheckScene(World& world, std::string_view name);
    // The template of that name: already in the world, else loaded from its file (null on errors).
    SceneObject* LoadTemplate(World& world, std::string_view name);
    SceneObject* LoadTemplateText(World& world, std::string_view name, std::string_view text);

    // An asset by name, loaded once from its kind's folder; null (after errors) when it cannot be.
    std::shared_ptr<const void> LoadAsset(const AssetKindInfo& kind, std::string_view name);
    template <class A>
    std::shared_ptr<const A> Asset(std::string_view name) {
        const AssetKindInfo* k = ContentRegistry::Instance().FindAssetKind(typeid(A));
        return k ? std::static_pointer_cast<const A>(LoadAsset(*k, name)) : nullptr;
    }

    // Every error reported since the last ClearErrors, in order.
    const std::vector<std::string>& errors() const { return errors_; }
    void ClearErrors() { errors_.clear(); }
    // Whether errors also go to the log as they come (on by default; checks turn it off).
    void SetLogErrors(bool on) { logErrors_ = on; }

    // "content/templates/Zombie.json" for ("templates", "Zombie").
    std::string Display(std::string_view folder, std::string_view name) const;

private:
    class Reader;
    friend class Reader;
    struct Plan;

    bool ReadScene(World& world, std::string_view name, const std::string* text, bool build);
    SceneObject* ReadTemplate(World& world, std::string_view name, const std::string* text);
    const SceneObject* TemplateFor(World& world, std::string_view name, const std::string& pointer,
                                   Reader& from);
    std::shared_ptr<const void> AssetFor(const AssetKindInfo& kind, std::string_view name,
                                         const std::string& pointer, Reader* from);
    bool ApplySettings(const Json& doc, const std::string& display);
    void Report(std::vector<std::string> errors);
    std::string Chain(std::string_view key) const;

    std::filesystem::path dir_;
    std::string displayRoot_;
    ContentSettings settings_;
    std::vector<std::string> errors_;
    bool logErrors_ = true;
    std::vector<std::string> loading_;           // "templates/A", ... being read, innermost last
    std::set<std::string, std::less<>> failed_;  // "templates/A", "sprites/x": not tried again
    struct CachedAsset {
        std::string key;
        std::shared_ptr<const void> value;
    };
    std::vector<CachedAsset> assets_;
};

// Loads every file of a content directory into a scratch world and returns every error found
// (none means the content is sound). For `dunmarrow --check-content [DIR]`.
std::vector<std::string> CheckContent(const std::filesystem::path& directory);

}  // namespace dm
