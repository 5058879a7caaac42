// The sound panel on screen: the waveform and meters drawn from known frames, the toggle and the
// source picker driving a fake-backed audio input, the rows appearing with capture, and slider drags
// that are one undo step each.

#include "audio/views/SoundPanel.h"

#include "FakeCapture.h"
#include "audio/AudioInput.h"
#include "editor/Editor.h"
#include "support/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo {
namespace {

// Drawn over black, the accent (116, 236, 202) is the only bright green; the faint line colour and
// the box stay dark.
bool isAccent(QRgb pixel) {
    // The comparison with red rules out white and grey, where both are equal. A pixel that is half
    // accent over black has a green of 118 and does not count, so faint edges of a stroke are left
    // out.
    return qGreen(pixel) > 120 && qGreen(pixel) > qRed(pixel);
}

// Rows of a 160 × 32 waveform picture that hold any accent pixel.
std::vector<int> strokedRows(const MusicFrame& frame) {
    QImage image(160, 32, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so without this leftover memory could pass for accent.
    image.fill(Qt::black);
    {
        // The inner scope ends the painter before any pixel is read.
        QPainter p(&image);
        paintWaveform(p, QRectF(0, 0, 160, 32), frame);
    }
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            if (isAccent(image.pixel(x, y))) {
                // One hit is enough for a row, so each row is listed once and in rising order;
                // front and back are then the top and bottom of the stroke.
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST(SoundPanelDrawing, ASilentFrameIsAFlatLineAcrossTheMiddle) {
    const auto rows = strokedRows(MusicFrame{});
    // Has to stop the test here, because front and back of an empty vector are undefined.
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 14);
    EXPECT_LE(rows.back(), 17);

    // Samples that swing between full up and full down must carry the stroke into the top four and
    // the bottom four of the 32 rows.
    MusicFrame loud;
    for (std::size_t i = 0; i < loud.wave.size(); ++i)
        loud.wave[i] = i % 2 ? -1.0f : 1.0f;
    const auto spread = strokedRows(loud);
    EXPECT_LE(spread.front(), 3);
    EXPECT_GE(spread.back(), 28);
}

TEST(SoundPanelDrawing, AMeterFillsItsShareOfTheBar) {
    // Counts accent pixels along row 2, the middle of the five, so the count is the filled width
    // in pixels and 0.5 should give about 50. The tolerances below leave room for partly covered
    // pixels at the ends.
    const auto accentColumns = [](float value) {
        QImage image(100, 5, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter p(&image);
            paintMeterBar(p, QRectF(0, 0, 100, 5), value);
        }
        int columns = 0;
        for (int x = 0; x < image.width(); ++x)
            columns += isAccent(image.pixel(x, 2)) ? 1 : 0;
        return columns;
    };
    EXPECT_GE(accentColumns(1.0f), 99);
    EXPECT_NEAR(accentColumns(0.5f), 50, 2);
    EXPECT_EQ(accentColumns(0.0f), 0);
    EXPECT_EQ(accentColumns(-1.0f), 0);
}

// The panel is built on the editor and the audio input, so it is declared after both and destroyed
// before them.
class SoundPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = std::make_unique<test::FakePermissions>();
        auto s = std::make_unique<test::FakeSession>();
        auto c = std::make_unique<test::FakeComputer>();
        // The pointer has to be taken before the fake is moved into the audio input, which owns it
        // from then on; it is valid only as long as audio is.
        session = s.get();
        audio = std::make_unique<AudioInput>(AudioInput::Seams{std::move(p), std::move(s), std::move(c)});
        panel = std::make_unique<SoundPanel>(editor, *audio);
        panel->resize(300, 600);
        panel->show();
        // The tests ask isVisible, which is true only if the window itself is shown as well.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    // Returns the first match, hidden widgets included, or null. Callers can therefore fetch a row
    // before it appears and ask about its visibility themselves.
    template<class W> W* find(const QString& text) {
        for (W* w : panel->findChildren<W*>())
            if (w->text() == text) return w;
        return nullptr;
    }
    // A slider has no text of its own, so it is found by its accessible name.
    QSlider* slider(const QString& name) {
        for (QSlider* s : panel->findChildren<QSlider*>())
            if (s->accessibleName() == name) return s;
        return nullptr;
    }
    QComboBox* picker(const QString& name) {
        for (QComboBox* c : panel->findChildren<QComboBox*>())
            if (c->accessibleName() == name) return c;
        return nullptr;
    }
    QLabel* shownLabel(const QString& text) {
        QLabel* l = find<QLabel>(text);
        return l && l->isVisible() ? l : nullptr;
    }
    // Drags the slider's handle by the mouse to the given share of its groove.
    static void drag(QSlider* s, double to) {
        // Filled by hand because the slider's own function for this is protected. The style needs
        // the range and the position to work out where the handle is, and the press must land on
        // the handle to start a drag.
        QStyleOptionSlider option;
        option.initFrom(s);
        option.orientation = s->orientation();
        option.minimum = s->minimum();
        option.maximum = s->maximum();
        option.sliderPosition = option.sliderValue = s->value();
        const QRect handle =
            s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s);
        const QPoint from = handle.center();
        // The share is taken of the widget's width, not of the handle's travel, so the resulting
        // value is only near it. Tests compare with the slider's value rather than with this
        // number.
        const QPoint end(int(to * s->width()), from.y());
        QTest::mousePress(s, Qt::LeftButton, {}, from);
        // Several moves within one press change the value several times, which is what shows
        // whether a drag is kept together as one undo step.
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(s, from + (end - from) * i / 5);
        QTest::mouseRelease(s, Qt::LeftButton, {}, end);
    }

    Editor editor{nullptr};
    test::FakeSession* session = nullptr;
    std::unique_ptr<AudioInput> audio;
    std::unique_ptr<SoundPanel> panel;
};

TEST_F(SoundPanelTest, TheToggleStartsCaptureAndTheRowsAppear) {
    QCheckBox* toggle = find<QCheckBox>("Sound input");
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(shownLabel("Use the input selected in the sound settings."));
    EXPECT_FALSE(slider("Sensitivity")->isVisible());

    // Choosing the computer's sound while off only changes the caption.
    picker("Sound source")->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the test emits it itself.
    emit picker("Sound source")->activated(1);
    EXPECT_EQ(audio->source(), SoundSource::computer);
    EXPECT_FALSE(audio->desiredEnabled());
    EXPECT_TRUE(shownLabel("React to audio playing on this computer."));
    picker("Sound source")->setCurrentIndex(0);
    emit picker("Sound source")->activated(0);

    // Clicks near the left edge, on the box itself: a check box stretched wider than its text does
    // not react in the empty part, where its centre may lie.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    EXPECT_TRUE(audio->enabled());
    EXPECT_TRUE(toggle->isChecked());
    // Exactly one start, so changing the source while off has not started the session.
    EXPECT_EQ(session->starts, 1);
    EXPECT_TRUE(slider("Sensitivity")->isVisible());
    EXPECT_FALSE(shownLabel("Use the input selected in the sound settings."));
    // The first surface is selected: its rows show with their defaults.
    ASSERT_TRUE(editor.face());
    EXPECT_TRUE(find<QCheckBox>("React to sound")->isVisible());
    EXPECT_TRUE(picker("Drive")->isVisible());
    EXPECT_TRUE(shownLabel("70%"));

    // A failure stops capture and shows its message in place of the caption.
    audio->stopAndReset("No audio input device is available.");
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(shownLabel("No audio input device is available."));
    EXPECT_FALSE(shownLabel("Use the input selected in the sound settings."));
    EXPECT_FALSE(slider("Sensitivity")->isVisible());
    // Switching on again clears the message of the earlier failure.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    EXPECT_FALSE(shownLabel("No audio input device is available."));
}

TEST_F(SoundPanelTest, ASensitivityDragIsOneUndoStep) {
    audio->setEnabled(true);
    QSlider* s = slider("Sensitivity");
    ASSERT_TRUE(s && s->isVisible());
    const float before = editor.map().sensitivity;
    // The slider counts in hundredths of the sensitivity.
    EXPECT_EQ(s->value(), int(before * 100));
    drag(s, 0.9);
    // Releasing the mouse must close the undo step, or later edits would join this one.
    EXPECT_FALSE(editor.stepOpen());
    EXPECT_GT(editor.map().sensitivity, before + 1);
    EXPECT_NEAR(editor.map().sensitivity, s->value() / 100.0f, 1e-6f);
    editor.undo(false);
    EXPECT_EQ(editor.map().sensitivity, before);
    EXPECT_EQ(s->value(), int(before * 100));
    // Nothing is left after a single undo, so the five moves did not leave steps of their own.
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(SoundPanelTest, SurfaceRowsEditTheSelectedSurface) {
    audio->setEnabled(true);
    ASSERT_TRUE(editor.face());
    const Uuid id = editor.face()->id;
    // Looks the face up by its id each time and returns a copy, so each check sees the map as it
    // is after the latest edit or undo.
    const auto face = [&] {
        for (const Face& f : editor.map().faces)
            if (f.id == id) return f;
        return Face{};
    };

    QSlider* motion = slider("Motion");
    drag(motion, 0.3);
    ASSERT_TRUE(face().response);
    // This slider counts in thousandths, unlike the sensitivity's hundredths.
    EXPECT_NEAR(*face().response, motion->value() / 1000.0f, 1e-6f);
    EXPECT_TRUE(shownLabel(QString::fromStdString(roundedPercent(*face().response))));
    editor.undo(false);
    // Undo must bring back the unset state, not store the default of 70% as a value.
    EXPECT_FALSE(face().response) << "the drag was one step";

    // The fifth entry of the picker has to be the attacks drive.
    picker("Drive")->setCurrentIndex(4);
    emit picker("Drive")->activated(4);
    EXPECT_EQ(face().drive, SoundDrive::hits);

    QCheckBox* reacts = find<QCheckBox>("React to sound");
    QTest::mouseClick(reacts, Qt::LeftButton, {}, QPoint(8, reacts->height() / 2));
    EXPECT_FALSE(face().reacts);
    EXPECT_FALSE(picker("Drive")->isVisible());
    EXPECT_EQ(face().drive, SoundDrive::hits);

    // With no surface selected its rows go, though capture is still running.
    editor.select(std::nullopt);
    EXPECT_FALSE(reacts->isVisible());
}

} // namespace
} // namespace velmo
