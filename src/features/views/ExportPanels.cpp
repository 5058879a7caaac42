/*
 * Implements the export's desktop questions with Qt's modal dialogs, which block the caller until
 * the user answers.
 */
#include "features/views/ExportPanels.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace velmo {

std::optional<std::filesystem::path> ExportPanels::pngLocation(const std::string& name) {
    QFileDialog panel(parent_);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setMimeTypeFilters({QStringLiteral("image/png")});
    // Added when the user types a name without a suffix: "Star" becomes "Star.png".
    panel.setDefaultSuffix(QStringLiteral("png"));
    panel.setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    panel.selectFile(QString::fromStdString(name));
    // The list is checked as well, because `constFirst` needs at least one entry.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(panel.selectedFiles().constFirst().toStdString());
}

void ExportPanels::presentError(const std::string& message) {
    QMessageBox::warning(parent_, QStringLiteral("Velmo"), QString::fromStdString(message));
}

} // namespace velmo
