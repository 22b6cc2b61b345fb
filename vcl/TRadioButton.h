#pragma once

#include <QRadioButton>

// A radio button whose click means "the user made me the checked one": checkedByUser fires when a click,
// Space or an arrow key checks it, never when it was checked already, and never for setChecked from code.
// Among the radio buttons of one parent, the checked one is the only Tab stop, and none is while none is
// checked (Qt's own rule makes the last-focused button the Tab stop).
class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TRadioButton(QWidget* parent = nullptr);

signals:
    void checkedByUser();

protected:
    void nextCheckState() override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void applyTabStopRule();

    bool becameCheckedByUser_ = false;
};
