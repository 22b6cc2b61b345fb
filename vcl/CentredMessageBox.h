#pragma once

#include <QMessageBox>

namespace vcl {

// A message box captioned with the application title, centred on the screen (frame included) rather than on
// the window it belongs to, sized for its whole text and wide enough for the window manager to show the caption
// whole. It is the transient of `owner`, so the desktop keeps it with that window. Ctrl+C copies its text, as
// the platform's message boxes let one do.
class CentredMessageBox : public QMessageBox {
    Q_OBJECT
public:
    // Shows a box modally and returns when the user has closed it. The box is its owner's child, so it is made
    // on the heap: should the owner go while the box is up, the box goes with it.
    static void showModal(Icon icon, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CentredMessageBox(Icon icon, const QString& text, QWidget* owner);
    void widenForCaption(const QMargins& frame);
};

}  // namespace vcl
