#include "TRadioButton.h"

namespace {

Qt::FocusPolicy withTabStop(Qt::FocusPolicy policy)
{
    return static_cast<Qt::FocusPolicy>(policy | Qt::TabFocus);
}

Qt::FocusPolicy withoutTabStop(Qt::FocusPolicy policy)
{
    return static_cast<Qt::FocusPolicy>(policy & ~Qt::TabFocus);
}

}  // namespace

TRadioButton::TRadioButton(QWidget* parent)
    : QRadioButton(parent)
{
    setFocusPolicy(withoutTabStop(focusPolicy()));
    connect(this, &QAbstractButton::toggled, this, &TRadioButton::applyTabStopRule);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (becameCheckedByUser_) {
            becameCheckedByUser_ = false;
            emit checkedByUser();
        }
    });
}

// Qt calls this on a click (mouse, Space, arrow keys, click()) just before it emits clicked, never for setChecked.
void TRadioButton::nextCheckState()
{
    const bool wasChecked = isChecked();
    QRadioButton::nextCheckState();
    becameCheckedByUser_ = !wasChecked && isChecked();
}

void TRadioButton::focusInEvent(QFocusEvent* event)
{
    // Qt's handler moves the Tab stop to the focused button; put it back on the checked one.
    QRadioButton::focusInEvent(event);
    applyTabStopRule();
}

void TRadioButton::applyTabStopRule()
{
    const auto siblings = parentWidget() ? parentWidget()->findChildren<TRadioButton*>(Qt::FindDirectChildrenOnly)
                                         : QList<TRadioButton*>{this};
    for (TRadioButton* button : siblings) {
        const Qt::FocusPolicy policy = button->focusPolicy();
        button->setFocusPolicy(button->isChecked() ? withTabStop(policy) : withoutTabStop(policy));
    }
}
