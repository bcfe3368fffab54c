#pragma once
// Component kinds and asset kinds as the content files know them.
//
// A kind says what content files may set and bind in a static Describe inside its class, beside
// the members it names; the header needs no include for it (Describe is a template, instantiated
// only where the kind is registered):
//
//   class LittleZombieController : public Behaviour {
//       DM_KIND(LittleZombieController)
//   public:
//       float maxHorizontalSpeed = 2;
//       LayerMaskBits layerInteract = 0;
//       Ref<SceneObject> fx_BigBlood;  // template
//       void GenBomb();
//
//       static void Describe(auto& kind) {
//           kind.Field("maxHorizontalSpeed", &LittleZombieController::maxHorizontalSpeed)
//               .Mask("layerInteract", &LittleZombieController::layerInteract)
//               .Template("fx_BigBlood", &LittleZombieController::fx_BigBlood)
//               .Op("GenBomb", &LittleZombieController::GenBomb);
//       }
//   };
//
// Each folder keeps one list of its kinds, in its Kinds.cpp (player/PlayerKinds.cpp), and the
// game's start-up calls every folder's function (RegisterGameKinds). The list is explicit because
// the linker drops from a static library a static registrar that nothing else references:
//
//   void RegisterEnemyKinds() { RegisterKinds<LittleZombieController, ZombieSpawner>(); }
//
// A new kind is one Describe in its class and one name in its folder's list. A kind without
// fields needs no Describe. A base class may describe the fields it holds, and its kinds call
// that first or last (Collider2D::Describe(kind)); a kind without a Describe of its own has its
// base's. Names used inside Describe that do not depend on the kind (a type in a setter's
// parameter) must be declared in the kind's header.
//
// Field types follow the member's type: int, float, double, bool, std::string, enums (by member
// name, as a NamesOf beside the enum spells them: EnumNames.h), Vec2, Vec3, Color,
// Ref<SceneObject> and Ref<SomeKind> (a path inside the same file), std::shared_ptr<const
// SomeAsset> (an asset by name), Binding and std::vector of any of these. A struct of values is a
// Record: written as an object of its fields, which the struct names in its own Describe. Layer masks, single
// layers and templates are ints and refs too, so they are named by the builder (Mask, Layer,
// Template, Templates). A Property is set through the kind's own setter, for state kept elsewhere:
// .Property("loop", [](AudioSource& s, bool v) { s.SetLoop(v); }). Operations (Op) take nothing or
// one int, float, text or object; control bindings and animation events call them by name.
//
// A Binding field is written {"target": "Canvas/Shop", "op": "BuyGun", "arg": 3}; the loader picks
// the first component on the target whose kind has the operation and checks the argument, and the
// owner calls binding.Invoke() later. Animation events call SendOperation(object, "GenBomb").
//
// An asset kind names its folder under content/ and builds one asset from a file's JSON:
//
//   AssetKind<Sprite>("sprite", "sprites", [](const Json& j, ReadContext& cx) -> std::shared_ptr<Sprite> {
//       ... cx.Error("/frames/0", "expected ..."); return nullptr; ...
//   });
//
// after which a std::shared_ptr<const Sprite> field is written as the sprite's name ("hero_idle"
// for content/sprites/hero_idle.json), and ContentLoader::Asset<Sprite>("hero_idle") finds it.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/base/Math.h"
#include "platform/content/Binding.h"
#include "platform/content/EnumNames.h"
#include "platform/content/Json.h"
#include "platform/physics/Layers.h"
#include "platform/scene/Object.h"

namespace dm {

class AssetKindInfo;
class KindInfo;

// ---- reading values ---------------------------------------------------------------------------

// What a reference path names, as seen while its file is checked: the components the object
// will carry, in order (defaults of each kind for objects written in the file).
struct PathTarget {
    std::string path;
    std::vector<const Component*> components;
};

// Resolves paths into the tree being built.
class BuildContext {
public:
    virtual ~BuildContext() = default;
    virtual SceneObject* ObjectAt(std::string_view path) const = 0;
};

// The reader's side of a content file: errors, and the names a value may refer to.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    virtual void Error(const std::string& pointer, std::string message) = 0;
    // The template of that name, loaded on first use; null (after an error) when it cannot be had.
    virtual const SceneObject* Template(std::string_view name, const std::string& pointer) = 0;
    virtual std::shared_ptr<const void> Asset(const AssetKindInfo& kind, std::string_view name,
                                              const std::string& pointer) = 0;
    // While an asset's file is read: the asset's name ("coin" for sounds/coin.json); else empty.
    virtual std::string_view assetName() const { return {}; }
    // Once the whole file is read: reports at pointer when path names no object, else runs check
    // (which reports its own errors) on what it names.
    using PathCheck = std::function<void(const PathTarget&, ReadContext&)>;
    virtual void CheckPath(const std::string& pointer, std::string path, PathCheck check) = 0;
    std::string Expected(const std::string& pointer, std::string_view what, const Json& got) {
        std::string msg = "expected " + std::string(what) + ", got " + DescribeJson(got);
        Error(pointer, msg);
        return msg;
    }
};

