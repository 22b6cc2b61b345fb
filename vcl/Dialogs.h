#pragma once

#include <QString>

// A modal message box with `text`, no icon and one OK button, captioned with the application title and
// centred on the screen. Returns when the user has closed it.
void ShowMessage(const QString& text);
