// The capture service's state machine over a scripted backend: starting, switching while a
// start is in flight, unplugging, failures with their messages, stopping, and the one-slot
// mailbox that hands the newest frame to the main thread.

#include "media/ScanCamera.h"

#include "FakeCameras.h"
#include "media/ScanFormat.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using test::FakeCameras;
using test::settle;
using test::waitFor;

// One row of `width` pixels with all bytes at 200. The frame only points at the static bytes,
// which therefore outlive it, and they have room for 64 pixels, the largest width allowed. Tests
// use the width to tell frames apart.
RawFrame bgraFrame(int width) {
    static std::vector<std::uint8_t> bytes(4 * 64, 200);
    return {PixelFormat::bgra, width, 1, 4 * width, {bytes.data(), std::size_t(4 * width)}, true};
}

// Holds the scripted backend with two cameras. Tests make their own feeds on it, since the
// constructor arguments differ: the first chooses colour or grey, the second whether grey mode
// also keeps the colour sample.
struct Camera : ::testing::Test {
    Camera() { test::application(); }
    std::shared_ptr<FakeCameras> cameras = [] {
        auto c = std::make_shared<FakeCameras>();
        c->list = {{"usb-1", "Desk Cam", false}, {"usb-2", "Other", false}};
        return c;
    }();

