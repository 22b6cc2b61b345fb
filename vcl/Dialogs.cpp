/*
 * Delegates to CentredMessageBox, which creates, places and shows the box.
 */
#include "Dialogs.h"

#include "CentredMessageBox.h"

void ShowMessage(const QString& text)
{
    vcl::CentredMessageBox::showModal(QMessageBox::NoIcon, text);
}
