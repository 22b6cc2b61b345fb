#pragma once

class TForm;

namespace vcl {

// Connects every control of `form` whose dynamic property OnClick names a handler to that method of the
// form's class, through dispatchHandler: a button's click, a radio button's becoming checked by the user,
// a QAction's trigger. Throws ELayoutError for a name the class has no such method for, or for OnClick on
// something that cannot be clicked.
void bindHandlers(TForm& form);

}  // namespace vcl
