#pragma once
// The preset grid's widget: one tile per particle preset or background over its rules, each tile
// the preset's preview (when the editor's preview cache has one) over its name, outlined in the
// accent colour while chosen. A tap applies the preset as one undo step and leaves the test grid.
// It updates in place on the editor's changes; a change of library rebuilds the tiles and asks the
// editor to render the previews it lacks, a run the grid stops when it goes.

#include "document/Kinds.h"
#include "support/Uuid.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;

namespace velmo {

class Editor;
struct Face;
class MaterialTileButton;

class MaterialGridView : public QWidget {
    Q_OBJECT
public:
    MaterialGridView(Editor& editor, const Uuid& face, QWidget* parent = nullptr);
    ~MaterialGridView() override;

private:
    void refresh();
    void build(const Face& face);
    void loadPreviews(); // the tiles' pictures from the editor's preview cache

    Editor& editor_;
    Uuid id_;
    QGridLayout* grid_;
    std::vector<MaterialTileButton*> tiles_;
    std::vector<std::string> keys_;          // each tile's key in the editor's preview cache
    std::vector<QImage> images_;             // and its picture, copied once it arrives
    std::optional<MaterialLibrary> library_; // the library the tiles were made for
    bool particles_ = false;
    std::uint64_t previews_ = 0; // the editor's preview run for these tiles
};

} // namespace velmo
