#pragma once
// The application's look: Qt's Fusion style with a dark palette built from the theme colours, and
// the pieces of it the panels share: the secondary text colour, the hairline, thumbnails as QImages.

#include "app/Theme.h"

#include <QColor>
#include <QIcon>
#include <QImage>

class QApplication;
class QFrame;
class QLabel;
class QWidget;

namespace velmo {

QColor toQColor(const ThemeColor& c);

struct Image;

// The dim white of secondary text: values, notes, captions.
QColor secondaryText();

// The hairline between groups of a panel's rows: across, or up (`length` high, else the full
// height) when `vertical`.
QFrame* divider(QWidget* parent, bool vertical = false, int length = 0);

// A label in the secondary colour, in the system's fixed-width font when `fixed`.
QLabel* valueLabel(QWidget* parent, bool fixed, const QString& text = {});

// A copy of a premultiplied RGBA image; null for an empty one.
QImage toQImage(const Image& image);

// A theme icon drawn in one colour: its shape kept, every pixel `colour`; empty when the theme has
// no such icon. Made once per name and colour.
QIcon tintedIcon(const char* name, const QColor& colour);

// Sets the Fusion style and the dark palette on the application.
void applyTheme(QApplication& app);

} // namespace velmo
