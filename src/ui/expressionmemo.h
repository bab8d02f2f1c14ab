#pragma once
// ExpressionMemo: the multi-line field of the filter expression. It holds at most
// kMaxChars characters, Enter does not insert a line (it reaches the dialog's default
// button instead) and Tab moves the focus.

#include <QPlainTextEdit>

namespace Dialogs {

class ExpressionMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxChars = 255;

    explicit ExpressionMemo(QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cutToLimit();
};

}  // namespace Dialogs
