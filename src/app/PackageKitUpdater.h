#pragma once
// Update checks through PackageKit on the system bus: the package cache is refreshed, then the
// available updates are counted. With no PackageKit answering, no check can start.

#include "app/UpdateController.h"

#include <QDBusConnection>
#include <QDBusObjectPath>

namespace velmo {

class PackageKitUpdater : public UpdateController {
    Q_OBJECT
public:
    // Asks the bus at once whether PackageKit answers; `bus` is the system bus but in tests.
    explicit PackageKitUpdater(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    bool canCheck() const override { return available_ && !running_; }
    void checkForUpdates() override;

    static constexpr const char* service = "org.freedesktop.PackageKit";
    static constexpr const char* path = "/org/freedesktop/PackageKit";

private slots:
    // Signals of the transaction under way.
    void package(uint info, const QString& id, const QString& summary);
    void finished(uint exit, uint runtime);
    void failed(uint code, const QString& details);

private:
    enum class Step { refresh, list };
    void setState(bool available, bool running);
    void startTransaction(Step step);
    void runStep(const QDBusObjectPath& transaction);
    // Stops listening to the transaction under way.
    void release();
    void finish(const QString& text);

    QDBusConnection bus_;
    bool available_ = false;
    bool running_ = false;
    Step step_ = Step::refresh;
    QString transaction_;
    int updates_ = 0;
};

} // namespace velmo
