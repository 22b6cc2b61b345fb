#pragma once

#include <QMessageBox>

namespace vcl {

// A message box captioned with the application title, centred on the screen (frame included) rather than on
// whichever window happens to be active, and wide enough for the window manager to show the caption whole.
// Ctrl+C copies its text, as the platform's message boxes let one do.
class CentredMessageBox : public QMessageBox {
    Q_OBJECT
public:
    CentredMessageBox(Icon icon, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vcl
