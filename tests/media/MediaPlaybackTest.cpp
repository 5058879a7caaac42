// Playing media on surfaces: the library follows the document, sources load in the background
// and keep their clock through pauses and speed changes, movies decode and loop, and files that
// are not what they claim fail with the user's message.

#include "MediaFixtures.h"
#include "document/Face.h"
#include "harness/EventLoop.h"
#include "media/MediaLibrary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velmo {
namespace {

using Status = MediaSource::Status;

// The clock reads `now` through `this`, so time stands still until a test moves it. A source takes
// the time of a picture as the argument of frame(), but reads the clock itself when its rate
// changes or it restarts; tests therefore set `now` before those calls.
struct Media : ::testing::Test {
    Media() { test::application(); }
    double now = 100;
    MediaSource::Clock clock = [this] { return now; };

    // Three frames of a tenth of a second each: red, green, blue.
    static const std::string& threeFrames() {
        // The static runs ffmpeg once for the whole test program. A failed run is kept as an empty
        // string, which is why tests assert on the path first. The format is named because ffmpeg
        // would otherwise pick its plain image writer for a .png name.
        static const std::string path =
            test::ffmpeg(
                "-f lavfi -i color=red:s=4x4:r=10 -f lavfi -i color=lime:s=4x4:r=10 -f lavfi -i "
                "color=blue:s=4x4:r=10 -filter_complex [0][1][2]concat=n=3 -frames:v 3 -plays 0 -f apng",
                "rgb.png")
                .string();
        return path;
    }
    static const std::string& movie() {
        // One second at ten pictures a second gives ten pictures, each shown for 0.1 s.
        static const std::string path =
            test::ffmpeg("-f lavfi -i testsrc=s=32x16:r=10 -t 1 -c:v libx264 -pix_fmt yuv420p", "clip.mp4")
                .string();
        return path;
    }

    // This means no longer loading, and a failed source counts too, so tests check the kind after
    // waiting.
    static bool loaded(const MediaSource& s) { return s.status().kind != Status::loading; }
};

TEST_F(Media, AnAnimationKeepsItsPlaceThroughPausesAndSpeedChanges) {
    ASSERT_FALSE(threeFrames().empty());
    MediaSource source(threeFrames(), clock);
    EXPECT_EQ(source.status().kind, Status::loading);
    EXPECT_EQ(source.frame(now), nullptr);
    ASSERT_TRUE(test::waitFor([&] { return loaded(source); }));
    ASSERT_EQ(source.status().kind, Status::loop);

    // `now` has stayed at 100, so playback counts from there: 100.05 is 0.05 s in, within the
    // first picture's 0 to 0.1 s.
    const auto red = source.frame(100.05);
    ASSERT_TRUE(red);
    // The bytes run blue, green, red, alpha, so index 2 is the red channel.
    EXPECT_GE(red->bytes[2], 250);
    EXPECT_EQ(source.frame(100.06), red); // the same buffer while the picture stays
    const auto green = source.frame(100.15);
    EXPECT_NE(green, red);
    // 0.35 s less one round of 0.3 s is 0.05 s, back in the red picture.
    EXPECT_EQ(source.frame(100.35), red); // wrapped round
    EXPECT_EQ(source.frame(99), red);     // before the origin: the start

    // The clock moves before the rate does, because the place reached is worked out at the moment
    // of the change. Left at 100, the pause would hold 0 s and show red instead of green.
    now = 100.15;
    source.setRate(0);
    EXPECT_EQ(source.frame(200), green); // paused on its frame
    now = 200;
    // The 99.85 s spent paused must not count: playback goes on from 0.15 s, and 0.05 s at double
    // speed adds 0.1 s, giving 0.25 s, in the blue picture.
    source.setRate(2);
    const auto blue = source.frame(200.05); // 0.15 s + 0.05 s at double speed
    EXPECT_NE(blue, green);
    EXPECT_NE(blue, red);
    EXPECT_EQ(source.frame(200.1), red); // 0.35 s wraps to 0.05 s

    now = 300;
    source.restart();
    EXPECT_EQ(source.frame(300.01), red);
}

TEST_F(Media, AStillIsTheSameBufferAtEveryTime) {
    const auto png = test::ffmpeg("-f lavfi -i color=white:s=4x2 -frames:v 1", "still.png");
    ASSERT_FALSE(png.empty());
    MediaSource source(png.string(), clock);
    ASSERT_TRUE(test::waitFor([&] { return loaded(source); }));
    EXPECT_EQ(source.status().kind, Status::still);
    // Time 0 lies far before the clock's 100 and 1e6 far after it; a still ignores both.
    const auto picture = source.frame(0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 4);
    EXPECT_EQ(source.frame(1e6), picture);
    // Stopping also drops a picture that was already loaded.
    source.stop();
    EXPECT_EQ(source.frame(0), nullptr);
}

TEST_F(Media, FilesThatAreNotWhatTheyClaimFailWithTheMessage) {
    const auto folder = test::fixtureFolder();
    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the path is handed out.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    };
    // This real picture is what the pattern and the two playlists below point to. Without it they
    // would fail merely for want of a target, and the test would not show that names and lists are
    // not followed.
    ASSERT_FALSE(test::ffmpeg("-f lavfi -i color=red:s=2x2 -frames:v 1", "frame001.png").empty());
    const std::string fifo = (folder / "pipe.mov").string();
    // Opening a pipe for reading normally blocks until a writer comes, and none does here. A
    // source that simply opened it would stay in loading and fail the wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder.mp4");
    const std::vector<std::string> paths{
        (folder / "gone.mov").string(),
        write("fake.mov", "not a movie"),
        write("fake.gif", "GIF89a but not really"),
        write("frame%03d.png", "a name, not a pattern"),
        write("list.mov", "ffconcat version 1.0\nfile frame001.png\n"),
        write("playlist.mp4", "#EXTM3U\n#EXTINF:1,\nframe001.png\n"),
        fifo,
        (folder / "folder.mp4").string(),
    };
    for (const auto& path : paths) {
        MediaSource source(path, clock);
        ASSERT_TRUE(test::waitFor([&] { return loaded(source); })) << path;
        EXPECT_EQ(source.status(), (Status{Status::failed, MediaSource::unreadable})) << path;
        EXPECT_EQ(source.frame(now), nullptr);
    }
    // At 2 by 2 pixels and four bytes each, 2001 pictures decode to about 32 KB, so it is the
    // length of the animation that is refused here, not its memory.
    const auto tooMany =
        test::ffmpeg("-f lavfi -i color=red:s=2x2:r=100 -frames:v 2001 -plays 0 -f apng", "many.png");
    ASSERT_FALSE(tooMany.empty());
    MediaSource many(tooMany.string(), clock);
    ASSERT_TRUE(test::waitFor([&] { return loaded(many); }));
    EXPECT_EQ(many.status(), (Status{Status::failed, MediaSource::tooLarge}));
}

