/*
 * Lists the map's surfaces and turns clicks, drags and menu choices into calls on the editor. The
 * model holds just the surfaces' identifiers by row; names, flags and the selection are read from
 * the editor when a row is painted or hit. An edit therefore comes back as a signal from the
 * editor, and the model's refresh decides between a repaint and a reset. Row numbers count from
 * the front surface and go through faceIndex to reach the map's own order.
 */
#include "app/views/SurfaceList.h"

#include "app/WorkspaceRules.h"
#include "app/views/Palette.h"
#include "editor/Editor.h"

#include <QDropEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace velmo {
namespace {

constexpr int rowHeight = 54;
constexpr int rowGap = 2;
const QString rowMime = QStringLiteral("application/x-velmo-surface-row");

QColor rgb(const Rgb& c) {
    return QColor::fromRgbF(c.r, c.g, c.b);
}

// The surface a row shows (the top row is the front surface), or null past the last.
const Face* rowFace(const MapFile& map, int row) {
    // The row count comes from the model's stored rows while this reads the live map, so a row can
    // be past the end until the model has refreshed. Callers test for null before they use the
    // surface.
    return row < int(map.faces.size()) ? &map.faces[faceIndex(map, row)] : nullptr;
}

} // namespace

void paintShapeIcon(QPainter& painter, QPointF origin, const std::vector<Vec2>& points, const QColor& tint) {
    // One point has no outline to fill or stroke.
    if (points.size() < 2) return;
    QPainterPath path;
    path.moveTo(origin + QPointF(points[0].x, points[0].y));
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(origin + QPointF(points[i].x, points[i].y));
    path.closeSubpath();
    QColor fill = tint;
    // The fill is a faint copy of the tint, painted before the stroke so that the outline stays at
    // full strength on top. An opacity set by the caller, as for a hidden surface, still applies
    // to both.
    fill.setAlphaF(0.18f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.setPen(QPen(tint, 1.5));
    painter.drawPath(path);
    painter.restore();
}

SurfaceModel::SurfaceModel(Editor& editor, QObject* parent) : QAbstractListModel(parent), editor_(editor) {
    connect(&editor_, &Editor::mapChanged, this, &SurfaceModel::refresh);
    // The highlight is painted from the editor's selection, not the view's, so a change of
    // selection has to repaint the rows too.
    connect(&editor_, &Editor::selectedChanged, this, &SurfaceModel::refresh);
    refresh();
}

// Compares the identifiers in row order with the stored ones. A surface added, removed or moved
// makes them differ and resets the model; a rename, a lock or a moved corner leaves them equal and
// just repaints, which keeps the view's own state during a drag.
void SurfaceModel::refresh() {
    std::vector<Uuid> rows;
    const MapFile& map = editor_.map();
    for (int row = 0; row < int(map.faces.size()); ++row)
        rows.push_back(map.faces[faceIndex(map, row)].id);
    if (rows != rows_) {
        // The surfaces themselves changed: new rows.
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    } else if (!rows_.empty()) {
        // The whole range is reported because the signal does not tell which surface changed. The
        // test above keeps an empty list from asking for row -1.
        emit dataChanged(index(0), index(int(rows_.size()) - 1));
    }
}

int SurfaceModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SurfaceModel::data(const QModelIndex& index, int role) const {
    const Face* face = index.isValid() ? rowFace(editor_.map(), index.row()) : nullptr;
    if (!face) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return QString::fromStdString(face->name);
    return {};
}

Qt::ItemFlags SurfaceModel::flags(const QModelIndex& index) const {
    // The empty space between and below the rows takes drops and the rows themselves do not, so a
    // dragged row lands between two others and not on one.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList SurfaceModel::mimeTypes() const {
    return {rowMime};
}

// Writes the row numbers as text with a space after each, so rows 0 and 2 become "0 2 ". dropRows
// reads this format back, and the two must change together.
QMimeData* SurfaceModel::mimeData(const QModelIndexList& indexes) const {
    auto* data = new QMimeData;
    QByteArray rows;
    for (const QModelIndex& index : indexes)
        rows += QByteArray::number(index.row()) + ' ';
    data->setData(rowMime, rows);
    return data;
}

// Measured from the right edge: 8 of margin, the eye's 16, a gap of 6, then the lock's own 18. In
// a row whose right() is 205 the lock starts at 157 and the eye at 181. Painting, clicks and
// tooltips share both rectangles, so a change here moves all three.
QRect SurfaceDelegate::lockButton(const QRect& row) {
    return {row.right() - 8 - 16 - 6 - 18, row.center().y() - 9, 18, 18};
}

QRect SurfaceDelegate::eyeButton(const QRect& row) {
    return {row.right() - 8 - 16, row.center().y() - 9, 16, 18};
}

QSize SurfaceDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Adds the gap above and below, 54 + 4 = 58. Painting and hit testing take the gap off again
    // with the same adjustment, which leaves a row of 54.
    return {option.rect.width(), rowHeight + 2 * rowGap};
}

void SurfaceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const MapFile& map = editor_.map();
    const Face* shown = rowFace(map, index.row());
    if (!shown) return;
    const Face& face = *shown;
    const QRect row = option.rect.adjusted(0, rowGap, 0, -rowGap);
    const QPalette& palette = option.palette;
    const QColor secondary = palette.color(QPalette::PlaceholderText);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Set before the first drawing call, so a hidden surface fades as a whole, with its highlight
    // and buttons.
    painter->setOpacity(face.visible ? 1.0 : 0.55);
    if (editor_.selected() == face.id) {
        QColor selected = toQColor(Color::accent);
        selected.setAlphaF(0.12f);
        QPainterPath back;
        back.addRoundedRect(QRectF(row).adjusted(4, 0, -4, 0), 9, 9);
        painter->fillPath(back, selected);
    }
    // The drag handle: three short lines.
    int x = row.left() + 8;
    QColor tertiary = secondary;
    tertiary.setAlphaF(0.6f);
    painter->setPen(QPen(tertiary, 1.2));
    for (int i = -1; i <= 1; ++i)
        painter->drawLine(QPointF(x, row.center().y() + i * 3.5), QPointF(x + 9, row.center().y() + i * 3.5));
    x += 9 + 6;
    paintShapeIcon(*painter, QPointF(x, row.center().y() - 13.5), iconPoints(iconOutline(map, face)),
                   rgb(iconTint(face)));
    x += 29 + 6;

    // The name and the source both stop 6 pixels before the lock. In a row from 0 to 205 that is
    // 151, which leaves 93 pixels from 58 before the text is elided.
    const int textRight = lockButton(row).left() - 6;
    QFont name = option.font;
    name.setWeight(QFont::Medium);
    painter->setFont(name);
    painter->setPen(palette.color(QPalette::WindowText));
    const QFontMetrics nameMetrics(name);
    const QRect nameBox(x, row.center().y() - nameMetrics.height() - 1, textRight - x, nameMetrics.height());
    painter->drawText(
        nameBox, Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(QString::fromStdString(face.name), Qt::ElideRight, nameBox.width()));
    QFont caption = option.font;
    // A font sized in points reports a pixel size of -1, and the caption then takes 11. Otherwise
    // it is two less than the row's font but at least 9, so 13 gives 11 and 10 gives 9.
    caption.setPixelSize(std::max(9, option.font.pixelSize() > 0 ? option.font.pixelSize() - 2 : 11));
    painter->setFont(caption);
    painter->setPen(secondary);
    const QFontMetrics captionMetrics(caption);
    const QRect sourceBox(x, row.center().y() + 2, textRight - x, captionMetrics.height());
    painter->drawText(sourceBox, Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(QString::fromStdString(face.sourceName()), Qt::ElideMiddle,
                                                sourceBox.width()));

    const QIcon lock = tintedIcon(face.locked ? "object-locked" : "object-unlocked",
                                  face.locked ? toQColor(Color::accent) : secondary);
    lock.paint(painter, lockButton(row).adjusted(1, 1, -1, -1));
    const QIcon eye = tintedIcon(face.visible ? "view-visible" : "view-hidden", secondary);
    eye.paint(painter, eyeButton(row).adjusted(0, 1, 0, -1));
    painter->restore();
}

