// The libraries' error codes as the device's texts say them: the common ones in Russian, any other in the
// library's own words.
#include "mci/ErrorCodeText.h"

#include <QTest>

#include <pulse/def.h>
#include <pulse/error.h>

#include <cerrno>
#include <cstring>

class TestErrorCodeText : public QObject {
    Q_OBJECT

private slots:
    void commonSystemErrorsAreRussian_data();
    void commonSystemErrorsAreRussian();
    void anotherSystemErrorKeepsTheLibrarysWords();
    void commonSoundServerErrorsAreRussian_data();
    void commonSoundServerErrorsAreRussian();
    void anotherSoundServerErrorKeepsTheLibrarysWords();
};

void TestErrorCodeText::commonSystemErrorsAreRussian_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("phrase");
    const auto row = [](const char* name, int code, const char* phrase) {
        QTest::newRow(name) << code << QString::fromUtf8(phrase);
    };
    row("ENOENT", ENOENT, "нет такого файла или папки");
    row("EACCES", EACCES, "доступ запрещён");
    row("EPERM", EPERM, "операция не разрешена");
    row("ECONNREFUSED", ECONNREFUSED, "соединение отклонено");
    row("ECONNRESET", ECONNRESET, "соединение сброшено");
    row("EPIPE", EPIPE, "соединение разорвано");
    row("ETIMEDOUT", ETIMEDOUT, "время ожидания истекло");
    row("EHOSTDOWN", EHOSTDOWN, "сервер не работает");
    row("EHOSTUNREACH", EHOSTUNREACH, "узел сети недоступен");
    row("ENETUNREACH", ENETUNREACH, "сеть недоступна");
    row("EPROTO", EPROTO, "ошибка протокола");
    row("ENOMEM", ENOMEM, "недостаточно памяти");
    row("EAGAIN", EAGAIN, "ресурс временно недоступен");
    row("EMFILE", EMFILE, "слишком много открытых файлов");
    row("ENFILE", ENFILE, "слишком много открытых файлов в системе");
    row("EIO", EIO, "ошибка ввода-вывода");
    row("ENOSPC", ENOSPC, "нет места на устройстве");
    row("EDQUOT", EDQUOT, "превышена дисковая квота");
    row("EROFS", EROFS, "файловая система только для чтения");
    row("EISDIR", EISDIR, "это папка");
    row("ELOOP", ELOOP, "слишком много символьных ссылок");
    row("ENAMETOOLONG", ENAMETOOLONG, "слишком длинное имя файла");
}

void TestErrorCodeText::commonSystemErrorsAreRussian()
{
    QFETCH(int, code);
    QFETCH(QString, phrase);
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(code)), phrase);
    // PipeWire's results are errno negated.
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(-code)), phrase);
    // Ahead of a daemon's English message for it.
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(-code, "the daemon's words")), phrase);
}

void TestErrorCodeText::anotherSystemErrorKeepsTheLibrarysWords()
{
    const QString cLibrarys = QString::fromLocal8Bit(std::strerror(EXDEV));
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(EXDEV)), cLibrarys);
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(-EXDEV)), cLibrarys);
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(-EXDEV, "no target node")),
             QStringLiteral("no target node"));
}

void TestErrorCodeText::commonSoundServerErrorsAreRussian_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("phrase");
    const auto row = [](const char* name, int code, const char* phrase) {
        QTest::newRow(name) << code << QString::fromUtf8(phrase);
    };
    row("PA_ERR_ACCESS", PA_ERR_ACCESS, "доступ запрещён");
    row("PA_ERR_NOENTITY", PA_ERR_NOENTITY, "нет такого объекта");
    row("PA_ERR_CONNECTIONREFUSED", PA_ERR_CONNECTIONREFUSED, "соединение отклонено");
    row("PA_ERR_PROTOCOL", PA_ERR_PROTOCOL, "ошибка протокола");
    row("PA_ERR_TIMEOUT", PA_ERR_TIMEOUT, "время ожидания истекло");
    row("PA_ERR_AUTHKEY", PA_ERR_AUTHKEY, "нет ключа доступа");
    row("PA_ERR_INTERNAL", PA_ERR_INTERNAL, "внутренняя ошибка сервера");
    row("PA_ERR_CONNECTIONTERMINATED", PA_ERR_CONNECTIONTERMINATED, "соединение прервано");
    row("PA_ERR_INVALIDSERVER", PA_ERR_INVALIDSERVER, "неверный адрес сервера");
    row("PA_ERR_VERSION", PA_ERR_VERSION, "несовместимая версия протокола");
    row("PA_ERR_NOTSUPPORTED", PA_ERR_NOTSUPPORTED, "операция не поддерживается");
    row("PA_ERR_IO", PA_ERR_IO, "ошибка ввода-вывода");
    row("PA_ERR_BUSY", PA_ERR_BUSY, "устройство занято");
}

void TestErrorCodeText::commonSoundServerErrorsAreRussian()
{
    QFETCH(int, code);
    QFETCH(QString, phrase);
    QCOMPARE(QString::fromStdString(mci::ErrorText::soundServerError(code, pa_strerror(code))), phrase);
}

void TestErrorCodeText::anotherSoundServerErrorKeepsTheLibrarysWords()
{
    for (const int code : {PA_ERR_KILLED, PA_ERR_EXIST, PA_ERR_UNKNOWN}) {
        const char* const librarys = pa_strerror(code);
        QCOMPARE(QString::fromStdString(mci::ErrorText::soundServerError(code, librarys)), QString::fromUtf8(librarys));
    }
}

QTEST_GUILESS_MAIN(TestErrorCodeText)
#include "test_error_code_text.moc"
