/*
 * Builds the panel that edits one face's particle settings and keeps it in step with the document.
 * Controls do not store values of their own: a user's change goes to the editor as an edit for the
 * face's id, mapChanged then fires, and refresh reads the face back and updates the widgets. The
 * emitter pad follows the same path, but wraps a whole drag in one undo step. The widgets are
 * created once in the constructor, and refresh changes just their contents and visibility.
 */
#include "app/views/ParticleControlsView.h"

#include "app/ParticleControls.h"
#include "app/views/FloatSlider.h"
#include "app/views/MaterialGridView.h"
#include "app/views/Palette.h"
#include "editor/Editor.h"
#include "media/views/PanelStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The emitter pad: the dot grid, the emission cone, the direction arrow and the emitter dot. A
// press opens one undo step (unless one is open), every move sets the origin, the release closes it.
class EmitterPadView : public QWidget {
public:
    // The fixed height comes from a default EmitterPad, while the width follows the panel.
    EmitterPadView(Editor& editor, const Uuid& id, QWidget* parent)
        : QWidget(parent), editor_(editor), id_(id) {
        setObjectName(QStringLiteral("emitterPad"));
        setFixedHeight(int(EmitterPad{}.height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setToolTip(QStringLiteral("Drag to move the emitter within the surface"));
        setAccessibleName(QStringLiteral("Emitter"));
        setCursor(Qt::CrossCursor);
    }
    // Takes a copy, so painting does not depend on the face still existing.
    void show(const ParticleSettings& settings) {
        settings_ = settings;
        update();
    }

protected:
    // Made afresh from the current size on each use, so that painting and mouse positions share
    // one mapping after a resize.
    EmitterPad pad() const { return EmitterPad{double(width()), double(height())}; }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // opened_ records whether this drag owns the undo step. If a step is already open, the
        // drag joins it and leaves the closing to whoever opened it.
        opened_ = !editor_.stepOpen();
        if (opened_) editor_.begin();
        // Moving on the press lets a plain click place the emitter without a drag.
        move(event->position());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // A move event reports no single button, so the held buttons are tested instead.
        if (event->buttons() & Qt::LeftButton) move(event->position());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // Ends just the step this pad began; an unmatched end would close a step that belongs to
        // another control.
        if (opened_) editor_.end();
        opened_ = false;
    }
    void paintEvent(QPaintEvent*) override {
        const EmitterPad p = pad();
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 7, 7);
        // Clipping to the rounded shape keeps the dots, cone and arrow from spilling over the
        // corners.
        g.setClipPath(shape);
        g.fillPath(shape, toQColor(Color::stage));
        const QColor dots(255, 255, 255, 51);
        for (double y : p.gridY())
            for (double x : p.gridX())
                g.fillRect(QRectF(x - 0.75, y - 0.75, 1.5, 1.5), dots);
        QColor accent = toQColor(Color::accent);
        const EmitterPad::Cone cone = p.cone(settings_);
        QPainterPath slice;
        const QPointF c(cone.centre.x, cone.centre.y);
        // arcTo takes the bounding box of the full circle, hence a square of twice the radius
        // around the centre.
        const QRectF box(c.x() - cone.radius, c.y() - cone.radius, 2 * cone.radius, 2 * cone.radius);
        // Starting at the centre makes arcTo draw the first straight side and closeSubpath the
        // second. A cone from 60 to 120 degrees becomes a start of -60 and a sweep of -60, which
        // opens downwards.
        slice.moveTo(c);
        // Qt's angles run counter-clockwise on a y-down canvas: the pad's clockwise degrees negated.
        slice.arcTo(box, -cone.start, -(cone.end - cone.start));
        slice.closeSubpath();
        QColor fill = accent;
        fill.setAlphaF(0.17f);
        g.fillPath(slice, fill);
        const EmitterPad::Arrow a = p.arrow(settings_);
        g.setPen(QPen(accent, 1.5));
        const auto pt = [](Vec2 v) { return QPointF(v.x, v.y); };
        g.drawLine(pt(a.from), pt(a.tip));
        g.drawLine(pt(a.tip), pt(a.left));
        g.drawLine(pt(a.tip), pt(a.right));
        // The dot is drawn last so that it covers the arrow's tail; without a pen it has no
        // outline.
        g.setPen(Qt::NoPen);
        g.setBrush(accent);
        g.drawEllipse(pt(a.from), 5.5, 5.5);
    }

private:
    // Changes the document and not the pad, which redraws when refresh passes it the new settings.
    // During a drag the position can lie outside the widget and is handed to the pad's mapping as
    // it comes.
    void move(QPointF at) { editor_.update(id_, particleEdit::origin(pad().origin({at.x(), at.y()}))); }