// A value read from a file, made when the tree is built (references need the built objects).
template <class V>
using Maker = std::function<V(const BuildContext*)>;

template <class V>
Maker<V> Constant(V v) {
    return [v = std::move(v)](const BuildContext*) { return v; };
}

// Codecs: one per way of writing a value. Read returns nothing after reporting an error.
struct IntCodec {
    using Value = int;
    static std::optional<Maker<int>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
struct FloatCodec {
    using Value = float;
    static std::optional<Maker<float>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
struct DoubleCodec {
    using Value = double;
    static std::optional<Maker<double>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
struct BoolCodec {
    using Value = bool;
    static std::optional<Maker<bool>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
struct TextCodec {
    using Value = std::string;
    static std::optional<Maker<std::string>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
struct Vec2Codec {
    using Value = Vec2;
    static std::optional<Maker<Vec2>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
struct Vec3Codec {
    using Value = Vec3;
    static std::optional<Maker<Vec3>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
struct ColorCodec {
    using Value = Color;
    static std::optional<Maker<Color>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
// A list of layer names, for example ["Ground", "Enemy"].
struct LayerMaskCodec {
    using Value = LayerMaskBits;
    static std::optional<Maker<LayerMaskBits>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
// One layer by name, read as its number.
struct LayerCodec {
    using Value = int;
    static std::optional<Maker<int>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
// A template by name; null for none.
struct TemplateCodec {
    using Value = Ref<SceneObject>;
    static std::optional<Maker<Ref<SceneObject>>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
// An object of the same file by path; null for none.
struct ObjectPathCodec {
    using Value = Ref<SceneObject>;
    static std::optional<Maker<Ref<SceneObject>>> Read(const Json& j, ReadContext& cx, const std::string& p);
};

namespace detail {
template <class T>
std::string KindLabel() {
    if constexpr (requires { T::kKindName; })
        return std::string(T::kKindName);
    else
        return "the wanted component";
}
std::optional<std::string> ReadPathText(const Json& j, ReadContext& cx, const std::string& p);
}  // namespace detail

// A component of kind T (or derived from it) on the object at a path of the same file.
template <class T>
struct ComponentPathCodec {
    using Value = Ref<T>;
    static std::optional<Maker<Ref<T>>> Read(const Json& j, ReadContext& cx, const std::string& p) {
        if (j.is_null()) return Constant(Ref<T>{});
        auto path = detail::ReadPathText(j, cx, p);
        if (!path) return std::nullopt;
        cx.CheckPath(p, *path, [p](const PathTarget& t, ReadContext& c2) {
            for (const Component* c : t.components)
                if (dynamic_cast<const T*>(c)) return;
            c2.Error(p, "object \"" + t.path + "\" has no " + detail::KindLabel<T>());
        });
        return [path = *path](const BuildContext* b) -> Ref<T> {
            SceneObject* o = b ? b->ObjectAt(path) : nullptr;
            return o ? o->GetComponent<T>() : nullptr;
        };
    }
};

// An enum by member name, spelled as its NamesOf(E) beside the enum says (EnumNames.h).
template <class E>
struct EnumCodec {
    using Value = E;
    static std::optional<Maker<E>> Read(const Json& j, ReadContext& cx, const std::string& p) {
        static_assert(
            requires { NamesOf(E{}); }, "declare NamesOf(E) beside the enum (EnumNames.h)");
        static const EnumNames<E> names = NamesOf(E{});
        std::string list;
        for (auto& [n, v] : names.members)
            list += (list.empty() ? "" : ", ") + std::string(n);
        if (!j.is_string()) {
            cx.Expected(p, "one of " + list, j);
            return std::nullopt;
        }
        const auto& s = j.get_ref<const std::string&>();
        for (auto& [n, v] : names.members)
            if (n == s) return Constant(v);
        cx.Error(p, "unknown " + std::string(names.type) + " member " + DescribeJson(j) +
                        " (expected one of " + list + ")");
        return std::nullopt;
    }
};

// An asset of type A by name, loaded through its registered AssetKind; null for none.
template <class A>
struct AssetCodec {
    using Value = std::shared_ptr<const A>;
    static std::optional<Maker<Value>> Read(const Json& j, ReadContext& cx, const std::string& p);
};

inline constexpr size_t kMaxListLength = 10000;

template <class C>
struct ListCodec {
    using Item = typename C::Value;
    using Value = std::vector<Item>;
    static std::optional<Maker<Value>> Read(const Json& j, ReadContext& cx, const std::string& p) {
        if (!j.is_array()) {
            cx.Expected(p, "a list", j);
            return std::nullopt;
        }
        if (j.size() > kMaxListLength) {
            cx.Error(p, "expected at most " + std::to_string(kMaxListLength) + " entries, got " +
                            std::to_string(j.size()));
            return std::nullopt;
        }
        std::vector<Maker<Item>> items;
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            auto m = C::Read(j[i], cx, JsonPointer(p, i));
            if (m)
                items.push_back(std::move(*m));
            else
                ok = false;
        }
        if (!ok) return std::nullopt;
        return [items = std::move(items)](const BuildContext* b) {
            Value out;
            out.reserve(items.size());
            for (auto& m : items)
                out.push_back(m(b));
            return out;
        };
    }
};

// ---- bindings ---------------------------------------------------------------------------------

// { "target": "Canvas/Shop", "op": "BuyGun", "arg": 3 }; null for none.
struct BindingCodec {
    using Value = Binding;
    static std::optional<Maker<Binding>> Read(const Json& j, ReadContext& cx, const std::string& p);
};

// ---- kinds ------------------------------------------------------------------------------------

using FieldApply = std::function<void(Component&, const BuildContext*)>;

struct FieldInfo {
    std::string name;
    std::function<std::optional<FieldApply>(const Json&, ReadContext&, const std::string&)> read;
};

class KindInfo {
public:
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<std::shared_ptr<const OpInfo>> ops;

