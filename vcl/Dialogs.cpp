#include "Dialogs.h"

#include "CentredMessageBox.h"

void ShowMessage(const QString& text)
{
    vcl::CentredMessageBox::exec(QMessageBox::NoIcon, text);
}
