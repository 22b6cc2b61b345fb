#pragma once

#include "ui_Unit2.h"
#include "vcl/TForm.h"

// The help window: a short fixed help text and OK. Created hidden, with its controls made at its first show so
// that start-up does not pay for them; the main window's Справка shows it, and OK or the close box only hide it,
// so whatever the user typed, the size and the place last. Every control, position, font and binding is in
// Unit2.ui; here is the handler.
class TForm2 : public TForm, public Ui::TForm2 {
    Q_OBJECT
public:
    TForm2();

public slots:
    void Button1Click();  // OK
};

extern TForm2* Form2;
