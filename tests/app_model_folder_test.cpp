// Left and Right through the model files of a folder: which files count, in what order,
// and what the program shows and says when some of them cannot be opened.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/model_file.h"
#include "app/model_folder.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/view.h"
#include "model_fixtures.h"
#include "platform/platform_internal.h"
#include "scene/mesh.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using platform::Event;
using platform::EventType;
using platform::Key;

TEST(ModelFolder, StepOrderVisitsEveryOtherNameOnceAndWraps) {
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    struct Case {
        std::vector<std::string> names;
        const char* shown;
        int step;
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {names, "b", 1, {2, 3, 0}},
        {names, "b", -1, {0, 3, 2}},
        {names, "d", 1, {0, 1, 2}},
        {names, "a", -1, {3, 2, 1}},
        // A name that is not listed (removed, or of no listed format): from its place.
        {names, "bb", 1, {2, 3, 0, 1}},
        {names, "bb", -1, {1, 0, 3, 2}},
        {names, "z", 1, {0, 1, 2, 3}},
        {names, "0", -1, {3, 2, 1, 0}},
        // Alone in its folder, the shown file is read again; an empty folder gives nothing.
        {{"a"}, "a", 1, {0}},
        {{"a"}, "b", -1, {0}},
        {{}, "a", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.step > 0 ? " right" : " left"));
        EXPECT_EQ(stepOrder(c.names, c.shown, c.step), c.order);
    }
}

TEST(ModelFolder, ListsTheFormatsTheProgramOpensByName) {
    TempFolder folder;
    const fs::path& dir = folder.path;
    for (const char* name : {"b.OBJ", "a.3ds", "notes.txt", "d.Ply", "C.glb", "model", ".3ds",
                             "e.3DS.bak", "f.gltf"}) {
        ASSERT_TRUE(fixtures::writeText(dir / name, "x"));
    }
    fs::create_directory(dir / "folder.stl");
    fs::create_symlink(dir / "a.3ds", dir / "link.fbx");
    fs::create_symlink(dir / "missing.3ds", dir / "dangling.off");
    const std::vector<std::string> expected = {"C.glb", "a.3ds",  "b.OBJ",
                                               "d.Ply", "f.gltf", "link.fbx"};
    EXPECT_EQ(modelFilesIn(dir.string()), expected);
    EXPECT_TRUE(modelFilesIn((dir / "no such folder").string()).empty());
}

namespace {

// The program as the demo runs it: a (headless) window, whose title is read back.
class Neighbours : public ::testing::Test {
   protected:
    void SetUp() override {
        reset();
        char error[256] = "";
        ASSERT_TRUE(platform::openWindow("Quintarra SSE2", true, error, sizeof error)) << error;
        // Good and broken files of several formats; a good one's vertices tell it apart.
        ASSERT_TRUE(fixtures::write3ds(dir / "a_good.3ds", 1));
        ASSERT_TRUE(fixtures::writeBroken(dir / "b_broken.obj"));
        ASSERT_TRUE(fixtures::writePly(dir / "c_good.ply", 2));
        ASSERT_TRUE(fixtures::writeBroken(dir / "d_broken.3ds"));
        ASSERT_TRUE(fixtures::writeStl(dir / "e_good.stl", 3));
        ASSERT_TRUE(fixtures::writeBroken(dir / "f_broken.stl"));
        ASSERT_TRUE(fixtures::writeText(dir / "readme.txt", "not a model"));
    }
    void TearDown() override {
        platform::closeWindow();
        reset();
    }

    void start(const char* name) {
        ASSERT_EQ(loadModelFile((dir / name).c_str(), {}), ModelFileStatus::Ok);
        prepareScene();
    }

    static std::string title() { return SDL_GetWindowTitle(platform::internal::sdlWindow()); }

    // Right or Left; returns what it printed on stderr.
    static std::string step(Key k) {
        testing::internal::CaptureStderr();
        handleEvent({EventType::KeyDown, k, 0, 0});
        return testing::internal::GetCapturedStderr();
    }

    TempFolder folder;
    const fs::path& dir = folder.path;
};

}  // namespace

