// The PackageKit backend against a stand-in daemon on a private message bus.
#include "app/PackageKitUpdater.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo {
namespace {

// One transaction: refreshing finishes at once; listing reports `updates` packages, then finishes.
class FakeTransaction : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit.Transaction")
public:
    // Both settings are fixed when the transaction is made, so later changes to the daemon affect
    // only the transactions that follow.
    FakeTransaction(int updates, bool fail, QObject* parent)
        : QObject(parent), updates_(updates), fail_(fail) {}
public slots:
    void RefreshCache(bool) {
        // The end is queued so that the method call returns first. Otherwise the client could
        // receive the closing signal before the reply to its own call.
        QMetaObject::invokeMethod(
            this, [this] { end(); }, Qt::QueuedConnection);
    }
    void GetUpdates(qulonglong) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Each package gets its own version and so its own id. With three updates they are
                // 1.0, 1.1 and 1.2.
                for (int i = 0; i < updates_; ++i)
                    emit Package(1, QStringLiteral("tool;1.%1;amd64;debian").arg(i),
                                 QStringLiteral("A tool"));
                end();
            },
            Qt::QueuedConnection);
    }
signals:
    // These signals go out on the bus as they are declared, so their names and argument types have
    // to match what the updater listens for.
    void Package(uint info, const QString& id, const QString& summary);
    void Finished(uint exit, uint runtime);
    void ErrorCode(uint code, const QString& details);

private:
    // A transaction ends with exactly one signal, an error or a finish, never both. With fail set,
    // the refresh already ends in the error.
    void end() {
        if (fail_)
            emit ErrorCode(3, QStringLiteral("no network"));
        else
            emit Finished(1, 5);
    }
    int updates_;
    bool fail_;
};

// Stands in for the service's main object. The tests set its public fields, and each call to
// CreateTransaction reads them again.
class FakeDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit")
    Q_PROPERTY(bool Locked READ locked)
public:
    FakeDaemon(QDBusConnection bus, QObject* parent = nullptr) : QObject(parent), bus_(std::move(bus)) {}
    bool locked() const { return lockedState; }
    bool lockedState = false;
    int updates = 0;
    bool fail = false;
public slots:
    QDBusObjectPath CreateTransaction() {
        // The counter gives each transaction a path of its own: /1_fake, then /2_fake. Finished
        // transactions stay registered, so a reused path would clash with them.
        const QString path = QStringLiteral("/%1_fake").arg(++made_);
        auto* transaction = new FakeTransaction(updates, fail, this);
        // The object has to be on the bus before its path is returned, because the client may call
        // it as soon as it has the path.
        bus_.registerObject(path, transaction,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection bus_;
    int made_ = 0;
};

// A private session bus for the test program, stopped with it.
struct PrivateBus {
    QProcess daemon;
    QString address;
    PrivateBus() {
        // Without forking, the process started here is the bus itself, so terminating it in the
        // destructor really stops it. The address it prints is what the connections need.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address")});
        // If the program is missing or prints nothing within five seconds, the address stays empty
        // and the tests are skipped.
        if (daemon.waitForReadyRead(5000)) address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon.terminate();
        daemon.waitForFinished(2000);
    }
};

struct PackageKit : ::testing::Test {
    static void SetUpTestSuite() {
        // QCoreApplication keeps references to argc and argv, so they are static and outlive this
        // function.
        static int argc = 1;
        static char name[] = "app_updater_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        bus = new PrivateBus;
    }
    static void TearDownTestSuite() { delete bus; }
    void SetUp() override {
        // Skipping leaves SetUp before the connections exist, which is why TearDown checks the
        // server first.
        if (bus->address.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
        // Qt keeps bus connections by name for the whole process. The test's name in the tag gives
        // each test new ones.
        const QString tag =
            QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        server =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus->address, tag + "-server"));
        // The updater gets a connection of its own, so its calls really cross the bus as they
        // would with a separate daemon.
        client =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus->address, tag + "-client"));
        ASSERT_TRUE(server->isConnected() && client->isConnected());
        daemon = std::make_unique<FakeDaemon>(*server);
    }
    void TearDown() override {
        if (server) {
            // The name is given up so that the next test starts with no daemon on the shared bus.
            server->unregisterService(PackageKitUpdater::service);
            QDBusConnection::disconnectFromBus(server->name());
            QDBusConnection::disconnectFromBus(client->name());
        }
    }
    // Puts the fake on the bus. The object is registered before the service name, so a client that
    // reacts to the name finds it ready.
    void serve() {
        ASSERT_TRUE(
            server->registerObject(PackageKitUpdater::path, daemon.get(),
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(server->registerService(PackageKitUpdater::service));
    }

    static inline PrivateBus* bus = nullptr;
    std::unique_ptr<QDBusConnection> server, client;
    std::unique_ptr<FakeDaemon> daemon;
};

TEST_F(PackageKit, WithNoDaemonNoCheckCanStart) {
    PackageKitUpdater updater(*client);
    // The updater asks over the bus and the answers arrive through the event loop, so it gets time
    // to reach a wrong conclusion before the check.
    QTest::qWait(300);
    EXPECT_FALSE(updater.canCheck());
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheck());
}

TEST_F(PackageKit, ALockedDaemonRefusesChecks) {
    // The lock is set before the daemon appears, since the fake sends no signal when the property
    // changes.
    daemon->lockedState = true;
    serve();
    PackageKitUpdater updater(*client);
    QTest::qWait(300);
    EXPECT_FALSE(updater.canCheck());
}

TEST_F(PackageKit, RefreshesThenCountsTheUpdates) {
    daemon->updates = 3;
    serve();
    PackageKitUpdater updater(*client);
    QSignalSpy can(&updater, &UpdateController::canCheckChanged);
    // The updater may not start a check until it has found the daemon, so the test waits for that
    // change first.
    ASSERT_TRUE(can.wait(3000));
    EXPECT_TRUE(updater.canCheck());

    QSignalSpy checked(&updater, &UpdateController::checked);
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheck()); // one check at a time
    ASSERT_TRUE(checked.wait(3000));
    EXPECT_EQ(checked.at(0).at(0).toString().toStdString(),
              "Software updates are available (3). Install them with the system's software updater.");
    EXPECT_TRUE(updater.canCheck());

    // The running daemon is changed between two checks, so the second result has to come from a
    // new query and not from the first count.
    daemon->updates = 0;
    updater.checkForUpdates();
    ASSERT_TRUE(checked.wait(3000));
    // The spy keeps the earlier result, so the second message is at index 1.
    EXPECT_EQ(checked.at(1).at(0).toString().toStdString(), "Your software is up to date.");
}

TEST_F(PackageKit, AFailedCheckSaysWhyAndAllowsAnother) {
    daemon->fail = true;
    serve();
    PackageKitUpdater updater(*client);
    QSignalSpy can(&updater, &UpdateController::canCheckChanged);
    ASSERT_TRUE(can.wait(3000));
    QSignalSpy checked(&updater, &UpdateController::checked);
    updater.checkForUpdates();
    ASSERT_TRUE(checked.wait(3000));
    // The text after the colon is the detail that the transaction sent with its error.
    EXPECT_EQ(checked.at(0).at(0).toString().toStdString(),
              "The software updates couldn't be checked: no network");
    // A failure also has to end the check, or the updater would stay busy and refuse each later
    // attempt.
    EXPECT_TRUE(updater.canCheck());
}

} // namespace
} // namespace velmo

#include "PackageKitUpdaterTest.moc"
