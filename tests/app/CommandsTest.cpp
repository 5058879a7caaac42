/*
 * Runs the application's commands on an editor without a renderer, with a fake desk in place of
 * the user. The desk gives the answer a test has set and records the questions and errors it was
 * shown. The tests then read the outcome back from the editor: its map, title, file and output
 * state.
 */
#include "app/Commands.h"

#include "harness/FakeDesk.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace velmo {
namespace {

namespace fs = std::filesystem;
using Choice = DocumentHost::Choice;

struct Commands : ::testing::Test {
    Editor editor{nullptr};
    test::FakeDesk desk;
    QTemporaryDir dir;

    Commands() { editor.attachDocuments(&desk); }
    fs::path file(const std::string& name, const std::string& bytes) const {
        const fs::path path = fs::path(dir.path().toStdString()) / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void edit() {
        // Relies on the start map having at least one surface, as at throws on an empty list.
        editor.update(editor.map().faces.at(0).id, [](Face& f) { f.name = "edited"; });
    }
};

TEST_F(Commands, NewMapIsEmptyAtTheProjectorsSizeElseTheOpenSize) {
    MapFile map = editor.map();
    map.size = {1280, 800};
    editor.setMap(map);
    editor.setSaved(map);
    const MapFile fresh = newMapDocument(editor);
    // The size carries over from the open map, while its surfaces and corners do not.
    EXPECT_EQ(fresh.size, (Size{1280, 800}));
    EXPECT_EQ(fresh.version, 3);
    EXPECT_TRUE(fresh.faces.empty());
    EXPECT_TRUE(fresh.vertices.empty());
    EXPECT_EQ(fresh.sensitivity, 1.0f);

    newMap(editor);
    EXPECT_TRUE(editor.map().faces.empty());
    EXPECT_EQ(editor.title(), "Untitled");
    EXPECT_FALSE(editor.url());
}

TEST_F(Commands, TheDemonstrationMapsOpenUnderTheirTitlesWithoutAFile) {
    openParticlePlayground(editor);
    EXPECT_EQ(editor.title(), "Particle Playground");
    EXPECT_FALSE(editor.url());
    EXPECT_EQ(editor.map().faces.size(), MapFile::playground().faces.size());
    openLightStudy(editor);
    EXPECT_EQ(editor.title(), "Light Study");
    // The map counts as unchanged right after opening, although no file holds it.
    EXPECT_FALSE(editor.isDirty());
}

TEST_F(Commands, AHandedOverDocumentOpensAndABadOneLeavesTheOpenMap) {
    const MapFile start = editor.map();
    // Not a map document: ignored without a word.
    openHandedOver(editor, file("notes.txt", MapFile::playground().encode()), desk);
    // Damaged: its error, and the start map stays.
    openHandedOver(editor, file("broken.velmo", "{\"version\": 3"), desk);
    // A map path with no file behind it reports an error as well, instead of being ignored.
    openHandedOver(editor, fs::path(dir.path().toStdString()) / "missing.velmo", desk);
    // Three calls but two errors: notes.txt reports none although its content is a valid map, so
    // the extension decides, not the bytes.
    EXPECT_EQ(desk.errors.size(), 2u);
    EXPECT_EQ(editor.map(), start);

    // The extension is matched in either case and left out of the title.
    const fs::path show = file("Show.VELMO", MapFile::playground().encode());
    openHandedOver(editor, show, desk);
    EXPECT_EQ(editor.map().faces.size(), MapFile::playground().faces.size());
    EXPECT_EQ(editor.url(), show);
    EXPECT_EQ(editor.title(), "Show");
}

TEST_F(Commands, AHandedOverDocumentAsksAboutUnsavedChangesFirst) {
    edit();
    const MapFile edited = editor.map();
    const fs::path show = file("Show.velmo", MapFile::playground().encode());
    desk.answer = Choice::cancel;
    openHandedOver(editor, show, desk);
    EXPECT_EQ(desk.questions.size(), 1u);
    EXPECT_EQ(editor.map(), edited);
    // Cancel kept the edited map; discard lets the same file replace it.
    desk.answer = Choice::discard;
    openHandedOver(editor, show, desk);
    EXPECT_EQ(editor.url(), show);
}

TEST_F(Commands, EnabledRulesFollowTheSelectionAndTheOutput) {
    editor.select(std::nullopt);
    EXPECT_FALSE(canExportMask(editor));
    EXPECT_FALSE(canExportEffect(editor));
    const Uuid first = editor.map().faces.at(0).id;
    editor.select(first);
    EXPECT_TRUE(canExportMask(editor));
    EXPECT_TRUE(canExportEffect(editor));
    // Each pass sets one source and clears the other, so camera and media are tested apart. Either
    // one rules out the effect export but leaves the mask export enabled.
    for (bool camera : {true, false}) {
        editor.update(first, [&](Face& f) {
            f.camera = camera ? std::optional(true) : std::nullopt;
            f.media = camera ? std::nullopt : std::optional(true);
        });
        EXPECT_TRUE(canExportMask(editor));
        EXPECT_FALSE(canExportEffect(editor));
    }

    // Hiding needs projection on and blackout off. hideOutput itself sets the blackout, so the
    // rule turns false again afterwards.
    EXPECT_FALSE(canHideOutput(editor));
    editor.setProjecting(true);
    editor.setBlackout(false);
    EXPECT_TRUE(canHideOutput(editor));
    hideOutput(editor);
    EXPECT_TRUE(editor.blackout());
    EXPECT_FALSE(canHideOutput(editor));
}

TEST_F(Commands, MapPlayTwiceReturnsToMapWithTheSelectToolAndNoGrid) {
    // Tool and grid start away from select and off, otherwise the last two checks would pass
    // without any reset.
    editor.setTool(Tool::polygon);
    editor.showGrid(GridMode::full);
    toggleMapPlay(editor);
    EXPECT_TRUE(editor.playing());
    toggleMapPlay(editor);
    EXPECT_FALSE(editor.playing());
    EXPECT_EQ(editor.tool(), Tool::select);
    EXPECT_EQ(editor.grid(), GridMode::off);
}

} // namespace
} // namespace velmo
