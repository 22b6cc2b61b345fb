/*
 * Turns whatever a handler throws into an error box: a standard exception's text is read as UTF-8,
 * anything else gets a fixed message.
 */
#include "Dispatch.h"

#include "TApplication.h"

#include <exception>

namespace vcl {

void dispatchHandler(const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& error) {
        Application->ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        Application->ShowException(QStringLiteral("Неизвестная ошибка"));
    }
}

}  // namespace vcl
