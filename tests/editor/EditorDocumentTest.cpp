// Opening, saving and loading over a fake desktop and real files in a temporary folder: the
// title, the panels, the unsaved-changes question, failed saves and unreadable files, and what
// loading resets.

#include "editor/DocumentHost.h"
#include "editor/Editor.h"
#include "editor/OutputHost.h"

#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {
namespace {

namespace fs = std::filesystem;
using Choice = DocumentHost::Choice;

struct FakeDesk : DocumentHost {
    std::optional<fs::path> saveAt;
    std::optional<fs::path> openAt;
    Choice answer = Choice::cancel;
    std::vector<std::string> proposed, questions, errors;
    // The folder each panel was to start in, save and open panels alike, in order.
    std::vector<std::optional<fs::path>> folders;
    int opens = 0;

    std::optional<fs::path> saveLocation(const std::string& name,
                                         const std::optional<fs::path>& folder) override {
        proposed.push_back(name);
        folders.push_back(folder);
        return saveAt;
    }
    std::optional<fs::path> openLocation(const std::optional<fs::path>& folder) override {
        ++opens;
        folders.push_back(folder);
        return openAt;
    }
    Choice askSave(const std::string& text) override {
        questions.push_back(text);
        return answer;
    }
    void presentError(const std::string& message) override { errors.push_back(message); }
};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Documents : ::testing::Test {
    double now = 100;
    Editor editor{nullptr, {}, [this] { return now; }};
    FakeDesk desk;
    QTemporaryDir dir;

    Documents() { editor.attachDocuments(&desk); }

    fs::path file(const std::string& name) const { return fs::path(dir.path().toStdString()) / name; }
    // An unsaved change: the first surface renamed.
    void edit(const std::string& name = "edited") {
        editor.update(editor.map().faces.at(0).id, [&](Face& f) { f.name = name; });
    }
    // A document on disk, and the map it holds.
    MapFile stored(const fs::path& path) {
        MapFile map = MapFile::playground();
        write(path, map.encode());
        return map;
    }
};

TEST_F(Documents, TheTitleNamesTheFileElseTheExampleElseUntitled) {
    EXPECT_EQ(editor.title(), "Light Study");
    editor.setUrl(fs::path("/shows/Stage left.velmo"));
    EXPECT_EQ(editor.title(), "Stage left");
    editor.setUrl(fs::path("/shows/v1.2.VELMO"));
    EXPECT_EQ(editor.title(), "v1.2");
    editor.setUrl(std::nullopt);
    editor.setExampleTitle(std::nullopt);
    EXPECT_EQ(editor.title(), "Untitled");
}

TEST_F(Documents, SaveAsksForAPlaceProposingTheTitleAndACancelChangesNothing) {
    edit();
    EXPECT_FALSE(editor.save(false));
    editor.load(MapFile{}, std::nullopt, std::nullopt); // cancelled question: stays
    desk.answer = Choice::discard;
    editor.load(MapFile{}, std::nullopt, std::nullopt);
    EXPECT_FALSE(editor.save(false));
    EXPECT_EQ(desk.proposed, (std::vector<std::string>{"Light Study.velmo", "Untitled.velmo"}));
    EXPECT_EQ(editor.url(), std::nullopt);
    EXPECT_TRUE(desk.errors.empty());
}

TEST_F(Documents, SaveWritesTheDocumentAndTheTitleFollowsTheFile) {
    edit();
    desk.saveAt = file("Show.velmo");
    ASSERT_TRUE(editor.save(false));
    EXPECT_EQ(editor.url(), file("Show.velmo"));
    EXPECT_EQ(editor.title(), "Show");
    EXPECT_FALSE(editor.isDirty());
    EXPECT_EQ(editor.saved(), editor.map());
    const auto decoded = MapFile::decode(contents(file("Show.velmo")));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, editor.map());

    // With a file, Save writes again without a panel, even when nothing changed.
    write(file("Show.velmo"), "scribbled over");
    ASSERT_TRUE(editor.save(false));
    EXPECT_EQ(contents(file("Show.velmo")), editor.map().encode());
    EXPECT_EQ(desk.proposed.size(), 1u);

    // Save As always asks, and moves the document to the new file.
    desk.saveAt = file("Copy.velmo");
    ASSERT_TRUE(editor.save(true));
    EXPECT_EQ(desk.proposed.back(), "Show.velmo");
    EXPECT_EQ(editor.title(), "Copy");
}

TEST_F(Documents, ThePanelsStartInTheFolderOfTheDocumentsFile) {
    // No file yet: no folder, the panels choose.
    editor.open();
    desk.saveAt = file("Show.velmo");
    ASSERT_TRUE(editor.save(false));
    // From then on both panels start beside the file, and follow it when it moves.
    ASSERT_TRUE(fs::create_directory(file("tour")));
    desk.saveAt = file("tour") / "Copy.velmo";
    ASSERT_TRUE(editor.save(true));
    editor.open();
    EXPECT_EQ(desk.folders, (std::vector<std::optional<fs::path>>{
                                std::nullopt, std::nullopt, file("Show.velmo").parent_path(), file("tour")}));
    // A new map has no file again.
    desk.answer = Choice::discard;
    editor.load(MapFile{}, std::nullopt, std::nullopt);
    editor.open();
    EXPECT_EQ(desk.folders.back(), std::nullopt);
}

