/*
 * Compares character codes: "Ошибка" gains a full stop, "Done!" does not.
 */
#include "ErrorBoxText.h"

namespace vcl {

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

}  // namespace vcl
