#pragma once

namespace vcl {

// Installs Qt's own Russian translations, whatever the user's locale: the interface is Russian, so the standard
// dialogs and buttons are too. Nothing happens where Qt's catalogue is not installed.
void installQtTranslations();

}  // namespace vcl
