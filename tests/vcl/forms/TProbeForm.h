#pragma once

#include "ui_TProbeForm.h"
#include "vcl/TForm.h"

// A form with handlers that throw and one that counts, bound from its .ui to buttons and menu items.
class TProbeForm : public TForm, public Ui::TProbeForm {
    Q_OBJECT
public:
    TProbeForm() { setupUi(this); }

    Q_INVOKABLE void ThrowingButtonClick();
    Q_INVOKABLE void UnknownThrowButtonClick();
    Q_INVOKABLE void CountClick() { ++clicks; }

    int clicks = 0;
};