TEST_F(Media, AMovieDecodesLoopsAndRestarts) {
    ASSERT_FALSE(movie().empty());
    MediaSource source(movie(), clock);
    ASSERT_TRUE(test::waitFor([&] { return loaded(source); }));
    ASSERT_EQ(source.status().kind, Status::loop);
    EXPECT_EQ(source.orientation, (std::array<float, 4>{1, 0, 0, 1}));
    PixelBufferRef first;
    // The source can report `loop` before its first picture is decoded, so frame() is asked again
    // until it returns one.
    ASSERT_TRUE(test::waitFor([&] { return (first = source.frame(now)) != nullptr; }));
    EXPECT_EQ(first->width, 32);
    EXPECT_EQ(first->height, 16);
    EXPECT_EQ(source.frame(now + 0.01), first); // not due yet: the same buffer

    PixelBufferRef later;
    // Until the picture for 0.55 s is decoded, frame() may go on returning the earlier buffer, so
    // the wait is for a change.
    ASSERT_TRUE(test::waitFor([&] { return (later = source.frame(now + 0.55)) != first; }));
    // Past the end the movie starts over: the frame at 1.05 s is the first one's picture.
    PixelBufferRef wrapped;
    // The bytes are compared, not the pointers: the second round decodes the picture again into
    // another buffer.
    ASSERT_TRUE(test::waitFor([&] {
        wrapped = source.frame(now + 1.05);
        return wrapped && wrapped->bytes == first->bytes;
    }));
    EXPECT_NE(wrapped, first);

    now += 2;
    source.restart();
    EXPECT_EQ(source.frame(now), wrapped); // the last picture stays until the start is decoded
    // The old and the new picture look the same, so only the different buffer proves that the
    // start was decoded again.
    ASSERT_TRUE(test::waitFor([&] {
        const auto restarted = source.frame(now);
        return restarted != wrapped && restarted->bytes == first->bytes;
    }));
}