TEST_F(Neighbours, RightAndLeftSkipWhatCannotBeOpenedAndKeepTheTechniqueAndTheView) {
    start("a_good.3ds");
    ASSERT_EQ(shownCounts().vertices, 3);
    // A technique and a view of the user's own.
    handleEvent({EventType::KeyDown, Key::Space, 0, 0});
    handleEvent({EventType::KeyDown, Key::F3, 0, 0});
    Event press{EventType::ButtonDown, Key::Other, 300, 300};
    handleEvent(press);
    handleEvent({EventType::MouseMove, Key::Other, 340, 310});
    handleEvent({EventType::ButtonUp, Key::Other, 340, 310});
    const ViewSettings before = viewSettings();

    struct Step {
        Key key;
        const char* shown;
        int vertices;
        std::vector<const char*> skipped;
    };
    const Step steps[] = {
        {Key::Right, "c_good.ply", 6, {"b_broken.obj"}},
        {Key::Right, "e_good.stl", 9, {"d_broken.3ds"}},
        {Key::Right, "a_good.3ds", 3, {"f_broken.stl"}},  // round to the first
        {Key::Left, "e_good.stl", 9, {"f_broken.stl"}},
        {Key::Left, "c_good.ply", 6, {"d_broken.3ds"}},
        {Key::Left, "a_good.3ds", 3, {"b_broken.obj"}},
    };
    const char* const names[] = {"a_good.3ds",   "b_broken.obj", "c_good.ply",
                                 "d_broken.3ds", "e_good.stl",   "f_broken.stl"};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.key == Key::Right ? "Right to " : "Left to ") + s.shown);
        const std::string said = step(s.key);
        EXPECT_EQ(fs::path(modelFilePath()).filename(), s.shown);
        EXPECT_EQ(shownCounts().vertices, s.vertices);
        EXPECT_EQ(viewSettings().objectSource, ObjectSource::FileModel);
        for (const char* skipped : s.skipped) {
            EXPECT_NE(said.find(skipped), std::string::npos) << said;
        }
        // Only the files skipped are named, each on its own lines.
        for (const char* other : names) {
            if (std::string(other) == s.skipped[0]) continue;
            EXPECT_EQ(said.find(other), std::string::npos) << said;
        }
        // The failure is in the title now; the file and its place come after it.
        EXPECT_NE(title().find(s.skipped[0]), std::string::npos) << title();
    }
    EXPECT_EQ(viewSettings().frame.mode, before.frame.mode);
    EXPECT_EQ(viewSettings().frame.scale, before.frame.scale);
    EXPECT_EQ(std::memcmp(&viewSettings().frame.view, &before.frame.view, sizeof before.frame.view),
              0);
}

TEST_F(Neighbours, TheTitleNamesTheFileAndItsPlace) {
    const fs::path two = dir / "two";
    fs::create_directory(two);
    ASSERT_TRUE(fixtures::write3ds(two / "a.3ds", 1));
    ASSERT_TRUE(fixtures::writeStl(two / "b.stl", 2));
    ASSERT_EQ(loadModelFile((two / "a.3ds").c_str(), {}), ModelFileStatus::Ok);
    prepareScene();
    EXPECT_EQ(title(), "Quintarra SSE2");
    step(Key::Right);
    EXPECT_EQ(title(), "Quintarra SSE2 - b.stl (2/2)");
    step(Key::Right);
    EXPECT_EQ(title(), "Quintarra SSE2 - a.3ds (1/2)");

    // The shown file gone, Right goes on from where its name stood.
    fs::remove(two / "a.3ds");
    ASSERT_TRUE(fixtures::write3ds(two / "c.3ds", 3));
    step(Key::Right);
    EXPECT_EQ(title(), "Quintarra SSE2 - b.stl (1/2)");
    EXPECT_EQ(shownCounts().vertices, 6);
    // Alone in its folder, the file is read again.
    fs::remove(two / "c.3ds");
    ASSERT_TRUE(fixtures::writeStl(two / "b.stl", 4));
    step(Key::Left);
    EXPECT_EQ(title(), "Quintarra SSE2 - b.stl (1/1)");
    EXPECT_EQ(shownCounts().vertices, 12);
}

TEST_F(Neighbours, WithNothingToStepToTheModelStaysAndTheTitleSaysWhy) {
    // No model file at all (the headless modes without MODEL), and a folder of broken files.
    prepareScene();
    EXPECT_NE(step(Key::Right).find("no model file is shown"), std::string::npos);
    EXPECT_NE(title().find("no model file is shown"), std::string::npos);

    const fs::path broken = dir / "broken";
    fs::create_directory(broken);
    ASSERT_TRUE(fixtures::write3ds(broken / "good.3ds", 2));
    ASSERT_EQ(loadModelFile((broken / "good.3ds").c_str(), {}), ModelFileStatus::Ok);
    prepareScene();
    ASSERT_TRUE(fixtures::writeBroken(broken / "x.obj"));
    ASSERT_TRUE(fixtures::writeBroken(broken / "y.stl"));
    const std::string said = step(Key::Left);
    EXPECT_NE(said.find("y.stl"), std::string::npos) << said;
    EXPECT_NE(said.find("x.obj"), std::string::npos) << said;
    EXPECT_EQ(fs::path(modelFilePath()).filename(), "good.3ds");
    EXPECT_EQ(shownCounts().vertices, 6);
}
