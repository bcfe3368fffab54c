/*
 * Reads the JSON of an object tree into plan structures, checking it on the way and reporting
 * mistakes at their JSON pointers. ReadObject recurses through children; it hands shared keys to
 * ReadProp, components to ReadComponent and ReadFields, and overrides to ReadPatch, which finds
 * its target in the template with SplitPath and FindPath. The described tree is not built here:
 * component field values are kept as functions to apply later. Reading goes on after many kinds of
 * mistake, so one pass can report several. The running objectCount limits the size of the whole
 * file.
 */
#include <algorithm>

#include "platform/content/ContentLoaderLocal.h"

namespace dm {

// Accepts 1 to 128 ASCII letters, digits, underscores, hyphens, spaces and dots, with no dot in
// front. So "hero_idle" and "v1.2" pass, while "..", ".cache" and "a/b" fail. The explicit ranges
// keep the result independent of the locale.
bool ValidName(std::string_view n) {
    if (n.empty() || n.size() > 128 || n[0] == '.') return false;
    for (char c : n) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == ' ' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// An empty path or "." gives no parts, which FindPath takes as the starting object itself. Empty
// segments are kept: "A/B" gives A and B, but "A/" gives A and an empty part. The parts are views
// into the caller's text, which has to outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    if (path.empty() || path == ".") return parts;
    while (true) {
        size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return parts;
}

// Goes down one level per part, beginning with parts[first]; with no parts left it returns from.
// Among siblings of the same name the first in child order wins. A missing child makes o null,
// which ends the loop and becomes the result.
SceneObject* FindPath(SceneObject* from, const std::vector<std::string_view>& parts, size_t first) {
    SceneObject* o = from;
    for (size_t i = first; o && i < parts.size(); ++i) {
        SceneObject* next = nullptr;
        for (SceneObject* ch : o->children())
            if (ch->name == parts[i]) {
                next = ch;
                break;
            }
        o = next;
    }
    return o;
}

// Counts root and its descendants but stops once the count passes limit, so the result is at most
// limit + 1. With limit 3, a tree of ten objects returns 4, enough to know it is too big. The
// explicit stack keeps a deep tree from using up the call stack.
size_t CountTree(const SceneObject& root, size_t limit) {
    std::vector<const SceneObject*> stack{&root};
    size_t n = 0;
    while (!stack.empty() && n <= limit) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        ++n;
        for (const SceneObject* ch : o->children())
            stack.push_back(ch);
    }
    return n;
}

// The flag known says whether the key is handled here, the return value whether reading went well.
// A bad layer gives known = true and returns false, so callers record the failure without also
// calling the key unknown. An unrecognised key returns true with known = false and is left to the
// caller.
bool ContentLoader::Reader::ReadProp(const std::string& key, const Json& v, const std::string& p,
                                     ObjectProps& props, bool& known) {
    known = true;
    if (key == "tag") {
        if (!v.is_string()) {
            Expected(p, "a tag name", v);
            return false;
        }
        auto& tags = loader_.settings_.tags;
        if (std::find(tags.begin(), tags.end(), v.get_ref<const std::string&>()) == tags.end()) {
            Error(p, "unknown tag " + DescribeJson(v));
            return false;
        }
        props.tag = v.get<std::string>();
        return true;
    }
    if (key == "layer") {
        // The codecs used in this method wrap their values with Constant, which ignores the build
        // context, so the value can be taken at once with nullptr. A codec that resolves paths
        // could not be used this way.
        auto l = LayerCodec::Read(v, *this, p);
        if (l) props.layer = (*l)(nullptr);
        return l.has_value();
    }
    if (key == "active") {
        auto b = BoolCodec::Read(v, *this, p);
        if (b) props.active = (*b)(nullptr);
        return b.has_value();
    }
    if (key == "position" || key == "rotation" || key == "scale") {
        auto m = Vec3Codec::Read(v, *this, p);
        if (!m) return false;
        Vec3 value = (*m)(nullptr);
        if (key == "position") props.position = value;
        if (key == "rotation") props.rotation = value;
        // Vec3Codec fills a missing third number with 0, so [2, 3] arrives as (2, 3, 0) and is
        // stored as (2, 3, 1). Position and rotation keep the 0.
        if (key == "scale") {
            if (v.size() == 2) value.z = 1;  // a flat scale leaves depth alone
            props.scale = value;
        }
        return true;
    }
    known = false;
    return true;
}

// Sets out.kind before reading any field, so a component with bad fields still shows its kind to
// the caller. kindKey is true for a full component, whose "kind" was already used; in a patch it
// is false and "kind" is looked up like any other field. Good fields stay in out even when the
// result is false.
bool ContentLoader::Reader::ReadFields(const Json& j, const std::string& p, const KindInfo& kind,
                                       bool kindKey, PlanComponent& out) {
    bool ok = true;
    out.kind = &kind;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        std::string fp = JsonPointer(p, key);
        if (kindKey && key == "kind") continue;
        if (key == "enabled") {
            if (!kind.IsBehaviour()) {
                Error(fp, kind.name + " is not a behaviour and has no enabled flag");
                ok = false;
                continue;
            }
            auto b = BoolCodec::Read(*it, *this, fp);
            if (b)
                out.enabled = (*b)(nullptr);
            else
                ok = false;
            continue;
        }
        const FieldInfo* f = kind.FindField(key);
        if (!f) {
            Error(fp, "unknown field \"" + key + "\" of " + kind.name);
            ok = false;
            continue;
        }
        auto apply = f->read(*it, *this, fp);
        if (apply)
            out.fields.push_back(std::move(*apply));
        else
            ok = false;
    }
    return ok;
}