    const FieldInfo* FindField(std::string_view n) const;
    std::shared_ptr<const OpInfo> FindOp(std::string_view n) const;
    // A default-made instance, for checking what a path will hold before anything is built.
    const Component& Prototype() const;
    bool IsBehaviour() const { return dynamic_cast<const Behaviour*>(&Prototype()) != nullptr; }

private:
    mutable std::unique_ptr<Component> prototype_;
};

class AssetKindInfo {
public:
    std::string name;    // as errors call it: "sprite"
    std::string folder;  // under the content directory: "sprites"
    std::type_index type = typeid(void);
    // Builds the asset from its file; reports errors through the context and returns null.
    std::function<std::shared_ptr<const void>(const Json&, ReadContext&)> load;
};

// A folder of assets that load together, before any scene (sprites pack into shared atlas pages;
// clips and animators refer to one another). Values in files name them, and codecs look them up.
struct LibraryInfo {
    std::vector<std::string> folders;  // under the content directory: {"clips", "animators"}
    // Loads the folders of the content directory dir; display is how errors name dir ("content").
    std::function<std::vector<std::string>(const std::filesystem::path& dir, const std::string& display)>
        load;
};

class ContentRegistry {
public:
    static ContentRegistry& Instance();

    KindInfo& AddKind(std::string name, std::function<std::unique_ptr<Component>()> make);
    const KindInfo* FindKind(std::string_view name) const;
    const KindInfo* KindOf(const Component& c) const { return FindKind(c.KindName()); }
    const std::vector<std::shared_ptr<KindInfo>>& kinds() const { return kinds_; }

    AssetKindInfo& AddAssetKind(AssetKindInfo info);
    // Registering the same folders again replaces the earlier entry.
    void AddLibrary(LibraryInfo info);
    const std::vector<LibraryInfo>& libraries() const { return libraries_; }
    bool IsLibraryFolder(std::string_view folder) const;
    const AssetKindInfo* FindAssetKind(std::type_index type) const;
    const AssetKindInfo* FindAssetFolder(std::string_view folder) const;
    const std::vector<std::shared_ptr<AssetKindInfo>>& assetKinds() const { return assetKinds_; }

    // Mistakes in registrations (a name used twice, a reserved field name); check-content lists them.
    void Problem(std::string message) { problems_.push_back(std::move(message)); }
    const std::vector<std::string>& problems() const { return problems_; }

