#pragma once

// The base of every window. A form class derives from TForm and from its uic class, calls setupUi(this) in its
// constructor, and is created by Application->CreateForm, which then applies the settings below and binds the
// handlers. A form that need not cost anything until it is first shown passes its setupUi to TForm's
// constructor instead: its controls are made, and the settings applied, at its first Show (until then its uic
// pointers are null). What the .ui of a form carries:
//
//  - The top-level widget is a QMainWindow named after the form (Form1), so a menu bar fits. Its geometry holds
//    the window's OUTER size, frame, caption and menu bar included: at first show the client is sized so that
//    the frame the window manager adds makes up that size, unless that frame is too thick to leave room for
//    the menu bar and the controls: then the window grows by what is missing. The stored position is never used.
//  - Dynamic properties (stdset="0", strings) on the top-level widget:
//      BorderStyle = "bsSizeToolWin"   a tool window's frame, the close box only; it stays a normal top-level
//                                      window (a Qt::Tool window neither ends the program when closed nor gets a
//                                      task-bar entry)
//      Position    = "poScreenCenter"  centred on the screen at first show (a window larger than the screen
//                                      starts at its top-left corner), then left where the user puts it
//    Without Position the window manager places the window. Any other value is a layout error.
//  - Handlers: a dynamic property OnClick (stdset="0", a string such as "Button1Click") on a button, a radio
//    button or a QAction names a slot or Q_INVOKABLE method of the form class that takes no arguments.
//    A name that the class lacks is a layout error at creation.
//  - Labels size themselves to their text (a design-time size in the .ui is replaced), as a TLabel with
//    AutoSize does.
//  - Components without a place on the window (TOpenDialog) are hidden children of the central widget.
//  - Text colours the layout gives stay as they are on light faces; on a dark colour scheme, the one the
//    program starts in or one the desktop switches to, they are made lighter until they read at WCAG AA's 4.5:1.

#include "FrameExtents.h"
#include "SchemeContrast.h"

#include <QMainWindow>
#include <QSize>

#include <functional>
#include <optional>

class TForm : public QMainWindow {
    Q_OBJECT
public:
    TForm();
    explicit TForm(std::function<void()> setupLayoutOnFirstShow);

    // Makes the form visible and brings it to the front. Throws ELayoutError when the form made its controls
    // only now and its layout is at fault.
    void Show();
    // Closes the form: the main form ends the program, any other one is only hidden.
    void Close();

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TApplication;
    // Called by CreateForm: Loaded now, or once the controls are made for a form that puts them off.
    void Adopted();
    // Called once the derived class has loaded its layout: reads the form settings, sizes the labels and binds
    // the handlers. Throws ELayoutError.
    void Loaded();
    void makeDeferredControls();
    // Reads BorderStyle and sets the window's flags from it. Throws ELayoutError.
    void applyBorderStyle();
    void placeOnFirstShow();
    // The client area that holds the menu bar and every visible control where the layout puts them.
    QSize layoutExtent() const;

    std::function<void()> setupLayoutOnFirstShow_;
    bool adopted_ = false;
    std::optional<vcl::DesignedTextColours> designedTextColours_;

    QSize outerSize_;
    std::optional<vcl::FrameExtentsRequest> frameRequest_;
    bool centreOnFirstShow_ = false;
    bool shownBefore_ = false;
};
