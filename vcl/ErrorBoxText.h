#pragma once

#include <QString>

namespace vcl {

// The error box's text for an exception's message: a full stop is added when the message ends in a character
// that sorts after "." (so not after ".", "!", ")" or a space), and nothing to an empty message.
QString errorBoxText(const QString& message);

}  // namespace vcl
