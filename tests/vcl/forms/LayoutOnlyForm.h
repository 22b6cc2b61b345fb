#pragma once

#include "vcl/TForm.h"

// A form that is nothing but its layout, for layouts that need no handlers of their own.
template <class Ui>
class LayoutOnlyForm : public TForm, public Ui {
public:
    LayoutOnlyForm() { this->setupUi(this); }
};
