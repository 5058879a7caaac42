/*
 * Checks the export of a surface as a picture in two layers. The first tests call the pure helpers
 * directly: the pixel size for an aspect, the mask's pixels and the proposed file name. The later
 * ones run the whole command on an editor's selected surface, with a fake host that stands in for
 * the file dialog and the error message. There the command either refuses, or asks for a location,
 * writes the file and reports a failure through the same host.
 */
#include "features/SurfaceExport.h"

#include "editor/Editor.h"

#include <QCoreApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace velmo {
namespace {

Face surface(float aspect = 1) {
    return Face::make("Wall", Effect::trace, {}, aspect);
}

// Compares the full colour including alpha, so a half-covered edge pixel counts as neither white
// nor clear.
bool white(const QImage& image, int x, int y) {
    return image.pixelColor(x, y) == QColor(255, 255, 255, 255);
}
bool clear(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) == 0;
}

TEST(SurfaceExport, FitsTheAspectIntoFullHdInEvenPixels) {
    struct Case {
        float aspect;
        ExportSize size;
    };
    // Aspects below 16:9 take the full height and the others the full width. For example 1.55
    // gives 1080 * 1.55 = 1674 across, and 3.3 gives 1920 / 3.3 = 581.8, which becomes 582 down.
    for (const Case& c : {Case{16.f / 9, {1920, 1080}}, Case{4.f / 3, {1440, 1080}}, Case{1, {1080, 1080}},
                          Case{0.25f, {270, 1080}}, Case{2, {1920, 960}}, Case{4, {1920, 480}},
                          Case{1.55f, {1674, 1080}}, Case{3.3f, {1920, 582}}}) {
        const ExportSize size = SurfaceExport::dimensions(surface(c.aspect));
        EXPECT_EQ(size, c.size) << c.aspect;
        EXPECT_EQ(size.width % 2, 0);
        EXPECT_EQ(size.height % 2, 0);
    }
}

