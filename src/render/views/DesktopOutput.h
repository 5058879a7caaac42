#pragma once
// The desktop side of the projector output: the screens Qt sees, the resolution question, and the
// projector window. It tells the editor about every change of the screens.

#include "editor/OutputHost.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QScreen;
class QWidget;

namespace velmo {

class Editor;
class ProjectorWindow;
class RendererContext;

class DesktopOutput : public QObject, public OutputHost {
    Q_OBJECT
public:
    explicit DesktopOutput(RendererContext& gpu, QObject* parent = nullptr);
    ~DesktopOutput() override;

    // The editor the projector window shows and the screen changes go to; the editor window, whose
    // screen is never a candidate and which keeps the keyboard. Lists the displays again.
    void attach(Editor& editor, QWidget* editorWindow);

    std::vector<Display> displays() override;
    std::optional<std::uint32_t> editorDisplay() override;
    std::uint32_t mainDisplay() override;
    bool askFit(const Display& display) override;
    bool openOutput(const Display& display) override;
    void closeOutput() override;
    std::optional<DisplayRect> outputFrame() override;

    ProjectorWindow* window() const { return window_.get(); }

private:
    void watch(QScreen* screen);
    void screensChanged();

    RendererContext& gpu_;
    Editor* editor_ = nullptr;
    QPointer<QWidget> editorWindow_;
    std::unique_ptr<ProjectorWindow> window_;
};

} // namespace velmo