    // Starts `feed` on the first camera and waits until a pushed frame is on show.
    ::testing::AssertionResult showingAFrame(ScanCamera& feed) {
        // The start is answered later, through the event loop, so the helper waits for it before
        // pushing: the fake turns down frames for a camera that isn't live. Each wait has its own
        // failure text, so a caller's ASSERT shows which step was missed.
        feed.start("usb-1");
        if (!waitFor([&] { return feed.running(); })) return ::testing::AssertionFailure() << "never running";
        cameras->push("usb-1", bgraFrame(2));
        if (!waitFor([&] { return feed.frame().has_value(); }))
            return ::testing::AssertionFailure() << "no frame";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Camera, StartsPublishesFramesAndStops) {
    ScanCamera feed(true, false, cameras);
    EXPECT_FALSE(feed.running());
    feed.start("usb-1");
    // The wish is recorded at once; the active camera is known only when the backend has opened
    // it.
    EXPECT_EQ(feed.desiredDeviceID(), "usb-1");
    ASSERT_TRUE(waitFor([&] { return feed.running(); }));
    EXPECT_EQ(feed.activeDeviceID(), "usb-1");
    EXPECT_EQ(cameras->watches, 1);

    ASSERT_TRUE(cameras->push("usb-1", bgraFrame(2)));
    ASSERT_TRUE(waitFor([&] { return feed.frame().has_value(); }));
    const CameraFrame frame = *feed.frame();
    EXPECT_EQ(frame.width, 2);
    // In colour mode the picture is in `color` and no grey copy is made.
    EXPECT_TRUE(frame.luma.empty());
    ASSERT_TRUE(frame.color && frame.color->buffer);
    EXPECT_EQ(frame.color->buffer->bytes[0], 200);

    // The same camera again only clears the message: nothing reopens, the frame stays.
    feed.start("usb-1");
    QCoreApplication::processEvents();
    // `opening` lists the cameras the backend was asked to open, so a second entry would mean a
    // reopening.
    EXPECT_EQ(cameras->opening.size(), 1u);
    EXPECT_EQ(feed.frame(), frame);

    // The feed's own state clears within the call, but the backend closes the camera afterwards,
    // so that part needs a wait.
    feed.cancelCapture();
    EXPECT_FALSE(feed.running());
    EXPECT_FALSE(feed.frame());
    EXPECT_FALSE(feed.desiredDeviceID());
    EXPECT_FALSE(feed.error());
    ASSERT_TRUE(waitFor([&] { return cameras->live().empty(); }));
}

TEST_F(Camera, TheLastCameraAskedForStartsWhenSwitchedWhileStarting) {
    ScanCamera feed(true, false, cameras);
    // hold() keeps the opening of this camera from finishing until release(). awaitOpening()
    // returns once it has begun, so the second start surely arrives in the middle of the first.
    cameras->hold("usb-1");
    feed.start("usb-1");
    cameras->awaitOpening("usb-1");
    feed.start("usb-2");
    cameras->release("usb-1");
    ASSERT_TRUE(waitFor([&] { return feed.running(); }));
    EXPECT_EQ(feed.activeDeviceID(), "usb-2");
    // The first camera finished opening after it was no longer wanted; it has to be closed again,
    // not just ignored.
    ASSERT_TRUE(waitFor([&] { return cameras->live() == std::set<std::string>{"usb-2"}; }));
}

TEST_F(Camera, AStopDuringConfigurationLeavesNothingRunning) {
    ScanCamera feed(true, false, cameras);
    cameras->hold("usb-1");
    feed.start("usb-1");
    cameras->awaitOpening("usb-1");
    feed.cancelCapture();
    cameras->release("usb-1");
    ASSERT_TRUE(waitFor([&] { return cameras->opening.size() == 1 && cameras->live().empty(); }));
    // A late answer would need time to arrive. Without this pause the checks that nothing runs
    // could pass too early.
    settle(100);
    EXPECT_FALSE(feed.running());
    EXPECT_FALSE(cameras->push("usb-1", bgraFrame(2)));
    EXPECT_FALSE(feed.frame());
}

TEST_F(Camera, SwitchingWhileRunningClearsThePictureAtOnce) {
    ScanCamera feed(true, false, cameras);
    ASSERT_TRUE(showingAFrame(feed));
    // Holding the second camera stretches the switch, so the state between the two can be looked
    // at.
    cameras->hold("usb-2");
    feed.start("usb-2");
    EXPECT_FALSE(feed.running());
    EXPECT_FALSE(feed.frame());
    cameras->push("usb-1", bgraFrame(3)); // the old camera's picture no longer counts
    settle(50);
    EXPECT_FALSE(feed.frame());
    cameras->release("usb-2");
    ASSERT_TRUE(waitFor([&] { return feed.running(); }));
}

TEST_F(Camera, ABusyMainThreadGetsOnlyTheNewestFrame) {
    ScanCamera feed(true, false, cameras);
    feed.start("usb-1");
    ASSERT_TRUE(waitFor([&] { return feed.running(); }));
    std::vector<int> published;
    // The signal is also sent when the picture is cleared, so widths are noted only when there is
    // a frame.
    QObject::connect(&feed, &ScanCamera::frameChanged, [&] {
        if (feed.frame()) published.push_back(feed.frame()->width);
    });
    // The loop doesn't return to the event loop, so the main thread can't take a frame in between.
    // Each push replaces the one waiting, and widths 1 to 4 are lost.
    for (int width = 1; width <= 5; ++width)
        cameras->push("usb-1", bgraFrame(width));
    ASSERT_TRUE(waitFor([&] { return !published.empty(); }));
    // Gives a second, unwanted publication time to show up in the list.
    settle(50);
    EXPECT_EQ(published, std::vector<int>{5});
}

TEST_F(Camera, AFrameBeforeTheStartAnswerIsPublishedWithIt) {
    // Makes the fake deliver a frame before it reports that the start succeeded.
    cameras->frameOnStart = true;
    ScanCamera feed(true, false, cameras);
    bool frameWithRunning = false;
    // Notes whether a change signal found the feed running with its frame already there, so a
    // listener needn't wait for another one.
    QObject::connect(&feed, &ScanCamera::changed, [&] {
        if (feed.running() && !frameWithRunning) frameWithRunning = feed.frame().has_value();
    });
    feed.start("usb-1");
    ASSERT_TRUE(waitFor([&] { return feed.running(); }));
    EXPECT_TRUE(frameWithRunning);
}

TEST_F(Camera, GreyModeKeepsTheSampleWhenAsked) {
    for (bool keep : {false, true}) {
        ScanCamera scanner(false, keep, cameras);
        ASSERT_TRUE(showingAFrame(scanner));
        // Blue, green and red are all 200, so the grey value is 200 too; two pixels give two
        // bytes.
        EXPECT_EQ(scanner.frame()->luma, (std::vector<std::uint8_t>{200, 200}));
        EXPECT_EQ(scanner.frame()->color.has_value(), keep);
    }
}

TEST_F(Camera, UnpluggingStopsOnlyTheCameraInUse) {
    ScanCamera feed(true, false, cameras);
    feed.start("usb-1");
    ASSERT_TRUE(waitFor([&] { return feed.running(); }));
    // The list is updated before the signal, so that devices() already lacks the camera when the
    // feed reacts.
    cameras->list = {{"usb-1", "Desk Cam", false}};
    cameras->disconnected("usb-2", "Other");
    EXPECT_TRUE(feed.running());
    EXPECT_EQ(feed.devices().size(), 1u);
    // Without an id the feed can't tell that its own camera is meant, so it carries on.
    cameras->disconnected(std::nullopt, std::nullopt);
    EXPECT_TRUE(feed.running());

    // A missing name and an empty one both fall back to the word "Camera".
    for (const auto& [name, message] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {"Desk Cam", "Desk Cam disconnected."},
             {std::nullopt, "Camera disconnected."},
             {"", "Camera disconnected."}}) {
        // The round before ended with the camera stopped, so each one starts it again.
        feed.start("usb-1");
        ASSERT_TRUE(waitFor([&] { return feed.running(); }));
        cameras->disconnected("usb-1", name);
        EXPECT_FALSE(feed.running());
        EXPECT_EQ(feed.error(), message);
    }
}

