// The projector output over a fake desktop: which displays are candidates, when connecting asks
// about the resolution, and when a change of the displays stops the output.

#include "document/TracePath.h"
#include "editor/Editor.h"
#include "editor/OutputHost.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace velmo {
namespace {

// Every display has its top at y = 0, so x alone lays the screens side by side: one 1440 wide at 0
// is followed by one at 1440. The mode is the same for each, so a case about the display mode has
// to change it by hand.
Display display(std::uint32_t id, double x, double w, double h, bool mirrored = false) {
    Display d;
    d.id = id;
    d.name = "Display " + std::to_string(id);
    d.frame = {x, 0, w, h};
    d.mode = 60000;
    d.mirrored = mirrored;
    return d;
}

// The desktop's answers are plain fields that a test sets or changes between calls, and the
// editor's requests leave their traces in window, opened and questions. A change to screens is
// only seen when the editor next asks for the displays.
struct FakeDesktop : OutputHost {
    std::vector<Display> screens;
    // Display 1 is the editor's own unless a test says otherwise, which is why the screen lists
    // below start with it and the projector is usually display 2.
    std::optional<std::uint32_t> editorScreen = 1;
    std::uint32_t primary = 1;
    bool fit = true;
    int questions = 0;
    // What happens to the desktop while the resolution question is up.
    std::function<void(FakeDesktop&)> meanwhile;
    // The display's screen is there to open a window on.
    bool opens = true;
    // The frame of the open output window, or nothing while it is closed. Tests also write to it
    // directly to mimic a window that was moved or closed from outside. Closing leaves opened as
    // it is, so that list counts every successful opening.
    std::optional<DisplayRect> window;
    std::vector<std::uint32_t> opened;

    std::vector<Display> displays() override { return screens; }
    std::optional<std::uint32_t> editorDisplay() override { return editorScreen; }
    std::uint32_t mainDisplay() override { return primary; }
    // The change in meanwhile happens before the answer is returned, so the editor goes on with an
    // answer given for a desktop that no longer exists.
    bool askFit(const Display&) override {
        ++questions;
        if (meanwhile) meanwhile(*this);
        return fit;
    }
    // A refusal returns before anything is recorded, so both window and opened stay as they were.
    bool openOutput(const Display& d) override {
        if (!opens) return false;
        opened.push_back(d.id);
        window = d.frame;
        return true;
    }
    void closeOutput() override { window.reset(); }
    std::optional<DisplayRect> outputFrame() override { return window; }
};

// The desktop is declared before the editor because members are destroyed in reverse order: the
// editor holds a pointer to the desktop and has to go first.
struct Output : ::testing::Test {
    FakeDesktop desktop;
    std::unique_ptr<Editor> editor;

