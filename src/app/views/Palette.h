#pragma once
// The application's look: Qt's Fusion style with a dark palette built from the theme colours.

#include "app/Theme.h"

#include <QColor>

class QApplication;

namespace velmo {

QColor toQColor(const ThemeColor& c);

// Sets the Fusion style and the dark palette on the application.
void applyTheme(QApplication& app);

} // namespace velmo
