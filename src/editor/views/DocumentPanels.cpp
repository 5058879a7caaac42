/*
 * Turns Qt's modal dialogs into the answers the DocumentHost interface asks for. File paths cross
 * between QString and std::filesystem through localPath and startFolder, and a dismissed dialog
 * comes back as no path or as Choice::cancel. Each dialog takes window_ as its parent; that is a
 * QPointer, so once the window is destroyed the parent is null and the dialog stands alone.
 */
#include "editor/views/DocumentPanels.h"

#include "editor/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace velmo {
namespace {

// Goes through Qt's file name encoding, the same one decodeName undoes in startFolder, so a folder
// survives the round trip between the two string types.
std::filesystem::path localPath(const QString& file) {
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

// The folder a panel starts in: the document's folder while it still exists, else the user's
// home, never the folder the program happened to be started from.
QString startFolder(const std::optional<std::filesystem::path>& folder) {
    if (folder) {
        const QString path = QFile::decodeName(folder->c_str());
        if (QFileInfo(path).isDir()) return path;
    }
    return QDir::homePath();
}

} // namespace

const QString DocumentPanels::filter = QStringLiteral("Velmo Map (*.velmo *.VELMO)");

std::optional<std::filesystem::path>
DocumentPanels::saveLocation(const std::string& name, const std::optional<std::filesystem::path>& folder) {
    QFileDialog panel(window_, QString(), QDir(startFolder(folder)).filePath(QString::fromStdString(name)),
                      filter);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setDefaultSuffix(QStringLiteral("velmo"));
    // A dismissed panel gives no path, and the emptiness test keeps front() off an empty list.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
    // Only map documents are written: a name given another extension gets the map's as well.
    std::filesystem::path file = localPath(panel.selectedFiles().front());
    // Appends rather than replaces: "show.txt" becomes "show.txt.velmo". A bare "show" has
    // normally got its suffix from the panel already.
    if (!isMapDocument(file)) file += ".velmo";
    return file;
}

std::optional<std::filesystem::path>
DocumentPanels::openLocation(const std::optional<std::filesystem::path>& folder) {
    const QString file = QFileDialog::getOpenFileName(window_, QString(), startFolder(folder), filter);
    if (file.isEmpty()) return std::nullopt;
    return localPath(file);
}

DocumentHost::Choice DocumentPanels::askSave(const std::string& text) {
    QMessageBox question(window_);
    question.setIcon(QMessageBox::Warning);
    question.setText(QString::fromStdString(text));
    QPushButton* save = question.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* discard = question.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    question.setDefaultButton(save);
    // Pressing Escape or closing the box counts as Cancel, so dismissing the question can't
    // discard the document. Whatever isn't Save or Discard falls through to the cancel at the end.
    question.setEscapeButton(cancel);
    question.exec();
    if (question.clickedButton() == save) return Choice::save;
    if (question.clickedButton() == discard) return Choice::discard;
    return Choice::cancel;
}

void DocumentPanels::presentError(const std::string& message) {
    QMessageBox error(window_);
    error.setIcon(QMessageBox::Critical);
    error.setText(QString::fromStdString(message));
    error.addButton(QMessageBox::Ok);
    error.exec();
}

} // namespace velmo
