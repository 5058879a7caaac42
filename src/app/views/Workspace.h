#pragma once
// The one editor window.

#include <QMainWindow>

namespace velmo {

class Workspace : public QMainWindow {
    Q_OBJECT
public:
    explicit Workspace(QWidget* parent = nullptr);
};

} // namespace velmo
