#pragma once

#include <QPlainTextEdit>

#include <optional>

// A multi-line text box whose text, given as Lines, is laid out when the box is first shown: a window that is
// created hidden and may never be opened should not pay for shaping its text at start-up. The box keeps its
// size and the text its lines: where the face standing in for the layout's has taller lines than the box was
// made for, it is set smaller until every line shows whole.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    // Replaces the text; before the first show it is only kept.
    void setLines(const QString& lines);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void shrinkUntilTheLinesFit();

    std::optional<QString> linesBeforeFirstShow_{QString()};  // none once shown
};