    Editor& editor_;
    Uuid id_;
    ParticleSettings settings_;
    bool opened_ = false;
};

ParticleControlsView::ParticleControlsView(Editor& editor, const Uuid& face, QWidget* parent)
    : QWidget(parent), editor_(editor), id_(face) {
    setObjectName(QStringLiteral("particleControls"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new MaterialGridView(editor_, id_, this));
    column->addWidget(divider(this));

    auto* header = new QHBoxLayout;
    header_ = new QLabel(this);
    QFont bold = header_->font();
    bold.setWeight(QFont::DemiBold);
    header_->setFont(bold);
    header->addWidget(header_);
    header->addStretch();
    colour_ = new QToolButton(this);
    colour_->setObjectName(QStringLiteral("particleColor"));
    colour_->setToolTip(QStringLiteral("Color"));
    colour_->setAccessibleName(QStringLiteral("Color"));
    colour_->setFixedSize(28, 20);
    connect(colour_, &QToolButton::clicked, this, [this] {
        // The face is read just for the dialog's starting colour. The edit afterwards goes by id,
        // because the dialog runs its own event loop and the pointer might no longer hold by then.
        const Face* f = editor_.face(id_);
        if (!f) return;
        const Rgb t = particleColor(*f);
        const QColor chosen =
            QColorDialog::getColor(QColor::fromRgbF(t.r, t.g, t.b), this, QStringLiteral("Color"));
        // A cancelled dialog returns an invalid colour, and the face then stays as it is.
        if (!chosen.isValid()) return;
        const QColor rgb = chosen.toRgb();
        editor_.update(id_, particleEdit::tint({float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF())}));
    });
    header->addWidget(colour_);
    auto* restore = new QToolButton(this);
    restore->setObjectName(QStringLiteral("restore"));
    restore->setIcon(tintedIcon("edit-undo", toQColor(Color::accent)));
    // A themed icon may be missing, and the button would then be blank.
    if (restore->icon().isNull()) restore->setText(QStringLiteral("↺"));
    restore->setAutoRaise(true);
    restore->setToolTip(QStringLiteral("Restore emitter defaults"));
    restore->setAccessibleName(QStringLiteral("Restore emitter defaults"));
    connect(restore, &QToolButton::clicked, this, [this] { editor_.update(id_, particleEdit::restore()); });
    header->addWidget(restore);
    column->addLayout(header);

    collisions_ = new QCheckBox(QStringLiteral("Bounce off layers above"), this);
    collisions_->setObjectName(QStringLiteral("collisions"));
    collisions_->setToolTip(QStringLiteral(
        "Place a visible surface higher in the list. Particles also bounce off this surface’s cutouts."));
    // clicked fires for the user's clicks but not for setChecked, so refresh can set the box
    // without sending an edit back to the editor.
    connect(collisions_, &QCheckBox::clicked, this,
            [this](bool on) { editor_.update(id_, particleEdit::collisions(on)); });
    column->addWidget(collisions_);

    emitFrom_ = new QWidget(this);
    auto* emitRow = new QHBoxLayout(emitFrom_);
    emitRow->setContentsMargins(0, 0, 0, 0);
    emitRow->setSpacing(0);
    emitRow->addWidget(new QLabel(QStringLiteral("Emit from"), emitFrom_));
    emitRow->addStretch();
    source_ = new QButtonGroup(emitFrom_);
    for (const char* option : {"Full edge", "Point"}) {
        auto* b = new QPushButton(QString::fromUtf8(option), emitFrom_);
        b->setObjectName(QString::fromUtf8(option));
        b->setCheckable(true);
        // The id is the number of buttons added so far, so Full edge gets 0 and Point gets 1. The
        // handler below and refresh rely on these ids, which makes the order of the list matter.
        source_->addButton(b, source_->buttons().size());
        emitRow->addWidget(b);
    }
    connect(source_, &QButtonGroup::idClicked, this,
            [this](int id) { editor_.update(id_, particleEdit::pointSource(id == 1)); });
    column->addWidget(emitFrom_);

    originRow_ = new QWidget(this);
    auto* originColumn = new QVBoxLayout(originRow_);
    originColumn->setContentsMargins(0, 0, 0, 0);
    originColumn->setSpacing(6);
    auto* originLine = new QHBoxLayout;
    originTitle_ = new QLabel(originRow_);
    originText_ = valueLabel(originRow_, true);
    originLine->addWidget(originTitle_);
    originLine->addStretch();
    originLine->addWidget(originText_);
    originColumn->addLayout(originLine);
    pad_ = new EmitterPadView(editor_, id_, originRow_);
    originColumn->addWidget(pad_);
    column->addWidget(originRow_);

    const Face* f = editor_.face(id_);
    // A face that is missing or has no particle settings gets the rows of the rain preset, the
    // same default that refresh uses.
    const ParticlePreset preset = f && f->particles ? f->particles->preset : ParticlePreset::rain;
    for (const ParticleSlider& s : particleSliders(preset)) {
        SliderRow row = sliderRow(editor_, qs(s.title), sliderScale(s), qs(s.title), this, 4, true);
        // The field is captured by value because s ends with the loop pass. It is a pointer to a
        // member of the settings, so one handler serves each slider.
        connect(row.slider, &FloatSlider::edited, this, [this, field = s.field](double value) {
            editor_.update(id_, particleEdit::field(field, float(value)));
        });
        column->addWidget(row.box);
        rows_.push_back(row);
    }
    column->addWidget(divider(this));
    connect(&editor_, &Editor::mapChanged, this, &ParticleControlsView::refresh);
    // Fills the controls at once, since mapChanged may not fire until the next edit.
    refresh();
}

