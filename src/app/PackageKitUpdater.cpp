/*
 * Checks for system updates over D-Bus without blocking, one PackageKit transaction at a time. The
 * constructor asks whether the daemon can be used; checkForUpdates then runs a refresh transaction
 * followed by a listing one. Each goes through startTransaction and runStep, and its signals
 * arrive at package, finished and failed. step_ tells those slots which transaction is speaking,
 * and running_ makes them ignore anything that comes after the check has ended.
 */
#include "app/PackageKitUpdater.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace velmo {
namespace {

constexpr const char* root = "org.freedesktop.PackageKit";
constexpr const char* transactionInterface = "org.freedesktop.PackageKit.Transaction";
// The "none" filter of PackageKit's filter bit field: every available update.
constexpr qulonglong noFilter = 1ull << 1;

} // namespace

PackageKitUpdater::PackageKitUpdater(QDBusConnection bus, QObject* parent)
    : UpdateController(parent), bus_(std::move(bus)) {
    // Without a bus no question is sent, and the availability keeps its initial value.
    if (!bus_.isConnected()) return;
    // Reading a property starts the daemon when the bus can activate it.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QString::fromLatin1(root) << QStringLiteral("Locked");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error reply or a locked daemon both make the updater unavailable. running_ is passed
        // through unchanged because this answer says nothing about a check.
        setState(!reply.isError() && !reply.value().variant().toBool(), running_);
    });
}

void PackageKitUpdater::setState(bool available, bool running) {
    // canCheck() is sampled on both sides of the assignment, so the signal goes out only when the
    // answer really changes. Write both fields through here, or listeners miss the change.
    const bool before = canCheck();
    available_ = available;
    running_ = running;
    if (canCheck() != before) emit canCheckChanged(canCheck());
}

void PackageKitUpdater::checkForUpdates() {
    if (!canCheck()) return;
    // The count belongs to one check and must start at zero, or a second check would add to the
    // first one's total.
    updates_ = 0;
    setState(true, true);
    startTransaction(Step::refresh);
}

void PackageKitUpdater::startTransaction(Step step) {
    step_ = step;
    QDBusMessage create = QDBusMessage::createMethodCall(service, path, QString::fromLatin1(root),
                                                         QStringLiteral("CreateTransaction"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(create), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // deleteLater waits for the event loop, so the watcher can still be read below.
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError())
            failed(0, reply.error().message());
        else
            runStep(reply.value());
    });
}

void PackageKitUpdater::runStep(const QDBusObjectPath& transaction) {
    transaction_ = transaction.path();
    const QString from = QString::fromLatin1(service), on = QString::fromLatin1(transactionInterface);
    // The signals are connected before the method is called; otherwise a quick transaction could
    // report packages or finish unheard.
    bus_.connect(from, transaction_, on, QStringLiteral("Package"), this,
                 SLOT(package(uint, QString, QString)));
    bus_.connect(from, transaction_, on, QStringLiteral("Finished"), this, SLOT(finished(uint, uint)));
    bus_.connect(from, transaction_, on, QStringLiteral("ErrorCode"), this, SLOT(failed(uint, QString)));
    QDBusMessage call =
        step_ == Step::refresh
            ? QDBusMessage::createMethodCall(from, transaction_, on, QStringLiteral("RefreshCache"))
            : QDBusMessage::createMethodCall(from, transaction_, on, QStringLiteral("GetUpdates"));
    // The two methods take different arguments: RefreshCache a boolean that would force the
    // refresh, GetUpdates a 64-bit filter.
    if (step_ == Step::refresh)
        call << false;
    else
        call << noFilter;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        // Only an error matters here. A successful reply carries no result, as packages and
        // completion arrive as signals. If ErrorCode was handled first, failed() returns at once
        // and the user gets one message.
        if (reply->isError()) failed(0, reply->error().message());
    });
}

void PackageKitUpdater::package(uint, const QString&, const QString&) {
    // Counts packages only while listing; any reported during the refresh are not pending updates.
    if (step_ == Step::list) ++updates_;
}

void PackageKitUpdater::finished(uint, uint) {
    if (!running_) return;
    // Released before the next step starts, because runStep overwrites transaction_ and the old
    // path is needed to disconnect.
    release();
    if (step_ == Step::refresh)
        startTransaction(Step::list);
    else if (updates_ == 0)
        finish(QStringLiteral("Your software is up to date."));
    else
        finish(QStringLiteral("Software updates are available (%1). Install them with the system's software "
                              "updater.")
                   .arg(updates_));
}

void PackageKitUpdater::failed(uint, const QString& details) {
    if (!running_) return;
    release();
    finish(QStringLiteral("The software updates couldn't be checked: %1").arg(details));
}

void PackageKitUpdater::release() {
    // The path is empty when CreateTransaction itself failed, and after an earlier release, so
    // there is nothing to disconnect.
    if (transaction_.isEmpty()) return;
    const QString from = QString::fromLatin1(service), on = QString::fromLatin1(transactionInterface);
    // The arguments must mirror those in runStep exactly, since Qt finds the connection by
    // matching them.
    bus_.disconnect(from, transaction_, on, QStringLiteral("Package"), this,
                    SLOT(package(uint, QString, QString)));
    bus_.disconnect(from, transaction_, on, QStringLiteral("Finished"), this, SLOT(finished(uint, uint)));
    bus_.disconnect(from, transaction_, on, QStringLiteral("ErrorCode"), this, SLOT(failed(uint, QString)));
    transaction_.clear();
}

void PackageKitUpdater::finish(const QString& text) {
    // The state is reset before the text is sent, so a receiver of checked() already sees the
    // check as over. Availability stays as it was, even after a failure.
    setState(available_, false);
    emit checked(text);
}

} // namespace velmo
