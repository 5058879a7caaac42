#pragma once
// The one editor window: the header (wordmark, document menu, camera status, Scan, the display
// menu and the output controls), the surface list with the sound panel and the status footer, the
// centre column (undo and redo, Map / Play, Grid, the stage with the live preview, the tools and
// the hint line) and the inspector column. It holds no document state: every control shows the
// editor's state, refreshed in place from its signals, and calls its operations.

#include <QMainWindow>
#include <functional>

class QLabel;
class QListView;
class QToolButton;
class QVBoxLayout;

namespace velmo {

class Editor;
class RendererContext;
class SurfaceView;
class Stage;

class Workspace : public QMainWindow {
    Q_OBJECT
public:
    Workspace(Editor& editor, RendererContext& gpu, QWidget* parent = nullptr);

    SurfaceView& preview();
    QListView& surfaceList() { return *list_; }
    QLabel& hintLine() { return *hint_; }

    // Places for the panels built elsewhere. The inspector fills the right-hand column, 268 wide
    // (the window owns the widget); the scan sheet is what the Scan button presents, modally over
    // this window; until one is set the button is disabled.
    void setInspector(QWidget* inspector);
    void setScanSheet(std::function<void(QWidget* window)> present);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSurfaceColumn();
    QWidget* makeCentre(RendererContext& gpu);
    void refreshDisplays();
    void refreshOutput();
    void refreshDocument();
    void refreshTools();
    void refreshFooter();

    Editor& editor_;
    std::function<void(QWidget*)> scanSheet_;
    QToolButton* document_ = nullptr;
    QToolButton* scan_ = nullptr;
    QToolButton* displayMenu_ = nullptr;
    QToolButton* output_ = nullptr;
    QToolButton* blackout_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* statusDot_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* canvas_ = nullptr;
    QToolButton* undo_ = nullptr;
    QToolButton* redo_ = nullptr;
    QToolButton* map_ = nullptr;
    QToolButton* play_ = nullptr;
    QToolButton* grid_ = nullptr;
    std::vector<QToolButton*> tools_;
    QToolButton* snap_ = nullptr;
    QToolButton* adjoining_ = nullptr;
    QToolButton* finish_ = nullptr;
    QToolButton* done_ = nullptr;
    Stage* stage_ = nullptr;
    QLabel* hint_ = nullptr;
    QVBoxLayout* inspectorColumn_ = nullptr;
    QWidget* inspector_ = nullptr;
};

} // namespace velmo