// Runs on each map change, including those this panel's own edits cause, and leaves the controls
// untouched when the face is gone.
void ParticleControlsView::refresh() {
    const Face* f = editor_.face(id_);
    if (!f) return;
    const ParticleSettings settings = f->particles.value_or(ParticleSettings(ParticlePreset::rain));
    const ParticleRows r = particleRows(settings);
    header_->setText(qs(r.header));
    const Rgb c = particleColor(*f);
    // name() gives the colour as #rrggbb, so a tint of 1, 0.5, 0 becomes #ff8000.
    colour_->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid rgba(255,255,255,90);"
                       " border-radius: 4px; }")
            .arg(QColor::fromRgbF(c.r, c.g, c.b).name()));
    collisions_->setChecked(settings.collisions);
    emitFrom_->setVisible(r.emitFrom);
    // The group is exclusive by default, so checking one button unchecks the other.
    if (auto* b = source_->button(r.point ? 1 : 0)) b->setChecked(true);
    originRow_->setVisible(r.origin);
    originTitle_->setText(qs(r.originTitle));
    originText_->setText(qs(r.originText));
    pad_->show(settings);
    // Vortex names two rows differently; the fields and ranges are the same for every preset.
    const std::vector<ParticleSlider> sliders = particleSliders(settings.preset);
    // The rows date from the preset at construction while this list belongs to the current one, so
    // the loop stops at the shorter of the two. Rows are matched by position, and the slider order
    // must therefore be the same across presets.
    for (std::size_t i = 0; i < rows_.size() && i < sliders.size(); ++i) {
        // Reads the setting through the slider's member pointer, the same field its edit handler
        // writes.
        const float value = settings.*sliders[i].field;
        rows_[i].title->setText(qs(sliders[i].title));
        rows_[i].slider->setAccessibleName(qs(sliders[i].title));
        rows_[i].value->setText(qs(sliderText(sliders[i], value)));
        rows_[i].slider->setDocumentValue(value);
    }
}

} // namespace velmo
