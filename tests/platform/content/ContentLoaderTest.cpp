/*
 * Checks the content loader from JSON text to live objects: field values, error messages,
 * references, bindings and whole directories. The fixture registers the test kinds before each
 * test; its Content method then writes the given texts to disk, loads the settings and installs a
 * loader in a World, which fetches scenes and templates by name from there. Two tables drive
 * parameterised tests, one row for a kind of field or a kind of mistake. Settings come before
 * scenes and templates because layer and tag names are looked up in them, and layer names are
 * reached through static calls, so they outlive a single loader.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CaseName.h"
#include "ContentTestKinds.h"
#include "platform/base/Log.h"

using namespace dm;
using dmtest::Marker;
using dmtest::Mood;
using dmtest::Panel;
using dmtest::Walker;

namespace {

// Fixture that owns one world and the loader that feeds it. A test either calls Content or, when
// the settings themselves may be bad, fills loader_ by hand. Errors reads loader_ without a null
// check, so one of the two must have happened first.
class ContentTest : public ::testing::Test {
protected:
    // Runs before each test of this fixture and of the two parameterised ones derived from it, so
    // registering the same kinds again has to be harmless.
    void SetUp() override { dmtest::RegisterTestKinds(); }

    // Writes the files (settings added), loads the settings and installs the loader in world.
    ContentLoader& Content(std::map<std::string, std::string> files) {
        // The map is taken by value, so adding to it leaves the caller's map alone. emplace does
        // nothing when the key exists, so a test that passes its own settings.json keeps it.
        files.emplace("settings.json", dmtest::kTestSettings);
        // WriteContent empties the directory of the running test first, so a second call within
        // one test replaces the earlier files as well as the loader.
        loader_ = std::make_unique<ContentLoader>(dmtest::WriteContent(files));
        // Many tests cause errors on purpose. They read them from errors(), so the log stays quiet
        // unless a test turns it on again.
        loader_->SetLogErrors(false);
        EXPECT_TRUE(loader_->LoadSettings());
        // From here on world.GetTemplate and world.LoadSceneNow can reach the files. LoadTemplate,
        // LoadTemplateText and LoadSceneText are called on the loader itself and are handed the
        // world.
        loader_->Install(world);
        return *loader_;
    }
    // Joins the loader's messages, one to a line, to be streamed into a failing assertion. The
    // assertion macros evaluate the streamed text only on failure, so a passing test does not pay
    // for it.
    std::string Errors() const {
        std::string all;
        for (auto& e : loader_->errors())
            all += e + "\n";
        return all;
    }

    // Members are destroyed in reverse order, so loader_ goes before world. A loader declared
    // above world would outlive it instead.
    World world;
    std::unique_ptr<ContentLoader> loader_;
};

// A template whose root carries one Walker with the given field text.
std::string WalkerTemplate(const std::string& fields) {
    // The fields are pasted in right after a comma, so they must hold at least one pair and no
    // trailing comma, or the JSON breaks. The tree is root, Body, Arm; root and Body carry a
    // Walker and Arm does not, which is what the path cases rely on.
    return R"({"components": [{"kind": "Walker", )" + fields + R"(}],
               "children": [{"name": "Body", "components": [{"kind": "Walker"}], "children": [{"name": "Arm"}]}]})";
}

// ---- every kind of field ------------------------------------------------------------------------

struct FieldCase {
    // Becomes part of the test's name and is what PrintTo shows.
    const char* name;
    // One or more JSON pairs, pasted into the root Walker by WalkerTemplate.
    const char* fields;
    // Returns void so that the fatal ASSERT macros compile inside the lambdas. A failing ASSERT
    // leaves only the lambda, not the test that called it.
    std::function<void(const Walker&)> check;
    // The test library finds this by argument-dependent lookup. Without it a failing case would be
    // printed as raw bytes.
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

// Combines the fixture with a parameter, so that a TEST_P body has world and loader_ as well as
// GetParam.
class FieldKinds : public ContentTest, public ::testing::WithParamInterface<FieldCase> {};

// Checks a copy and not the loaded template, so a value has to survive both the reading of the
// file and Instantiate. A field that is read but lost in copying fails here too.
TEST_P(FieldKinds, ValueFromFileReachesTheField) {
    // Spark and Theme are written for each case, though only the template and asset rows name
    // them. That keeps a row down to its field text and its check.
    auto& c = Content({{"templates/Spark.json", R"({"components": [{"kind": "Marker", "id": 7}]})"},
                       {"tunes/Theme.json", R"({"notes": [60, 64, 67]})"}});
    SceneObject* t = c.LoadTemplateText(world, "Unit", WalkerTemplate(GetParam().fields));
    ASSERT_NE(t, nullptr) << Errors();
    SceneObject* copy = world.Instantiate(*t);
    GetParam().check(*copy->GetComponent<Walker>());
}

// Each row gives the JSON of a field and the value it must turn into. Layer names become numbers:
// Ground is 8 and BodyPlayer is 10, so the mask holds bits 8 and 10, 256 + 1024 = 1280. An empty
// mask list gives 0. To cover a new kind of field, add a row here and the field to Walker.
const FieldCase kFieldCases[] = {
    {"Int", R"("count": -12)", [](const Walker& w) { EXPECT_EQ(w.count, -12); }},
    {"Float", R"("speed": 2.5)", [](const Walker& w) { EXPECT_FLOAT_EQ(w.speed, 2.5f); }},
    {"FloatFromInteger", R"("speed": 3)", [](const Walker& w) { EXPECT_FLOAT_EQ(w.speed, 3.0f); }},
    {"Double", R"("weight": 0.125)", [](const Walker& w) { EXPECT_DOUBLE_EQ(w.weight, 0.125); }},
    {"Bool", R"("loud": true)", [](const Walker& w) { EXPECT_TRUE(w.loud); }},
    {"Text", R"("label": "Mission completed")",
     [](const Walker& w) { EXPECT_EQ(w.label, "Mission completed"); }},
    {"Enum", R"("mood": "ANGRY_NOW")", [](const Walker& w) { EXPECT_EQ(w.mood, Mood::ANGRY_NOW); }},
    {"Vec2", R"("flat": [1.5, -2])",
     [](const Walker& w) {
         // The extra parentheses are needed in this and similar checks: the preprocessor splits
         // macro arguments at commas inside braces, but not at those inside parentheses.
         EXPECT_EQ(w.flat, (Vec2{1.5f, -2}));
     }},
    {"Vec3", R"("offset": [1, 2, 3])",
     [](const Walker& w) {
         EXPECT_EQ(w.offset, (Vec3{1, 2, 3}));
     }},
    {"Vec3FromTwo", R"("offset": [4, 5])",
     [](const Walker& w) {
         // A list of two numbers is accepted for a Vec3 and leaves z at 0. A scale given as two
         // numbers ends up with z at 1 instead, as ObjectPropertiesComeFromTheFile checks.
         EXPECT_EQ(w.offset, (Vec3{4, 5, 0}));
     }},
    {"ColorList", R"("tint": [1, 0.5, 0])",
     [](const Walker& w) {
         // Three numbers leave alpha at 1, which is opaque.
         EXPECT_EQ(w.tint, (Color{1, 0.5f, 0, 1}));
     }},
    {"ColorHex", R"("tint": "#FF000080")",
     [](const Walker& w) {
         // Hex pairs are divided by 255: FF is 255 and gives 1, while the alpha pair 80 is 128 and
         // gives 128/255, about 0.502. The optional fourth pair is alpha.
         EXPECT_EQ(w.tint, (Color{1, 0, 0, 128.0f / 255.0f}));
     }},
    {"LayerMask", R"("mask": ["Ground", "BodyPlayer"])",
     [](const Walker& w) { EXPECT_EQ(w.mask, (1u << 8) | (1u << 10)); }},
    {"EmptyLayerMask", R"("mask": [])", [](const Walker& w) { EXPECT_EQ(w.mask, 0u); }},
    {"Layer", R"("homeLayer": "Enemy")", [](const Walker& w) { EXPECT_EQ(w.homeLayer, 9); }},
    {"ObjectPath", R"("other": "Body/Arm")",
     [](const Walker& w) {
         // Fatal, because the next line follows the reference and would crash on an empty one.
         ASSERT_TRUE(w.other);
         EXPECT_EQ(w.other->name, "Arm");
     }},
    {"RootPath", R"("other": ".")", [](const Walker& w) { EXPECT_EQ(w.other.get(), &w.object()); }},
    {"NullPath", R"("other": null)", [](const Walker& w) { EXPECT_FALSE(w.other); }},
    {"ComponentPath", R"("buddy": "Body")",
     [](const Walker& w) {
         // A component field is written as the path of an object, and the loader picks the
         // component of the field's type on it. Body has a Walker, so the path is enough.
         ASSERT_TRUE(w.buddy);
         EXPECT_EQ(w.buddy->object().name, "Body");
     }},
    {"Template", R"("spawn": "Spark")",
     [](const Walker& w) {
         ASSERT_TRUE(w.spawn);
         // The field refers to the template itself. Copying the Walker must not make an instance
         // of Spark along with it.
         EXPECT_TRUE(w.spawn->isTemplate());
         EXPECT_EQ(w.spawn->GetComponent<Marker>()->id, 7);
     }},
    {"IntList", R"("steps": [3, 1, 2])",
     [](const Walker& w) {
         EXPECT_EQ(w.steps, (std::vector<int>{3, 1, 2}));
     }},
    {"EnumList", R"("moods": ["Calm", "ANGRY_NOW"])",
     [](const Walker& w) {
         EXPECT_EQ(w.moods, (std::vector<Mood>{Mood::Calm, Mood::ANGRY_NOW}));
     }},
    {"TemplateList", R"("spawns": ["Spark", null, "Spark"])",
     [](const Walker& w) {
         // The size is checked fatally before the list is indexed. A null entry keeps its place,
         // so three entries in the file stay three.
         ASSERT_EQ(w.spawns.size(), 3u);
         // Both names lead to the same template object, so naming Spark twice does not load it
         // twice.
         EXPECT_EQ(w.spawns[0].get(), w.spawns[2].get());
         EXPECT_FALSE(w.spawns[1]);
     }},
    {"Asset", R"("tune": "Theme")",
     [](const Walker& w) {
         ASSERT_TRUE(w.tune);
         EXPECT_EQ(w.tune->notes, (std::vector<int>{60, 64, 67}));
     }},
    {"EnabledFlag", R"("enabled": false)", [](const Walker& w) { EXPECT_FALSE(w.enabled()); }},
    {"RecordKeepsWhatItDoesNotName", R"("gait": {"length": 0.75, "mood": "ANGRY_NOW"})",
     [](const Walker& w) {
         // The file leaves steps out, so it keeps its default of 2. A record is filled in field by
         // field and not replaced as a whole.
         EXPECT_EQ(w.gait.steps, 2);
         EXPECT_FLOAT_EQ(w.gait.length, 0.75f);
         EXPECT_EQ(w.gait.mood, Mood::ANGRY_NOW);
     }},
};
// ValuesIn copies the rows, and CaseName builds the last part of each test's name from its row.
INSTANTIATE_TEST_SUITE_P(Content, FieldKinds, ::testing::ValuesIn(kFieldCases), dmtest::CaseName{});

// Covers what belongs to the object and not to its components. The text gives no name, so the
// template is called by the name passed in, Props.
TEST_F(ContentTest, ObjectPropertiesComeFromTheFile) {
    auto& c = Content({});
    SceneObject* t = c.LoadTemplateText(world, "Props", R"({
        "tag": "Enemy", "layer": "Enemy", "position": [1, 2, 3], "rotation": [0, 180, 0], "scale": [2, 3],
        "children": [{"name": "Off", "active": false}]})");
    ASSERT_NE(t, nullptr) << Errors();
    EXPECT_EQ(t->name, "Props");
    EXPECT_EQ(t->tag, "Enemy");
    EXPECT_EQ(t->layer, 9);
    EXPECT_EQ(t->localPosition, (Vec3{1, 2, 3}));
    // Compared with a tolerance because rotation passes through floating-point arithmetic, unlike
    // position and scale, which are compared exactly.
    EXPECT_NEAR(t->localEulerAngles().y, 180, 1e-3);
    // Two numbers for scale fill z with 1. A 0 there would flatten the object.
    EXPECT_EQ(t->localScale, (Vec3{2, 3, 1}));
    EXPECT_FALSE(t->GetChild(0)->activeSelf());
}

// ---- every kind of mistake ----------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    // Path below the content directory to file text. The key bad_settings is not a path: the test
    // moves its text to settings.json before writing.
    std::map<std::string, std::string> files;
    const char* load;  // "templates/NAME", "scenes/NAME" or "settings"
    // The full list in the order of reporting, compared exactly. Fields of one object come in
    // alphabetical order and not in that of the file: AllErrorsOfAFile writes loud before label
    // but expects label first. Mistakes in a file that is pulled in come before the message of the
    // file that named it.
    std::vector<std::string> errors;
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class ContentErrors : public ContentTest, public ::testing::WithParamInterface<ErrorCase> {};

// Uses the loader directly and not through Content, because Content expects good settings and some
// rows need bad ones. One message too many fails a row just as a missing one does.
TEST_P(ContentErrors, ReportsEveryMistakeAndBuildsNothing) {
    const ErrorCase& e = GetParam();
    // The parameter is const and shared by the suite, so the settings are swapped in a copy.
    auto files = e.files;
    std::string load = e.load;
    // The comma operator makes both steps the body of this if. The erase keeps bad_settings from
    // being written out as a file of that name.
    if (load == "settings") files["settings.json"] = files["bad_settings"], files.erase("bad_settings");
    // Has no effect in a settings case, where the key was filled just above. The other rows get
    // the usual settings.
    files.emplace("settings.json", dmtest::kTestSettings);
    loader_ = std::make_unique<ContentLoader>(dmtest::WriteContent(files));
    loader_->SetLogErrors(false);
    if (load == "settings") {
        EXPECT_FALSE(loader_->LoadSettings());
    } else {
        ASSERT_TRUE(loader_->LoadSettings());
        // Cuts at the first slash, so "templates/../x" gives "../x" and the loader sees the bad
        // name whole. Cutting at the last slash would give "x" and test something else.
        std::string name = load.substr(load.find('/') + 1);
        // rfind with position 0 can match only at the start, so this asks whether load begins with
        // the prefix.
        if (load.rfind("templates/", 0) == 0) {
            EXPECT_EQ(loader_->LoadTemplate(world, name), nullptr);
        } else {
            EXPECT_FALSE(loader_->LoadScene(world, name));
        }
        // Looks the name up after the failure: a template that failed halfway must not be left
        // registered.
        EXPECT_EQ(world.FindTemplate(name), nullptr);
        world.StepFixed();  // templates pulled in on the way may stay; nothing of the failed file does
        if (load.rfind("scenes/", 0) == 0) {
            EXPECT_EQ(world.roots().size(), 0u);
        }
    }
    // Runs for settings, templates and scenes alike.
    EXPECT_EQ(loader_->errors(), e.errors);
}

// Starts with a comma because it follows the components list in an unfinished object; the user
// adds the closing brace. It must stay above kErrorCases, since globals of one file are
// initialised in order and the table would otherwise copy a string not yet built.
const std::string kBody = R"(, "children": [{"name": "Body", "components": [{"kind": "Panel"}]}])";

// A list of n distinct names: ["n0", "n1", ...].
std::string NameList(int n) {
    // The first name has no comma before it, the later ones do. An n of 0 gives an empty list.
    std::string out = "[";
    for (int i = 0; i < n; ++i)
        out += (i ? ", \"n" : "\"n") + std::to_string(i) + "\"";
    return out + "]";
}

// Limits are tested just past their edge: 33 layers against 32, 10001 tags against 10000, 65
// brackets against 64. Positions count from 1: in SyntaxError the second line has two spaces,
// twelve characters of key, a colon, a space and a bracket, so the stray comma is column 18. The
// empty override key means the instance's root and shows up as two slashes in a row. In the
// binding case entry 5 is reported first, as malformed bindings are found before operations are
// matched to their targets.
const ErrorCase kErrorCases[] = {
    {"WrongType",
     {{"templates/Zombie.json", R"({"components": [{"kind": "Marker"}, {"kind": "Marker"},
        {"kind": "Walker", "speed": "fast"}]})"}},
     "templates/Zombie",
     {"content/templates/Zombie.json: /components/2/speed: expected a number, got \"fast\""}},
    {"AllErrorsOfAFile",
     {{"templates/Z.json", R"({"components": [{"kind": "Walker", "count": 1.5, "loud": 1, "label": 3,
        "flat": [1], "offset": "up", "tint": "#12345", "steps": [1, "2"]}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/count: expected an integer, got 1.5",
      "content/templates/Z.json: /components/0/flat: expected [x, y], got a list",
      "content/templates/Z.json: /components/0/label: expected a text, got 3",
      "content/templates/Z.json: /components/0/loud: expected true or false, got 1",
      "content/templates/Z.json: /components/0/offset: expected [x, y] or [x, y, z], got \"up\"",
      "content/templates/Z.json: /components/0/steps/1: expected an integer, got \"2\"",
      "content/templates/Z.json: /components/0/tint: expected [r, g, b], [r, g, b, a] or \"#RRGGBB\" / "
      "\"#RRGGBBAA\", got \"#12345\""}},
    {"IntOutOfRange",
     {{"templates/Z.json", R"({"components": [{"kind": "Walker", "count": 3000000000}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/count: expected an integer from -2147483648 to 2147483647, "
      "got "
      "3000000000"}},
    {"FloatOutOfRange",
     {{"templates/Z.json", R"({"components": [{"kind": "Walker", "speed": 1e300}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/speed: expected a number from -3.4e38 to 3.4e38, got 1e+300"}},
    {"NumberBeyondADouble",
     {{"templates/Z.json", "{\"components\": [{\"kind\": \"Walker\",\n  \"speed\": -1e400}]}"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/speed: number -1e400 is out of range at line 2, column 12"}},
    {"DuplicateKeys",
     {{"templates/Z.json", R"({"components": [{"kind": "Walker", "speed": 1, "speed": 2}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/speed: duplicate key \"speed\""}},
    {"UnknownKind",
     {{"templates/Z.json", R"({"components": [{"kind": "Walkr"}, {"count": 1}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/kind: unknown component kind \"Walkr\"",
      "content/templates/Z.json: /components/1: missing \"kind\""}},
    {"UnknownField",
     {{"templates/Z.json", R"({"components": [{"kind": "Walker", "sped": 1}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/sped: unknown field \"sped\" of Walker"}},
    {"UnknownEnumMember",
     {{"templates/Z.json", R"({"components": [{"kind": "Walker", "mood": "Angry"}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/mood: unknown Mood member \"Angry\" (expected one of Calm, "
      "ANGRY_NOW)"}},
    {"UnknownLayerAndTag",
     {{"templates/Z.json", R"({"tag": "Zombie", "layer": "Sky", "components": [{"kind": "Walker",
        "mask": ["Ground", "Water"]}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/mask/1: unknown layer \"Water\"",
      "content/templates/Z.json: /layer: unknown layer \"Sky\"",
      "content/templates/Z.json: /tag: unknown tag \"Zombie\""}},
    {"UnknownTemplateAndAsset",
     {{"templates/Z.json", R"({"components": [{"kind": "Walker", "spawn": "Nope", "tune": "Silence"}],
        "children": [{"template": "../settings"}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /children/0/template: unknown template \"../settings\"",
      "content/templates/Z.json: /components/0/spawn: unknown template \"Nope\"",
      "content/templates/Z.json: /components/0/tune: unknown tune \"Silence\""}},
    {"BrokenTemplateAndAsset",
     {{"templates/Z.json", R"({"components": [{"kind": "Walker", "spawn": "Bad", "tune": "Off"}]})"},
      {"templates/Bad.json", R"({"components": [{"kind": "Marker", "id": "one"}]})"},
      {"tunes/Off.json", R"({"notes": [1, "x"]})"}},
     "templates/Z",
     {"content/templates/Bad.json: /components/0/id: expected an integer, got \"one\"",
      "content/tunes/Off.json: /notes/1: expected an integer, got \"x\"",
      "content/templates/Z.json: /components/0/spawn: template \"Bad\" failed to load",
      "content/templates/Z.json: /components/0/tune: tune \"Off\" failed to load"}},
    {"TemplateCycle",
     {{"templates/A.json", R"({"children": [{"template": "B"}]})"},
      {"templates/B.json", R"({"components": [{"kind": "Walker", "spawn": "A"}]})"}},
     "templates/A",
     {"content/templates/B.json: /components/0/spawn: template \"A\" refers back to itself (A -> B -> A)",
      "content/templates/A.json: /children/0/template: template \"B\" failed to load"}},
    {"UnknownPaths",
     {{"templates/Z.json", R"({"components": [{"kind": "Walker", "other": "Body/Leg", "buddy": "Body/Arm"}],
        "children": [{"name": "Body", "children": [{"name": "Arm"}]}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/buddy: object \"Body/Arm\" has no Walker",
      "content/templates/Z.json: /components/0/other: no object at path \"Body/Leg\""}},
    {"UnknownOperationAndArguments",
     {{"templates/Z.json", R"({"components": [{"kind": "Panel", "onHold": [
        {"target": "Body", "op": "Open"}, {"target": "Body", "op": "BuyGun"},
        {"target": "Body", "op": "BuyGun", "arg": "three"}, {"target": "Body", "op": "Close", "arg": 1},
        {"target": "Body", "op": "Show", "arg": "Nowhere"}, {"target": "Body", "opp": "Close"}]}])" +
                               kBody + "}"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/onHold/5/opp: unknown key \"opp\" (a binding has target, op "
      "and arg)",
      "content/templates/Z.json: /components/0/onHold/5: missing \"op\"",
      "content/templates/Z.json: /components/0/onHold/0/op: unknown operation \"Open\" on \"Body\" (its "
      "kinds: Panel)",
      "content/templates/Z.json: /components/0/onHold/1: missing \"arg\" (BuyGun takes an integer)",
      "content/templates/Z.json: /components/0/onHold/2/arg: expected an integer, got \"three\"",
      "content/templates/Z.json: /components/0/onHold/3/arg: Close takes no argument",
      "content/templates/Z.json: /components/0/onHold/4/arg: no object at path \"Nowhere\""}},
    {"ObjectMistakes",
     {{"scenes/S.json", R"({"objects": [{"positon": [1, 2]}, {"name": "A/B"}, 3,
        {"name": "C", "overrides": {}}, {"name": "D", "components": [{"kind": "Marker", "enabled": true}]}],
        "extra": 1})"}},
     "scenes/S",
     {"content/scenes/S.json: /extra: unknown key \"extra\" (a scene has objects)",
      "content/scenes/S.json: /objects/0/positon: unknown key \"positon\" (an object has name, tag, layer, "
      "active, position, rotation, scale, components, children, template, overrides)",
      "content/scenes/S.json: /objects/0: missing \"name\"",
      "content/scenes/S.json: /objects/1/name: expected a name without \"/\", got \"A/B\"",
      "content/scenes/S.json: /objects/2: expected an object, got 3",
      "content/scenes/S.json: /objects/3/overrides: overrides apply only to an instance of a template",
      "content/scenes/S.json: /objects/4/components/0/enabled: Marker is not a behaviour and has no enabled "
      "flag"}},
    {"OverrideMistakes",
     {{"templates/Base.json", R"({"components": [{"kind": "Walker"}], "children": [{"name": "Leg"}]})"},
      {"scenes/S.json", R"({"objects": [{"template": "Base", "overrides": {"Arm": {}, "Leg": {"Walker": {}},
        "": {"Walkr": {}, "Walker": {"speed": "x"}}}}]})"}},
     "scenes/S",
     {"content/scenes/S.json: /objects/0/overrides//Walker/speed: expected a number, got \"x\"",
      "content/scenes/S.json: /objects/0/overrides//Walkr: unknown key or component kind \"Walkr\"",
      "content/scenes/S.json: /objects/0/overrides/Arm: no object at path \"Arm\" in template \"Base\"",
      "content/scenes/S.json: /objects/0/overrides/Leg/Walker: object \"Leg\" of template \"Base\" has no "
      "Walker"}},
    {"RecordMistakes",
     {{"templates/Z.json", R"({"components": [{"kind": "Walker", "gait": {"steps": 1.5, "stride": 2}},
        {"kind": "Walker", "gait": [1, 2]}]})"}},
     "templates/Z",
     {"content/templates/Z.json: /components/0/gait/steps: expected an integer, got 1.5",
      "content/templates/Z.json: /components/0/gait/stride: unknown field \"stride\" (expected one of steps, "
      "length, mood)",
      "content/templates/Z.json: /components/1/gait: expected an object of fields, got a list"}},
    {"TemplateRootRules",
     {{"templates/Z.json", R"({"name": "Other", "template": "Z2"})"}},
     "templates/Z",
     {"content/templates/Z.json: /template: the root of a template file cannot itself be an instance",
      "content/templates/Z.json: /name: a template is named by its file"}},
    {"SyntaxError",
     {{"templates/Z.json", "{\n  \"components\": [,]\n}"}},
     "templates/Z",
     {"content/templates/Z.json: parse error at line 2, column 18: syntax error while parsing value - "
      "unexpected "
      "','; expected '[', '{', or a literal"}},
    {"MissingFile", {}, "scenes/Nowhere", {"content/scenes/Nowhere.json: no such file"}},
    {"InvalidName", {}, "templates/../x", {"content/templates: invalid template name \"../x\""}},
    {"TooDeep",
     {{"templates/Z.json", std::string(10000, '[') + std::string(10000, ']')}},
     "templates/Z",
     {"content/templates/Z.json: nested deeper than 64 levels at line 1, column 65"}},
    {"TooLarge",
     {{"templates/Z.json", "{\"components\": []}" + std::string(5u << 20, ' ')}},
     "templates/Z",
     {"content/templates/Z.json: file is larger than 4194304 bytes"}},
    {"Settings",
     {{"bad_settings", R"({"layers": ["Default", "Ground", "Ground", 3], "tags": ["Player", "Player", ""],
        "referenceResolution": [0, 720], "targetFrameRate": 60.5, "vsync": true})"}},
     "settings",
     {"content/settings.json: /layers/2: layer \"Ground\" named twice",
      "content/settings.json: /layers/3: expected a layer name (\"\" for none), got 3",
      "content/settings.json: /referenceResolution: expected [width, height] in pixels from 1 to 16384, got "
      "a list",
      "content/settings.json: /tags/1: tag \"Player\" named twice",
      "content/settings.json: /tags/2: expected a tag name, got \"\"",
      "content/settings.json: /targetFrameRate: expected an integer from 1 to 1000, got 60.5",
      "content/settings.json: /vsync: unknown setting \"vsync\" (settings are layers, tags, "
      "referenceResolution, "
      "targetFrameRate)"}},
    {"SettingsLimits",
     {{"bad_settings", "{\"layers\": " + NameList(33) + ", \"tags\": " + NameList(10001) + "}"}},
     "settings",
     {"content/settings.json: /layers: expected a list of at most 32 layer names, got a list",
      "content/settings.json: /tags: expected a list of at most 10000 tag names, got a list of 10001"}},
};
// The name Content goes in front of the suite's name with a slash, which WriteContent turns into
// an underscore.
INSTANTIATE_TEST_SUITE_P(Content, ContentErrors, ::testing::ValuesIn(kErrorCases), dmtest::CaseName{});

// Small files can ask for huge trees, so depth and object count have limits of their own. Both
// must end in an error, not in exhausted memory or stack.
TEST_F(ContentTest, NestingAndCopiesAreBounded) {
    // A chain of 20 templates, each holding the next; and templates holding ten of the one below,
    // which would copy a million objects.
    std::map<std::string, std::string> files;
    // Chain0 to Chain15 are sixteen files open at once. Chain16 would be the seventeenth, so the
    // error is placed in Chain15, at the child that names it.
    for (int i = 0; i < 20; ++i)
        files["templates/Chain" + std::to_string(i) + ".json"] =
            R"({"children": [{"template": "Chain)" + std::to_string(i + 1) + R"("}]})";
    // The end of the chain exists, so the failure can come only from the depth and not from a
    // missing file.
    files["templates/Chain20.json"] = "{}";
    // Each Fan is one root plus ten of the next: Fan6 is 1 object, Fan5 is 11, Fan4 111, Fan3 1111
    // and Fan2 11111. Nine copies of Fan2 and a root make 100000, so Fan1 hits the limit at its
    // ninth child, index 8, before Fan0 gets to copy anything.
    for (int i = 0; i < 6; ++i) {
        std::string kids;
        for (int k = 0; k < 10; ++k)
            kids += std::string(k ? ", " : "") + R"({"template": "Fan)" + std::to_string(i + 1) + R"("})";
        files["templates/Fan" + std::to_string(i) + ".json"] = R"({"children": [)" + kids + "]}";
    }
    files["templates/Fan6.json"] = "{}";
    auto& c = Content(files);
    EXPECT_EQ(c.LoadTemplate(world, "Chain0"), nullptr);
    ASSERT_FALSE(c.errors().empty());
    // Only the first message is compared. The innermost file reports first, and the files that
    // contain it follow with their own failures.
    EXPECT_EQ(c.errors().front(),
              "content/templates/Chain15.json: /children/0/template: templates and assets nested more than "
              "16 deep");
    // Without this, front() below would still be the message about the chain.
    c.ClearErrors();
    EXPECT_EQ(c.LoadTemplate(world, "Fan0"), nullptr);
    ASSERT_FALSE(c.errors().empty());
    EXPECT_EQ(c.errors().front(),
              "content/templates/Fan1.json: /children/8/template: more than 100000 objects in one file");
}

// The layer list is valid by itself, but a frame rate of 0 is below the minimum of 1. One bad
// setting must reject the whole text, so Sky stays unknown, which is -1, and Ground keeps its
// number 8.
TEST_F(ContentTest, BadSettingsChangeNothing) {
    auto& c = Content({});
    EXPECT_FALSE(c.LoadSettingsText(R"({"layers": ["Default", "Sky"], "targetFrameRate": 0})"));
    EXPECT_EQ(Layers::NameToLayer("Sky"), -1);
    EXPECT_EQ(Layers::NameToLayer("Ground"), 8);
}

// ---- references -----------------------------------------------------------------------------------

TEST_F(ContentTest, ReferencesInsideATemplatePointIntoEachCopy) {
    auto& c = Content({{"templates/Zombie.json", WalkerTemplate(R"("other": "Body/Arm", "buddy": "Body")")}});
    // Nothing has loaded Zombie yet; the world asks the installed loader for it by name.
    SceneObject* t = world.GetTemplate("Zombie");
    ASSERT_NE(t, nullptr) << Errors();
    SceneObject* a = world.Instantiate(*t);
    SceneObject* b = world.Instantiate(*t);
    // Two copies are needed: each reference must lead into its own copy. One that still pointed
    // into the template, or into the first copy, would fail for at least one of them.
    for (SceneObject* copy : {a, b}) {
        auto* w = copy->GetComponent<Walker>();
        EXPECT_EQ(w->other.get(), copy->FindChild("Body/Arm"));
        EXPECT_EQ(w->buddy.get(), copy->FindChild("Body")->GetComponent<Walker>());
    }
    EXPECT_EQ(world.GetTemplate("Zombie"), t);  // loaded once
    (void)c;
}

// Paths in a template count from that template's root, but paths in an override count from the
// root of the file that holds the override.
TEST_F(ContentTest, ReferencesAcrossNestedTemplates) {
    // Leg refers inside itself; Zombie holds two Legs, points at a part inside one and, through an
    // override, makes the other Leg point back at the Zombie's own root.
    Content({{"templates/Leg.json",
              R"({"components": [{"kind": "Walker", "other": "Foot", "spawn": "Spark", "gait": {"steps": 4}}],
              "children": [{"name": "Foot"}]})"},
             {"templates/Spark.json", R"({"components": [{"kind": "Marker"}]})"},
             {"templates/Zombie.json", R"({
                "components": [{"kind": "Walker", "other": "Left/Foot", "buddy": "Right"}],
                "children": [
                  {"template": "Leg", "name": "Left"},
                  {"template": "Leg", "name": "Right", "position": [1, 0],
                   "overrides": {"": {"Walker": {"other": ".", "speed": 4, "gait": {"length": 1}}},
                                 "Foot": {"active": false}},
                   "components": [{"kind": "Marker", "id": 2}],
                   "children": [{"name": "Toe"}]}]})"}});
    SceneObject* t = world.GetTemplate("Zombie");
    ASSERT_NE(t, nullptr) << Errors();
    SceneObject* z = world.Instantiate(*t);
    SceneObject* left = z->FindChild("Left");
    SceneObject* right = z->FindChild("Right");
    // Both are followed below, so a missing child has to stop the test here.
    ASSERT_TRUE(left && right);
    auto* zw = z->GetComponent<Walker>();
    EXPECT_EQ(zw->other.get(), z->FindChild("Left/Foot"));
    EXPECT_EQ(zw->buddy.get(), right->GetComponent<Walker>());
    // Leg wrote this path as Foot, relative to itself. It still holds after Leg was nested under
    // another name and then copied with Zombie.
    EXPECT_EQ(left->GetComponent<Walker>()->other.get(), left->FindChild("Foot"));
    EXPECT_EQ(left->GetComponent<Walker>()->spawn.get(), world.FindTemplate("Spark"));
    auto* rw = right->GetComponent<Walker>();
    // The override's "." means Zombie's root, because the override stands in Zombie's file. Within
    // Leg's own file the same text would mean Leg.
    EXPECT_EQ(rw->other.get(), z);
    EXPECT_FLOAT_EQ(rw->speed, 4);
    EXPECT_EQ(rw->gait.steps, 4) << "an override of one number of a record keeps the others";
    EXPECT_FLOAT_EQ(rw->gait.length, 1);
    // Left comes from the same template without overrides, so a speed of 4 here would mean the two
    // instances share state.
    EXPECT_FLOAT_EQ(left->GetComponent<Walker>()->speed, 0);
    EXPECT_FALSE(right->FindChild("Foot")->activeSelf());
    EXPECT_TRUE(left->FindChild("Foot")->activeSelf());
    // Components and children listed on an instance are added to those of the template, not put in
    // their place: Right has a Marker and a Toe besides Leg's Walker and Foot.
    EXPECT_EQ(right->GetComponent<Marker>()->id, 2);
    EXPECT_NE(right->FindChild("Toe"), nullptr);
    EXPECT_EQ(right->localPosition, (Vec3{1, 0, 0}));
    // The nested template itself is untouched by the override.
    EXPECT_FLOAT_EQ(world.FindTemplate("Leg")->GetComponent<Walker>()->speed, 0);
}

// A scene has no single root, so the first part of a path names one of its root objects: Legs/Foot
// is Foot under the root Legs. Hero stands before Legs in the list, so references can be resolved
// only once the later objects exist.
TEST_F(ContentTest, ScenePathsStartAtARootAndReachIntoInstances) {
    auto& c = Content(
        {{"templates/Leg.json", R"({"children": [{"name": "Foot", "components": [{"kind": "Walker"}]}]})"}});
    ASSERT_TRUE(c.LoadSceneText(world, "S", R"({"objects": [
        {"name": "Hero", "components": [{"kind": "Walker", "other": "Legs/Foot", "buddy": "Legs/Foot"}]},
        {"template": "Leg", "name": "Legs"}]})"))
        << Errors();
    SceneObject* hero = world.Find("Hero");
    ASSERT_NE(hero, nullptr);
    SceneObject* foot = world.Find("Legs")->FindChild("Foot");
    EXPECT_EQ(hero->GetComponent<Walker>()->other.get(), foot);
    EXPECT_EQ(hero->GetComponent<Walker>()->buddy.get(), foot->GetComponent<Walker>());
}

// ---- bindings -------------------------------------------------------------------------------------

TEST_F(ContentTest, BindingsCallTheirOperationWithTheArgument) {
    // A binding field takes one object and a binding list takes several. Body has a Marker ahead
    // of its Panel, so the operation must be looked for past the first component. The null at the
    // end becomes an empty binding at index 4.
    auto& c = Content({{"templates/Menu.json", R"({
        "components": [{"kind": "Panel",
          "onClick": {"target": "Body", "op": "Close"},
          "onHold": [{"target": "Body", "op": "BuyGun", "arg": 3}, {"target": "Body", "op": "Zoom", "arg": 0.5},
                     {"target": ".", "op": "Say", "arg": "hi"}, {"target": "Body", "op": "Show", "arg": "Body/Arm"},
                     null]}],
        "children": [{"name": "Body", "components": [{"kind": "Marker"}, {"kind": "Panel"}],
                      "children": [{"name": "Arm"}]}]})"}});
    SceneObject* t = world.GetTemplate("Menu");
    ASSERT_NE(t, nullptr) << Errors();
    SceneObject* copy = world.Instantiate(*t);
    auto* root = copy->GetComponent<Panel>();
    auto* body = copy->FindChild("Body")->GetComponent<Panel>();
    EXPECT_EQ(root->onClick.operation(), "Close");
    EXPECT_EQ(root->onClick.target(), body);  // in the copy, not the template
    EXPECT_TRUE(root->onClick.Invoke());
    // The results are ignored here because the last entry is empty and returns false, which is
    // checked on its own below.
    for (auto& b : root->onHold)
        b.Invoke();
    // Calls appear in the order they were made, starting with Close from onClick. Show got the
    // object its path led to, so it records the name Arm and not the text Body/Arm.
    EXPECT_EQ(body->calls, (std::vector<std::string>{"Close", "BuyGun 3", "Zoom 0.500000", "Show Arm"}));
    // The target "." is the root, so Say lands on the root's own Panel and not on Body's.
    EXPECT_EQ(root->calls, (std::vector<std::string>{"Say hi"}));
    EXPECT_FALSE(root->onHold[4].Invoke());

    // body points to a component of this object and must not be used after it is destroyed.
    world.Destroy(copy->FindChild("Body"));
    world.StepFixed();
    EXPECT_FALSE(root->onClick.Invoke());  // the target is gone
    (void)c;
}

// Here operations are called on an object by name, without a binding from a file. The result tells
// whether a component of the object took the call.
TEST_F(ContentTest, OperationsByNameForAnimationEvents) {
    Content({});
    SceneObject* o = world.CreateObject("Heli");
    auto* p = o->AddComponent<Panel>();
    o->AddComponent<Marker>();
    OpArg arg;
    arg.intValue = 5;
    // BuyGun reads intValue even though the type of arg has not been set yet.
    EXPECT_TRUE(SendOperation(*o, "BuyGun", arg));
    EXPECT_TRUE(SendOperation(*o, "Close"));
    // Neither Panel nor Marker has this operation. The call returns false and leaves no entry in
    // calls.
    EXPECT_FALSE(SendOperation(*o, "GenBomb"));
    // Zoom takes a fraction. With the type set to Int the 5 is converted, so the Panel records
    // 5.000000.
    arg.type = OpArgType::Int;
    EXPECT_TRUE(SendOperation(*o, "Zoom", arg));
    EXPECT_EQ(p->calls, (std::vector<std::string>{"BuyGun 5", "Close", "Zoom 5.000000"}));
    EXPECT_TRUE(ContentRegistry::Instance().HasOperation("BuyGun", OpArgType::Int));
    // The argument type is part of the question: a known name with the wrong type counts as no
    // match.
    EXPECT_FALSE(ContentRegistry::Instance().HasOperation("BuyGun", OpArgType::Text));
    // The lambda is called on the spot, to fill in an OpArg within the expression. The binding is
    // made in code but behaves like one from a file.
    Binding made = Binding::To(*o, "Say", [] {
        OpArg a;
        a.text = "code";
        return a;
    }());
    EXPECT_TRUE(made.Invoke());
    EXPECT_EQ(p->calls.back(), "Say code");
}

// ---- done: a scene and a template from files, running ---------------------------------------------

TEST_F(ContentTest, SceneAndTemplateFromFilesRunWithTheirValues) {
    // The first line of Runner is a comment, so content files may hold comments although plain
    // JSON has none.
    Content({{"templates/Runner.json", R"(// a runner that moves right
               { "tag": "Enemy", "components": [{ "kind": "Walker", "speed": 2 }] })"},
             {"scenes/Level.json", R"({ "objects": [
               { "name": "Hero", "tag": "Player", "position": [1, 0], "components": [{ "kind": "Walker", "speed": 3 }] },
               { "template": "Runner", "name": "Fast", "overrides": { "": { "Walker": { "speed": 6 } } } },
               { "template": "Runner" } ] })"}});
    ASSERT_TRUE(world.LoadSceneNow("Level")) << Errors();
    SceneObject* hero = world.FindWithTag("Player");
    ASSERT_NE(hero, nullptr);
    // Sixty steps make one second, so the distance moved equals the speed: Hero starts at 1 and
    // ends at 1 + 3 = 4, Fast ends at 6 through its override and the plain Runner at 2.
    for (int i = 0; i < 60; ++i)
        world.StepFixed();
    EXPECT_NEAR(hero->localPosition.x, 1 + 3 * 1.0f, 1e-3);
    EXPECT_NEAR(world.Find("Fast")->localPosition.x, 6 * 1.0f, 1e-3);
    // The scene gives this instance no name, so it goes by that of its template.
    EXPECT_NEAR(world.Find("Runner")->localPosition.x, 2 * 1.0f, 1e-3);
    EXPECT_EQ(world.time().targetFrameRate, 60);

    // Through the world as the game does it: a template by name, a failed scene leaves nothing.
    SceneObject* spawned = world.Instantiate(*world.GetTemplate("Runner"));
    world.StepFixed();
    EXPECT_TRUE(spawned->GetComponent<Walker>()->isActiveAndEnabled());
    MemoryLogSink log;
    // Content switched logging off. It has to be on before the failing load, or the sink would
    // hold nothing to find.
    loader_->SetLogErrors(true);
    EXPECT_FALSE(world.LoadSceneNow("Missing"));
    EXPECT_TRUE(log.Contains("content/scenes/Missing.json: no such file"));
    // The objects of Level are gone as well, not just those of the scene that failed.
    EXPECT_TRUE(world.roots().empty());
}

// ---- checking a whole directory -------------------------------------------------------------------

TEST_F(ContentTest, CheckContentListsEveryErrorOfTheDirectory) {
    // CheckContent takes a directory and returns the messages, so this test needs no loader_ and
    // leaves world unused.
    auto dir = dmtest::WriteContent(
        {{"settings.json", dmtest::kTestSettings},
         {"scenes/Good.json", R"({"objects": [{"template": "Good"}]})"},
         {"scenes/Bad.json", R"({"objects": [{"template": "Broken"}]})"},
         {"scenes/notes.txt", "x"},
         {"templates/Good.json", R"({"components": [{"kind": "Walker"}]})"},
         {"templates/Broken.json", R"({"components": [{"kind": "Walker", "count": true}]})"},
         {"tunes/Theme.json", R"({"notes": []})"},
         {"maps/x.json", "{}"}});
    // Templates are reported ahead of scenes. Broken's own mistake is listed once although the
    // scene Bad runs into it too; Bad adds only that the template failed. Good and Theme give no
    // message.
    EXPECT_EQ(CheckContent(dir),
              (std::vector<std::string>{
                  "content/maps: unknown content (expected settings.json, scenes/, templates/ or "
                  "an asset folder)",
                  "content/scenes/notes.txt: not a content file (expected NAME.json)",
                  "content/templates/Broken.json: /components/0/count: expected an integer, got "
                  "true",
                  "content/scenes/Bad.json: /objects/0/template: template \"Broken\" failed to "
                  "load",
              }));
}

TEST_F(ContentTest, TheGamesContentIsSound) {
    // Climbs two levels from the test data and enters content. lexically_normal removes the ".."
    // parts by text alone, without looking at the disk.
    auto dir = (std::filesystem::path(DUNMARROW_TEST_DATA) / ".." / ".." / "content").lexically_normal();
    EXPECT_EQ(CheckContent(dir), std::vector<std::string>{});
    // This local loader is installed in world but ends with the function, while world lives on.
    // The Content call at the end puts loader_ in its place before that happens.
    ContentLoader real(dir);
    ASSERT_TRUE(real.LoadSettings());
    real.Install(world);
    EXPECT_TRUE(world.LoadSceneNow("Home"));
    EXPECT_TRUE(world.LoadSceneNow("GamePlay"));
    // The game's settings give BodyPlayer the same number as the test settings do in the LayerMask
    // row.
    EXPECT_EQ(Layers::NameToLayer("BodyPlayer"), 10);
    // Back to the tests' own names.
    ASSERT_TRUE(Content({}).LoadSettings());
}

}  // namespace
