/*
 * Reads single JSON values into Makers, and holds the registry of component kinds, asset kinds and
 * libraries that reading depends on. A codec's Read either reports an error through the
 * ReadContext and returns nothing, or returns a Maker that yields the value when the tree is
 * built. Values naming objects of the same file take two steps: CheckPath tests the path once the
 * file is read, and the Maker resolves it through the BuildContext. Kinds have to be registered
 * before content is read, because fields, operations and assets are looked up in the one shared
 * ContentRegistry.
 */
#include "platform/content/ContentRegistry.h"

#include <cmath>

namespace dm {

// ---- codecs -----------------------------------------------------------------------------------

std::optional<Maker<int>> IntCodec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    // The unsigned test must come first: 18446744073709551615 read as int64_t would turn into -1
    // and seem to fit. A number written as 3.0 is stored as floating point and is refused here.
    if (j.is_number_integer()) {
        // Unsigned and signed 64-bit values both have to fit an int.
        bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= uint64_t{std::numeric_limits<int>::max()}
                                           : j.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                                 j.get<int64_t>() <= std::numeric_limits<int>::max();
        if (fits) return Constant(static_cast<int>(j.get<int64_t>()));
        cx.Expected(p, "an integer from -2147483648 to 2147483647", j);
        return std::nullopt;
    }
    cx.Expected(p, "an integer", j);
    return std::nullopt;
}

std::optional<Maker<double>> DoubleCodec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    // Whole numbers are accepted too, so 3 reads as 3.0. Infinities and NaN are refused.
    if (j.is_number() && std::isfinite(j.get<double>())) return Constant(j.get<double>());
    cx.Expected(p, "a number", j);
    return std::nullopt;
}

std::optional<Maker<float>> FloatCodec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    if (!j.is_number()) {
        cx.Expected(p, "a number", j);
        return std::nullopt;
    }
    double d = j.get<double>();
    // The range is tested as a double, before narrowing, because converting a double outside
    // float's range is undefined. So 1e39 is refused, while 0.1 is rounded to a nearby float.
    if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))
        return Constant(static_cast<float>(d));
    cx.Expected(p, "a number from -3.4e38 to 3.4e38", j);
    return std::nullopt;
}

std::optional<Maker<bool>> BoolCodec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    if (j.is_boolean()) return Constant(j.get<bool>());
    cx.Expected(p, "true or false", j);
    return std::nullopt;
}

std::optional<Maker<std::string>> TextCodec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    if (j.is_string()) return Constant(j.get<std::string>());
    cx.Expected(p, "a text", j);
    return std::nullopt;
}

namespace {
// Reads n floats of a list whose length is one of the allowed ones.
bool ReadFloats(const Json& j, ReadContext& cx, const std::string& p, size_t minN, size_t maxN,
                std::string_view shape, float* out) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) {
        cx.Expected(p, shape, j);
        return false;
    }
    // Reading goes on after a bad item, so each one is reported at its own index. Items the list
    // leaves out are not touched in out, which must hold maxN floats already set to their
    // defaults.
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        auto f = FloatCodec::Read(j[i], cx, JsonPointer(p, i));
        if (f)
            out[i] = (*f)(nullptr);
        else
            ok = false;
    }
    return ok;
}

// Gives 0 to 15 for a digit in either case, and -1 for anything else, which ColorCodec takes as a
// mistake.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Maker<Vec2>> Vec2Codec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    float v[2] = {0, 0};
    if (!ReadFloats(j, cx, p, 2, 2, "[x, y]", v)) return std::nullopt;
    return Constant(Vec2{v[0], v[1]});
}

std::optional<Maker<Vec3>> Vec3Codec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    // The third 0 is what a two-number list gets for z: [4, 5] becomes (4, 5, 0).
    float v[3] = {0, 0, 0};
    if (!ReadFloats(j, cx, p, 2, 3, "[x, y] or [x, y, z]", v)) return std::nullopt;
    return Constant(Vec3{v[0], v[1], v[2]});
}

std::optional<Maker<Color>> ColorCodec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    static constexpr std::string_view kShape = "[r, g, b], [r, g, b, a] or \"#RRGGBB\" / \"#RRGGBBAA\"";
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        // These lengths mean three or four digit pairs after the "#", so s[i + 1] stays inside the
        // text and k stays below 4.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            // Each pair becomes 0 to 1: "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0,
            // and alpha keeps its default 1. After a bad digit the computed numbers are
            // meaningless, but ok is false and they are dropped.
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
                if (hi < 0 || lo < 0) ok = false;
                c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) return Constant(Color{c[0], c[1], c[2], c[3]});
        }
        cx.Expected(p, kShape, j);
        return std::nullopt;
    }
    float c[4] = {1, 1, 1, 1};
    if (!j.is_array()) {
        cx.Expected(p, kShape, j);
        return std::nullopt;
    }
    // Numbers in a list are taken as written, not divided by 255, so full red is [1, 0, 0]. With
    // three numbers alpha stays 1.
    if (!ReadFloats(j, cx, p, 3, 4, kShape, c)) return std::nullopt;
    return Constant(Color{c[0], c[1], c[2], c[3]});
}

