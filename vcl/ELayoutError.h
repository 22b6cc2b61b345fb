#pragma once

#include <stdexcept>

// A fault in a form's layout data found when the form is created: a handler name with no method, a setting
// with an unknown value. A programming error, not the user's: it stops start-up.
class ELayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