    // Is there an operation of this name (with this argument) on any kind? For loaders of clips.
    bool HasOperation(std::string_view op, OpArgType arg) const;

private:
    std::vector<std::shared_ptr<KindInfo>> kinds_;
    std::vector<std::shared_ptr<AssetKindInfo>> assetKinds_;
    std::vector<LibraryInfo> libraries_;
    std::vector<std::string> problems_;
};

// The codec a member type is read with when the builder is not told otherwise.
template <class V>
struct DefaultCodecFor;
template <>
struct DefaultCodecFor<int> {
    using type = IntCodec;
};
template <>
struct DefaultCodecFor<float> {
    using type = FloatCodec;
};
template <>
struct DefaultCodecFor<double> {
    using type = DoubleCodec;
};
template <>
struct DefaultCodecFor<bool> {
    using type = BoolCodec;
};
template <>
struct DefaultCodecFor<std::string> {
    using type = TextCodec;
};
template <>
struct DefaultCodecFor<Vec2> {
    using type = Vec2Codec;
};
template <>
struct DefaultCodecFor<Vec3> {
    using type = Vec3Codec;
};
template <>
struct DefaultCodecFor<Color> {
    using type = ColorCodec;
};
template <>
struct DefaultCodecFor<Binding> {
    using type = BindingCodec;
};
template <>
struct DefaultCodecFor<Ref<SceneObject>> {
    using type = ObjectPathCodec;
};
template <class T>
struct DefaultCodecFor<Ref<T>> {
    using type = ComponentPathCodec<T>;
};
template <class A>
struct DefaultCodecFor<std::shared_ptr<const A>> {
    using type = AssetCodec<A>;
};
template <class V>
struct DefaultCodecFor<std::vector<V>> {
    using type = ListCodec<typename DefaultCodecFor<V>::type>;
};
template <class V>
requires std::is_enum_v<V>
struct DefaultCodecFor<V> {
    using type = EnumCodec<V>;
};

// ---- records ----------------------------------------------------------------------------------

// A value record held inside a component or an asset (a weapon's numbers), written as an object of
// its fields. Fields left out keep the value they had, so an override may change one number. The
// record names its fields in a static Describe, as a kind does:
//   static void Describe(auto& record) { record.Field("damage", &DefaultConfig::damage); }
template <class R>
using RecordApply = std::function<void(R&, const BuildContext*)>;

template <class R>
struct RecordField {
    std::string name;
    std::function<std::optional<RecordApply<R>>(const Json&, ReadContext&, const std::string&)> read;
};

template <class R>
class RecordBuilder {
public:
    template <class V>
    RecordBuilder& Field(std::string name, V R::*member) {
        return Field(std::move(name), member, typename DefaultCodecFor<V>::type{});
    }
    template <class V, class Codec>
    RecordBuilder& Field(std::string name, V R::*member, Codec) {
        static_assert(std::is_same_v<typename Codec::Value, V>,
                      "the codec reads another type than the field's");
        fields.push_back(
            {std::move(name),
             [member](const Json& j, ReadContext& cx, const std::string& p) -> std::optional<RecordApply<R>> {
                 auto make = Codec::Read(j, cx, p);
                 if (!make) return std::nullopt;
                 return
                     [member, make = std::move(*make)](R& r, const BuildContext* b) { r.*member = make(b); };
             }});
        return *this;
    }

    std::vector<RecordField<R>> fields;
};

template <class R>
const std::vector<RecordField<R>>& RecordFields() {
    static const std::vector<RecordField<R>> fields = [] {
        RecordBuilder<R> b;
        R::Describe(b);
        return std::move(b.fields);
    }();
    return fields;
}

// Reads {field: value, ...} of a record R; the result writes the fields given into a record.
template <class R>
std::optional<RecordApply<R>> ReadRecord(const Json& j, ReadContext& cx, const std::string& p) {
    const auto& fields = RecordFields<R>();
    if (!j.is_object()) {
        cx.Expected(p, "an object of fields", j);
        return std::nullopt;
    }
    std::vector<RecordApply<R>> applies;
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string fp = JsonPointer(p, it.key());
        auto f =
            std::find_if(fields.begin(), fields.end(), [&](const auto& rf) { return rf.name == it.key(); });
        if (f == fields.end()) {
            std::string list;
            for (auto& rf : fields)
                list += (list.empty() ? "" : ", ") + rf.name;
            cx.Error(fp, "unknown field \"" + it.key() + "\" (expected one of " + list + ")");
            ok = false;
            continue;
        }
        if (auto a = f->read(*it, cx, fp))
            applies.push_back(std::move(*a));
        else
            ok = false;
    }
    if (!ok) return std::nullopt;
    return [applies = std::move(applies)](R& r, const BuildContext* b) {
        for (auto& a : applies)
            a(r, b);
    };
}

namespace detail {
void CheckFieldName(KindInfo& k, const std::string& name);
void CheckOpName(KindInfo& k, const std::string& name);

// The value type of a setter lambda [](Kind& k, V v) { ... }.
template <class M>
struct SetterArgument;
template <class L, class R, class K, class V>
struct SetterArgument<R (L::*)(K&, V) const> {
    using type = std::remove_cvref_t<V>;
};
template <class F>
using SetterValue = typename SetterArgument<decltype(&F::operator())>::type;
}  // namespace detail

template <class T>
class KindBuilder {
public:
    explicit KindBuilder(KindInfo& info) : info_(&info) {}

