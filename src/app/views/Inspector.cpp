/*
 * Builds the editing column for the selected surface and keeps it in step with the document.
 * Inspector listens to the editor and holds at most one live InspectorBlock; the block creates its
 * controls once and refresh then copies a Face into them. Data travels in a loop: a control's
 * handler sends a change function or an action to the editor, the editor signals, and
 * Inspector::refresh reads the surface back into the widgets. Handlers therefore listen to signals
 * that only the user can cause, so refreshing does not write to the document. Widgets that may be
 * running the current action are dropped with deleteLater, never deleted at once.
 */
#include "app/views/Inspector.h"

#include "app/InspectorRules.h"
#include "app/views/FloatSlider.h"
#include "app/views/Palette.h"
#include "editor/Editor.h"
#include "media/views/CameraControls.h"
#include "media/views/MediaControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

namespace velmo {

using namespace inspector;

namespace {

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QColor accent() {
    return toQColor(Color::accent);
}

QColor line() {
    return toQColor(Color::line);
}

// The dark fill goes down first, so an effect whose picture has not arrived shows as an empty dark
// frame. The image is stretched to the frame whatever its proportions. The painter is saved and
// restored because the rounded clip would otherwise cut the outlines and text the callers draw
// next.
void drawPicture(QPainter& p, const QRectF& frame, const QImage& image, double radius) {
    QPainterPath clip;
    clip.addRoundedRect(frame, radius, radius);
    p.save();
    p.setClipPath(clip);
    p.fillRect(frame, QColor(0, 0, 0, 90));
    if (!image.isNull()) p.drawImage(frame, image);
    p.restore();
}

// A gallery cell: the effect's picture over its name, outlined in the accent colour while chosen.
class EffectCell : public QAbstractButton {
public:
    EffectCell(Effect effect, QWidget* parent) : QAbstractButton(parent), effect_(effect) {
        // The name is stored as the button's text before the tooltip is set, because the tooltip,
        // and later paintEvent, read it back from there.
        setText(qs(name(effect)));
        setToolTip(text());
        setCursor(Qt::PointingHandCursor);
        // 44 for the picture, 4 for the gap and 16 for the name make 64 pixels, the same figures
        // that paintEvent and sizeHint use. Change them together.
        setMinimumSize(10, 44 + 4 + 16);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    Effect effect() const { return effect_; }
    void show(const QImage& image, bool chosen) {
        // Copies of one QImage share a cache key, so this detects an unchanged picture without
        // comparing pixels. Every refresh calls this for each cell, and an unchanged cell is not
        // repainted.
        if (image.cacheKey() == image_.cacheKey() && chosen == chosen_) return;
        image_ = image;
        chosen_ = chosen;
        setChecked(chosen);
        update();
    }
    QSize sizeHint() const override { return {70, 44 + 4 + 16}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset is half the 1.6 pen, so the outline stays inside the 44-pixel picture area:
        // the frame runs from 0.8 to 43.2 and the stroke reaches 0 and 44.
        const QRectF frame(0.8, 0.8, width() - 1.6, 44 - 1.6);
        drawPicture(p, frame, image_, 7);
        p.setPen(QPen(chosen_ ? accent() : line(), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 7, 7);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        const QRect text(0, 48, width(), 16);
        // The width is measured at 12 pixels, and a name wider than the cell is drawn at 10
        // instead. It is not measured again at the smaller size.
        if (QFontMetrics(f).horizontalAdvance(this->text()) > width()) f.setPixelSize(10);
        p.setFont(f);
        p.setPen(chosen_ ? accent() : secondaryText());
        p.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter, this->text());
    }

private:
    Effect effect_;
    QImage image_;
    bool chosen_ = false;
};

// A wide tile: picture, title, and a mark at the trailing end; outlined while its effect is chosen.
class Tile : public QAbstractButton {
public:
    explicit Tile(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // The picture is 33 high with 4 pixels above and below, which matches the rectangle at (4,
        // 4) in paintEvent.
        setFixedHeight(33 + 8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void show(const QImage& image, const QString& title, const QString& mark, bool chosen) {
        // The title has no field of its own; it lives in the button's text, so the comparison
        // reads text(). All four values must match before the repaint is skipped.
        if (image.cacheKey() == image_.cacheKey() && title == text() && mark == mark_ && chosen == chosen_)
            return;
        image_ = image;
        setText(title);
        mark_ = mark;
        chosen_ = chosen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A one-pixel pen is centred on its path, so the half-pixel inset puts the whole stroke
        // inside the widget.
        const QRectF box(0.5, 0.5, width() - 1, height() - 1);
        p.setPen(QPen(chosen_ ? accent() : line(), 1));
        p.setBrush(QColor(0, 0, 0, 64));
        p.drawRoundedRect(box, 6, 6);
        drawPicture(p, QRectF(4, 4, 50, 33), image_, 6);
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
        p.setFont(f);
        p.setPen(chosen_ ? accent() : palette().color(QPalette::WindowText));
        // The title starts at 63: the 4-pixel margin, the 50-pixel picture and a 9-pixel gap.
        p.drawText(QRect(4 + 50 + 9, 0, width() - 100, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        p.setPen(chosen_ ? accent() : secondaryText());
        p.drawText(QRect(width() - 40, 0, 30, height()), Qt::AlignVCenter | Qt::AlignRight, mark_);
    }

private:
    QImage image_;
    QString mark_;
    bool chosen_ = false;
};

// A colour swatch: a filled circle with a white ring while it is the surface's colour.
class Swatch : public QAbstractButton {
public:
    Swatch(Rgb colour, QWidget* parent) : QAbstractButton(parent), colour_(colour) {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Set color"));
    }
    void setColour(Rgb colour) {
        colour_ = colour;
        update();
    }
    // The custom colour's well: a rounded square rather than a swatch.
    void setWell(bool on) {
        well_ = on;
        update();
    }
    // Refresh calls this on every swatch each time, so an unchanged ring returns early and costs
    // no repaint.
    void setRinged(bool on) {
        if (ringed_ == on) return;
        ringed_ = on;
        update();
    }
    bool ringed() const { return ringed_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(colour_.r, colour_.g, colour_.b));
        // The well returns before the circle and the ring, so setRinged has no visible effect on
        // it.
        if (well_) {
            p.setPen(QPen(QColor(255, 255, 255, 90), 1));
            p.drawRoundedRect(QRectF(c.x() - 9.5, c.y() - 7.5, 19, 15), 3, 3);
            return;
        }
        p.drawEllipse(c, 8, 8);
        if (ringed_) {
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(Qt::NoBrush);
            // The radius of 10.5 plus half the one-pixel pen gives 11, exactly half of the fixed
            // 22-pixel size. A larger ring would be clipped by the widget. The disc's radius of 8
            // leaves a gap inside the ring.
            p.drawEllipse(c, 10.5, 10.5);
        }
    }

private:
    Rgb colour_;
    bool ringed_ = false;
    bool well_ = false;
};

QLabel* label(const QString& text, QWidget* parent, bool dim = false) {
    return dim ? valueLabel(parent, false, text) : new QLabel(text, parent);
}

QPushButton* textButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(highlight); text-align: left; padding: 2px 0; }"
                       "QPushButton:disabled { color: palette(mid); }"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The editing block of one surface. It is built once for the surface and then updated in place.
class InspectorBlock : public QWidget {
public:
    InspectorBlock(Editor& editor, const Inspector::Panels& panels, const Uuid& id, QWidget* parent);
    void refresh(const Face& face);

private:
    // Changes go to the surface this block was built for, named by id_, and not to whatever is
    // selected at the time. The change is a callable that receives the Face to modify; handlers
    // capture their values by copy so that it does not depend on a control's later state.
    template<class F> void edit(F&& change) { editor_.update(id_, std::forward<F>(change)); }
    void refreshPanel(const Face& face, const Rows& rows);
    void refreshEffects(const Face& face, const Rows& rows);
    void refreshMapping(const Face& face, const Rows& rows);
    void loadPictures();
    QImage picture(Effect effect) const;

    Editor& editor_;
    // This refers to the inspector's own member, so makers replaced through setPanels are seen
    // here too, though widgets already made from the old ones stay as they are.
    const Inspector::Panels& panels_;
    // Fixed for the life of the block; another surface gets another block.
    Uuid id_;
    Face face_; // the surface as last shown: the controls' actions work on it
    QVBoxLayout* column_;
    QLineEdit* name_;
    QToolButton* trash_;
    // Mapping.
    QWidget* mapping_;
    QComboBox* shape_;
    QLabel* curvedNote_;
    std::array<SliderRow, 3> degrees_;
    QCheckBox* spin_;
    // Library tabs and panel.
    std::vector<QPushButton*> tabs_;
    QWidget* panelHost_;
    QVBoxLayout* panelColumn_;
    // Empty until the first refresh, so that the first comparison in refreshPanel always differs
    // and the panel gets built.
    std::optional<Panel> panel_;
    // Null for the effects panel, and also when the maker for a panel is not set or returns
    // nothing.
    QWidget* hosted_ = nullptr;
    SliderRow backgroundDetail_;
    // Effects panel.
    QWidget* effects_;
    Tile* studio_;
    QWidget* animation_;
    QButtonGroup* styles_;
    Tile* marble_;
    QWidget* globeHost_;
    // Made when the rows first ask for it and dropped when they no longer do; null in between.
    QWidget* globe_ = nullptr;
    std::vector<EffectCell*> cells_;
    QWidget* origin_;
    QComboBox* originPicker_;
    QWidget* colour_;
    std::vector<Swatch*> swatches_;
    Swatch* custom_;
    SliderRow detail_;
    // Lower rows.
    SliderRow speed_;
    SliderRow intensity_;
    SliderRow aspect_;
    QPushButton* resetWarp_;
    QPushButton* removeCut_;
    // The editor's effect thumbnails, each copied once it arrives rather than at every refresh.
    std::map<Effect, QImage> pictures_;
};

// Creates every control but fills in no surface values. Those come from refresh, which the
// inspector calls straight after construction, so face_ holds a real surface before the user can
// act on any control.
InspectorBlock::InspectorBlock(Editor& editor, const Inspector::Panels& panels, const Uuid& id,
                               QWidget* parent)
    : QWidget(parent), editor_(editor), panels_(panels), id_(id) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(18, 18, 18, 18);
    column_->setSpacing(12);

    // Header: the name and the delete button.
    auto* header = new QHBoxLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    name_->setPlaceholderText(QStringLiteral("Surface"));
    name_->setFrame(false);
    QFont headline = name_->font();
    headline.setPixelSize(14);
    headline.setBold(true);
    name_->setFont(headline);
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // textEdited fires for typing only, not for setText, so refresh can change the field without
    // writing the name back.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([n = text.toStdString()](Face& f) { f.name = n; }); });
    trash_ = new QToolButton(this);
    trash_->setObjectName(QStringLiteral("delete"));
    trash_->setIcon(QIcon::fromTheme(QStringLiteral("user-trash")));
    // An icon theme may lack the icon or be absent altogether; the button then falls back to a
    // text symbol. The tabs and the restart button do the same.
    if (trash_->icon().isNull()) trash_->setText(QStringLiteral("🗑"));
    trash_->setAutoRaise(true);
    trash_->setToolTip(QStringLiteral("Delete surface"));
    connect(trash_, &QToolButton::clicked, this, [this] { editor_.remove(); });
    header->addWidget(name_, 1);
    header->addWidget(trash_);
    column_->addLayout(header);
    column_->addWidget(divider(this));

    // Mapping: the shape and, on a curved shape, its rows.
    mapping_ = new QWidget(this);
    auto* mapping = new QVBoxLayout(mapping_);
    mapping->setContentsMargins(0, 0, 0, 0);
    mapping->setSpacing(10);
    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(label(QStringLiteral("Surface"), mapping_));
    shapeRow->addStretch();
    shape_ = new QComboBox(mapping_);
    shape_->setObjectName(QStringLiteral("shape"));
    shape_->setAccessibleName(QStringLiteral("Projection shape"));
    shape_->setFixedWidth(133);
    // An item's position is cast to ProjectionModel on a choice, and the model is cast back to a
    // position in refreshMapping. The titles must therefore stay in the order of the enum's
    // values.
    for (const char* t : shapeTitles)
        shape_->addItem(QString::fromUtf8(t));
    connect(shape_, &QComboBox::activated, this, [this](int index) {
        // The editor's edge is cleared before the shape changes, so the change does not run with
        // one still set.
        editor_.setEdge(std::nullopt);
        edit(shapeChange(ProjectionModel(index)));
    });
    shapeRow->addWidget(shape_);
    mapping->addLayout(shapeRow);
    curvedNote_ =
        label(QStringLiteral("Emitters and traced paths stay on the mapped outline."), mapping_, true);
    curvedNote_->setWordWrap(true);
    mapping->addWidget(curvedNote_);
    // degrees_ has three places and is filled by index from the table, so degreeRows must not grow
    // beyond three without it. Position matters as well: refreshMapping shows row 0 by the arc
    // rule and the others by the earth rule.
    for (std::size_t i = 0; i < degreeRows.size(); ++i) {
        const DegreeRow& row = degreeRows[i];
        degrees_[i] = sliderRow(editor_, QString::fromUtf8(row.title), degreeScale(row.min, row.max),
                                QString::fromUtf8(row.title), mapping_);
        connect(degrees_[i].slider, &FloatSlider::edited, this,
                [this, field = row.field](double v) { edit(degreeChange(field, v)); });
        mapping->addWidget(degrees_[i].box);
    }
    degrees_[0].box->setToolTip(
        QStringLiteral("Reduce for a nearby projector. Check the spacing with the Surfaces grid."));
    spin_ = new QCheckBox(QStringLiteral("Rotate Earth"), mapping_);
    spin_->setObjectName(QStringLiteral("spin"));
    // clicked is emitted for the user's click but not for setChecked, which refreshMapping calls
    // on every update; toggled would send each refresh back as an edit.
    connect(spin_, &QCheckBox::clicked, this, [this](bool on) { edit([on](Face& f) { f.spin = on; }); });
    mapping->addWidget(spin_);
    column_->addWidget(mapping_);

    // Library tabs.
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("tabs"));
    // The selector names the object, so the dark background applies to this frame alone and is not
    // inherited by the widgets inside it.
    strip->setStyleSheet(QStringLiteral("QFrame#tabs { background: rgba(0,0,0,89); border-radius: 7px; }"));
    auto* tabRow = new QHBoxLayout(strip);
    tabRow->setContentsMargins(2, 2, 2, 2);
    tabRow->setSpacing(0);
    const QString tabStyle =
        QStringLiteral(
            "QPushButton { border: none; border-radius: 5px; min-height: 26px; padding: 0;"
            " font-size: 11px; font-weight: 500; color: rgba(255,255,255,209); background: transparent; }"
            "QPushButton:checked { background: %1; color: black; }")
            .arg(accent().name());
    // Buttons are added in the order of the tabs table, and refresh relies on that when it pairs
    // tabs_[i] with tabs[i].
    for (const Tab& tab : tabs) {
        auto* b = new QPushButton(strip);
        b->setCheckable(true);
        b->setToolTip(QString::fromUtf8(tab.title));
        b->setAccessibleName(QString::fromUtf8(tab.title));
        b->setObjectName(QString::fromUtf8(tab.title));
        b->setStyleSheet(tabStyle);
        b->setFixedWidth(tab.width);
        if (tab.library == MaterialLibrary::media || tab.library == MaterialLibrary::camera) {
            const QIcon icon =
                QIcon::fromTheme(tab.library == MaterialLibrary::media ? QStringLiteral("image-x-generic")
                                                                       : QStringLiteral("camera-video"));
            if (icon.isNull())
                b->setText(tab.library == MaterialLibrary::media ? QStringLiteral("▣") : QStringLiteral("◉"));
            else
                b->setIcon(icon);
        } else {
            b->setText(QString::fromUtf8(tab.title));
        }
        connect(b, &QPushButton::clicked, this, [this, library = tab.library] {
            selectLibrary(editor_, library, face_);
            if (const Face* f = editor_.face()) refresh(*f); // a click on the chosen tab keeps it chosen
        });
        tabRow->addWidget(b);
        tabs_.push_back(b);
    }
    column_->addWidget(strip);

