// The session bus as the application finds it before Qt starts: its address read as libdbus reads it, and a real
// bus (a private dbus-daemon) asked whether it answers, running, stopped, and gone.
#include "vcl/SessionBusAddress.h"
#include "vcl/SessionBusProbe.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstddef>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// QTest carries table values as QVariant, so the vector type must be known to the meta-type system
// before addColumn and QFETCH below can use it. The macro specialises a Qt template and has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// Each socket as "path:/x" or "abstract:x", and each other transport as "other".
std::vector<std::string> described(const std::vector<std::optional<vcl::BusSocket>>& sockets)
{
    std::vector<std::string> descriptions;
    for (const std::optional<vcl::BusSocket>& socket : sockets) {
        if (!socket) {
            descriptions.push_back("other");
            continue;
        }
        const char* name = socket->address.sun_path;
        // The bytes of sun_path that count as the name. Either form has one extra byte, a closing
        // NUL for a path and a leading NUL for an abstract name: "/x" gives 3, of which the two
        // after "path:" are printed.
        const std::size_t length = socket->length - offsetof(sockaddr_un, sun_path);
        descriptions.push_back(name[0] == '\0' ? "abstract:" + std::string(name + 1, length - 1)
                                               : "path:" + std::string(name, length - 1));
        // The line above drops the last byte as the NUL. If it is something else, the mark makes
        // the comparison fail instead of hiding a cut name.
        if (name[0] != '\0' && name[length - 1] != '\0')
            descriptions.back() += " (not terminated)";
    }
    return descriptions;
}

// A private session bus, as the desktop tests start one.
class PrivateBus {
public:
    PrivateBus()
    {
        // With --nofork the process started here stays the bus itself, so its processId is the one
        // that stop() and resume() must signal.
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address")});
        // On a timeout the address stays empty, which is why each test checks it before using the
        // bus.
        if (daemon_.waitForReadyRead(10'000))
            address_ = daemon_.readLine().trimmed();
    }
    ~PrivateBus()
    {
        // A stopped process does not act on SIGTERM until it is continued, so without this the
        // wait below would run its full five seconds.
        resume();
        daemon_.terminate();
        daemon_.waitForFinished(5'000);
    }
    QByteArray address() const { return address_; }
    // The kernel still accepts connections on a stopped daemon's listening socket, so a client can
    // connect but gets no reply.
    void stop() { ::kill(pid_t(daemon_.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(daemon_.processId()), SIGCONT); }

private:
    QProcess daemon_;
    QByteArray address_;
};

}  // namespace

class TestSessionBus : public QObject {
    Q_OBJECT

private slots:
    void addressesAreReadAsLibdbusReadsThem_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<std::vector<std::string>>("sockets");
        QTest::newRow("path") << "unix:path=/tmp/dbus-x,guid=0123" << std::vector<std::string>{"path:/tmp/dbus-x"};
        QTest::newRow("abstract") << "unix:abstract=/tmp/dbus-y" << std::vector<std::string>{"abstract:/tmp/dbus-y"};
        QTest::newRow("escaped") << "unix:path=/tmp/a%20b%2c" << std::vector<std::string>{"path:/tmp/a b,"};
        // The transport that is not a unix socket keeps its place in the order, and the closing
        // ";" adds no entry.
        QTest::newRow("in turn") << "tcp:host=localhost,port=1;unix:path=/x;"
                                 << std::vector<std::string>{"other", "path:/x"};
        QTest::newRow("autolaunch") << "autolaunch:" << std::vector<std::string>{"other"};
        QTest::newRow("a server's entry passed over")
            << "unix:tmpdir=/tmp;unix:path=/x" << std::vector<std::string>{"path:/x"};
        QTest::newRow("both names passed over") << "unix:path=/a,abstract=b" << std::vector<std::string>{};
        // The slash makes the path one character longer than sun_path, so it cannot fit even
        // without its NUL.
        QTest::newRow("too long passed over")
            << "unix:path=/" + QString(sizeof(sockaddr_un::sun_path), QLatin1Char('a')) + ";unix:path=/x"
            << std::vector<std::string>{"path:/x"};
        // A malformed entry voids the whole address, including the good one before it, unlike the
        // entries above that are merely passed over.
        QTest::newRow("broken escape") << "unix:path=/x;unix:path=/a%zz" << std::vector<std::string>{};
        QTest::newRow("no colon") << "unix:path=/x;garbage" << std::vector<std::string>{};
        QTest::newRow("no value") << "unix:path" << std::vector<std::string>{};
    }

    void addressesAreReadAsLibdbusReadsThem()
    {
        QFETCH(QString, address);
        QFETCH(std::vector<std::string>, sockets);
        QCOMPARE(described(vcl::busSockets(address.toStdString())), sockets);
    }

    void withoutAnAddressTheRuntimeFoldersBus()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QByteArray bus = QFile::encodeName(runtime.filePath(QStringLiteral("bus")));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QCOMPARE(described(vcl::sessionBusSockets()), std::vector<std::string>{});
        // A plain file named "bus" must not be taken for a bus: only a socket counts. It is
        // removed before the bind, which fails on a path that exists.
        QFile plain(QFile::decodeName(bus));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QCOMPARE(described(vcl::sessionBusSockets()), std::vector<std::string>{});
        QVERIFY(plain.remove());
        const std::optional<vcl::BusSocket> socket = vcl::busSockets("unix:path=" + bus.toStdString()).front();
        // Binding alone creates the socket file. Nothing listens on it, as the lookup is expected
        // to find the socket, not to reach a bus.
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(::bind(listener, reinterpret_cast<const sockaddr*>(&socket->address), socket->length) == 0);
        QCOMPARE(described(vcl::sessionBusSockets()), std::vector<std::string>{"path:" + bus.toStdString()});
        ::close(listener);
    }

    void aRunningBusAnswers()
    {
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
        QCOMPARE(vcl::askSessionBus(std::chrono::seconds(5)), vcl::SessionBus::Answers);
    }

    void aStoppedBusIsSilentOnceTheBoundHasPassed()
    {
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
        bus.stop();
        QElapsedTimer asked;
        asked.start();
        QCOMPARE(vcl::askSessionBus(std::chrono::milliseconds(300)), vcl::SessionBus::Silent);
        // Silence may be reported only after the full bound; an early return would mean that the
        // probe had given up on something else.
        QVERIFY2(asked.elapsed() >= 300, qPrintable(QString::number(asked.elapsed())));
        bus.resume();
        // The same bus answers once continued, so the silence came from the stop and not from a
        // broken daemon.
        QCOMPARE(vcl::askSessionBus(std::chrono::seconds(5)), vcl::SessionBus::Answers);
    }

    void aBusThatIsGoneIsNone()
    {
        QByteArray address;
        {
            // Leaving this block ends the daemon and waits for it, so the address kept outside now
            // names a bus with no listener.
            PrivateBus bus;
            address = bus.address();
        }
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QCOMPARE(vcl::askSessionBus(std::chrono::seconds(5)), vcl::SessionBus::None);
    }
};

QTEST_GUILESS_MAIN(TestSessionBus)
#include "test_session_bus.moc"
