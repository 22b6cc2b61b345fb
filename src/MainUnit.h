#pragma once

#include "ui_MainUnit.h"
#include "vcl/TForm.h"

#include <QString>

// The main window: the banner, the media bar, Open and Exit, the contacts group and the menu. Every control,
// position, font and binding is in MainUnit.ui; here are the handlers.
class TForm1 : public TForm, public Ui::TForm1 {
    Q_OBJECT
public:
    TForm1();

    // Opens and plays `fileName` as Open does with the file chosen in the dialog, once the window shows: for a
    // file named on the command line.
    void PlayOnceShown(const QString& fileName);

public slots:
    void Button1Click();       // Open
    void N2Click();            // Open
    void N3Click();            // Stop
    void Button2Click();       // Exit
    void N5Click();            // Exit
    void N6Click();            // Help
    void RadioButton1Click();  // the site
    void RadioButton2Click();  // e-mail
    void RadioButton3Click();  // ICQ
    void RadioButton4Click();  // the blog

private:
    void OpenAndPlay(const QString& fileName);
};

extern TForm1* Form1;

// The author's contacts, one for each button of the contacts group.
extern const QString ContactSiteText;
extern const QString ContactMailText;
extern const QString ContactIcqText;
extern const QString ContactBlogText;
