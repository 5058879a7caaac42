#pragma once
// The application's look: Qt's Fusion style with a dark palette built from the theme colours.

#include "app/Theme.h"

#include <QColor>
#include <QIcon>

class QApplication;

namespace velmo {

QColor toQColor(const ThemeColor& c);

// A theme icon drawn in one colour: its shape kept, every pixel `colour`; empty when the theme has
// no such icon. Made once per name and colour.
QIcon tintedIcon(const char* name, const QColor& colour);

// Sets the Fusion style and the dark palette on the application.
void applyTheme(QApplication& app);

} // namespace velmo
