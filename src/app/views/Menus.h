#pragma once
// The menu bar: one table of commands (menu, text, shortcut, enabled rule, action), turned into
// actions whose enabled state follows the editor at once, so a shortcut never runs a command its
// menu would show disabled.

#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QMenuBar;
class QWidget;

namespace velmo {

class Editor;
class ExportHost;
class UpdateController;

struct MenuCommand {
    QString menu;
    QString text; // empty: a divider
    QKeySequence shortcut;
    std::function<bool()> enabled; // empty: always
    std::function<void()> run;
};

// What the commands act on besides the editor.
struct MenuServices {
    UpdateController* updater = nullptr; // none: "Check for Updates…" stays disabled
    ExportHost* exports = nullptr;
    std::function<bool()> makeCurrent; // the renderer's context, for the effect frame
    QWidget* window = nullptr;         // closed by "Quit"; parent of the about box
};

// Every command in menu order.
std::vector<MenuCommand> menuCommands(Editor& editor, const MenuServices& services);

// Fills the bar from the table; the actions' enabled states follow the editor's and the updater's
// signals for as long as the bar lives.
void installMenus(QMenuBar& bar, Editor& editor, const MenuServices& services);

} // namespace velmo