bool SurfaceDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    // Acts on the release of the left button; other events return false and stay with the view,
    // which needs them to start a drag.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const Face* face = rowFace(editor_.map(), index.row());
    if (!face) return false;
    // Copied before any edit, because the pointer leads into the map that the calls below may
    // change.
    const Uuid id = face->id;
    const QRect row = option.rect.adjusted(0, rowGap, 0, -rowGap);
    const QPoint at = mouse->position().toPoint();
    // A toggle keeps the selection but drops the handle, edge, points and message, as select does.
    if (lockButton(row).contains(at)) {
        editor_.update(id, [](Face& f) { f.locked = !f.locked; });
        editor_.select(editor_.selected());
    } else if (eyeButton(row).contains(at)) {
        editor_.update(id, [](Face& f) { f.visible = !f.visible; });
        editor_.select(editor_.selected());
    } else {
        editor_.select(id);
    }
    return true;
}

bool SurfaceDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The tooltip depends on which button is under the pointer, with the hint about dragging for
    // the rest of the row. The position and the row's rectangle are both in viewport coordinates,
    // so they compare directly.
    const Face* face = event ? rowFace(editor_.map(), index.row()) : nullptr;
    if (!face) return false;
    const QRect row = option.rect.adjusted(0, rowGap, 0, -rowGap);
    QString tip = QStringLiteral("Drag to reorder. The top surface is in front.");
    if (lockButton(row).contains(event->pos()))
        tip = face->locked ? QStringLiteral("Unlock geometry") : QStringLiteral("Lock geometry");
    else if (eyeButton(row).contains(event->pos()))
        tip = QStringLiteral("Toggle visibility");
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

SurfaceList::SurfaceList(Editor& editor, QWidget* parent) : QListView(parent), editor_(editor) {
    // A view does not take ownership of its model or delegate, so both get the list as their
    // parent and go with it.
    setModel(new SurfaceModel(editor, this));
    setItemDelegate(new SurfaceDelegate(editor, this));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    // Holds because sizeHint gives the same height for each row; a delegate with rows of varying
    // height would have to drop this.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = indexAt(at);
        if (!index.isValid()) return;
        QMenu* menu = contextMenu(index.row());
        // popup returns at once, so the menu must outlive this handler. It deletes itself on
        // closing, as contextMenu arranges.
        menu->popup(viewport()->mapToGlobal(at));
    });
}

QMenu* SurfaceList::contextMenu(int row) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The titles, the enabled states and the rows to move are worked out for the current number of
    // surfaces, so the menu is built anew for each request.
    const auto moves = listMoves(row, int(editor_.map().faces.size()));
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i == 2) menu->addSeparator();
        QAction* item = menu->addAction(QString::fromStdString(moves[i].title));
        item->setEnabled(moves[i].enabled);
        // The move is captured by value since the list of moves ends with this function, long
        // before an entry is chosen.
        connect(item, &QAction::triggered, this,
                [this, move = moves[i]] { editor_.reorderSurfaces(move.from, move.to); });
    }
    return menu;
}

void SurfaceList::dropEvent(QDropEvent* event) {
    if (!dropRows(*event->mimeData(), event->position().toPoint())) return QListView::dropEvent(event);
    // The editor has reordered the document; the rows follow its signal, so the view moves nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

bool SurfaceList::dropRows(const QMimeData& data, QPoint at) {
    const QByteArray dragged = data.data(rowMime);
    const int rows = int(editor_.map().faces.size());
    // A set, so a row named twice counts once and the rows come out in ascending order.
    std::set<int> from;
    for (const QByteArray& row : dragged.split(' ')) {
        bool number = false;
        const int index = row.toInt(&number);
        // Skips the empty piece after the last space, anything that is not a number, and rows the
        // map does not have.
        if (number && index >= 0 && index < rows) from.insert(index);
    }
    if (from.empty()) return false;
    // The list-move convention: the row the dragged ones go in front of; the end is the row count.
    const QModelIndex over = indexAt(at);
    int to = rows;
    // The row's middle decides the side. With three rows, a drop on the upper half of row 1 gives
    // 1, on its lower half 2, and below the last row 3.
    if (over.isValid()) to = at.y() < visualRect(over).center().y() ? over.row() : over.row() + 1;
    editor_.reorderSurfaces(from, to);
    return true;
}

} // namespace velmo