// The kind is resolved first because it decides which fields the other keys may name. On the early
// returns out.kind is not set, and ReadObject uses that to leave out a component of unknown kind.
bool ContentLoader::Reader::ReadComponent(const Json& j, const std::string& p, PlanComponent& out) {
    if (!j.is_object()) {
        Expected(p, "a component {\"kind\": name, ...}", j);
        return false;
    }
    auto k = j.find("kind");
    if (k == j.end()) {
        Error(p, "missing \"kind\"");
        return false;
    }
    if (!k->is_string()) {
        Expected(JsonPointer(p, "kind"), "a component kind name", *k);
        return false;
    }
    const KindInfo* kind = ContentRegistry::Instance().FindKind(k->get_ref<const std::string&>());
    if (!kind) {
        Error(JsonPointer(p, "kind"), "unknown component kind " + DescribeJson(*k));
        return false;
    }
    return ReadFields(j, p, *kind, true, out);
}

bool ContentLoader::Reader::ReadPatch(const Json& j, const std::string& p, const SceneObject& templ,
                                      const std::string& path, PlanPatch& out) {
    out.path = path;
    // The cast only fits FindPath's signature; the template is read here and not changed. Changes
    // go into out, to be applied elsewhere.
    SceneObject* target = FindPath(const_cast<SceneObject*>(&templ), SplitPath(path), 0);
    if (!target) {
        Error(p, "no object at path \"" + path + "\" in template \"" + templ.name + "\"");
        return false;
    }
    if (!j.is_object()) {
        Expected(p, "an object of changes", j);
        return false;
    }
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string kp = JsonPointer(p, it.key());
        bool known = false;
        if (!ReadProp(it.key(), *it, kp, out.props, known)) ok = false;
        if (known) continue;
        // Components are matched by kind name and the patch stores the position, so with two
        // components of one kind it is the first that gets patched.
        size_t index = 0;
        const Component* found = nullptr;
        for (; index < target->components().size(); ++index)
            if (target->components()[index]->KindName() == it.key()) {
                found = target->components()[index].get();
                break;
            }
        // The kind is looked up even though found may be null, to tell a misspelled key from a
        // real kind that this object does not carry.
        const KindInfo* kind = ContentRegistry::Instance().FindKind(it.key());
        if (!kind) {
            Error(kp, "unknown key or component kind \"" + it.key() + "\"");
            ok = false;
            continue;
        }
        if (!found) {
            Error(kp, "object \"" + path + "\" of template \"" + templ.name + "\" has no " + it.key());
            ok = false;
            continue;
        }
        if (!it->is_object()) {
            Expected(kp, "an object of field values", *it);
            ok = false;
            continue;
        }
        PlanComponent pc;
        if (ReadFields(*it, kp, *kind, false, pc))
            out.components.emplace_back(index, std::move(pc));
        else
            ok = false;
    }
    return ok;
}

