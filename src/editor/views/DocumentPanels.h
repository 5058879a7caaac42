#pragma once
// The desktop side of opening and saving: Qt's file dialogs for map documents, the unsaved-changes
// question and error boxes, each modal over the editor window.

#include "editor/DocumentHost.h"

#include <QPointer>
#include <QWidget>

namespace velmo {

class DocumentPanels : public DocumentHost {
public:
    // Panels and questions open over `window` (none: free-standing).
    explicit DocumentPanels(QWidget* window = nullptr) : window_(window) {}
    void setWindow(QWidget* window) { window_ = window; }

    // The dialogs' file filter.
    static const QString filter;

    std::optional<std::filesystem::path>
    saveLocation(const std::string& name, const std::optional<std::filesystem::path>& folder) override;
    std::optional<std::filesystem::path>
    openLocation(const std::optional<std::filesystem::path>& folder) override;
    Choice askSave(const std::string& text) override;
    void presentError(const std::string& message) override;

private:
    QPointer<QWidget> window_;
};

} // namespace velmo
