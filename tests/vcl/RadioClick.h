#pragma once

#include <QRadioButton>
#include <QTest>

// A radio button reacts to the mouse on its indicator and its text only, not on the rest of its width.
inline void clickIndicator(QRadioButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
