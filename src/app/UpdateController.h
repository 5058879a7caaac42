#pragma once
// Software updates behind "Check for Updates…": a controller that says whether a check can start
// now, starts one, and tells what it found. The desktop's backend is PackageKit; tests use a fake.

#include <QObject>
#include <QString>

namespace velmo {

class UpdateController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether a check can start now; canCheckChanged follows every change.
    virtual bool canCheck() const = 0;
    // Starts a check; nothing while none can start.
    virtual void checkForUpdates() = 0;

signals:
    void canCheckChanged(bool canCheck);
    // A check ended; `text` says what it found, for the user.
    void checked(const QString& text);
};

} // namespace velmo