TEST_F(Camera, FailedStartsStopWithTheirMessages) {
    using E = ScanCameraError;
    // All kinds but the last have a fixed text; `system` hands on the text that came with the
    // error.
    const std::vector<std::pair<ScanCameraError, std::string>> cases{
        {{E::deviceNotFound, {}}, "Selected camera is not available."},
        {{E::cannotAddInput, {}}, "Could not connect to the selected camera."},
        {{E::cannotAddOutput, {}}, "Could not configure video output."},
        {{E::failedToStart, {}}, "Camera session failed to start."},
        {{E::denied, {}}, "Camera access denied. Allow Velmo to use the camera in the system settings."},
        {{E::system, "Device or resource busy."}, "Device or resource busy."},
    };
    for (const auto& [failure, message] : cases) {
        cameras->failures["usb-1"] = failure;
        // A new feed for each case has no error yet, so the wait can't be satisfied by the
        // previous message.
        ScanCamera feed(true, false, cameras);
        feed.start("usb-1");
        ASSERT_TRUE(waitFor([&] { return feed.error().has_value(); })) << message;
        EXPECT_EQ(*feed.error(), message);
        EXPECT_FALSE(feed.running());
        // The wish is dropped along with the failure, so the feed no longer asks for that camera.
        EXPECT_FALSE(feed.desiredDeviceID());
    }
}

TEST_F(Camera, AccessDecidesBeforeAnyCameraOpens) {
    const std::vector<std::pair<CameraAccess, std::string>> cases{
        {CameraAccess::restricted, "Camera access is restricted on this computer."},
        {CameraAccess::denied, "Camera access denied. Allow Velmo to use the camera in the system settings."},
        {CameraAccess::unknown, "Camera access is unavailable."},
    };
    for (const auto& [access, message] : cases) {
        cameras->accessState = access;
        ScanCamera feed(true, false, cameras);
        feed.start("usb-1");
        // There is no wait here: when access is already decided, start() reports the refusal
        // before it returns.
        EXPECT_EQ(feed.error(), message);
        EXPECT_FALSE(feed.desiredDeviceID());
    }
    EXPECT_TRUE(cameras->opening.empty());
}

