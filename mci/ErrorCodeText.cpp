/*
 * Turns numeric error codes into short Russian phrases by searching one of two constant tables,
 * one keyed by errno numbers and the other by libpulse's codes. Each public function picks its
 * table and hands it to phraseFor, which falls back on the words passed in when no row matches.
 * The two numberings overlap, so a code must go to the function for its own library: 1 is EPERM in
 * one table and PA_ERR_ACCESS in the other.
 */
#include "ErrorCodeText.h"

#include <pulse/def.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace mci::ErrorText {
namespace {

struct Phrase {
    int code;
    const char* text;
};

// The phrases both tables share.
constexpr const char* accessDenied = "доступ запрещён";
constexpr const char* connectionRefused = "соединение отклонено";
constexpr const char* timedOut = "время ожидания истекло";
constexpr const char* protocolError = "ошибка протокола";
constexpr const char* ioError = "ошибка ввода-вывода";

constexpr Phrase errnoPhrases[] = {
    {ENOENT, "нет такого файла или папки"},
    {EACCES, accessDenied},
    {EPERM, "операция не разрешена"},
    {ECONNREFUSED, connectionRefused},
    {ECONNRESET, "соединение сброшено"},
    {EPIPE, "соединение разорвано"},
    {ETIMEDOUT, timedOut},
    // PipeWire's word for no daemon at the socket's name.
    {EHOSTDOWN, "сервер не работает"},
    {EHOSTUNREACH, "узел сети недоступен"},
    {ENETUNREACH, "сеть недоступна"},
    {EPROTO, protocolError},
    {ENOMEM, "недостаточно памяти"},
    {EAGAIN, "ресурс временно недоступен"},
    {EMFILE, "слишком много открытых файлов"},
    {ENFILE, "слишком много открытых файлов в системе"},
    {EIO, ioError},
    {ENOSPC, "нет места на устройстве"},
    {EDQUOT, "превышена дисковая квота"},
    {EROFS, "файловая система только для чтения"},
    {EISDIR, "это папка"},
    {ELOOP, "слишком много символьных ссылок"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
};

// libpulse reports any failure to reach a server, a missing socket among them, as a refused connection.
constexpr Phrase pulsePhrases[] = {
    {PA_ERR_ACCESS, accessDenied},
    {PA_ERR_NOENTITY, "нет такого объекта"},
    {PA_ERR_CONNECTIONREFUSED, connectionRefused},
    {PA_ERR_PROTOCOL, protocolError},
    {PA_ERR_TIMEOUT, timedOut},
    {PA_ERR_AUTHKEY, "нет ключа доступа"},
    {PA_ERR_INTERNAL, "внутренняя ошибка сервера"},
    {PA_ERR_CONNECTIONTERMINATED, "соединение прервано"},
    {PA_ERR_INVALIDSERVER, "неверный адрес сервера"},
    {PA_ERR_VERSION, "несовместимая версия протокола"},
    {PA_ERR_NOTSUPPORTED, "операция не поддерживается"},
    {PA_ERR_IO, ioError},
    {PA_ERR_BUSY, "устройство занято"},
};

// The table comes by reference so that its length is deduced and both tables share one search. The
// first row with the code wins; a second row for it would never be reached.
template <std::size_t size>
std::string phraseFor(const Phrase (&phrases)[size], int code, std::string_view libraryWords)
{
    const auto found =
        std::find_if(std::begin(phrases), std::end(phrases), [&](const Phrase& phrase) { return phrase.code == code; });
    // Both branches copy, so the result does not depend on how long the library's message stays
    // valid.
    return found == std::end(phrases) ? std::string(libraryWords) : std::string(found->text);
}

}  // namespace

// strerror knows only non-negative numbers, so the sign is dropped before it is asked: -2 gets the
// words for 2, ENOENT.
std::string systemError(int code) { return systemError(code, std::strerror(code < 0 ? -code : code)); }

std::string systemError(int code, std::string_view libraryWords)
{
    return phraseFor(errnoPhrases, code < 0 ? -code : code, libraryWords);
}

std::string soundServerError(int code, std::string_view libraryWords)
{
    // The code is compared as it comes, without systemError's change of sign: zero or a negative
    // value matches no row and gives libraryWords.
    return phraseFor(pulsePhrases, code, libraryWords);
}

}  // namespace mci::ErrorText
