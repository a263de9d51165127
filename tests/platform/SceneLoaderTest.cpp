/*
 * Tests how JSON layout files become a tree of nodes with widgets and controllers. A test writes
 * files into a temporary assets folder; Load builds an engine on that folder, reads Scene/Main and
 * starts the scene, and ExpectFailure does the same where a SceneError must come out. Panel and
 * Other are the controllers the files name, and their fields show what was bound. The last test
 * leaves the temporary folder and loads the shipped materials.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Binder.h"
#include "platform/SceneLoader.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

// Asks the binder for two widgets by node name and for one plain value, so both kinds of lookup
// can be checked.
class Panel : public Behaviour {
public:
    // Layout files choose the controller by this string in their "type" member, so the two must
    // match.
    static constexpr std::string_view kTypeName = "Panel";
    std::string_view TypeName() const override { return kTypeName; }
    void Bind(Binder& b) override {
        b.Bind("gmTextTitle", gmTextTitle);
        b.Bind("gmButtonClose", gmButtonClose);
        b.Value("_sleep", _sleep);
    }
    Text* gmTextTitle = nullptr;
    Button* gmButtonClose = nullptr;
    // The default differs from the 0.02 in kPanel, which shows whether the file's value was taken.
    float _sleep = 0.5f;
};

// Refers to another controller instead of a widget, so binding it needs a Panel in the scene.
class Other : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Other";
    std::string_view TypeName() const override { return kTypeName; }
    void Bind(Binder& b) override { b.BindController("scriptPanel", scriptPanel); }
    Panel* scriptPanel = nullptr;
};

// Layout files are written into a fresh assets folder per test.
class SceneLoaderTest : public ::testing::Test {
protected:
    // The path comes without its extension, as layouts name it. The stream closes at the end of
    // its statement, so the file is complete before it is loaded, and a second write to the same
    // path replaces the first.
    void Write(const std::string& path, const std::string& json) {
        auto file = dir.Path() / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
    }

    // Builds "Scene/Main" in a fresh engine and starts it.
    void Load() {
        // Each call replaces the previous engine, so a test can load several times without
        // leftovers. The new scene has a registry of its own, which is why both types are
        // registered again.
        fixture = std::make_unique<Fixture>(dir.Path());
        Scene& scene = fixture->engine.GetScene();
        scene.Registry().Register<Panel>();
        scene.Registry().Register<Other>();
        SceneLoader(scene, fixture->resources).Load("Scene/Main", scene.Root());
        scene.Start();
    }

    // Expects loading to fail with a message that holds every one of `parts`.
    void ExpectFailure(std::initializer_list<std::string> parts) {
        // Only SceneError is caught: an exception of another type escapes and fails the test.
        try {
            Load();
            ADD_FAILURE() << "loaded without error";
        } catch (const SceneError& e) {
            for (const auto& part : parts)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }

    // The engine is given pointers to the other members, so it is declared last: it is built after
    // them and destroyed before them.
    struct Fixture {
        explicit Fixture(const std::filesystem::path& assets)
            : resources(assets),
              engine(EngineServices{&clock, &resources, &log, &random, &audio}) {}
        VirtualClock clock;
        Resources resources;
        Log log;
        Random random{1};
        RecordingAudio audio;
        Engine engine;
    };

    // Declared before the fixture, so the folder outlives the engine that reads from it.
    test::TempDir dir;
    std::unique_ptr<Fixture> fixture;
};

// A layout without faults: one widget lies directly below the controller's node, the other a level
// further down, in Row.
constexpr const char* kPanel = R"({
  "name": "Dialog", "pos": [375, 667], "size": [600, 400],
  "controller": {"type": "Panel", "values": {"_sleep": 0.02}},
  "children": [
    {"name": "gmTextTitle", "pos": [0, 150], "size": [500, 60], "text": {"text": "你好", "size": 36, "color": "#ff1500"}},
    {"name": "Row", "children": [{"name": "gmButtonClose", "size": [80, 80], "button": true}]}
  ]
})";

TEST_F(SceneLoaderTest, BuildsNodesWidgetsIncludesAndBindsControllers) {
    Write("Layout/Dialog", kPanel);
    Write("Scene/Main", R"({"name": "Main", "children": [
        {"include": "Layout/Dialog", "name": "MyDialog", "active": false},
        {"name": "Side", "controller": {"type": "Other"}}]})");
    Load();
    // The name beside the include wins over Dialog, the name inside the layout.
    Node* dialog = fixture->engine.GetScene().Root().Find("Main/MyDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->ActiveSelf());
    // The include gives no position, so the layout's own stands.
    EXPECT_EQ(dialog->Position(), (Vec3{375, 667, 0}));
    auto* panel = dialog->GetBehaviour<Panel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->gmTextTitle->GetText(), "你好");
    EXPECT_EQ(panel->gmTextTitle->FontSize(), 36);
    EXPECT_EQ(panel->gmTextTitle->GetColor().ToHex(), "#ff1500");
    EXPECT_EQ(&panel->gmButtonClose->GetNode(), dialog->Find("Row/gmButtonClose"));
    EXPECT_FLOAT_EQ(panel->_sleep, 0.02f);
    // The two widgets count as bindings; _sleep goes through Value and does not.
    EXPECT_EQ(panel->Bindings().size(), 2u);
    auto* other = fixture->engine.GetScene().Root().Find("Main/Side")->GetBehaviour<Other>();
    // The dialog is Side's sibling and inactive, and its Panel is found all the same.
    EXPECT_EQ(other->scriptPanel, panel);
}

// Apart from the file that includes itself, each case expects the message to hold the file or the
// path of the node, such as /Main/A for a child. The file that includes itself must end in an
// error instead of going on for ever.
TEST_F(SceneLoaderTest, BrokenFilesStopWithTheFileAndTheNode) {
    struct Case {
        const char* main;
        std::initializer_list<std::string> message;
    } cases[] = {
        {R"({"name": "Main", "imgae": {}})", {"Scene/Main.json", "/Main", "imgae"}},
        {R"({"name": "Main", "size": "big"})", {"/Main", "size"}},
        {R"({"name": "Main", "children": [{"name": "A", "image": {"picture": "Texture/none"}}]})",
         {"/Main/A", "Texture/none"}},
        {R"({"name": "Main", "controller": {"type": "Nobody"}})", {"Scene/Main.json", "Nobody"}},
        {R"({"name": "Main", "children": [{"include": "Layout/Missing"}]})",
         {"Layout/Missing.json", "not found"}},
        {R"({"name": "Main", "children": [{"include": "Scene/Main"}]})", {"too deep"}},
        {R"({"name": "Main", "text": {"align": "middle"}})", {"/Main", "align"}},
        {R"({"name": "Main", "children": [1]})", {"/Main", "not a JSON object"}},
        {R"({"name": "Main")", {"Scene/Main.json"}},
    };
    for (const auto& c : cases) {
        Write("Scene/Main", c.main);
        SCOPED_TRACE(c.main);
        ExpectFailure(c.message);
    }
}

// An include mixes two files in one node. What Scene/Main writes beside the include is blamed on
// Scene/Main, though the node comes from the layout; a fault inside the layout is blamed on the
// layout.
TEST_F(SceneLoaderTest, AFaultIsNamedByTheFileThatWroteIt) {
    struct Case {
        const char* name;
        const char* dialog;
        const char* main;
        const char* file;     // named by the error
        const char* notFile;  // not named by it
    } cases[] = {
        {"an override of an included layout", kPanel,
         R"({"name": "Main", "children": [{"include": "Layout/Dialog", "pos": "far"}]})",
         "Scene/Main.json", "Layout/Dialog.json"},
        {"an unknown member beside the include", kPanel,
         R"({"name": "Main", "children": [{"include": "Layout/Dialog", "poss": [1, 2]}]})",
         "Scene/Main.json", "Layout/Dialog.json"},
        {"an overriding image", kPanel,
         R"({"name": "Main", "children": [{"include": "Layout/Dialog", "image": {"fill": "x"}}]})",
         "Scene/Main.json", "Layout/Dialog.json"},
        {"the included file's own fault", R"({"name": "Dialog", "size": "big"})",
         R"({"name": "Main", "children": [{"include": "Layout/Dialog", "pos": [1, 2]}]})",
         "Layout/Dialog.json", "Scene/Main.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("Layout/Dialog", c.dialog);
        Write("Scene/Main", c.main);
        try {
            Load();
            ADD_FAILURE() << "loaded without error";
        } catch (const SceneError& e) {
            std::string what = e.what();
            // Searching backwards from position 0 can match only at the start, so the message must
            // begin with the file's name.
            EXPECT_EQ(what.rfind(c.file, 0), 0u) << what;
            EXPECT_EQ(what.find(c.notFile), std::string::npos) << what;
        }
    }
}

// 50,000 objects each hold the next one in their children. The answer has to be an ordinary
// SceneError, where plain recursion to such a depth could use up the stack.
TEST_F(SceneLoaderTest, ALayoutNestedTooDeepIsRefusedBeforeItIsBuilt) {
    std::string deep;
    for (int i = 0; i < 50'000; ++i)
        deep += R"({"name": "n", "children": [)";
    deep += R"({"name": "leaf"})";
    for (int i = 0; i < 50'000; ++i)
        deep += "]}";
    Write("Scene/Main", deep);
    ExpectFailure({"Scene/Main.json", "nested deeper than"});
}

// Three ways for a binding to fail: no node of that name, a node without the wanted widget, and no
// controller of the wanted type. The message joins controller and field, as in
// Panel.gmButtonClose.
TEST_F(SceneLoaderTest, AMissingOrMistypedWidgetNamesTheControllerAndTheField) {
    Write("Scene/Main", R"({"name": "Main", "controller": {"type": "Panel"},
        "children": [{"name": "gmTextTitle", "text": {}}]})");
    // The title is in order here, so the missing button alone stops the load.
    ExpectFailure({"Scene/Main.json", "Panel.gmButtonClose", "no widget named"});
    Write("Scene/Main", R"({"name": "Main", "controller": {"type": "Panel"},
        "children": [{"name": "gmTextTitle"}, {"name": "gmButtonClose", "button": true}]})");
    ExpectFailure({"Panel.gmTextTitle", "has no text"});
    Write("Scene/Main", R"({"name": "Main", "controller": {"type": "Other"}})");
    ExpectFailure({"Other.scriptPanel", "no Panel"});
}

}  // namespace
}  // namespace pomora

namespace pomora {
namespace {

// The shipped materials load with the looks the renderer knows.
TEST(ShippedMaterials, LoadWithTheirLooksAndParameters) {
    // The engine is given pointers to these services, so they are declared before it and outlive
    // it.
    VirtualClock clock;
    Resources resources(test::AssetsDir());
    Log log;
    Random random{1};
    RecordingAudio audio;
    Engine engine(EngineServices{&clock, &resources, &log, &random, &audio});
    Scene& scene = engine.GetScene();
    EXPECT_EQ(scene.LoadMaterial("Material/Gray")->shader, "gray");
    auto rect = scene.LoadMaterial("Material/MaskRect");
    EXPECT_EQ(rect->shader, "mask_rect");
    EXPECT_EQ(rect->GetFloat("_SliderX"), 2000);
    EXPECT_EQ(scene.LoadMaterial("Material/MaskCircle")->GetFloat("_Slider"), 2000);
    // One material is shared by every image that names it.
    EXPECT_EQ(scene.LoadMaterial("Material/MaskRect"), rect);
    // A material that does not exist is an error, not a null pointer.
    EXPECT_THROW(scene.LoadMaterial("Material/Nothing"), SceneError);
}

}  // namespace
}  // namespace pomora