    template <class C, class V>
    KindBuilder& Field(std::string name, V C::*member) {
        return Field(std::move(name), member, typename DefaultCodecFor<V>::type{});
    }
    template <class C, class V, class Codec>
    KindBuilder& Field(std::string name, V C::*member, Codec) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the kind or a base of it");
        static_assert(std::is_same_v<typename Codec::Value, V>,
                      "the codec reads another type than the field's");
        detail::CheckFieldName(*info_, name);
        info_->fields.push_back(
            {std::move(name),
             [member](const Json& j, ReadContext& cx, const std::string& p) -> std::optional<FieldApply> {
                 auto make = Codec::Read(j, cx, p);
                 if (!make) return std::nullopt;
                 return [member, make = std::move(*make)](Component& c, const BuildContext* b) {
                     static_cast<T&>(c).*member = make(b);
                 };
             }});
        return *this;
    }
    // A value applied through the kind's own setter, for components that keep their state elsewhere
    // (a sound channel's settings live in the mixer). The value's type is the setter's second
    // parameter: [](AudioSource& s, bool v) { s.SetLoop(v); }.
    template <class F, class V = detail::SetterValue<F>, class Codec = typename DefaultCodecFor<V>::type>
    KindBuilder& Property(std::string name, F set, Codec = {}) {
        static_assert(std::is_same_v<typename Codec::Value, V>,
                      "the codec reads another type than the setter's");
        detail::CheckFieldName(*info_, name);
        info_->fields.push_back({std::move(name),
                                 [set = std::move(set)](const Json& j, ReadContext& cx,
                                                        const std::string& p) -> std::optional<FieldApply> {
                                     auto make = Codec::Read(j, cx, p);
                                     if (!make) return std::nullopt;
                                     return
                                         [set, make = std::move(*make)](Component& c, const BuildContext* b) {
                                             set(static_cast<T&>(c), make(b));
                                         };
                                 }});
        return *this;
    }
    template <class C>
    KindBuilder& Mask(std::string name, LayerMaskBits C::*member) {
        return Field(std::move(name), member, LayerMaskCodec{});
    }
    template <class C>
    KindBuilder& Layer(std::string name, int C::*member) {
        return Field(std::move(name), member, LayerCodec{});
    }
    template <class C>
    KindBuilder& Template(std::string name, Ref<SceneObject> C::*member) {
        return Field(std::move(name), member, TemplateCodec{});
    }
    template <class C>
    KindBuilder& Templates(std::string name, std::vector<Ref<SceneObject>> C::*member) {
        return Field(std::move(name), member, ListCodec<TemplateCodec>{});
    }
    // A value record (see RecordBuilder): only the fields a file writes are changed.
    template <class C, class R>
    KindBuilder& Record(std::string name, R C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the kind or a base of it");
        detail::CheckFieldName(*info_, name);
        info_->fields.push_back(
            {std::move(name),
             [member](const Json& j, ReadContext& cx, const std::string& p) -> std::optional<FieldApply> {
                 auto apply = ReadRecord<R>(j, cx, p);
                 if (!apply) return std::nullopt;
                 return [member, apply = std::move(*apply)](Component& c, const BuildContext* b) {
                     apply(static_cast<T&>(c).*member, b);
                 };
             }});
        return *this;
    }

