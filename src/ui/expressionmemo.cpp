#include "ui/expressionmemo.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTextCursor>

namespace Dialogs {

ExpressionMemo::ExpressionMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &ExpressionMemo::cutToLimit);
}

void ExpressionMemo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();  // let the dialog press its default button
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ExpressionMemo::cutToLimit() {
    if (toPlainText().size() <= kMaxChars)
        return;
    // A paste can overrun the limit; drop what lies beyond it, as typing would have.
    QTextCursor cursor(document());
    cursor.setPosition(kMaxChars);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextCursor end = textCursor();
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
}

}  // namespace Dialogs
