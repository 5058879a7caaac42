/*
 * Builds the panel's widgets once, then keeps them in step with the audio input and the editor.
 * User input leaves through signal handlers: the toggle and the source picker call the audio
 * input, the other controls edit the map or the selected surface. Changes come back through four
 * signals that all lead to refresh, which gathers the inputs, lets SoundPanelModel::make decide
 * what to show and copies the result into the widgets. Refresh sets control values with signals
 * blocked, so showing a value does not count as editing it.
 */
#include "audio/views/SoundPanel.h"

#include "audio/AudioInput.h"
#include "editor/Editor.h"
#include "support/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace velmo {

namespace {

// Sliders are integer-only: enough steps that every value the document allows is reachable.
constexpr int sensitivitySteps = 300; // 0 to 3
// A slider step becomes a value as step * 3 / 300, so one step is 0.01 and step 150 means 1.5.
constexpr double sensitivityMaximum = 3;
// One step is 0.001, so a response of 0.7 sits at step 700.
constexpr int motionSteps = 1000; // 0 to 1

QColor qcolor(const ThemeColor& c) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

QFont sized(int pixels, bool bold = false) {
    QFont f;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void colour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// Secondary text: the palette's own text colour, dimmed, so it reads on a light or a dark theme.
void secondary(QWidget* w) {
    // setAlphaF replaces the alpha instead of multiplying it, so a second call leaves the same
    // 0.55.
    QColor c = w->palette().color(QPalette::WindowText);
    c.setAlphaF(0.55f);
    colour(w, c);
}

// One of the four level meters: its label over its bar.
class LevelMeter : public QWidget {
public:
    explicit LevelMeter(const QString& label, QWidget* parent) : QWidget(parent) {
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto* name = new QLabel(label, this);
        name->setFont(sized(11));
        secondary(name);
        stack->addWidget(name);
        bar_ = new Bar(this);
        stack->addWidget(bar_);
        setAccessibleName(label);
        // Matches the bar's starting value of 0: show returns early when the first value is 0 and
        // would leave the description empty.
        setAccessibleDescription(QStringLiteral("0%"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Hides QWidget::show, which is why refresh casts to LevelMeter first. The raw value is kept
    // and compared; the filled share is worked out when the bar is painted.
    void show(const SoundMeter& meter) {
        if (bar_->value == meter.value) return;
        bar_->value = meter.value;
        setAccessibleDescription(QString::fromStdString(meter.spoken));
        bar_->update();
    }

private:
    struct Bar : QWidget {
        explicit Bar(QWidget* parent) : QWidget(parent) { setFixedHeight(5); }
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            paintMeterBar(p, QRectF(rect()), value);
        }
        float value = 0;
    };
    Bar* bar_;
};

class WaveformView : public QWidget {
public:
    explicit WaveformView(QWidget* parent) : QWidget(parent) { setFixedHeight(32); }
    void show(const MusicFrame& frame) {
        // Only the wave is compared, to save repaints, so the other members of frame_ can be older
        // than the last frame passed in.
        if (frame_.wave == frame.wave) return;
        frame_ = frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintWaveform(p, QRectF(rect()), frame_);
    }

private:
    MusicFrame frame_;
};

// Lays the items out left to right; the one at stretchIndex takes the spare width. Each item is
// reparented to the new row, so items created without a parent are owned and deleted by it.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> items, int stretchIndex) {
    auto* w = new QWidget(parent);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    int i = 0;
    for (QWidget* item : items) {
        item->setParent(w);
        layout->addWidget(item, i++ == stretchIndex ? 1 : 0);
    }
    return w;
}

} // namespace

void paintWaveform(QPainter& p, const QRectF& box, const MusicFrame& frame) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 77));
    p.drawRoundedRect(box, 5, 5);
    QPainterPath path;
    const auto points = wavePoints(frame, box.width(), box.height());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The points are relative to the box's own corner, so its position is added here.
        const QPointF at(box.left() + points[i][0], box.top() + points[i][1]);
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    QPen pen(qcolor(Color::accent), 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // Without this the brush of the background box would also fill the area under the open path.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

void paintMeterBar(QPainter& p, const QRectF& box, float value) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double radius = box.height() / 2;
    p.setBrush(qcolor(Color::line));
    p.drawRoundedRect(box, radius, radius);
    const float fill = meterFill(value);
    // An empty bar draws no accent at all. Otherwise the width scales with the share: a fill of
    // 0.25 in a box 80 wide gives 20.
    if (fill > 0) {
        p.setBrush(qcolor(Color::accent));
        p.drawRoundedRect(QRectF(box.left(), box.top(), box.width() * double(fill), box.height()), radius,
                          radius);
    }
    p.restore();
}

