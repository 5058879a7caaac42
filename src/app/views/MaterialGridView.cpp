/*
 * Shows the materials a face can take as a grid of picture buttons and applies the one that is
 * clicked. A click edits the face through the editor, whose mapChanged signal leads back to
 * refresh; refresh rebuilds the tiles when the library or particle mode differs, then passes each
 * tile its picture and chosen state. tiles_, keys_ and images_ run in parallel by index, so they
 * have to be refilled together. Pictures arrive later through thumbnailsChanged, which runs
 * loadPreviews before refresh because refresh reads images_.
 */
#include "app/views/MaterialGridView.h"

#include "app/MaterialGrid.h"
#include "app/views/Palette.h"
#include "editor/Editor.h"
#include "media/views/PanelStyle.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velmo {

// One tile: the picture at 1.48 : 1 over the caption.
class MaterialTileButton : public QAbstractButton {
public:
    MaterialTileButton(MaterialTile tile, QWidget* parent) : QAbstractButton(parent), tile_(tile) {
        const QString title = QString::fromStdString(tileName(tile));
        setText(title);
        setObjectName(title);
        setAccessibleName(title);
        setToolTip(title);
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(10);
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    const MaterialTile& tile() const { return tile_; }
    void show(const QImage& image, bool chosen) {
        // Comparing cache keys avoids a repaint when the picture is the same shared image; two
        // null images also compare equal.
        if (image.cacheKey() == image_.cacheKey() && chosen == isChecked()) return;
        image_ = image;
        setChecked(chosen);
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // Picture height, a gap of 4 and a caption of 15: a width of 60 gives 40 + 4 + 15 = 59.
    int heightForWidth(int width) const override { return int(width / 1.48) + 4 + 15; }
    QSize sizeHint() const override { return {60, heightForWidth(60)}; }

protected:
    // A tap never unchecks: the document says which tile is chosen.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        // The picture is limited by the width or by the height left above the caption, whichever
        // is tighter. At 60 by 59 that is min(40.54, 40) = 40, so the picture is 59.2 wide and
        // centred.
        const double h = std::min(width() / 1.48, double(height() - 19));
        const double w = h * 1.48;
        // The inset of 0.75 is half the widest outline, which keeps a 1.5 stroke inside the
        // picture's bounds.
        const QRectF frame((width() - w) / 2 + 0.75, 0.75, w - 1.5, h - 1.5);
        QPainterPath clip;
        clip.addRoundedRect(frame, 6, 6);
        p.save();
        p.setClipPath(clip);
        p.fillRect(frame, Qt::black);
        if (!image_.isNull()) p.drawImage(frame, image_);
        p.restore();
        p.setPen(QPen(toQColor(chosen ? Color::accent : Color::line), chosen ? 1.5 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 6, 6);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::Medium);
        // Shrinks to 0.76 of its size before eliding.
        if (QFontMetrics(f).horizontalAdvance(text()) > width()) f.setPixelSize(9);
        p.setFont(f);
        p.setPen(chosen ? toQColor(Color::accent) : secondaryText());
        const QRect caption(0, int(h) + 4, width(), 15);
        p.drawText(caption, Qt::AlignCenter, QFontMetrics(f).elidedText(text(), Qt::ElideRight, width()));
    }

private:
    MaterialTile tile_;
    QImage image_;
};

MaterialGridView::MaterialGridView(Editor& editor, const Uuid& face, QWidget* parent)
    : QWidget(parent), editor_(editor), id_(face) {
    setObjectName(QStringLiteral("materialGrid"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(7);
    grid_->setVerticalSpacing(9);
    connect(&editor_, &Editor::mapChanged, this, &MaterialGridView::refresh);
    connect(&editor_, &Editor::thumbnailsChanged, this, [this] {
        loadPreviews();
        refresh();
    });
    // library_ starts empty, so the first refresh that finds the face with a library builds the
    // tiles.
    refresh();
}

MaterialGridView::~MaterialGridView() {
    editor_.cancelMaterialPreviews(previews_);
}

// Requires previewRequests and materialTiles to agree in order and number, because refresh uses
// one index for both tiles and pictures.
void MaterialGridView::build(const Face& face) {
    for (MaterialTileButton* tile : tiles_)
        tile->deleteLater(); // later: the tile may be the one whose tap brought this change
    tiles_.clear();
    keys_.clear();
    images_.clear();
    std::vector<std::pair<std::string, Layer>> requests = previewRequests(face);
    const int columns = materialColumns(face);
    for (const MaterialTile& tile : materialTiles(face)) {
        auto* button = new MaterialTileButton(tile, this);
        // The face is looked up again at click time by its id, as it may have changed or gone
        // since the tile was made. The tile is captured by value because the loop variable does
        // not outlive build.
        connect(button, &QAbstractButton::clicked, this, [this, tile] {
            const Face* f = editor_.face(id_);
            if (!f) return;
            if (auto change = tileEdit(*f, tile)) editor_.update(id_, std::move(*change));
            editor_.setGrid(GridMode::off); // also rebuilds, showing the material
        });
        // Tiles fill row by row: with 3 columns, index 4 lands in row 1, column 1.
        const int i = int(tiles_.size());
        grid_->addWidget(button, i / columns, i % columns);
        tiles_.push_back(button);
    }
    // The keys are copied here because requests is moved into the editor at the end.
    for (const auto& [key, layer] : requests)
        keys_.push_back(key);
    loadPreviews();
    library_ = face.library();
    particles_ = particleMode(face);
    // The previews of these tiles that the editor lacks, in place of those of the former tiles.
    editor_.cancelMaterialPreviews(previews_);
    // The run's number is kept so that the next build or the destructor can cancel it.
    previews_ = editor_.loadMaterialPreviews(std::move(requests));
}

void MaterialGridView::refresh() {
    const Face* face = editor_.face(id_);
    // When the face is gone the tiles stay as they were.
    if (!face) return;
    if (library_ != face->library() || particles_ != particleMode(*face)) build(*face);
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        tiles_[i]->show(images_[i], tileSelected(*face, tiles_[i]->tile()));
}

void MaterialGridView::loadPreviews() {
    // A preview, once stored, stays until the editor drops it; only arrivals and drops change a tile.
    const auto& previews = editor_.materialPreviews();
    // Entries added by the resize are null images, which the loop below takes as not yet loaded. A
    // picture already held is not converted again, so its cache key stays the same and show can
    // skip the repaint.
    images_.resize(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const auto found = previews.find(keys_[i]);
        if (found == previews.end())
            images_[i] = QImage();
        else if (images_[i].isNull())
            images_[i] = toQImage(found->second);
    }
}

} // namespace velmo
