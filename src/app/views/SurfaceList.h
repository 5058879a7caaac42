#pragma once
// The surface list: one row per surface, the front surface first, each with its drag handle, shape
// icon, name and source, lock and visibility buttons. Rows are painted from the editor's document,
// so an edit refreshes them in place; only a change of the surfaces themselves resets the rows.
// Dragging a row reorders the surfaces; the context menu moves one.

#include "document/Vec2.h"
#include "support/Uuid.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

class QPainter;

namespace velmo {

class Editor;

// A surface's outline drawn into a 29 × 27 box at `origin`: filled at 0.18 and stroked in `tint`.
void paintShapeIcon(QPainter& painter, QPointF origin, const std::vector<Vec2>& points, const QColor& tint);

class SurfaceModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SurfaceModel(Editor& editor, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    void refresh();
    Editor& editor_;
    std::vector<Uuid> rows_; // the surfaces shown, row by row
};

class SurfaceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SurfaceDelegate(Editor& editor, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), editor_(editor) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the lock and visibility buttons of a row lie.
    static QRect lockButton(const QRect& row);
    static QRect eyeButton(const QRect& row);

private:
    Editor& editor_;
};

class SurfaceList : public QListView {
    Q_OBJECT
public:
    explicit SurfaceList(Editor& editor, QWidget* parent = nullptr);
    // The context menu of a row, as it opens at the row.
    QMenu* contextMenu(int row);
    // A drop of dragged rows at a point of the viewport: reorders the surfaces; false when the data
    // holds no rows of this list.
    bool dropRows(const QMimeData& data, QPoint at);

protected:
    void dropEvent(QDropEvent* event) override;

private:
    Editor& editor_;
};

} // namespace velmo