    // The editor starts on the desktop with these screens.
    void attach(std::vector<Display> screens) {
        // The screens must be in place before the editor is built, since it picks its candidates
        // and target during construction. The same goes for editorScreen and primary.
        desktop.screens = std::move(screens);
        editor = std::make_unique<Editor>(nullptr, std::function<bool()>(), &desktop);
    }
};

TEST_F(Output, CandidatesLeaveOutTheEditorsScreenAndMirrorsAndTheFirstBecomesTheTarget) {
    attach({display(1, 0, 1440, 900), display(2, 1440, 800, 600, true), display(3, 2240, 1280, 720)});
    ASSERT_EQ(editor->screens().size(), 1u);
    EXPECT_EQ(editor->screens()[0].id, 3u);
    EXPECT_EQ(editor->target(), 3u);
    // From its start the canvas has the projector's resolution, the layers are drawn for it, and
    // the start document still counts as unchanged.
    EXPECT_EQ(editor->map().size, (Size{1280, 720}));
    EXPECT_EQ(editor->saved(), editor->map());
    const MapFile& map = editor->map();
    const Face& top = map.faces.front();
    // The expected layer is built by hand from the same surface, corners and outline at 1280 by
    // 720, then compared with the one the editor made at its start.
    const Layer drawn(top, map.points(top), {1280, 720}, false, TracePath::outlines(map).at(top.id));
    ASSERT_FALSE(editor->layers().empty());
    EXPECT_EQ(editor->layers().front().u, drawn.u);
}

TEST_F(Output, WithoutAnEditorWindowTheMainDisplayIsLeftOut) {
    // With no editor display the main one takes its place: 3 drops out, and display 1, left out in
    // the other tests, becomes the candidate.
    desktop.editorScreen.reset();
    desktop.primary = 3;
    attach({display(1, 0, 1440, 900), display(3, 1440, 1280, 720)});
    ASSERT_EQ(editor->screens().size(), 1u);
    EXPECT_EQ(editor->screens()[0].id, 1u);
}

TEST_F(Output, OnlyTheEditorsOwnDisplayMeansNothingToProjectOn) {
    attach({display(1, 0, 1440, 900)});
    EXPECT_TRUE(editor->screens().empty());
    EXPECT_FALSE(editor->target());
    editor->project();
    EXPECT_FALSE(editor->projecting());
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(Output, ProjectingOnADisplayOfTheMapsSizeOpensWithoutAQuestion) {
    attach({display(1, 0, 1440, 900), display(2, 1440, 1920, 1080)});
    // No size is set here: the map took 1920 by 1080 from display 2 when the editor started, so
    // the two already agree.
    editor->project();
    EXPECT_EQ(desktop.questions, 0);
    EXPECT_EQ(desktop.opened, (std::vector<std::uint32_t>{2}));
    EXPECT_TRUE(editor->projecting());
    EXPECT_FALSE(editor->blackout());
    EXPECT_EQ(editor->outputSignature(), display(2, 1440, 1920, 1080).signature());
    editor->project(); // already projecting
    EXPECT_EQ(desktop.opened.size(), 1u);
}

TEST_F(Output, ADifferentResolutionAsksAndCancelLeavesEverythingAsItWas) {
    attach({display(1, 0, 1440, 900), display(2, 1440, 1920, 1080)});
    editor->setTarget(2);
    // The map has the target's size from the start, so a mismatch has to be made: 1280 by 720
    // against a display of 1920 by 1080.
    MapFile small = editor->map();
    small.size = {1280, 720};
    editor->setMap(small);
    desktop.fit = false;
    editor->project();
    EXPECT_EQ(desktop.questions, 1);
    EXPECT_FALSE(editor->projecting());
    EXPECT_TRUE(editor->blackout());
    EXPECT_EQ(editor->map().size, (Size{1280, 720}));

    desktop.fit = true;
    int historyDrops = 0;
    // Connected only after setMap and the cancelled attempt, so the count covers nothing but the
    // project() call that fits the map.
    QObject::connect(editor.get(), &Editor::historyChanged, [&] { ++historyDrops; });
    editor->project();
    EXPECT_EQ(desktop.questions, 2);
    EXPECT_TRUE(editor->projecting());
    EXPECT_EQ(editor->map().size, (Size{1920, 1080}));
    EXPECT_EQ(historyDrops, 1); // the undo steps were for the old size
}

// The question is modal; the display it asked about may be gone or different by the answer.
TEST_F(Output, AfterTheResolutionQuestionTheDisplayIsCheckedAgain) {
    struct Case {
        const char* what;
        void (*change)(FakeDesktop&);
    } cases[] = {
        {"unplugged", [](FakeDesktop& d) { d.screens.pop_back(); }},
        {"resolution changed", [](FakeDesktop& d) { d.screens.back().frame.width = 1280; }},
        {"display mode changed", [](FakeDesktop& d) { d.screens.back().mode = 50000; }},
        {"replaced by another display", [](FakeDesktop& d) { d.screens.back().id = 7; }},
    };
    // The desktop is shared by all cases. attach() renews the screens and the editor, but opened,
    // meanwhile and questions have to be reset by hand or one case would leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        attach({display(1, 0, 1440, 900), display(2, 1440, 1920, 1080)});
        MapFile small = editor->map();
        small.size = {1280, 720};
        editor->setMap(small);
        desktop.meanwhile = c.change;
        desktop.opened.clear();
        // The answer is still yes, as fit keeps its default, so it is the second look at the
        // display that refuses the output and not a cancel.
        editor->project();
        EXPECT_EQ(desktop.questions, 1);
        EXPECT_FALSE(editor->projecting());
        EXPECT_TRUE(editor->blackout());
        EXPECT_TRUE(desktop.opened.empty());
        EXPECT_EQ(editor->map().size, (Size{1280, 720})); // not fitted to what was asked about
        EXPECT_EQ(editor->message(), "Display changed. Check the output before reconnecting.");
        desktop.meanwhile = nullptr;
        desktop.questions = 0;
    }
}

TEST_F(Output, NoWindowOnTheDisplayMeansNoOutput) {
    attach({display(1, 0, 1440, 900), display(2, 1440, 1920, 1080)});
    // The sizes agree, so no question comes first and the refusal is openOutput() returning false.
    desktop.opens = false;
    editor->project();
    EXPECT_FALSE(editor->projecting());
    EXPECT_TRUE(editor->blackout());
    EXPECT_FALSE(editor->outputSignature());
}

// The hint about a changed display stays until the output starts again.
TEST_F(Output, TheDisplayChangedHintEndsWhenTheOutputStartsAgain) {
    attach({display(1, 0, 1440, 900), display(2, 1440, 1920, 1080)});
    editor->project();
    // The window was opened at x = 1440, the display's left edge. At 0 its frame no longer matches
    // the display, and the refresh stops the output.
    desktop.window->x = 0;
    editor->refreshDisplays();
    ASSERT_FALSE(editor->projecting());
    // A second refresh, with the output already stopped, must not wipe the hint.
    editor->refreshDisplays();
    EXPECT_EQ(editor->message(), "Display changed. Check the output before reconnecting.");
    editor->project();
    EXPECT_TRUE(editor->projecting());
    EXPECT_EQ(editor->message(), "");

    // Any other hint is not the output's to clear.
    editor->stopOutput();
    editor->setMessage("Keep the corners in order.");
    editor->project();
    EXPECT_EQ(editor->message(), "Keep the corners in order.");
}

TEST_F(Output, StopOutputClosesTheWindowAndBlacksOut) {
    attach({display(1, 0, 1440, 900), display(2, 1440, 1920, 1080)});
    editor->project();
    // A rate other than 0 is set first, so that the 0 checked below can only come from stopping.
    editor->setFps(60);
    editor->stopOutput();
    EXPECT_FALSE(editor->projecting());
    EXPECT_TRUE(editor->blackout());
    EXPECT_FALSE(desktop.window);
    EXPECT_FALSE(editor->outputSignature());
    EXPECT_EQ(editor->fps(), 0);
}

TEST_F(Output, AChangedDisplayStopsTheOutputWithAMessage) {
    struct Case {
        const char* what;
        void (*change)(FakeDesktop&);
        bool stops;
    } cases[] = {
        {"nothing changed", [](FakeDesktop&) {}, false},
        {"another display came", [](FakeDesktop& d) { d.screens.push_back(display(3, 3360, 800, 600)); },
         false},
        {"display unplugged", [](FakeDesktop& d) { d.screens.pop_back(); }, true},
        {"resolution changed", [](FakeDesktop& d) { d.screens.back().frame.width = 1280; }, true},
        {"display mode changed", [](FakeDesktop& d) { d.screens.back().mode = 50000; }, true},
        {"window moved off the display", [](FakeDesktop& d) { d.window->x = 0; }, true},
        {"window closed behind our back", [](FakeDesktop& d) { d.window.reset(); }, true},
    };
    for (const auto& c : cases) {
        // Each case gets its own desktop and editor, hiding the fixture's, so no reset is needed
        // between cases. The desktop again comes first so that it outlives the editor.
        FakeDesktop desktop;
        desktop.screens = {display(1, 0, 1440, 900), display(2, 1440, 1920, 1080)};
        Editor editor(nullptr, {}, &desktop);
        editor.project();
        ASSERT_TRUE(editor.projecting()) << c.what;
        c.change(desktop);
        editor.refreshDisplays();
        EXPECT_EQ(editor.projecting(), !c.stops) << c.what;
        EXPECT_EQ(editor.message(), c.stops ? "Display changed. Check the output before reconnecting." : "")
            << c.what;
        // Blackout is checked only for the cases that stop; for the others the condition holds by
        // itself.
        EXPECT_TRUE(!c.stops || editor.blackout()) << c.what;
    }
}

TEST_F(Output, AVanishedTargetFallsBackToTheFirstCandidate) {
    attach({display(1, 0, 1440, 900), display(2, 1440, 1920, 1080), display(3, 3360, 1280, 720)});
    // Display 2 would be the target by default. Choosing 3 first makes the fallback visible when 3
    // disappears.
    editor->setTarget(3);
    desktop.screens.pop_back();
    editor->refreshDisplays();
    EXPECT_EQ(editor->target(), 2u);
    // Now only the editor's own display is left, which is no candidate, so the target becomes
    // empty.
    desktop.screens.pop_back();
    editor->refreshDisplays();
    EXPECT_FALSE(editor->target());
}

} // namespace
} // namespace velmo
