#pragma once
// NumberEdit: a text field for a whole number with optional up-down arrows. The user may
// type any text up to a number of characters; when the field loses the focus its text
// must be a whole number, otherwise it emits notANumber() and the owner reports the error
// and puts the focus back. A whole number outside the range is set to the nearest bound
// then, as the arrows would. The arrows and the Up/Down keys step within the range.

#include <QAbstractSpinBox>
#include <optional>

namespace Dialogs {

class NumberEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    NumberEdit(int minimum, int maximum, int maxChars, QWidget* parent = nullptr);

    // A field that may also be left empty (the proxy port); no arrows.
    void setEmptyAllowed(bool allowed);

    void setText(const QString& text);
    void setValue(int value) { setText(QString::number(value)); }
    // The text as a whole number: optional blanks around an optional sign and digits.
    std::optional<int> number() const;
    // Whether the user has typed in the field since its text was last set.
    bool isEdited() const;
    // Whether the text is acceptable when the field is left.
    bool isAcceptable() const;

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

signals:
    // The field lost the focus while holding this text, which is not a whole number.
    void notANumber(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    StepEnabled stepEnabled() const override;

private:
    int m_minimum;  // range of the arrows
    int m_maximum;
    int m_maxChars;               // longest text the user can type
    bool m_emptyAllowed = false;  // an empty text is acceptable
};

// Parses a whole number the way the fields accept it; nullopt when the text is not one.
std::optional<int> parseWholeNumber(const QString& text);

}  // namespace Dialogs
