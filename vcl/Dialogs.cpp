/*
 * The box lives on the stack, and exec() blocks until it closes.
 */
#include "Dialogs.h"

#include "CentredMessageBox.h"

void ShowMessage(const QString& text)
{
    vcl::CentredMessageBox box(QMessageBox::NoIcon, text);
    box.exec();
}
