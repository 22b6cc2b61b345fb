#pragma once

#include "ui_MainUnit.h"
#include "vcl/TForm.h"

// The main window: the banner, the media bar, Open and Exit, the contacts group and the menu. Every control,
// position, font and binding is in MainUnit.ui; here are the handlers.
class TForm1 : public TForm, public Ui::TForm1 {
    Q_OBJECT
public:
    TForm1();

public slots:
    void Button1Click();  // Open
    void N2Click();       // Open
    void N3Click();       // Stop
    void Button2Click();  // Exit
    void N5Click();       // Exit
};

extern TForm1* Form1;
