#pragma once

#include <QMessageBox>

namespace vcl {

// A message box captioned with the application title, centred on the screen (frame included) rather than on
// whichever window happens to be active.
class CentredMessageBox : public QMessageBox {
    Q_OBJECT
public:
    CentredMessageBox(Icon icon, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vcl