SoundPanel::SoundPanel(Editor& e, AudioInput& audio, QWidget* parent)
    : QWidget(parent), e_(e), audio_(audio) {
    setObjectName(QStringLiteral("soundPanel"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(11);

    toggle_ = new QCheckBox(QStringLiteral("Sound input"), this);
    toggle_->setIcon(QIcon::fromTheme(QStringLiteral("audio-input-microphone")));
    toggle_->setFont(sized(13, true));
    // clicked is sent for the user's action and not for setChecked, so refresh cannot switch the
    // input by itself.
    connect(toggle_, &QCheckBox::clicked, this, [this](bool on) { audio_.setEnabled(on); });
    stack->addWidget(toggle_);

    source_ = new QComboBox(this);
    source_->setAccessibleName(QStringLiteral("Sound source"));
    // Items follow allSoundSources and refresh selects by the enumerator's integer value, so that
    // array must list the sources in value order from 0. The same holds for allSoundDrives below.
    for (SoundSource s : allSoundSources)
        source_->addItem(QString::fromUtf8(label(s).data(), qsizetype(label(s).size())));
    // activated reports the user's choice only; a change of index made in code does not send it.
    connect(source_, &QComboBox::activated, this,
            [this](int index) { audio_.select(allSoundSources.at(std::size_t(index))); });
    stack->addWidget(source_);

    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setFont(sized(11));
    colour(error_, qcolor(Color::orange));
    stack->addWidget(error_);

    wave_ = new WaveformView(this);
    stack->addWidget(wave_);

    meterRow_ = new QWidget(this);
    auto* meters = new QHBoxLayout(meterRow_);
    meters->setContentsMargins(0, 0, 0, 0);
    meters->setSpacing(7);
    for (std::size_t i = 0; i < meters_.size(); ++i) {
        meters_[i] = new LevelMeter(QString::fromLatin1(SoundPanelModel::meterLabels[i]), meterRow_);
        meters->addWidget(meters_[i]);
    }
    stack->addWidget(meterRow_);

    sensitivity_ = new QSlider(Qt::Horizontal);
    sensitivity_->setRange(0, sensitivitySteps);
    sensitivity_->setAccessibleName(QStringLiteral("Sensitivity"));
    sensitivityRow_ = row(this, {new QLabel(QStringLiteral("Sensitivity")), sensitivity_}, 1);
    // valueChanged also covers keyboard and wheel changes, but it fires for setValue too, so
    // refresh has to block it.
    connect(sensitivity_, &QSlider::valueChanged, this, &SoundPanel::setSensitivity);
    connectDrag(sensitivity_);
    stack->addWidget(sensitivityRow_);

    reacts_ = new QCheckBox(QStringLiteral("React to sound"), this);
    connect(reacts_, &QCheckBox::clicked, this, [this](bool on) {
        // The surface is looked up at the moment of the click, so the edit goes to the current
        // selection, and nothing happens when there is none.
        if (const Face* face = e_.face()) e_.update(face->id, [on](Face& f) { f.reacts = on; });
    });
    stack->addWidget(reacts_);

    drive_ = new QComboBox(this);
    drive_->setAccessibleName(QStringLiteral("Drive"));
    for (SoundDrive d : allSoundDrives)
        drive_->addItem(QString::fromUtf8(label(d).data(), qsizetype(label(d).size())));
    connect(drive_, &QComboBox::activated, this, [this](int index) {
        const SoundDrive drive = allSoundDrives.at(std::size_t(index));
        if (const Face* face = e_.face()) e_.update(face->id, [drive](Face& f) { f.drive = drive; });
    });
    stack->addWidget(drive_);

    motion_ = new QSlider(Qt::Horizontal);
    motion_->setRange(0, motionSteps);
    motion_->setAccessibleName(QStringLiteral("Motion"));
    motionValue_ = new QLabel;
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(12);
    motionValue_->setFont(digits);
    secondary(motionValue_);
    // Reserves the widest text, so the slider keeps its length while the digits change.
    motionValue_->setMinimumWidth(QFontMetrics(digits).horizontalAdvance(QStringLiteral("100%")));
    motionValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    motionRow_ = row(this, {new QLabel(QStringLiteral("Motion")), motion_, motionValue_}, 1);
    connect(motion_, &QSlider::valueChanged, this, &SoundPanel::setResponse);
    connectDrag(motion_);
    stack->addWidget(motionRow_);

    caption_ = new QLabel(this);
    caption_->setWordWrap(true);
    caption_->setFont(sized(12));
    secondary(caption_);
    stack->addWidget(caption_);
    stack->addStretch(1);

    connect(&audio_, &AudioInput::changed, this, &SoundPanel::refresh);
    connect(&audio_, &AudioInput::metersChanged, this, &SoundPanel::refresh);
    connect(&e_, &Editor::mapChanged, this, &SoundPanel::refresh);
    connect(&e_, &Editor::selectedChanged, this, &SoundPanel::refresh);
    // Must come last: refresh uses all the widget pointers set above.
    refresh();
}

void SoundPanel::connectDrag(QSlider* slider) {
    // The value changes between press and release find the step open and leave it open, so the
    // whole drag is undone at once.
    connect(slider, &QSlider::sliderPressed, this, [this] {
        if (!e_.stepOpen()) e_.begin();
    });
    connect(slider, &QSlider::sliderReleased, this, [this] { e_.end(); });
}

void SoundPanel::setSensitivity(int step) {
    // A keyboard change is a step of its own; during a drag it joins the drag's step.
    const bool open = e_.stepOpen();
    e_.begin();
    MapFile map = e_.map();
    // The product is a double, so the division keeps its fraction: step 125 gives 1.25.
    map.sensitivity = float(step * sensitivityMaximum / sensitivitySteps);
    e_.setMap(std::move(map));
    // Ends the step only if none was open on entry; ending it during a drag would split the drag
    // into several undo steps.
    if (!open) e_.end();
}

void SoundPanel::setResponse(int step) {
    // The cast comes before the division; in integers every step below 1000 would give 0.
    const float response = float(step) / motionSteps;
    if (const Face* face = e_.face()) e_.update(face->id, [response](Face& f) { f.response = response; });
}

void SoundPanel::refresh() {
    SoundPanelInput in;
    in.desiredEnabled = audio_.desiredEnabled();
    in.enabled = audio_.enabled();
    in.source = audio_.source();
    in.error = audio_.error();
    in.meters = audio_.meters();
    in.sensitivity = e_.map().sensitivity;
    in.face = e_.face();
    // Kept as a member for model(). It holds no pointer to the surface, so it stays usable after
    // the selection changes.
    model_ = SoundPanelModel::make(in);
    const SoundPanelModel& m = model_;

    {
        // Each blocker lasts until its enclosing brace, so signals are held back just for that one
        // setter.
        const QSignalBlocker block(toggle_);
        toggle_->setChecked(m.toggle);
    }
    {
        const QSignalBlocker block(source_);
        source_->setCurrentIndex(int(m.source));
    }
    error_->setVisible(m.error.has_value());
    if (m.error) error_->setText(QString::fromStdString(*m.error));

    wave_->setVisible(m.live);
    meterRow_->setVisible(m.live);
    sensitivityRow_->setVisible(m.live);
    // While capture is off these widgets are hidden and keep their last contents; the next live
    // refresh brings them up to date.
    if (m.live) {
        static_cast<WaveformView*>(wave_)->show(m.frame);
        for (std::size_t i = 0; i < meters_.size(); ++i)
            static_cast<LevelMeter*>(meters_[i])->show(m.meters[i]);
        // Never moved under the user's drag.
        if (!sensitivity_->isSliderDown()) {
            // Without the blocker, setValue would call setSensitivity and turn a refresh into a
            // document edit. It would also round the stored value: 1.234 lands on step 123 and
            // would be written back as 1.23.
            const QSignalBlocker block(sensitivity_);
            sensitivity_->setValue(
                int(std::lround(double(m.sensitivity) * sensitivitySteps / sensitivityMaximum)));
        }
    }

    reacts_->setVisible(m.showReacts);
    drive_->setVisible(m.showDrive);
    motionRow_->setVisible(m.showDrive);
    if (m.showReacts) {
        const QSignalBlocker block(reacts_);
        reacts_->setChecked(m.reacts);
    }
    if (m.showDrive) {
        {
            const QSignalBlocker block(drive_);
            drive_->setCurrentIndex(int(m.drive));
        }
        if (!motion_->isSliderDown()) {
            const QSignalBlocker block(motion_);
            // Rounded, because 0.7 as a float is slightly below 0.7 and truncation would give step
            // 699 instead of 700.
            motion_->setValue(int(std::lround(double(m.response) * motionSteps)));
        }
        // Updated during a drag as well, so the number follows the handle.
        motionValue_->setText(QString::fromStdString(m.motionText));
    }

    caption_->setVisible(m.caption.has_value());
    if (m.caption) caption_->setText(QString::fromStdString(*m.caption));
}

} // namespace velmo