TEST(SurfaceExport, MaskIsWhiteInsideTheSilhouetteAndClearInCutOuts) {
    // No outline, no cut-out: all white.
    auto plain = SurfaceExport::mask(surface(2));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), QSize(1920, 960));
    for (auto [x, y] : {std::pair{0, 0}, {1919, 959}, {960, 480}})
        EXPECT_TRUE(white(*plain, x, y));

    // An outline over the top-left quarter: row 0 is the top, as on the canvas.
    Face quarter = surface(1);
    // Outline points are fractions of the square, so 0.5 is pixel 540. The probes at (100, 800)
    // and (800, 100) lie below and to the right of the quarter, and a vertically flipped mask
    // would fail at the first.
    quarter.outline = std::vector<Vec2>{{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
    auto top = SurfaceExport::mask(quarter);
    ASSERT_TRUE(top);
    EXPECT_TRUE(white(*top, 0, 0));
    EXPECT_TRUE(white(*top, 500, 500));
    EXPECT_TRUE(clear(*top, 1079, 1079));
    EXPECT_TRUE(clear(*top, 100, 800));
    EXPECT_TRUE(clear(*top, 800, 100));

    // A cut-out across the right edge is cleared where it overlaps.
    Face cut = surface(1);
    // In pixels the cut-out spans 864 to 1296 across and 432 to 648 down. It runs past the image's
    // last column, 1079, which must be cleared as well.
    cut.cuts = {{{0.8, 0.4}, {1.2, 0.4}, {1.2, 0.6}, {0.8, 0.6}}};
    auto holed = SurfaceExport::mask(cut);
    ASSERT_TRUE(holed);
    EXPECT_TRUE(clear(*holed, 1000, 540));
    EXPECT_TRUE(clear(*holed, 1079, 540));
    EXPECT_TRUE(white(*holed, 1000, 200));
    EXPECT_TRUE(white(*holed, 500, 540));
}

TEST(SurfaceExport, MaskFillsEvenOddAndASphereAsADisc) {
    // The outline runs round the square, then round the centre square the same way, so the
    // centre is covered twice: the non-zero rule would fill it, the even-odd rule leaves it clear.
    Face twice = surface(1);
    // Both rounds return to their starting point, so the link from the outer to the inner square
    // and the closing line back lie on top of each other and enclose no area.
    twice.outline = std::vector<Vec2>{{0, 0},       {1, 0},       {1, 1},       {0, 1},       {0, 0},
                                      {0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}, {0.25, 0.25}};
    auto image = SurfaceExport::mask(twice);
    ASSERT_TRUE(image);
    EXPECT_TRUE(white(*image, 60, 540));
    EXPECT_TRUE(clear(*image, 540, 540));

    Face globe = surface(1);
    globe.projection = ProjectionModel::sphere;
    auto disc = SurfaceExport::mask(globe);
    ASSERT_TRUE(disc);
    EXPECT_TRUE(white(*disc, 540, 540));
    // The disc has a radius of 540 around the centre. This point is 530 away from it and so
    // inside, while (5, 5) is about 757 away.
    EXPECT_TRUE(white(*disc, 540, 10));
    EXPECT_TRUE(clear(*disc, 5, 5));
    EXPECT_TRUE(clear(*disc, 1074, 1074));
}

TEST(SurfaceExport, ProposesTheSurfaceNameWithAnEnDash) {
    Face face = surface();
    // A slash would be read as a folder separator, so it becomes a hyphen. Umlauts and double
    // spaces pass through unchanged, as the second name shows.
    face.name = "Left/Right wall";
    EXPECT_EQ(SurfaceExport::fileName(face, false), "Left-Right wall \u2013 Mask.png");
    EXPECT_EQ(SurfaceExport::fileName(face, true), "Left-Right wall \u2013 Effect.png");
    face.name = "Ä  b";
    EXPECT_EQ(SurfaceExport::fileName(face, false), "Ä  b \u2013 Mask.png");
}

// Records each request and error instead of showing a dialog. While answer is empty it behaves
// like a user who cancels.
struct FakeHost : ExportHost {
    std::optional<std::filesystem::path> answer;
    std::vector<std::string> asked, errors;
    std::optional<std::filesystem::path> pngLocation(const std::string& name) override {
        asked.push_back(name);
        return answer;
    }
    void presentError(const std::string& message) override { errors.push_back(message); }
};

struct ExportCommand : ::testing::Test {
    static void SetUpTestSuite() {
        // QCoreApplication keeps references to argc and argv for as long as it lives, so they must
        // be static. The application is created once and shared by later tests.
        static int argc = 1;
        static char name[] = "features_export_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        // The process id and the test name keep parallel runs out of each other's folders, and a
        // leftover folder of the same name is emptied first.
        dir = std::filesystem::temp_directory_path() /
              ("velmo-export-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    // There is no renderer behind this editor, so the mask export has to work without one.
    Editor editor{nullptr};
    FakeHost host;
};

TEST_F(ExportCommand, WritesTheMaskWhereTheUserChose) {
    editor.select(editor.map().faces.at(0).id);
    host.answer = dir / "mask.png";
    exportSurface(editor, false, host, {});
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], SurfaceExport::fileName(*editor.face(), false));
    EXPECT_TRUE(host.errors.empty());
    // Reads the file back from disk. An absent or unreadable file would give a null image, whose
    // size is 0 by 0, and fail the comparison.
    QImage written(QString::fromStdString(host.answer->string()));
    EXPECT_EQ(written.size(), QSize(SurfaceExport::dimensions(*editor.face()).width,
                                    SurfaceExport::dimensions(*editor.face()).height));
}

TEST_F(ExportCommand, NothingWithoutSelectionOrWhenCancelled) {
    editor.select(std::nullopt);
    exportSurface(editor, false, host, {});
    EXPECT_TRUE(host.asked.empty());

    editor.select(editor.map().faces.at(0).id);
    // The host is asked this time but has no answer, which must count as cancelling: no error and
    // no file.
    exportSurface(editor, false, host, {});
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(ExportCommand, ReportsAFailedWriteAndKeepsTheOldFile) {
    editor.select(editor.map().faces.at(0).id);
    // A folder that does not exist.
    host.answer = dir / "missing" / "mask.png";
    exportSurface(editor, false, host, {});
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("mask.png"), std::string::npos);

    // A read-only folder holding an older export: the file stays as it was.
    const auto locked = dir / "locked";
    std::filesystem::create_directories(locked);
    { std::ofstream(locked / "mask.png") << "old"; }
    // Without write permission on the folder no entry can be created or replaced in it. The old
    // file itself stays writable, so opening it directly would overwrite it; the export must not
    // do that.
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    host.answer = locked / "mask.png";
    exportSurface(editor, false, host, {});
    // Restored before the checks, so that TearDown can delete the folder's contents whatever they
    // report.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    // Root is not bound by permission bits, so for root the write may succeed and these
    // expectations do not apply.
    if (::geteuid() != 0) {
        EXPECT_EQ(host.errors.size(), 2u);
        std::ifstream in(locked / "mask.png");
        std::string text;
        in >> text;
        EXPECT_EQ(text, "old");
    }
}

TEST_F(ExportCommand, RefusesTheEffectFrameOfACameraOrMovieSurface) {
    MapFile map = editor.map();
    map.faces[0].camera = true;
    map.faces[1].media = true;
    editor.setMap(map);
    // Each surface carries one of the two flags, so each must be refused on its own. The refusal
    // comes before the host is asked for a location, leaving one error per surface and no request.
    // The editor's starting map has to hold at least two surfaces for this.
    for (int i : {0, 1}) {
        editor.select(map.faces[i].id);
        exportSurface(editor, true, host, {});
    }
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(host.errors, (std::vector<std::string>(2, SurfaceExport::unsupported)));
}

} // namespace
} // namespace velmo
