#pragma once

#include "SessionBusProbe.h"
#include "TForm.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class QApplication;

// The application object, reached through the global `Application`. It exists before main() runs; Qt itself
// starts at Initialize or at the first CreateForm, whichever comes first, and is given no command-line
// arguments (the program has read its own by then). It owns the forms created through it: the first one is the
// main form, and closing the main form ends Run.
class TApplication {
public:
    TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts Qt, unless the process already runs a QApplication (as a test does), with Qt's Russian translations
    // (whatever the user's locale), the font substitutes and the application icon, once it has asked whether the
    // session bus answers (SessionBusAnswers). Doing it again does nothing.
    void Initialize();
    // Creates a form of FormClass, applies its layout settings, binds its handlers and stores it in `reference`.
    // A fault in the layout (a handler name with no method, an unknown setting) throws ELayoutError and leaves
    // no form behind.
    template <class FormClass>
    void CreateForm(FormClass*& reference);
    // Shows the main form and runs the event loop until Terminate; then destroys the forms (and Qt, if it
    // started Qt). Returns at once when there is no main form.
    void Run();
    // Ends Run's event loop: at once while it runs, or makes Run return without running it.
    void Terminate();
    bool Terminated() const;

    // Formed from the running binary's file name; the caption of every message box and error box.
    QString Title() const;
    void setTitle(const QString& title);
    TForm* MainForm() const;
    // Whether the session bus answered when Initialize started Qt: it asks first, and waits half a second at most.
    // Where it did not, or there is none, Qt's accessibility keeps off it, and the bus is best left alone.
    bool SessionBusAnswers() const;

    // The error box: `message` (with the full stop of errorBoxText), the title as caption, an error icon and
    // one OK button, centred on the screen. Returns when the user has closed it.
    void ShowException(const QString& message);

private:
    void adopt(TForm& form);
    void destroyForms();

    QString title_;
    std::string executablePath_;
    int argc_ = 1;
    char* argv_[2] = {};
    // Started by Initialize, deleted by Run: never at static destruction, after Qt's own statics are gone.
    QApplication* qt_ = nullptr;
    bool initialized_ = false;
    // Qt started by a host is the host's: its bus is left as the host found it.
    vcl::SessionBus sessionBus_ = vcl::SessionBus::Answers;
    std::vector<QPointer<TForm>> forms_;
    QPointer<TForm> mainForm_;
    bool running_ = false;
    bool terminated_ = false;
};

extern TApplication* const Application;

template <class FormClass>
void TApplication::CreateForm(FormClass*& reference)
{
    static_assert(std::is_base_of_v<TForm, FormClass>, "CreateForm creates forms");
    Initialize();
    auto form = std::make_unique<FormClass>();
    adopt(*form);
    reference = form.release();
}
