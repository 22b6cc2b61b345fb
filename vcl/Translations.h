#pragma once

namespace vcl {

// Installs Qt's own translations for the user's locale, so the standard dialogs and buttons speak the
// user's language. Nothing happens where Qt has none for it.
void installQtTranslations();

}  // namespace vcl
