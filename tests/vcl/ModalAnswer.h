#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <utility>

// Answers the modal windows that an action is about to open, one answer for each in turn. Arm it before the
// action: a click that opens a modal box returns only once the box has been closed.
class ModalAnswer : public QObject {
public:
    using Answer = std::function<void(QWidget& modal)>;

    explicit ModalAnswer(Answer answer)
        : ModalAnswer(QList<Answer>{std::move(answer)})
    {
    }
    explicit ModalAnswer(QList<Answer> answers)
        : answers_(std::move(answers))
    {
        connect(&poll_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == answeredLast_)
                return;
            answeredLast_ = modal;
            const Answer answer = answers_.at(answered_++);
            if (answered_ == answers_.size())
                poll_.stop();
            answer(*modal);
        });
        poll_.start(5);
    }

    // All the answers given.
    bool answered() const { return answered_ == answers_.size(); }
    qsizetype answeredCount() const { return answered_; }

private:
    QList<Answer> answers_;
    QTimer poll_;
    qsizetype answered_ = 0;
    QPointer<QWidget> answeredLast_;
};

// What a message box showed, read before it was closed with its only button (or its first, if it has more).
struct MessageBoxSeen {
    bool wasMessageBox = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QRect frame;
    QRect screen;
};

inline ModalAnswer::Answer readAndCloseMessageBox(MessageBoxSeen& seen)
{
    return [&seen](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (!box) {
            modal.close();
            return;
        }
        seen.wasMessageBox = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttons.append(box->standardButton(button));
        seen.frame = box->frameGeometry();
        seen.screen = box->screen()->geometry();
        box->buttons().front()->click();
    };
}