TEST_F(Camera, OnePromptAndTheLastCameraAskedForStartsAfterIt) {
    cameras->accessState = CameraAccess::notDetermined;
    ScanCamera feed(true, false, cameras);
    // The first start asks for access; the second finds the question open and merely replaces the
    // wanted camera.
    feed.start("usb-1");
    feed.start("usb-2");
    EXPECT_EQ(cameras->prompts, 1);
    // The state is changed before the answer is given, so the two agree when the feed reacts.
    cameras->accessState = CameraAccess::authorised;
    cameras->pendingAnswer(true);
    ASSERT_TRUE(waitFor([&] { return feed.running(); }));
    EXPECT_EQ(feed.activeDeviceID(), "usb-2");

    ScanCamera refused(true, false, cameras);
    cameras->accessState = CameraAccess::notDetermined;
    refused.start("usb-1");
    cameras->pendingAnswer(false);
    ASSERT_TRUE(waitFor([&] { return refused.error().has_value(); }));
    EXPECT_EQ(refused.error(), "Camera access denied. Allow Velmo to use the camera in the system settings.");

    // Access is still undecided here, so this start asks as well. The yes comes after the stop and
    // must not bring the camera back.
    ScanCamera stopped(true, false, cameras);
    stopped.start("usb-1");
    stopped.cancelCapture();
    cameras->pendingAnswer(true);
    settle(50);
    EXPECT_FALSE(stopped.desiredDeviceID());
    EXPECT_FALSE(stopped.error());
}

TEST_F(Camera, CaptureErrorsStopAndInterruptionsOnlyHideThePicture) {
    ScanCamera feed(true, false, cameras);
    ASSERT_TRUE(showingAFrame(feed));
    // An interruption leaves the camera running: the picture goes and a message appears, and the
    // message goes again when the interruption ends.
    cameras->interrupt("usb-1", true);
    ASSERT_TRUE(waitFor([&] { return feed.error().has_value(); }));
    EXPECT_EQ(feed.error(), "Camera interrupted.");
    EXPECT_TRUE(feed.running());
    EXPECT_FALSE(feed.frame());
    cameras->interrupt("usb-1", false);
    ASSERT_TRUE(waitFor([&] { return !feed.error().has_value(); }));

    // A capture error without a text gets a general one, and unlike an interruption it stops the
    // feed.
    cameras->fail("usb-1", "");
    ASSERT_TRUE(waitFor([&] { return !feed.running(); }));
    EXPECT_EQ(feed.error(), "Camera capture failed.");
}

TEST(CameraList, PhonesFirstThenByNameIgnoringCaseOnePerId) {
    // "Apex" and "apex" are equal when case is ignored, so c and d keep the order they were found
    // in. The second "a" is dropped: had its name "again" been kept instead of "webcam", it would
    // come before both.
    const std::vector<CameraDevice> found{{"a", "webcam", false},
                                          {"b", "Zed Phone", true},
                                          {"c", "Apex", false},
                                          {"a", "again", false},
                                          {"d", "apex", false}};
    const auto ordered = ScanCamera::ordered(found);
    std::vector<std::string> ids;
    for (const auto& d : ordered)
        ids.push_back(d.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "c", "d", "a"}));
}

TEST(ScanFormatChoice, LargestThenThirtyThenClosestToThirty) {
    using F = ScanFormat;
    // The number is the index of the expected format. Size counts before rate, so 1920 by 1080 at
    // 15 beats 1280 by 720 at 60. At equal size 30 beats 60, and 25 beats 24 for being nearer to
    // 30; equal formats leave the first. Rates of 0 and 4 are refused while 5 is accepted, and a
    // zero width or a rate that is not a number rules a format out, which leaves the small one in
    // the last row.
    const std::vector<std::pair<std::vector<F>, std::optional<std::size_t>>> cases{
        {{}, std::nullopt},
        {{{640, 480, 4}, {1280, 720, 0}}, std::nullopt},
        {{{1280, 720, 60}, {1920, 1080, 15}}, 1},
        {{{1920, 1080, 60}, {1920, 1080, 30}}, 1},
        {{{640, 480, 24}, {640, 480, 25}}, 1},
        {{{640, 480, 30}, {640, 480, 30}}, 0},
        {{{0, 480, 30}, {640, 480, std::nan("")}, {320, 240, 5}}, 2},
    };
    for (const auto& [formats, best] : cases)
        EXPECT_EQ(ScanFormat::best(formats), best);
}

} // namespace
} // namespace velmo
