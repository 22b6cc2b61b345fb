#pragma once

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Confirms `path` in the open-file dialog `modal` as its user would: with the dialog active, the path goes
// into the file name box and the dialog's Open button is pressed. False (and the dialog cancelled) when
// `modal` is not a widget file dialog.
inline bool confirmInFileDialog(QWidget& modal, const QString& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    auto* fileName = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
    if (!fileName || !buttons || !buttons->button(QDialogButtonBox::Open)) {
        modal.close();
        return false;
    }
    // Before it is active, the dialog still rewrites the name box as its folder loads.
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog)) {
        dialog->reject();
        return false;
    }
    fileName->setFocus();
    fileName->setText(path);
    buttons->button(QDialogButtonBox::Open)->click();
    return true;
}

inline void cancelFileDialog(QWidget& modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(&modal))
        dialog->reject();
    else
        modal.close();
}
