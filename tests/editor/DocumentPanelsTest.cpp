// The desktop dialogs, answered by a timer as a user would: the question's text, its buttons in
// their order, and what each answer returns; the file panels' filter and what they hand back.

#include "editor/views/DocumentPanels.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace velmo {
namespace {

// Runs `act` on the modal dialog of type T once it is up.
template<class T, class Act> void whenShown(Act act) {
    // Arm this before the call that opens the dialog: that call blocks, and the timer fires from
    // the dialog's own event loop. While no dialog of type T is active it arms itself again, so a
    // wrong T would leave the dialog unanswered and the test waiting. `act` is copied into the
    // timer, but whatever it captures by reference must live until it has run.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return whenShown<T>(act);
        act(*dialog);
    });
}

// The texts keep the order in which the box reports its buttons, so comparing the list checks the
// order too.
QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    return texts;
}

TEST(DocumentPanels, TheQuestionOffersSaveCancelDiscardAndReturnsTheAnswer) {
    DocumentPanels panels;
    const struct {
        const char* button;
        DocumentHost::Choice answer;
    } cases[] = {{"Save", DocumentHost::Choice::save},
                 {"Cancel", DocumentHost::Choice::cancel},
                 {"Discard", DocumentHost::Choice::discard}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QString text;
        QStringList buttons;
        // The text and buttons are copied out while the box is still up, because the click ends
        // the dialog and lets `askSave` return.
        whenShown<QMessageBox>([&, button = QString(c.button)](QMessageBox& box) {
            text = box.text();
            buttons = buttonTexts(box);
            for (QAbstractButton* b : box.buttons())
                if (b->text() == button) b->click();
        });
        EXPECT_EQ(panels.askSave("Save changes to \u201CShow\u201D?"), c.answer);
        EXPECT_EQ(text, QString::fromUtf8("Save changes to \u201CShow\u201D?"));
        EXPECT_EQ(buttons, (QStringList{"Save", "Cancel", "Discard"}));
    }
    // Escape cancels.
    whenShown<QMessageBox>([](QMessageBox& box) { box.reject(); });
    EXPECT_EQ(panels.askSave("?"), DocumentHost::Choice::cancel);
}

TEST(DocumentPanels, TheSavePanelProposesTheNameAndKeepsTheMapsExtension) {
    DocumentPanels panels;
    const QString folder = QDir::tempPath();
    QStringList filters;
    QString proposed;
    // The proposal is read first, since `selectFile` below replaces the selection it comes from.
    whenShown<QFileDialog>([&](QFileDialog& panel) {
        filters = panel.nameFilters();
        proposed = panel.selectedFiles().value(0);
        panel.setDirectory(folder);
        panel.selectFile(QStringLiteral("Show.txt"));
        // QFileDialog makes `accept` protected while QDialog has it public. The cast gets at it,
        // and as the function is virtual, the file dialog's own version still runs.
        static_cast<QDialog&>(panel).accept();
    });
    const auto chosen = panels.saveLocation("Light Study.velmo", std::nullopt);
    EXPECT_EQ(filters, QStringList{"Velmo Map (*.velmo *.VELMO)"});
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("Light Study.velmo"))) << proposed.toStdString();
    ASSERT_TRUE(chosen);
    // An extension other than the map's is kept and the map's added after it, so "Show.txt"
    // becomes "Show.txt.velmo" and not "Show.velmo".
    EXPECT_EQ(chosen->filename(), "Show.txt.velmo");

    whenShown<QFileDialog>([](QFileDialog& panel) { panel.reject(); });
    EXPECT_EQ(panels.saveLocation("Untitled.velmo", std::nullopt), std::nullopt);
}

// Resolves symbolic links, so that two spellings of one folder compare equal. A path that doesn't
// exist gives an empty string, so use it just for folders that are there.
QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

TEST(DocumentPanels, ThePanelsStartInTheDocumentsFolderElseInTheHome) {
    DocumentPanels panels;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = QFile::encodeName(dir.path()).toStdString();
    // `gone` is never created inside the temporary folder, so the last case has a path to start
    // from but no folder behind it, and must fall back to the home just as having no path does.
    const struct {
        const char* what;
        std::optional<std::filesystem::path> folder;
        QString start;
    } cases[] = {{"the document's folder", folder, dir.path()},
                 {"no file", std::nullopt, QDir::homePath()},
                 {"a folder since removed", folder / "gone", QDir::homePath()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString opened, proposed;
        whenShown<QFileDialog>([&](QFileDialog& panel) {
            opened = panel.directory().absolutePath();
            panel.reject();
        });
        // The panel is rejected in each case, so no location comes back; what counts is the folder
        // noted before that.
        EXPECT_EQ(panels.openLocation(c.folder), std::nullopt);
        EXPECT_EQ(canonical(opened), canonical(c.start));

        // The save panel proposes the map's name there.
        whenShown<QFileDialog>([&](QFileDialog& panel) {
            proposed = panel.selectedFiles().value(0);
            panel.reject();
        });
        EXPECT_EQ(panels.saveLocation("Light Study.velmo", c.folder), std::nullopt);
        EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("Light Study.velmo"));
        // Only the folder part is made canonical, as no file of the proposed name has been written
        // and the whole path could resolve to nothing.
        EXPECT_EQ(canonical(QFileInfo(proposed).path()), canonical(c.start));
    }
}

} // namespace
} // namespace velmo
