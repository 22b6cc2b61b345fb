#pragma once

#include "ui_TRadioForm.h"
#include "vcl/TForm.h"

#include <QStringList>

// Three radio buttons in a group between two push buttons; each radio's handler writes its name to a log.
class TRadioForm : public TForm, public Ui::TRadioForm {
    Q_OBJECT
public:
    TRadioForm() { setupUi(this); }

    Q_INVOKABLE void Radio1Click() { handled << QStringLiteral("Radio1Click"); }
    Q_INVOKABLE void Radio2Click() { handled << QStringLiteral("Radio2Click"); }
    Q_INVOKABLE void Radio3Click() { handled << QStringLiteral("Radio3Click"); }

    QStringList handled;
};