    // The library panel: a hosted panel, or the effects panel.
    panelHost_ = new QWidget(this);
    panelColumn_ = new QVBoxLayout(panelHost_);
    panelColumn_->setContentsMargins(0, 0, 0, 0);
    panelColumn_->setSpacing(12);
    // The title is left empty because it depends on the surface; refreshPanel sets it from
    // detailTitle. The detail row in the effects panel is handled the same way.
    backgroundDetail_ =
        sliderRow(editor_, QString(), unitScale(), QStringLiteral("backgroundDetail"), panelHost_);
    connect(backgroundDetail_.slider, &FloatSlider::edited, this,
            [this](double v) { edit([v](Face& f) { f.backgroundDetail = float(v); }); });
    panelColumn_->addWidget(backgroundDetail_.box);
    column_->addWidget(panelHost_);

    effects_ = new QWidget(this);
    auto* effects = new QVBoxLayout(effects_);
    effects->setContentsMargins(0, 0, 0, 0);
    effects->setSpacing(12);
    studio_ = new Tile(effects_);
    studio_->setObjectName(QStringLiteral("features"));
    studio_->setToolTip(QStringLiteral("Capture a reference or trace features by hand"));
    connect(studio_, &Tile::clicked, this, [this] {
        // Calling an empty std::function throws, so the tile does nothing while no studio has been
        // set.
        if (panels_.featureStudio) panels_.featureStudio(window(), id_);
    });
    effects->addWidget(studio_);
    animation_ = new QWidget(effects_);
    auto* styleRow = new QHBoxLayout(animation_);
    styleRow->setContentsMargins(0, 0, 0, 0);
    styleRow->setSpacing(0);
    // A button group is exclusive by default, so one style is checked at a time. Each button's id
    // is its enum value, which lets the click handler cast the id back and refreshEffects find the
    // button from the style.
    styles_ = new QButtonGroup(animation_);
    for (FeatureStyle style : {FeatureStyle::current, FeatureStyle::echo, FeatureStyle::veins}) {
        auto* b = new QPushButton(qs(title(style)), animation_);
        b->setCheckable(true);
        styles_->addButton(b, int(style));
        styleRow->addWidget(b);
    }
    connect(styles_, &QButtonGroup::idClicked, this, [this](int id) { edit(styleChange(FeatureStyle(id))); });
    effects->addWidget(animation_);
    marble_ = new Tile(effects_);
    marble_->setObjectName(QStringLiteral("blueMarble"));
    connect(marble_, &Tile::clicked, this, [this] { selectEffect(editor_, Effect::blueMarble, face_); });
    effects->addWidget(marble_);
    globeHost_ = new QWidget(effects_);
    globeHost_->setLayout(new QVBoxLayout);
    globeHost_->layout()->setContentsMargins(0, 0, 0, 0);
    effects->addWidget(globeHost_);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(10);
    for (Effect e : gridEffects()) {
        auto* cell = new EffectCell(e, effects_);
        cell->setObjectName(qs(name(e)));
        connect(cell, &EffectCell::clicked, this, [this, e] { selectEffect(editor_, e, face_); });
        // The index is taken before the cell is appended and places it in rows of three: the fifth
        // cell has i = 4, which gives row 1, column 1.
        const int i = int(cells_.size());
        grid->addWidget(cell, i / 3, i % 3);
        cells_.push_back(cell);
    }
    effects->addLayout(grid);