    template <class C, class R>
    KindBuilder& Op(std::string name, R (C::*fn)()) {
        return AddOp<C>(std::move(name), OpArgType::None, [fn](C& c, const OpArg&) { (c.*fn)(); });
    }
    template <class C, class R>
    KindBuilder& Op(std::string name, R (C::*fn)() const) {
        return AddOp<C>(std::move(name), OpArgType::None, [fn](C& c, const OpArg&) { (c.*fn)(); });
    }
    template <class C, class R>
    KindBuilder& Op(std::string name, R (C::*fn)(int)) {
        return AddOp<C>(std::move(name), OpArgType::Int, [fn](C& c, const OpArg& a) { (c.*fn)(a.intValue); });
    }
    template <class C, class R>
    KindBuilder& Op(std::string name, R (C::*fn)(float)) {
        return AddOp<C>(std::move(name), OpArgType::Float,
                        [fn](C& c, const OpArg& a) { (c.*fn)(a.floatValue); });
    }
    template <class C, class R>
    KindBuilder& Op(std::string name, R (C::*fn)(const std::string&)) {
        return AddOp<C>(std::move(name), OpArgType::Text, [fn](C& c, const OpArg& a) { (c.*fn)(a.text); });
    }
    template <class C, class R>
    KindBuilder& Op(std::string name, R (C::*fn)(std::string_view)) {
        return AddOp<C>(std::move(name), OpArgType::Text, [fn](C& c, const OpArg& a) { (c.*fn)(a.text); });
    }
    template <class C, class R>
    KindBuilder& Op(std::string name, R (C::*fn)(SceneObject*)) {
        return AddOp<C>(std::move(name), OpArgType::Object,
                        [fn](C& c, const OpArg& a) { (c.*fn)(a.object.get()); });
    }

private:
    template <class C>
    KindBuilder& AddOp(std::string name, OpArgType arg, std::function<void(C&, const OpArg&)> call) {
        static_assert(std::is_base_of_v<C, T>, "the operation must belong to the kind or a base of it");
        detail::CheckOpName(*info_, name);
        auto op = std::make_shared<OpInfo>();
        op->name = std::move(name);
        op->arg = arg;
        op->call = [call = std::move(call)](Component& c, const OpArg& a) { call(static_cast<T&>(c), a); };
        info_->ops.push_back(std::move(op));
        return *this;
    }
    KindInfo* info_;
};

// Registers (or re-registers, replacing the earlier entry) the component kind T, without fields;
// RegisterKinds adds the fields and operations of T::Describe.
template <class T>
KindBuilder<T> Kind(std::string_view name = T::kKindName) {
    static_assert(std::is_base_of_v<Component, T>, "a kind is a component");
    auto& reg = ContentRegistry::Instance();
    if (name != T::kKindName)
        reg.Problem("kind " + std::string(T::kKindName) + " registered under the name \"" +
                    std::string(name) + "\"");
    return KindBuilder<T>(reg.AddKind(std::string(T::kKindName), [] { return std::make_unique<T>(); }));
}

// Registers each kind with what its Describe declares; a kind without one has no fields.
template <class... T>
void RegisterKinds() {
    (
        [] {
            KindBuilder<T> kind = Kind<T>();
            if constexpr (requires { T::Describe(kind); }) T::Describe(kind);
        }(),
        ...);
}

// Registers the asset type A: its files are FOLDER/NAME.json under the content directory; load
// builds one from its file's JSON and reports mistakes through the context (returning null).
template <class A>
void AssetKind(std::string name, std::string folder,
               std::function<std::shared_ptr<A>(const Json&, ReadContext&)> load) {
    AssetKindInfo info;
    info.name = std::move(name);
    info.folder = std::move(folder);
    info.type = typeid(A);
    info.load = [load = std::move(load)](const Json& j, ReadContext& cx) -> std::shared_ptr<const void> {
        return load(j, cx);
    };
    ContentRegistry::Instance().AddAssetKind(std::move(info));
}

template <class A>
std::optional<Maker<std::shared_ptr<const A>>> AssetCodec<A>::Read(const Json& j, ReadContext& cx,
                                                                   const std::string& p) {
    if (j.is_null()) return Constant(Value{});
    const AssetKindInfo* kind = ContentRegistry::Instance().FindAssetKind(typeid(A));
    if (!kind) {
        cx.Error(p, "this asset type has no registered asset kind");
        return std::nullopt;
    }
    if (!j.is_string()) {
        cx.Expected(p, "the name of a " + kind->name, j);
        return std::nullopt;
    }
    auto any = cx.Asset(*kind, j.get_ref<const std::string&>(), p);
    if (!any) return std::nullopt;
    return Constant(Value(std::static_pointer_cast<const A>(any)));
}

}  // namespace dm