namespace {
// Shared by the mask and single-layer codecs. A negative number from NameToLayer means the name is
// unknown; an empty result means the error is already reported.
std::optional<int> ReadLayerName(const Json& j, ReadContext& cx, const std::string& p) {
    if (!j.is_string()) {
        cx.Expected(p, "a layer name", j);
        return std::nullopt;
    }
    int l = Layers::NameToLayer(j.get_ref<const std::string&>());
    if (l < 0) {
        cx.Error(p, "unknown layer " + DescribeJson(j));
        return std::nullopt;
    }
    return l;
}
}  // namespace

std::optional<Maker<LayerMaskBits>> LayerMaskCodec::Read(const Json& j, ReadContext& cx,
                                                         const std::string& p) {
    if (!j.is_array() || j.size() > static_cast<size_t>(Layers::kCount)) {
        cx.Expected(p, "a list of layer names", j);
        return std::nullopt;
    }
    // Each name sets the bit of its layer number: layers 3 and 5 give 8 + 32 = 40. A repeated name
    // changes nothing, and an empty list gives 0. One bad name makes the whole mask fail, but only
    // after the rest have been checked.
    LayerMaskBits m = 0;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        auto l = ReadLayerName(j[i], cx, JsonPointer(p, i));
        if (l)
            m |= LayerMaskBits{1} << *l;
        else
            ok = false;
    }
    if (!ok) return std::nullopt;
    return Constant(m);
}

std::optional<Maker<int>> LayerCodec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    auto l = ReadLayerName(j, cx, p);
    if (!l) return std::nullopt;
    return Constant(*l);
}

std::optional<Maker<Ref<SceneObject>>> TemplateCodec::Read(const Json& j, ReadContext& cx,
                                                           const std::string& p) {
    if (j.is_null()) return Constant(Ref<SceneObject>{});
    if (!j.is_string()) {
        cx.Expected(p, "a template name", j);
        return std::nullopt;
    }
    // Template reports its own error before returning null, so nothing is added here.
    const SceneObject* t = cx.Template(j.get_ref<const std::string&>(), p);
    if (!t) return std::nullopt;
    // The field refers to the template itself, not to a new instance, which is why a constant is
    // enough. The cast is needed because Ref holds a non-const SceneObject.
    Ref<SceneObject> ref(const_cast<SceneObject*>(t));
    return Constant(ref);
}

// Checks only that the value is text. Whether an object exists at that path is left to CheckPath,
// since the rest of the file may not have been read yet.
std::optional<std::string> detail::ReadPathText(const Json& j, ReadContext& cx, const std::string& p) {
    if (!j.is_string()) {
        cx.Expected(p, "a path to an object", j);
        return std::nullopt;
    }
    return j.get<std::string>();
}

std::optional<Maker<Ref<SceneObject>>> ObjectPathCodec::Read(const Json& j, ReadContext& cx,
                                                             const std::string& p) {
    if (j.is_null()) return Constant(Ref<SceneObject>{});
    auto path = detail::ReadPathText(j, cx, p);
    if (!path) return std::nullopt;
    // The check is empty because CheckPath itself reports a path that names no object, and any
    // object will do for this codec.
    cx.CheckPath(p, *path, [](const PathTarget&, ReadContext&) {});
    // The path is captured by value because the Maker runs after this call has ended. Without a
    // build context it gives null.
    return
        [path = *path](const BuildContext* b) -> Ref<SceneObject> { return b ? b->ObjectAt(path) : nullptr; };
}

// ---- bindings -------------------------------------------------------------------------------