    origin_ = new QWidget(effects_);
    auto* originRow = new QHBoxLayout(origin_);
    originRow->setContentsMargins(0, 0, 0, 0);
    originPicker_ = new QComboBox(origin_);
    originPicker_->setObjectName(QStringLiteral("origin"));
    connect(originPicker_, &QComboBox::activated, this, [this](int index) {
        // Each item carries its origin value as data, so the choice does not depend on the item's
        // position. The new origin is stored first and the effect restarted after, so the restart
        // runs with it in place.
        edit(originChange(face_.effect, originPicker_->itemData(index).toLongLong()));
        restart(editor_, id_);
    });
    auto* restartButton = new QToolButton(origin_);
    restartButton->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    if (restartButton->icon().isNull()) restartButton->setText(QStringLiteral("↺"));
    restartButton->setAutoRaise(true);
    restartButton->setToolTip(QStringLiteral("Restart effect"));
    restartButton->setAccessibleName(QStringLiteral("Restart effect"));
    restartButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(accent().name()));
    connect(restartButton, &QToolButton::clicked, this, [this] { restart(editor_, id_); });
    originRow->addWidget(originPicker_, 1);
    originRow->addWidget(restartButton);
    effects->addWidget(origin_);

    colour_ = new QWidget(effects_);
    auto* colourRow = new QHBoxLayout(colour_);
    colourRow->setContentsMargins(0, 3, 0, 0);
    colourRow->addWidget(label(QStringLiteral("Color"), colour_));
    colourRow->addStretch();
    colourRow->setSpacing(4);
    // The colour is captured by value for the handler. swatches_ keeps the order of the swatches
    // table, which refreshEffects uses to decide which one gets the ring.
    for (const Rgb& c : swatches) {
        auto* s = new Swatch(c, colour_);
        connect(s, &Swatch::clicked, this, [this, c] { edit([c](Face& f) { f.tint = c; }); });
        colourRow->addWidget(s);
        swatches_.push_back(s);
    }
    custom_ = new Swatch({}, colour_);
    custom_->setObjectName(QStringLiteral("customColor"));
    custom_->setToolTip(QStringLiteral("Custom color"));
    custom_->setAccessibleName(QStringLiteral("Custom color"));
    custom_->setWell(true);
    connect(custom_, &Swatch::clicked, this, [this] {
        const Rgb t = face_.tint;
        const QColor chosen =
            QColorDialog::getColor(QColor::fromRgbF(t.r, t.g, t.b), this, QStringLiteral("Custom color"));
        // A cancelled dialog returns an invalid colour, and the tint then stays as it was.
        if (!chosen.isValid()) return;
        const QColor rgb = chosen.toRgb();
        // Only red, green and blue are kept, as floats from 0 to 1; the colour's alpha is not
        // stored.
        edit([c = Rgb{float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF())}](Face& f) { f.tint = c; });
    });
    colourRow->addSpacing(6);
    colourRow->addWidget(custom_);
    effects->addWidget(colour_);
    detail_ = sliderRow(editor_, QString(), unitScale(), QStringLiteral("detail"), effects_);
    connect(detail_.slider, &FloatSlider::edited, this,
            [this](double v) { edit([v](Face& f) { f.detail = float(v); }); });
    effects->addWidget(detail_.box);
    column_->addWidget(effects_);

