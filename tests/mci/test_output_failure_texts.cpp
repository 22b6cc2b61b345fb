// What the outputs say where they cannot open: a sound server that cannot be reached, through the real libpulse
// and libpipewire (a socket that is missing, and one that nobody listens on), and a folder that takes no file.
#include "mci/Device.h"
#include "mci/DeviceError.h"
#include "mci/FileOutput.h"
#include "mci/PipeWireOutput.h"
#include "tests/support/DeviceCalls.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <span>

namespace {

// A socket bound at `path` that never listens: a connection to it is refused, as to a server that has died.
class DeafSocket {
public:
    explicit DeafSocket(const QByteArray& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            qFatal("cannot bind a socket at %s", path.constData());
    }
    ~DeafSocket() { ::close(fd_); }
    DeafSocket(const DeafSocket&) = delete;
    DeafSocket& operator=(const DeafSocket&) = delete;

private:
    const int fd_;
};

// An environment variable set while it lives, and as it was afterwards, also where a check fails on the way.
class VariableSet {
public:
    VariableSet(const char* name, const QByteArray& value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), was_(qgetenv(name))
    {
        qputenv(name_, value);
    }
    ~VariableSet() { wasSet_ ? qputenv(name_, was_) : qunsetenv(name_); }
    VariableSet(const VariableSet&) = delete;
    VariableSet& operator=(const VariableSet&) = delete;

private:
    const char* const name_;
    const bool wasSet_;
    const QByteArray was_;
};

// Nothing to play: the outputs here never get as far.
class Silence final : public mci::OutputSource {
public:
    std::size_t render(std::span<float>) override { return 0; }
    void outputLost() override {}
};

// The text of the exception `call` throws; empty where it throws none.
template <typename Call>
QString failureOf(Call call)
{
    try {
        call();
    } catch (const mci::DeviceError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

}  // namespace

class TestOutputFailureTexts : public QObject {
    Q_OBJECT

private slots:
    void aServerThatCannotBeReachedIsSaidInRussian_data();
    void aServerThatCannotBeReachedIsSaidInRussian();
    void aFolderThatTakesNoFileIsSaidInRussian();
};

void TestOutputFailureTexts::aServerThatCannotBeReachedIsSaidInRussian_data()
{
    QTest::addColumn<bool>("pipeWire");  // PipeWire's own output; PulseAudio's through the device otherwise
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QString>("reason");
    // libpulse calls a missing socket a refused connection too; PipeWire says that no daemon runs there.
    QTest::newRow("PulseAudio, missing socket") << false << false << QStringLiteral("соединение отклонено");
    QTest::newRow("PulseAudio, nobody listens") << false << true << QStringLiteral("соединение отклонено");
    QTest::newRow("PipeWire, missing socket") << true << false << QStringLiteral("сервер не работает");
    QTest::newRow("PipeWire, nobody listens") << true << true << QStringLiteral("соединение отклонено");
}

void TestOutputFailureTexts::aServerThatCannotBeReachedIsSaidInRussian()
{
    QFETCH(bool, pipeWire);
    QFETCH(bool, bound);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const auto socket = QFile::encodeName(dir.filePath("native"));
    std::optional<DeafSocket> deaf;
    if (bound)
        deaf.emplace(socket);
    QString text;
    if (pipeWire) {
        const VariableSet remote("PIPEWIRE_REMOTE", socket);
        text = failureOf([] { mci::PipeWireBackend::connect(); });
    } else {
        const VariableSet server("PULSE_SERVER", "unix:" + socket);
        mci::Device device;
        text = tembrolo::test::openFailure(device, TEMBROLO_FIXTURES "/short.wav");
    }
    QCOMPARE(text, QStringLiteral("Нет вывода звука: не удалось подключиться к звуковому серверу (%1)").arg(reason));
}

void TestOutputFailureTexts::aFolderThatTakesNoFileIsSaidInRussian()
{
    mci::FileBackend outputs("/nonexistent-folder", {});
    Silence silence;
    QCOMPARE(failureOf([&] { outputs.open({44100, 2}, "tone", silence); }),
             QStringLiteral("Нет вывода звука: /nonexistent-folder/output-1.raw: нет такого файла или папки"));
}

QTEST_GUILESS_MAIN(TestOutputFailureTexts)
#include "test_output_failure_texts.moc"
