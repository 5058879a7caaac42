#include "editor/Editor.h"
#include "harness/GlContext.h"
#include "harness/RendererTestHook.h"
#include "render/Renderer.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace velmo {
namespace {

// The editor over a real renderer. The event loop exists for the thumbnail run's turns.
struct EditorGlTest : test::GlTest {
    static void SetUpTestSuite() {
        test::GlTest::SetUpTestSuite();
        static int argc = 1;
        static char name[] = "editor_gl_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        test::GlTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        renderer = std::make_unique<Renderer>();
        editor = std::make_unique<Editor>(renderer.get());
    }
    void TearDown() override {
        editor.reset();
        renderer.reset();
    }

    // Stands in for the GPU state a live frame leaves behind for a particle surface.
    void keepReflection(const Uuid& id) {
        RendererTestHook::reflectionTargets(*renderer).emplace(id, *RenderTarget::make(4, 4));
    }
    bool hasReflection(const Uuid& id) const {
        return RendererTestHook::reflectionTargets(*renderer).contains(id);
    }

    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Editor> editor;
};

TEST_F(EditorGlTest, EveryRebuildDropsTheGpuStateOfSurfacesThatAreGone) {
    MapFile map = editor->map();
    for (Face& f : map.faces)
        f.selectLibrary(MaterialLibrary::particles);
    editor->setMap(map);
    const Uuid top = map.faces[0].id, left = map.faces[1].id, right = map.faces[2].id;
    const Uuid vanished = Uuid::make();
    for (const Uuid& id : {top, left, right, vanished})
        keepReflection(id);

    // Removing one surface and hiding another leaves only the state of the one still drawn.
    map.faces.erase(map.faces.begin());
    map.faces[0].visible = false;
    editor->setMap(map);
    EXPECT_FALSE(hasReflection(top));
    EXPECT_FALSE(hasReflection(left));
    EXPECT_FALSE(hasReflection(vanished));
    EXPECT_TRUE(hasReflection(right));

    // So does a full-frame grid, which draws none of the surfaces but keeps them in the document.
    editor->setGrid(GridMode::full);
    EXPECT_TRUE(hasReflection(right));
}

TEST_F(EditorGlTest, WhileItsContextCannotBeMadeCurrentTheRendererIsLeftAlone) {
    int tries = 0;
    Editor offline(renderer.get(), [&] {
        ++tries;
        return false;
    });
    EXPECT_EQ(tries, 1); // the first rebuild
    const Uuid vanished = Uuid::make();
    keepReflection(vanished);
    offline.rebuild();
    EXPECT_TRUE(hasReflection(vanished));

    // The earth feed needs no context: it follows the document all the same.
    MapFile map = offline.map();
    map.faces[0].effect = Effect::blueMarble;
    map.faces[0].storms = false;
    offline.setMap(map);
    EXPECT_EQ(RendererTestHook::earth(*renderer).running(),
              (std::set<EarthLayer>{EarthLayer::weather, EarthLayer::fires}));
    offline.setGrid(GridMode::faces);
    EXPECT_TRUE(RendererTestHook::earth(*renderer).running().empty());

    offline.loadThumbnails();
    for (int turn = 0; turn < 100 && offline.loadingThumbnails(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(offline.thumbnails().empty());
    EXPECT_EQ(tries, 4 + int(effectLibrary.size())); // three rebuilds and every thumbnail
}

// Turns of the event loop, waiting for the next event each time, until the condition holds.
template<class Condition> bool turnUntil(Condition condition) {
    for (int turn = 0; turn < 10000 && !condition(); ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

// The wall-clock minute, by which the globe turns its sun.
std::int64_t wallMinute() {
    using namespace std::chrono;
    return duration_cast<minutes>(system_clock::now().time_since_epoch()).count();
}

TEST_F(EditorGlTest, ThumbnailsArriveOneByOneThroughTheEventLoop) {
    const std::int64_t startMinute = wallMinute();
    int arrivals = 0;
    QObject::connect(editor.get(), &Editor::thumbnailsChanged, [&] {
        ++arrivals;
        EXPECT_EQ(editor->thumbnails().size(), std::size_t(arrivals));
    });
    editor->loadThumbnails();
    EXPECT_TRUE(editor->thumbnails().empty()); // nothing is rendered on the caller's turn
    ASSERT_TRUE(editor->loadingThumbnails());
    ASSERT_TRUE(turnUntil([&] { return arrivals == 2; }));

    // A cancelled run keeps what it made; the next one renders only the rest.
    editor->cancelThumbnails();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->thumbnails().size(), 2u);
    EXPECT_FALSE(editor->loadingThumbnails());

    editor->loadThumbnails();
    ASSERT_TRUE(turnUntil([&] { return !editor->loadingThumbnails(); }));
    EXPECT_EQ(editor->thumbnails().size(), effectLibrary.size());
    EXPECT_EQ(arrivals, int(effectLibrary.size()));
    EXPECT_FALSE(editor->thumbnails().contains(Effect::ripple));
    EXPECT_FALSE(editor->thumbnails().contains(Effect::prism));

    // Each image is its own effect's: a lone new surface of it over the whole picture.
    for (Effect effect : effectLibrary) {
        SCOPED_TRACE(std::string(name(effect)));
        const Image& image = editor->thumbnails().at(effect);
        EXPECT_EQ(image.width, 144);
        EXPECT_EQ(image.height, 94);
        const Layer alone(Face::make("", effect, {}, 1.55f), Layer::unit, {144, 94}, false, std::nullopt);
        auto own = renderer->thumbnail(alone, true);
        ASSERT_TRUE(own);
        while (!own->ready())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The globe is lit by the real sun, which moves on each wall-clock minute: across one, its
        // thumbnail was rightly drawn under another sun.
        if (effect == Effect::blueMarble && wallMinute() != startMinute) continue;
        EXPECT_TRUE(own->image() == image);
    }
}

} // namespace
} // namespace velmo