    // The lower rows.
    speed_ = sliderRow(editor_, QStringLiteral("Speed"), speedScale(), QStringLiteral("speed"), this);
    // The slider's edited signal carries only values the user chose, so the value set by refresh
    // does not return here as an edit. The other slider rows rely on the same rule.
    connect(speed_.slider, &FloatSlider::edited, this,
            [this](double v) { edit([v](Face& f) { f.speed = float(v); }); });
    intensity_ =
        sliderRow(editor_, QStringLiteral("Intensity"), unitScale(), QStringLiteral("intensity"), this);
    connect(intensity_.slider, &FloatSlider::edited, this,
            [this](double v) { edit([v](Face& f) { f.intensity = float(v); }); });
    aspect_ =
        sliderRow(editor_, QStringLiteral("Width / height"), aspectScale(), QStringLiteral("aspect"), this);
    connect(aspect_.slider, &FloatSlider::edited, this,
            [this](double v) { edit([v](Face& f) { f.aspect = float(v); }); });
    for (SliderRow* row : {&speed_, &intensity_, &aspect_})
        column_->addWidget(row->box);
    resetWarp_ = textButton(QStringLiteral("Reset warp"), this);
    connect(resetWarp_, &QPushButton::clicked, this, [this] { edit(resetWarp()); });
    removeCut_ = textButton(QString(), this);
    removeCut_->setObjectName(QStringLiteral("removeCut"));
    connect(removeCut_, &QPushButton::clicked, this, [this] {
        // The editor's control is cleared before the cut is removed, so the removal does not run
        // with one still set.
        editor_.setControl(std::nullopt);
        edit(removeLastCut());
    });
    column_->addWidget(resetWarp_);
    column_->addWidget(removeCut_);
    // The stretch takes up spare height, so the rows stay together at the top when some of them
    // are hidden.
    column_->addStretch();
    loadPictures();
    connect(&editor_, &Editor::thumbnailsChanged, this, [this] {
        loadPictures();
        // Pictures are loaded in any case, but the widgets are refreshed only for this block's own
        // surface. A block waiting for its deferred deletion can still receive the signal, and
        // must not take on the values of the newly selected surface.
        if (const Face* f = editor_.face(); f && f->id == id_) refresh(*f);
    });
}

// Checking first avoids converting an image again at each signal. It also keeps the stored QImage,
// and so its cache key, unchanged, which is what lets EffectCell and Tile skip repainting.
void InspectorBlock::loadPictures() {
    // The editor only ever adds a thumbnail, never replaces one.
    for (const auto& [effect, image] : editor_.thumbnails())
        if (!pictures_.contains(effect)) pictures_.emplace(effect, toQImage(image));
}

// Gives a null image for an effect whose thumbnail has not arrived; drawPicture then leaves the
// dark frame empty.
QImage InspectorBlock::picture(Effect effect) const {
    const auto found = pictures_.find(effect);
    return found == pictures_.end() ? QImage() : found->second;
}

void InspectorBlock::refresh(const Face& face) {
    // The copy is renewed first, so that the actions of the controls work on the same surface
    // state that the widgets are about to show.
    face_ = face;
    // The visibility rules are worked out once here and handed to the helpers, so all parts of the
    // block follow the same answer.
    const Rows r = rows(face);
    // Typing changes the document, which leads back here with the same name. Calling setText then
    // would move the cursor to the end after each key, so the field is touched only when the text
    // differs.
    if (name_->text().toStdString() != face.name) name_->setText(QString::fromStdString(face.name));
    trash_->setEnabled(!face.locked);
    refreshMapping(face, r);
    const MaterialLibrary library = face.library();
    // The tabs are not in a button group, so each one is set explicitly, the unchosen ones
    // included.
    for (std::size_t i = 0; i < tabs.size(); ++i)
        tabs_[i]->setChecked(tabs[i].library == library);
    refreshPanel(face, r);
    speed_.show(r.speed, face.speed, speedText(face.speed));
    intensity_.show(true, face.intensity, percentText(double(face.intensity)));
    aspect_.show(true, face.aspect, aspectText(face.aspect));
    resetWarp_->setVisible(r.resetWarp);
    resetWarp_->setEnabled(!face.locked);
    removeCut_->setVisible(r.removeCut);
    removeCut_->setEnabled(!face.locked);
    removeCut_->setText(QString::fromStdString(removeCutTitle(face)));
}

void InspectorBlock::refreshMapping(const Face& face, const Rows& r) {
    mapping_->setEnabled(!face.locked);
    // A surface with no projection set is shown as flat, and nothing is written to it. Setting the
    // index from code does not emit activated, so no shape change follows.
    shape_->setCurrentIndex(int(face.projection.value_or(ProjectionModel::flat)));
    curvedNote_->setVisible(r.curvedNote);
    for (std::size_t i = 0; i < degrees_.size(); ++i) {
        const double v = degreeValue(face, degreeRows[i]);
        // The first row follows the arc rule and the remaining ones the earth rule; the value and
        // its text are computed even for a row that ends up hidden.
        degrees_[i].show(i == 0 ? r.arc : r.earth, v, degreeText(v));
    }
    spin_->setVisible(r.earth);
    spin_->setChecked(face.spin.value_or(false));
}

void InspectorBlock::refreshPanel(const Face& face, const Rows& r) {
    const Panel p = panel(face);
    // The hosted widget is replaced only when the kind of panel changes. A refresh during a drag
    // inside it therefore leaves it alive, and the drag can go on.
    if (panel_ != p) {
        panel_ = p;
        // Later: the old panel may be the one whose action brought this change.
        if (hosted_) hosted_->deleteLater();
        // The pointer is cleared at once although the widget lives on until the event loop deletes
        // it, so a kind without a hosted widget leaves null here and not the old panel.
        hosted_ = nullptr;
        switch (p) {
        case Panel::camera:
            // Hosted panels get the editor and the surface id when made; refresh passes them no
            // values afterwards.
            hosted_ = new CameraControls(editor_, editor_.feed(), id_, panelHost_);
            break;
        case Panel::media:
            hosted_ = new MediaControls(editor_, editor_.media(), id_, panelHost_);
            break;
        case Panel::particles:
            if (panels_.particles) hosted_ = panels_.particles(editor_, id_, panelHost_);
            break;
        case Panel::backgrounds:
            if (panels_.materialGrid) hosted_ = panels_.materialGrid(editor_, id_, panelHost_);
            break;
        case Panel::effects:
            break;
        }
        // Position 0 keeps the hosted panel above the background detail row, which was added to
        // the column first.
        if (hosted_) panelColumn_->insertWidget(0, hosted_);
    }
    panelHost_->setVisible(p != Panel::effects);
    backgroundDetail_.box->setVisible(p == Panel::backgrounds);
    if (p == Panel::backgrounds) {
        backgroundDetail_.title->setText(QString::fromStdString(detailTitle(face)));
        // A surface without its own value shows the default, which is not written to the document
        // until the user moves the slider.
        const float v = face.backgroundDetail.value_or(Face::defaultBackgroundDetail);
        backgroundDetail_.show(true, v, percentText(double(v)));
    }
    effects_->setVisible(p == Panel::effects);
    // The effects widgets are updated only while their panel is showing. They may go stale when
    // hidden, but the refresh that shows the panel again also brings them up to date.
    if (p == Panel::effects) refreshEffects(face, r);
}

void InspectorBlock::refreshEffects(const Face& face, const Rows& r) {
    // The title depends on whether the surface has features, the outline on whether that effect is
    // chosen. A surface can keep its features while showing another effect, and then reads "Edit
    // features" without an outline.
    studio_->show(picture(Effect::features),
                  face.features ? QStringLiteral("Edit features") : QStringLiteral("Surface features"),
                  QStringLiteral("✎"), face.effect == Effect::features);
    animation_->setVisible(r.animation);
    if (r.animation) {
        const FeatureStyle style = face.features ? face.features->style : FeatureStyle::current;
        // button() returns null for a style that has no button, and the checked one then stays as
        // it was.
        if (auto* b = styles_->button(int(style))) b->setChecked(true);
    }
    const bool marble = face.effect == Effect::blueMarble;
    marble_->show(picture(Effect::blueMarble), QStringLiteral("Blue Marble"),
                  marble ? QStringLiteral("✓") : QStringLiteral("◍"), marble);
    // The globe controls are built once and reused by later refreshes. If the maker returns null,
    // the next refresh that needs them asks again.
    if (r.globe && !globe_ && panels_.globe) {
        globe_ = panels_.globe(editor_, id_, globeHost_);
        if (globe_) globeHost_->layout()->addWidget(globe_);
    } else if (!r.globe && globe_) {
        globe_->deleteLater();
        globe_ = nullptr;
    }
    globeHost_->setVisible(globe_ != nullptr);
    for (EffectCell* cell : cells_)
        cell->show(picture(cell->effect()), cell->effect() == face.effect);

    origin_->setVisible(r.origin);
    if (r.origin) {
        const OriginChoice choice = originChoice(face);
        // Clearing and refilling the list moves its current index several times; the blocker keeps
        // the picker silent until the end of this scope.
        const QSignalBlocker quiet(originPicker_);
        originPicker_->clear();
        for (const auto& [text, value] : choice.options)
            originPicker_->addItem(QString::fromStdString(text), QVariant::fromValue<qlonglong>(value));
        // The value is searched for as qlonglong, the type the items were stored with. A value
        // that is not among the options gives index -1, which leaves the picker with nothing
        // chosen.
        originPicker_->setCurrentIndex(originPicker_->findData(QVariant::fromValue<qlonglong>(choice.shown)));
        originPicker_->setToolTip(QString::fromStdString(choice.title));
        originPicker_->setAccessibleName(QString::fromStdString(choice.title));
    }
    colour_->setVisible(r.colour);
    // The detail slider shares the colour row's rule, so the two appear and disappear together.
    detail_.box->setVisible(r.colour);
    if (r.colour) {
        // The tint is compared with the table entries themselves, so a custom colour that equals
        // none of them leaves every swatch without a ring. The well below shows the current tint
        // in either case.
        for (std::size_t i = 0; i < swatches_.size(); ++i)
            swatches_[i]->setRinged(swatches[i] == face.tint);
        custom_->setColour(face.tint);
        detail_.title->setText(QString::fromStdString(detailTitle(face)));
        const float v = face.detail.value_or(Face::defaultDetail);
        detail_.show(true, v, percentText(double(v)));
    }
}

Inspector::Inspector(Editor& editor, QWidget* parent) : QScrollArea(parent), editor_(editor) {
    setObjectName(QStringLiteral("inspector"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    empty_ = label(QStringLiteral("Select a surface to change its effect."), content, true);
    empty_->setWordWrap(true);
    empty_->setContentsMargins(18, 18, 18, 18);
    // The hint takes position 0 and the stretch comes last; refresh inserts the block at position
    // 1, between the two. Adding a widget here means changing that index.
    column_->addWidget(empty_);
    column_->addStretch();
    setWidget(content);
    // If one action causes both signals, refresh simply runs twice; the second run finds the block
    // already in place and only updates it.
    for (auto signal : {&Editor::mapChanged, &Editor::selectedChanged})
        connect(&editor_, signal, this, &Inspector::refresh);
    // No signal arrives for a selection made before this object existed, so the first state is
    // read directly.
    refresh();
}

Inspector::~Inspector() = default;

// An empty shown_ compares unequal to every id, so refresh drops the current block even though the
// same surface is still selected. With nothing selected, the panels are just kept for the next
// block.
void Inspector::setPanels(Panels panels) {
    panels_ = std::move(panels);
    shown_.reset(); // the next refresh builds the block with the new panels
    refresh();
}

// The inspector keeps ownership, and the pointer is good only until the selection or the panels
// change, so callers should ask again and not store it.
QWidget* Inspector::block() const {
    return block_;
}

// Drops a block that no longer fits, then builds one if needed, then fills it. Going from surface
// A to B, the id differs from shown_, so A's block is hidden and released and a new one made for
// B. A change within B skips both steps and only updates the widgets.
void Inspector::refresh() {
    const Face* face = editor_.face();
    if (block_ && (!face || face->id != shown_)) {
        // Later: the block may be running the action that removed its surface.
        block_->hide();
        block_->deleteLater();
        block_ = nullptr;
        shown_.reset();
    }
    empty_->setVisible(!face);
    if (!face) return;
    if (!block_) {
        block_ = new InspectorBlock(editor_, panels_, face->id, widget());
        column_->insertWidget(1, block_);
        shown_ = face->id;
    }
    // This runs for a new block as well as an existing one; a new block has no surface values
    // until this call.
    block_->refresh(*face);
}

} // namespace velmo