std::optional<Maker<Binding>> BindingCodec::Read(const Json& j, ReadContext& cx, const std::string& p) {
    if (j.is_null()) return Constant(Binding{});
    if (!j.is_object()) {
        cx.Expected(p, "a binding {\"target\": path, \"op\": name, \"arg\": value}", j);
        return std::nullopt;
    }
    // Errors are gathered up to the test of ok below, so a binding with a misspelled key and no
    // "op" gets both messages.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "op" && it.key() != "arg") {
            cx.Error(JsonPointer(p, it.key()),
                     "unknown key \"" + it.key() + "\" (a binding has target, op and arg)");
            ok = false;
        }
    auto target = j.find("target");
    auto opIt = j.find("op");
    if (target == j.end()) {
        cx.Error(p, "missing \"target\"");
        ok = false;
    }
    if (opIt == j.end()) {
        cx.Error(p, "missing \"op\"");
        ok = false;
    } else if (!opIt->is_string()) {
        cx.Expected(JsonPointer(p, "op"), "an operation name", *opIt);
        ok = false;
    }
    std::optional<std::string> path;
    if (target != j.end()) {
        path = detail::ReadPathText(*target, cx, JsonPointer(p, "target"));
        if (!path) ok = false;
    }
    if (!ok) return std::nullopt;
    // Past the test of ok, opIt points at a string and path holds a value; using either earlier
    // could read past the end of the object or an empty optional.
    std::string op = opIt->get<std::string>();
    std::optional<Json> arg;
    if (auto a = j.find("arg"); a != j.end()) arg = *a;
    std::string opPtr = JsonPointer(p, "op"), argPtr = JsonPointer(p, "arg");

    // Which form the argument takes depends on the target's kind, known once the file is read.
    auto chosen = std::make_shared<OpArgType>(OpArgType::None);
    // The check and the Maker returned below share chosen: the check writes the argument's form
    // and the Maker reads it. The check therefore has to run before the tree is built; otherwise
    // the form is still None and the argument is ignored. Everything else is captured by value, as
    // both functions outlive this call.
    cx.CheckPath(
        JsonPointer(p, "target"), *path,
        [p, op, arg, chosen, opPtr, argPtr](const PathTarget& t, ReadContext& c2) {
            std::string kinds;
            std::shared_ptr<const OpInfo> found;
            // The first component, in order, whose kind has the operation decides the argument's
            // form. Components without a registered kind are skipped. The collected names serve
            // only the error message.
            for (const Component* c : t.components) {
                const KindInfo* k = ContentRegistry::Instance().KindOf(*c);
                if (!k) continue;
                if ((found = k->FindOp(op))) break;
                kinds += (kinds.empty() ? "" : ", ") + k->name;
            }
            if (!found) {
                c2.Error(opPtr, "unknown operation \"" + op + "\" on \"" + t.path +
                                    "\" (its kinds: " + (kinds.empty() ? std::string("none") : kinds) + ")");
                return;
            }
            *chosen = found->arg;
            // An "arg" that is written as null still counts as given, so it is an error here.
            if (found->arg == OpArgType::None) {
                if (arg) c2.Error(argPtr, op + " takes no argument");
                return;
            }
            if (!arg) {
                c2.Error(p,
                         "missing \"arg\" (" + op + " takes " + std::string(OpArgTypeName(found->arg)) + ")");
                return;
            }
            // The codecs are run just for their error messages and the values they make are
            // dropped; the Maker below takes the argument from the JSON again.
            switch (found->arg) {
                case OpArgType::Int:
                    (void)IntCodec::Read(*arg, c2, argPtr);
                    break;
                case OpArgType::Float:
                    (void)FloatCodec::Read(*arg, c2, argPtr);
                    break;
                case OpArgType::Text:
                    (void)TextCodec::Read(*arg, c2, argPtr);
                    break;
                // This call registers another CheckPath while a check is running, so a ReadContext
                // has to accept new checks at that point. A null argument passes and leaves the
                // object unset.
                case OpArgType::Object:
                    (void)ObjectPathCodec::Read(*arg, c2, argPtr);
                    break;
                case OpArgType::None:
                    break;
            }
        });
    return [path = *path, op, arg, chosen](const BuildContext* b) -> Binding {
        // Without a build context, or when the path finds nothing, the result is an empty Binding.
        SceneObject* o = b ? b->ObjectAt(path) : nullptr;
        if (!o) return {};
        OpArg a;
        if (arg) {
            switch (*chosen) {
                case OpArgType::Int:
                    // The narrowing relies on IntCodec having confirmed the range during the
                    // check.
                    a.intValue = static_cast<int>(arg->get<int64_t>());
                    break;
                case OpArgType::Float:
                    a.floatValue = static_cast<float>(arg->get<double>());
                    break;
                case OpArgType::Text:
                    a.text = arg->get<std::string>();
                    break;
                case OpArgType::Object:
                    if (arg->is_string()) a.object = b->ObjectAt(arg->get_ref<const std::string&>());
                    break;
                case OpArgType::None:
                    break;
            }
        }
        // The binding is given the object and the operation's name, not the component that the
        // check found.
        return Binding::To(*o, op, std::move(a));
    };
}

// ---- kinds ------------------------------------------------------------------------------------

