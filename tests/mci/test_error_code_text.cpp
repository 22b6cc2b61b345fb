// The libraries' error codes as the device's texts say them: the common ones in Russian, any other in the
// library's own words.
#include "mci/ErrorCodeText.h"

#include <QTest>

#include <pulse/def.h>
#include <pulse/error.h>

#include <cerrno>
#include <cstring>

namespace {

// Declares the columns that both tables share. It has to run before the first phraseRow(), because
// a row's values are matched to the columns in the order these were added, and the names and types
// must agree with the QFETCH calls in the test functions.
void phraseColumns()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("phrase");
}

// `name` is the row's tag, which Qt Test prints when the row fails.
void phraseRow(const char* name, int code, const char* phrase)
{
    QTest::newRow(name) << code << QString::fromUtf8(phrase);
}

}  // namespace

// Qt Test finds the tests as private slots. It calls a slot ending in _data first to fill the
// table, then runs the slot of the same name once for each row.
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
    phraseColumns();
    phraseRow("ENOENT", ENOENT, "нет такого файла или папки");
    phraseRow("EACCES", EACCES, "доступ запрещён");
    phraseRow("EPERM", EPERM, "операция не разрешена");
    phraseRow("ECONNREFUSED", ECONNREFUSED, "соединение отклонено");
    phraseRow("ECONNRESET", ECONNRESET, "соединение сброшено");
    phraseRow("EPIPE", EPIPE, "соединение разорвано");
    phraseRow("ETIMEDOUT", ETIMEDOUT, "время ожидания истекло");
    phraseRow("EHOSTDOWN", EHOSTDOWN, "сервер не работает");
    phraseRow("EHOSTUNREACH", EHOSTUNREACH, "узел сети недоступен");
    phraseRow("ENETUNREACH", ENETUNREACH, "сеть недоступна");
    phraseRow("EPROTO", EPROTO, "ошибка протокола");
    phraseRow("ENOMEM", ENOMEM, "недостаточно памяти");
    phraseRow("EAGAIN", EAGAIN, "ресурс временно недоступен");
    // EMFILE is the limit of one process and ENFILE that of the whole system, so their phrases
    // differ.
    phraseRow("EMFILE", EMFILE, "слишком много открытых файлов");
    phraseRow("ENFILE", ENFILE, "слишком много открытых файлов в системе");
    phraseRow("EIO", EIO, "ошибка ввода-вывода");
    phraseRow("ENOSPC", ENOSPC, "нет места на устройстве");
    phraseRow("EDQUOT", EDQUOT, "превышена дисковая квота");
    phraseRow("EROFS", EROFS, "файловая система только для чтения");
    phraseRow("EISDIR", EISDIR, "это папка");
    phraseRow("ELOOP", ELOOP, "слишком много символьных ссылок");
    phraseRow("ENAMETOOLONG", ENAMETOOLONG, "слишком длинное имя файла");
}

void TestErrorCodeText::commonSystemErrorsAreRussian()
{
    QFETCH(int, code);
    QFETCH(QString, phrase);
    // With ENOENT, which is 2 on Linux, the row asks for 2, then -2, then -2 with a message, and
    // expects one phrase from all three. A failed QCOMPARE leaves the function, so the later forms
    // of that code go unchecked.
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(code)), phrase);
    // PipeWire's results are errno negated.
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(-code)), phrase);
    // Ahead of a daemon's English message for it.
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(-code, "the daemon's words")), phrase);
}

// EXDEV has no row in the table above. Its expected text is taken from strerror() at run time, so
// the test does not depend on the C library's wording.
void TestErrorCodeText::anotherSystemErrorKeepsTheLibrarysWords()
{
    // Copied into a QString at once, since a later strerror() call may overwrite the buffer it
    // returned.
    const QString cLibrarys = QString::fromLocal8Bit(std::strerror(EXDEV));
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(EXDEV)), cLibrarys);
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(-EXDEV)), cLibrarys);
    // For a code without a Russian phrase the caller's message wins over strerror(), the reverse
    // of the order for the common codes.
    QCOMPARE(QString::fromStdString(mci::ErrorText::systemError(-EXDEV, "no target node")),
             QStringLiteral("no target node"));
}

// These numbers overlap errno's: PA_ERR_ACCESS and Linux's EPERM are both 1 but expect different
// phrases, so the two sets need separate functions.
void TestErrorCodeText::commonSoundServerErrorsAreRussian_data()
{
    phraseColumns();
    phraseRow("PA_ERR_ACCESS", PA_ERR_ACCESS, "доступ запрещён");
    phraseRow("PA_ERR_NOENTITY", PA_ERR_NOENTITY, "нет такого объекта");
    phraseRow("PA_ERR_CONNECTIONREFUSED", PA_ERR_CONNECTIONREFUSED, "соединение отклонено");
    phraseRow("PA_ERR_PROTOCOL", PA_ERR_PROTOCOL, "ошибка протокола");
    phraseRow("PA_ERR_TIMEOUT", PA_ERR_TIMEOUT, "время ожидания истекло");
    phraseRow("PA_ERR_AUTHKEY", PA_ERR_AUTHKEY, "нет ключа доступа");
    phraseRow("PA_ERR_INTERNAL", PA_ERR_INTERNAL, "внутренняя ошибка сервера");
    phraseRow("PA_ERR_CONNECTIONTERMINATED", PA_ERR_CONNECTIONTERMINATED, "соединение прервано");
    phraseRow("PA_ERR_INVALIDSERVER", PA_ERR_INVALIDSERVER, "неверный адрес сервера");
    phraseRow("PA_ERR_VERSION", PA_ERR_VERSION, "несовместимая версия протокола");
    phraseRow("PA_ERR_NOTSUPPORTED", PA_ERR_NOTSUPPORTED, "операция не поддерживается");
    phraseRow("PA_ERR_IO", PA_ERR_IO, "ошибка ввода-вывода");
    phraseRow("PA_ERR_BUSY", PA_ERR_BUSY, "устройство занято");
}

void TestErrorCodeText::commonSoundServerErrorsAreRussian()
{
    QFETCH(int, code);
    QFETCH(QString, phrase);
    // The library's own text is passed along as well, and the Russian phrase must replace it.
    QCOMPARE(QString::fromStdString(mci::ErrorText::soundServerError(code, pa_strerror(code))), phrase);
}

void TestErrorCodeText::anotherSoundServerErrorKeepsTheLibrarysWords()
{
    // None of these codes has a row above, so the text passed in must come back unchanged.
    for (const int code : {PA_ERR_KILLED, PA_ERR_EXIST, PA_ERR_UNKNOWN}) {
        const char* const librarys = pa_strerror(code);
        QCOMPARE(QString::fromStdString(mci::ErrorText::soundServerError(code, librarys)), QString::fromUtf8(librarys));
    }
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestErrorCodeText)
#include "test_error_code_text.moc"