struct FailedSave : Documents {
    MapFile old;
    std::string oldBytes;

    // A document saved to Show.velmo, then changed.
    void SetUp() override {
        desk.saveAt = file("Show.velmo");
        ASSERT_TRUE(editor.save(false));
        old = editor.saved();
        oldBytes = contents(file("Show.velmo"));
        edit("after the save");
        MapFile more = editor.map();
        for (int i = 0; i < 200; ++i)
            more.faces.push_back(more.faces[0]), more.faces.back().id = Uuid::make();
        editor.setMap(more);
    }
    // The failed save kept the old file whole and the editor's state, and said why.
    void expectUntouched() {
        EXPECT_EQ(contents(file("Show.velmo")), oldBytes);
        EXPECT_EQ(editor.saved(), old);
        EXPECT_EQ(editor.url(), file("Show.velmo"));
        EXPECT_TRUE(editor.isDirty());
        ASSERT_EQ(desk.errors.size(), 1u);
        EXPECT_TRUE(desk.errors[0].starts_with("The file \u201CShow.velmo\u201D couldn't be saved: "))
            << desk.errors[0];
        // No half-written file is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(file("")), fs::directory_iterator()), 1);
    }
};

TEST_F(FailedSave, InAReadOnlyFolder) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
    const bool saved = editor.save(false);
    chmod(dir.path().toLocal8Bit().constData(), 0755);
    EXPECT_FALSE(saved);
    expectUntouched();
}

TEST_F(FailedSave, WhenTheDiskFillsUpHalfWay) {
    // A file size limit makes the write fail part-way, as a full disk does, for any user.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{rlim_t(oldBytes.size() + 100), limit.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = editor.save(false);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    expectUntouched();
}

TEST_F(Documents, TheQuestionNamesTheTitleAndItsAnswersDecide) {
    EXPECT_TRUE(editor.canReplace()); // nothing unsaved: no question
    EXPECT_TRUE(desk.questions.empty());

    edit();
    desk.answer = Choice::cancel;
    EXPECT_FALSE(editor.canReplace());
    desk.answer = Choice::discard;
    EXPECT_TRUE(editor.canReplace());
    EXPECT_TRUE(editor.isDirty()); // discarding is the caller's business
    desk.answer = Choice::save;
    EXPECT_FALSE(editor.canReplace()); // a new map: the panel comes up and is cancelled
    EXPECT_EQ(desk.questions, std::vector<std::string>(3, "Save changes to \u201CLight Study\u201D?"));

    desk.saveAt = file("Kept.velmo");
    EXPECT_TRUE(editor.canReplace());
    EXPECT_FALSE(editor.isDirty());
    EXPECT_EQ(editor.title(), "Kept");
}

TEST_F(Documents, LoadingResetsTheEditorAroundTheNewDocument) {
    now = 130;
    edit();
    editor.setReferences({{editor.map().faces[0].id, SurfacePhoto{}}});
    editor.setGrid(GridMode::faces);
    editor.setPlaying(true);
    editor.setProjecting(true);
    editor.setBlackout(false);
    editor.beginGesture();

    // A growing surface after two others, and a particle surface that is not first.
    MapFile map = MapFile::playground();
    Face grower = map.faces[2];
    grower.id = Uuid::make();
    grower.effect = Effect::overgrowth;
    grower.speed = 1;
    grower.outline.reset();
    map.faces.insert(map.faces.begin(), grower);
    desk.answer = Choice::discard;
    editor.load(map, file("Grow.velmo"), std::nullopt);

    EXPECT_EQ(editor.map(), map);
    EXPECT_EQ(editor.saved(), map);
    EXPECT_EQ(editor.url(), file("Grow.velmo"));
    EXPECT_EQ(editor.title(), "Grow");
    EXPECT_FALSE(editor.canUndo() || editor.canRedo() || editor.stepOpen() || editor.gesturing());
    EXPECT_TRUE(editor.references().empty());
    EXPECT_FALSE(editor.projecting());
    EXPECT_TRUE(editor.blackout());
    EXPECT_FALSE(editor.playing());
    EXPECT_EQ(editor.grid(), GridMode::off);
    EXPECT_EQ(editor.tool(), Tool::select);
    EXPECT_EQ(editor.selected(), map.faces[2].id); // "Jet", the first particle surface
    // Clocks start over: growth begins from nothing now.
    ASSERT_EQ(editor.layers().size(), 4u);
    EXPECT_FLOAT_EQ(editor.layers()[0].phase, -30);
    EXPECT_EQ(editor.clocks().size(), 4u);
    EXPECT_EQ(editor.exampleTitle(), std::nullopt);

    // Without particle surfaces the first surface is selected, and a demonstration map keeps its title.
    editor.load(MapFile::example(), std::nullopt, "Light Study");
    EXPECT_EQ(editor.selected(), editor.map().faces[0].id);
    EXPECT_EQ(editor.title(), "Light Study");
    editor.load(MapFile{}, std::nullopt, std::nullopt);
    EXPECT_EQ(editor.selected(), std::nullopt);
    EXPECT_EQ(editor.title(), "Untitled");
    EXPECT_TRUE(desk.questions.size() == 1); // only the first load had unsaved changes
}

