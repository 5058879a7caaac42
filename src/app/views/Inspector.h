#pragma once
// The surface inspector: the right-hand column that shows the selected surface and edits it
// through the editor. It owns no document data: on every change the editor signals it reads the
// selected surface again and updates its widgets in place; selecting another surface replaces the
// whole editing block. Panels built elsewhere (particle controls, the preset grid, the globe
// controls, the feature studio) are set through setPanels; the camera and media panels are its own.

#include "support/Uuid.h"

#include <QScrollArea>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace velmo {

class Editor;
class InspectorBlock;

class Inspector : public QScrollArea {
    Q_OBJECT
public:
    // A panel made for a surface; the inspector owns the widget and drops it with the block.
    using PanelMaker = std::function<QWidget*(Editor& editor, const Uuid& face, QWidget* parent)>;
    struct Panels {
        PanelMaker particles;    // the particle controls
        PanelMaker materialGrid; // the background preset grid
        PanelMaker globe;        // the globe controls of a Blue Marble surface
        // Presents the feature studio for the surface over the window.
        std::function<void(QWidget* window, const Uuid& face)> featureStudio;
    };

    explicit Inspector(Editor& editor, QWidget* parent = nullptr);
    ~Inspector() override;

    void setPanels(Panels panels);
    // The editing block of the selected surface, or null while none is selected.
    QWidget* block() const;

private:
    void refresh();

    Editor& editor_;
    Panels panels_;
    QVBoxLayout* column_;
    QLabel* empty_;
    InspectorBlock* block_ = nullptr;
    std::optional<Uuid> shown_;
};

} // namespace velmo
