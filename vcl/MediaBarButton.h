#pragma once

#include "MediaButton.h"

#include <QAbstractButton>

namespace vcl {

// One button of the media bar: a raised face with its glyph, coloured while enabled and greyed while not.
// It never takes the keyboard focus itself; the bar moves a focus mark between its buttons.
class MediaBarButton : public QAbstractButton {
    Q_OBJECT

public:
    MediaBarButton(MediaButton button, QWidget* parent);

    MediaButton button() const { return button_; }
    void setFocusMark(bool shown);
    bool hasFocusMark() const { return focusMark_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MediaButton button_;
    bool focusMark_ = false;
};

}  // namespace vcl