// A desktop with one projector whose window is open.
struct OneProjector : OutputHost {
    Display projector;
    int closes = 0;
    OneProjector() {
        projector.id = 2;
        projector.name = "Projector";
        projector.frame = {1920, 0, 1920, 1080};
    }
    std::vector<Display> displays() override { return {projector}; }
    std::optional<std::uint32_t> editorDisplay() override { return 1; }
    std::uint32_t mainDisplay() override { return 1; }
    bool askFit(const Display&) override { return true; }
    bool openOutput(const Display&) override { return true; }
    void closeOutput() override { ++closes; }
    std::optional<DisplayRect> outputFrame() override { return projector.frame; }
};

TEST_F(Documents, LoadingWhileProjectingClosesTheProjectorWindow) {
    OneProjector desktop;
    Editor live{nullptr, {}, [this] { return now; }, &desktop};
    live.attachDocuments(&desk);
    live.project();
    ASSERT_TRUE(live.projecting());
    ASSERT_FALSE(live.blackout());
    live.load(MapFile::playground(), std::nullopt, "Particle Playground");
    EXPECT_EQ(desktop.closes, 1);
    EXPECT_FALSE(live.projecting());
    EXPECT_TRUE(live.blackout());
    EXPECT_EQ(live.title(), "Particle Playground");
}

TEST_F(Documents, ACancelledQuestionLeavesEverythingAsItWas) {
    edit();
    const MapFile map = editor.map();
    editor.load(MapFile::playground(), file("Other.velmo"), std::nullopt);
    EXPECT_EQ(editor.map(), map);
    EXPECT_EQ(editor.url(), std::nullopt);
    EXPECT_TRUE(editor.canUndo());
    EXPECT_EQ(editor.title(), "Light Study");
}

TEST_F(Documents, OpenReadsTheChosenMapDocument) {
    // Dismissed panel, other extensions: nothing, silently.
    editor.open();
    for (const char* name : {"Show.json", "Show.velmo.bak", "velmo"}) {
        desk.openAt = file(name);
        stored(file(name));
        edit();
        editor.open();
    }
    EXPECT_TRUE(desk.questions.empty());
    EXPECT_TRUE(desk.errors.empty());
    EXPECT_EQ(editor.url(), std::nullopt);

    // Any letter case of the extension opens.
    desk.openAt = file("Loud.VeLmO");
    const MapFile map = stored(file("Loud.VeLmO"));
    desk.answer = Choice::discard;
    editor.open();
    EXPECT_EQ(editor.map(), map);
    EXPECT_EQ(editor.url(), file("Loud.VeLmO"));
    EXPECT_EQ(editor.title(), "Loud");
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(Documents, AFileThatCannotBeOpenedSaysWhyAndChangesNothing) {
    write(file("Corrupt.velmo"), R"({"version":3,"size":[0,1080],"vertices":[],"faces":[],"sensitivity":1})");
    write(file("Broken.velmo"), R"({"version":3,"size":[1920,)");
    struct Case {
        const char* name;
        std::string message;
    } cases[] = {
        {"Missing.velmo",
         "The file \u201CMissing.velmo\u201D couldn't be opened: No such file or directory."},
        {"Corrupt.velmo", "The file couldn't be opened because it isn't in the correct format."},
        {"Broken.velmo", "Can't read the map: "},
    };
    edit();
    const MapFile map = editor.map();
    desk.answer = Choice::discard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk.errors.clear();
        desk.openAt = file(c.name);
        editor.open();
        ASSERT_EQ(desk.errors.size(), 1u);
        EXPECT_TRUE(desk.errors[0].starts_with(c.message)) << desk.errors[0];
        EXPECT_EQ(editor.map(), map);
        EXPECT_EQ(editor.url(), std::nullopt);
        EXPECT_TRUE(editor.canUndo());
    }
}

TEST_F(Documents, ReopeningTheOpenFileAfterSavingLoadsWhatWasJustSaved) {
    desk.saveAt = file("Show.velmo");
    ASSERT_TRUE(editor.save(false));
    edit("changed since");
    const MapFile changed = editor.map();

    desk.openAt = file("Show.velmo");
    desk.answer = Choice::save;
    editor.open();
    ASSERT_EQ(desk.questions.size(), 1u);
    EXPECT_EQ(editor.map(), changed);
    EXPECT_EQ(editor.saved(), changed);
    EXPECT_FALSE(editor.isDirty());

    // Discarding instead reopens the file as it is on disk.
    const MapFile onDisk = editor.map();
    edit("thrown away");
    desk.answer = Choice::discard;
    editor.open();
    EXPECT_EQ(editor.map(), onDisk);
    EXPECT_FALSE(editor.isDirty());
}

} // namespace
} // namespace velmo