// For a templateRoot, "name" and "template" are errors. Any other object needs a name of its own
// or a template to take one from.
bool ContentLoader::Reader::ReadObject(const Json& j, const std::string& p, bool templateRoot,
                                       PlanObject& out) {
    if (!j.is_object()) {
        Expected(p, "an object", j);
        return false;
    }
    bool ok = true;
    // Counted before anything else, children included, as they come through this method too. Only
    // the object that steps just over the limit reports it; later ones fail quietly, so a huge
    // file does not repeat the message.
    if (++objectCount > kMaxObjectsPerFile) {
        if (objectCount == kMaxObjectsPerFile + 1)
            Error(p, "more than " + std::to_string(kMaxObjectsPerFile) + " objects in one file");
        return false;
    }
    // Handled ahead of the key loop because overrides need out.templ, whatever order the keys come
    // in. The template's name is set here as a default, which a "name" key in the loop then
    // replaces.
    if (auto t = j.find("template"); t != j.end()) {
        std::string tp = JsonPointer(p, "template");
        if (templateRoot) {
            Error(tp, "the root of a template file cannot itself be an instance");
            ok = false;
        } else if (!t->is_string()) {
            Expected(tp, "a template name", *t);
            ok = false;
        } else if ((out.templ = Template(t->get_ref<const std::string&>(), tp))) {
            out.name = out.templ->name;
            objectCount += CountTree(*out.templ, kMaxObjectsPerFile);
            if (objectCount > kMaxObjectsPerFile) {
                Error(tp, "more than " + std::to_string(kMaxObjectsPerFile) + " objects in one file");
                return false;
            }
        } else {
            // Template has already reported why it returned null.
            ok = false;
        }
    }
    bool hasName = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        std::string kp = JsonPointer(p, key);
        bool known = false;
        if (!ReadProp(key, *it, kp, out.props, known)) ok = false;
        if (known || key == "template") continue;
        if (key == "name") {
            if (templateRoot) {
                Error(kp, "a template is named by its file");
                ok = false;
            } else if (!it->is_string() || it->get_ref<const std::string&>().empty() ||
                       it->get_ref<const std::string&>().find('/') != std::string::npos) {
                Expected(kp, "a name without \"/\"", *it);
                ok = false;
            } else {
                out.name = it->get<std::string>();
                hasName = true;
            }
        } else if (key == "components" || key == "children") {
            if (!it->is_array()) {
                Expected(kp, "a list", *it);
                ok = false;
                continue;
            }
            if (it->size() > kMaxListLength) {
                Error(kp, "expected at most " + std::to_string(kMaxListLength) + " entries, got " +
                              std::to_string(it->size()));
                ok = false;
                continue;
            }
            for (size_t i = 0; i < it->size(); ++i) {
                std::string ip = JsonPointer(kp, i);
                // What could be read stays in the plan even after a mistake, so that the path
                // checks see the file as written and report only real mistakes.
                if (key == "components") {
                    PlanComponent pc;
                    if (!ReadComponent((*it)[i], ip, pc)) ok = false;
                    if (pc.kind) out.components.push_back(std::move(pc));
                } else {
                    PlanObject child;
                    if (!ReadObject((*it)[i], ip, false, child)) ok = false;
                    out.children.push_back(std::move(child));
                }
            }
        } else if (key == "overrides") {
            if (!j.contains("template")) {
                Error(kp, "overrides apply only to an instance of a template");
                ok = false;
            } else if (!it->is_object()) {
                Expected(kp, "an object of paths", *it);
                ok = false;
            } else if (out.templ) {
                // Reached only with a loaded template. If loading failed, that error is already
                // reported and the overrides are skipped, since there is no tree to check their
                // paths against.
                for (auto o = it->begin(); o != it->end(); ++o) {
                    PlanPatch patch;
                    if (ReadPatch(*o, JsonPointer(kp, o.key()), *out.templ, o.key(), patch))
                        out.patches.push_back(std::move(patch));
                    else
                        ok = false;
                }
            }
        } else {
            Error(kp,
                  "unknown key \"" + key +
                      "\" (an object has name, tag, layer, active, position, rotation, scale, components, "
                      "children, template, overrides)");
            ok = false;
        }
    }
    // A "name" key with a bad value was reported in the loop, so testing for the key avoids a
    // second message about the same mistake.
    if (!templateRoot && !hasName && !j.contains("template") && !j.contains("name")) {
        Error(p, "missing \"name\"");
        ok = false;
    }
    return ok;
}

}  // namespace dm