TEST_F(Media, AMovieWhosePicturesAreGoneFailsAsPlayback) {
    // With faststart the index is written before the picture data, so cutting the tail leaves the
    // header readable.
    const auto whole = test::ffmpeg(
        "-f lavfi -i testsrc=s=32x16:r=10 -t 0.5 -c:v libx264 -movflags +faststart", "whole.mp4");
    ASSERT_FALSE(whole.empty());
    // Keep the header and cut the file where the pictures begin.
    auto bytes = test::bytesOf(whole);
    // Walks the top-level boxes of the MP4 file. Each begins with a four-byte big-endian size and
    // a four-byte type, and the size leads to the next box: bytes 0, 0, 0, 32 move `at` on by 32.
    // The loop ends at `mdat` or when fewer than eight bytes are left.
    std::size_t at = 0;
    while (at + 8 <= bytes.size() &&
           std::string(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8) != "mdat")
        at += std::size_t(bytes[at]) << 24 | std::size_t(bytes[at + 1]) << 16 |
              std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
    // Fails if no `mdat` was found, or if nothing follows its header that could be cut off. The
    // resize then keeps that header and none of its data.
    ASSERT_LT(at + 8, bytes.size());
    bytes.resize(at + 8);
    const auto cut = test::fixtureFolder() / "cut.mp4";
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    MediaSource source(cut.string(), clock);
    // The header still opens, so the damage comes to light when pictures are wanted; the loop
    // keeps asking for one until the source gives up. The message is therefore the one for
    // playback, not the one for an unreadable file.
    ASSERT_TRUE(test::waitFor([&] {
        source.frame(now);
        return source.status().kind == Status::failed;
    }));
    EXPECT_EQ(source.status().message, MediaSource::playbackFailed);
    EXPECT_EQ(source.frame(now), nullptr);
}

TEST_F(Media, ARotatedMovieTurnsItsPicture) {
    // This ffmpeg writes the track matrix when copying, and counts "rotate" counterclockwise:
    // 270 stores the quarter turn a phone writes.
    const auto plain = test::ffmpeg("-f lavfi -i testsrc=s=32x16:r=10 -t 0.3 -c:v libx264", "plain.mp4");
    ASSERT_FALSE(plain.empty());
    // Copying the stream leaves the encoded pictures as they are, so the turn can come only from
    // the track's matrix.
    const auto turned =
        test::ffmpeg("-i '" + plain.string() + "' -c copy -metadata:s:v:0 rotate=270", "turned.mp4");
    ASSERT_FALSE(turned.empty());
    const auto player = MoviePlayer::open(turned);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->movie().orientation, (std::array<float, 4>{0, 1, -1, 0}));
    // The tolerance is half a picture at ten a second.
    EXPECT_NEAR(player->movie().duration, 0.3, 0.05);
}

// Each call makes a new surface id, and the library keeps its sources by that id, so equal paths
// don't share an entry.
Face mediaFace(const std::string& path) {
    Face f = Face::make("Film", Effect::trace, {Uuid::make(), Uuid::make(), Uuid::make(), Uuid::make()}, 1);
    f.media = true;
    f.mediaPath = path;
    return f;
}

TEST_F(Media, TheLibraryFollowsTheDocument) {
    ASSERT_FALSE(threeFrames().empty());
    MediaLibrary library(clock);
    int changes = 0;
    QObject::connect(&library, &MediaLibrary::changed, [&] { ++changes; });
    std::vector<Face> faces{mediaFace(threeFrames()), mediaFace(threeFrames()), mediaFace(threeFrames())};
    faces[1].mediaPaused = true;
    // This surface has a path but its media is switched off, so the library makes two sources for
    // three surfaces.
    faces[2].media = false;
    library.sync(faces);
    ASSERT_EQ(library.sources().size(), 2u);
    EXPECT_EQ(changes, 1);
    // This copy is used after the library has let go of the source, so it has to keep the source
    // alive. That also keeps a new source from landing at the same address, which would spoil the
    // comparison further down.
    const auto first = library.sources().at(faces[0].id);
    EXPECT_NE(first, library.sources().at(faces[1].id)); // the same file, two players
    EXPECT_EQ(library.sources().at(faces[1].id)->rate, 0.0f);
    ASSERT_TRUE(test::waitFor([&] { return loaded(*library.sources().at(faces[1].id)); }));
    EXPECT_EQ(library.sources().at(faces[1].id)->rate, 0.0f); // paused before loading: stays paused

    faces[0].mediaRate = 2;
    library.sync(faces);
    EXPECT_EQ(first->rate, 2.0f);
    EXPECT_EQ(changes, 1); // a rate is no change of the list

    faces[0].visible = false;
    library.sync(faces);
    EXPECT_FALSE(library.sources().contains(faces[0].id));
    faces[0].visible = true;
    library.sync(faces);
    EXPECT_NE(library.sources().at(faces[0].id), first); // shown again: loaded afresh
    EXPECT_EQ(first->frame(now), nullptr);               // the old one is stopped

    const auto kept = library.sources().at(faces[1].id);
    // A new path on the same surface needs a new source; a new rate, above, was applied to the
    // existing one.
    faces[1].mediaPath = movie();
    library.sync(faces);
    EXPECT_NE(library.sources().at(faces[1].id), kept);
    library.remove(faces[1].id);
    EXPECT_FALSE(library.sources().contains(faces[1].id));
    // Media is still switched on here, but without a path the surface gets no source. The one that
    // remains belongs to faces[0].
    faces[1].mediaPath.reset();
    library.sync(faces);
    EXPECT_EQ(library.sources().size(), 1u);
}

} // namespace
} // namespace velmo
