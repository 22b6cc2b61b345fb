/*
 * Handlers that throw: one a std::exception, one a bare int.
 */
#include "TProbeForm.h"

#include <stdexcept>

void TProbeForm::ThrowingButtonClick()
{
    throw std::runtime_error("Файл «тест.mp3» не открыт");
}

void TProbeForm::UnknownThrowButtonClick()
{
    throw 42;
}
