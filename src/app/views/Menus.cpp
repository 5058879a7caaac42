/*
 * Describes the menu bar as a flat table of commands and turns that table into Qt menus and
 * actions. menuCommands binds each row to the editor and the services through lambdas;
 * installMenus walks the rows in order, opens a menu when the menu name changes and moves the
 * callbacks into the actions. Rows with an enabled rule are also gathered in a shared list, which
 * is evaluated once at the end and again on each connected editor or updater signal.
 */
#include "app/views/Menus.h"

#include "app/Commands.h"
#include "app/UpdateController.h"
#include "editor/Editor.h"
#include "features/SurfaceExport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QWidget>

namespace velmo {

// The lambdas hold plain pointers to the editor, window, updater and export host, so these must
// outlive the returned commands and any action made from them.
std::vector<MenuCommand> menuCommands(Editor& editor, const MenuServices& services) {
    Editor* e = &editor;
    // Builds the callback for both export rows: false exports the surface mask, true the effect
    // frame. services is captured by value, so makeCurrent stays callable after the caller's
    // struct is gone.
    auto exportSurfaceCommand = [e, services](bool guide) {
        return [e, services, guide] {
            // Without an export host the command does nothing.
            if (services.exports) exportSurface(*e, guide, *services.exports, services.makeCurrent);
        };
    };
    const QString file = QStringLiteral("&File"), edit = QStringLiteral("&Edit"),
                  projection = QStringLiteral("&Projection"), help = QStringLiteral("&Help");
    UpdateController* updater = services.updater;
    QWidget* window = services.window;
    return {
        {file, QStringLiteral("New Map"), QKeySequence(Qt::CTRL | Qt::Key_N), {}, [e] { newMap(*e); }},
        {file, QStringLiteral("Open…"), QKeySequence(Qt::CTRL | Qt::Key_O), {}, [e] { e->open(); }},
        {file, QStringLiteral("Open Light Study"), {}, {}, [e] { openLightStudy(*e); }},
        {file, QStringLiteral("Open Particle Playground"), {}, {}, [e] { openParticlePlayground(*e); }},
        {file, {}, {}, {}, {}},
        {file, QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), {}, [e] { e->save(false); }},
        {file,
         QStringLiteral("Save As…"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         {},
         [e] { e->save(true); }},
        {file, {}, {}, {}, {}},
        {file,
         QStringLiteral("Export Surface Mask…"),
         {},
         [e] { return canExportMask(*e); },
         exportSurfaceCommand(false)},
        {file,
         QStringLiteral("Export Effect Frame…"),
         {},
         [e] { return canExportEffect(*e); },
         exportSurfaceCommand(true)},
        {file, {}, {}, {}, {}},
        {file,
         QStringLiteral("Quit"),
         QKeySequence(Qt::CTRL | Qt::Key_Q),
         {},
         [window] {
             // Closing the window sends it a close event, so the window can still refuse to quit.
             if (window) window->close();
         }},
        {edit, QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [e] { return e->canUndo(); },
         [e] { e->undo(false); }},
        {edit, QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
         [e] { return e->canRedo(); }, [e] { e->undo(true); }},
        {projection,
         QStringLiteral("Draw Surface"),
         QKeySequence(Qt::CTRL | Qt::Key_D),
         {},
         [e] { e->setTool(Tool::draw); }},
        {projection,
         QStringLiteral("Add Full Frame"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
         {},
         [e] { e->addFullFrame(); }},
        {projection,
         QStringLiteral("Map / Play"),
         QKeySequence(Qt::CTRL | Qt::Key_Return),
         {},
         [e] { toggleMapPlay(*e); }},
        {projection, QStringLiteral("Hide Output"), QKeySequence(Qt::CTRL | Qt::Key_B),
         [e] { return canHideOutput(*e); }, [e] { hideOutput(*e); }},
        {projection,
         QStringLiteral("Stop Output"),
         QKeySequence(Qt::CTRL | Qt::Key_Period),
         {},
         [e] { e->stopOutput(); }},
        {help,
         QStringLiteral("About Velmo"),
         {},
         {},
         [window] {
             QMessageBox::about(window, QStringLiteral("About Velmo"),
                                QStringLiteral("<b>Velmo</b><br>Projection mapping for the desktop."));
         }},
        {help,
         QStringLiteral("Check for Updates…"),
         {},
         [updater] { return updater && updater->canCheck(); },
         [updater] {
             // The enabled rule covers a missing updater as well; this test keeps the callback
             // valid when it is run directly.
             if (updater) updater->checkForUpdates();
         }},
    };
}

void installMenus(QMenuBar& bar, Editor& editor, const MenuServices& services) {
    struct Live {
        QAction* action;
        std::function<bool()> enabled;
    };
    // Shared ownership keeps the list alive after this function returns, since each connection
    // below stores its own copy of refresh.
    auto live = std::make_shared<std::vector<Live>>();
    QMenu* menu = nullptr;
    for (MenuCommand& command : menuCommands(editor, services)) {
        // Compares with the latest menu only, so the rows of one menu must be adjacent; a row
        // placed after another menu's rows would open a second menu of the same name.
        if (!menu || menu->title() != command.menu) menu = bar.addMenu(command.menu);
        if (command.text.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(command.text);
        action->setShortcut(command.shortcut);
        // The callbacks can be moved out because the table is a temporary that lives just as long
        // as the loop. With the action as context, the connection ends when the action is
        // destroyed.
        QObject::connect(action, &QAction::triggered, action, [run = std::move(command.run)] { run(); });
        // Actions without a rule stay out of the list and keep Qt's default enabled state.
        if (command.enabled) live->push_back({action, std::move(command.enabled)});
    }
    auto refresh = [live] {
        for (const Live& item : *live)
            item.action->setEnabled(item.enabled());
    };
    // A rule that comes to depend on other editor state needs its signal added here, or its action
    // keeps a stale state. The bar is the context object, so the connections end with it.
    for (auto changed : {&Editor::mapChanged, &Editor::selectedChanged, &Editor::historyChanged,
                         &Editor::draftChanged, &Editor::projectingChanged, &Editor::blackoutChanged})
        QObject::connect(&editor, changed, &bar, refresh);
    if (services.updater)
        QObject::connect(services.updater, &UpdateController::canCheckChanged, &bar, refresh);
    // Sets the starting states, as no signal need have fired yet.
    refresh();
}

} // namespace velmo