const FieldInfo* KindInfo::FindField(std::string_view n) const {
    // The pointer leads into the fields vector, so adding another field may invalidate it. Null
    // means there is no such field.
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

std::shared_ptr<const OpInfo> KindInfo::FindOp(std::string_view n) const {
    // Returns shared ownership, so a caller can keep the operation even if its kind is registered
    // again.
    for (auto& o : ops)
        if (o->name == n) return o;
    return nullptr;
}

// Made on the first call and kept, so later calls return the same instance. IsBehaviour relies on
// it to learn the class without a scene.
const Component& KindInfo::Prototype() const {
    if (!prototype_) prototype_ = make();
    return *prototype_;
}

// Has to run before the field is added, or FindField would find the new field itself. ReadFields
// handles "enabled", and "kind" in a full component, before it looks up fields, which is why these
// names are reserved. A problem is recorded but does not stop the registration; for a repeated
// name FindField returns the earlier field.
void detail::CheckFieldName(KindInfo& k, const std::string& name) {
    auto& reg = ContentRegistry::Instance();
    if (name == "kind" || name == "enabled")
        reg.Problem("kind " + k.name + ": \"" + name + "\" is reserved and cannot be a field name");
    if (k.FindField(name)) reg.Problem("kind " + k.name + ": field \"" + name + "\" registered twice");
}

void detail::CheckOpName(KindInfo& k, const std::string& name) {
    if (k.FindOp(name))
        ContentRegistry::Instance().Problem("kind " + k.name + ": operation \"" + name +
                                            "\" registered twice");
}

// Created on first use, so it exists for whichever registration function runs first.
ContentRegistry& ContentRegistry::Instance() {
    static ContentRegistry reg;
    return reg;
}

// Returns an entry without fields or operations for the caller to fill. The list holds shared
// pointers, so the reference stays good as the list grows. A repeated name takes over the old
// entry's place, and plain pointers that FindKind gave out for the old entry must no longer be
// used.
KindInfo& ContentRegistry::AddKind(std::string name, std::function<std::unique_ptr<Component>()> make) {
    // Registering again starts the kind afresh, so that a registration function may run twice.
    auto k = std::make_shared<KindInfo>();
    k->name = name;
    k->make = std::move(make);
    for (auto& existing : kinds_)
        if (existing->name == name) {
            existing = k;
            return *k;
        }
    kinds_.push_back(k);
    return *k;
}

const KindInfo* ContentRegistry::FindKind(std::string_view name) const {
    for (auto& k : kinds_)
        if (k->name == name) return k.get();
    return nullptr;
}

AssetKindInfo& ContentRegistry::AddAssetKind(AssetKindInfo info) {
    auto a = std::make_shared<AssetKindInfo>(std::move(info));
    // An entry matches by type or by folder and is replaced by the new one. The same type
    // registered again is accepted quietly; a different type claiming the folder is recorded as a
    // problem first, while the old entry's name can still be read.
    for (auto& existing : assetKinds_)
        if (existing->type == a->type || existing->folder == a->folder) {
            if (existing->type != a->type)
                Problem("asset kinds " + existing->name + " and " + a->name + " share the folder " +
                        a->folder);
            existing = a;
            return *a;
        }
    assetKinds_.push_back(a);
    return *a;
}

// Used by AssetCodec to get from a field's C++ type to its asset kind; null means that none is
// registered, which the codec reports.
const AssetKindInfo* ContentRegistry::FindAssetKind(std::type_index type) const {
    for (auto& a : assetKinds_)
        if (a->type == type) return a.get();
    return nullptr;
}

const AssetKindInfo* ContentRegistry::FindAssetFolder(std::string_view folder) const {
    for (auto& a : assetKinds_)
        if (a->folder == folder) return a.get();
    return nullptr;
}

void ContentRegistry::AddLibrary(LibraryInfo info) {
    // Folder lists are compared whole and in order: {"clips", "animators"} registered twice is one
    // entry, but the same names in another order make a second.
    for (auto& l : libraries_)
        if (l.folders == info.folders) {
            l = std::move(info);
            return;
        }
    libraries_.push_back(std::move(info));
}

bool ContentRegistry::IsLibraryFolder(std::string_view folder) const {
    for (auto& l : libraries_)
        for (auto& f : l.folders)
            if (f == folder) return true;
    return false;
}

// Both the name and the argument's form must match. Two kinds may share an operation name with
// different forms, so a mismatch in one kind does not end the search.
bool ContentRegistry::HasOperation(std::string_view op, OpArgType arg) const {
    for (auto& k : kinds_)
        if (auto info = k->FindOp(op); info && info->arg == arg) return true;
    return false;
}

}  // namespace dm
