/*
 * Implements a whole-number field on QAbstractSpinBox that keeps its value only as text. Typing is
 * limited by length alone. Stepping and leaving the field parse the text with parseWholeNumber and
 * write back a clamped number through setValue. If the user leaves the field while its text is
 * unacceptable, notANumber reports it to the owner.
 */
#include "ui/numberedit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>

namespace Dialogs {

std::optional<int> parseWholeNumber(const QString& text) {
    bool ok = false;
    // With the text trimmed, " 42 " and "-7" parse, while "4 2", an empty text and values beyond
    // int's range fail.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

NumberEdit::NumberEdit(int minimum, int maximum, int maxChars, QWidget* parent)
    : QAbstractSpinBox(parent), m_minimum(minimum), m_maximum(maximum), m_maxChars(maxChars) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

void NumberEdit::setEmptyAllowed(bool allowed) {
    m_emptyAllowed = allowed;
    setButtonSymbols(allowed ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
}

void NumberEdit::setText(const QString& text) {
    lineEdit()->setText(text);
}

std::optional<int> NumberEdit::number() const {
    return parseWholeNumber(text());
}

bool NumberEdit::isEdited() const {
    return lineEdit()->isModified();
}

bool NumberEdit::isAcceptable() const {
    return number().has_value() || (m_emptyAllowed && text().trimmed().isEmpty());
}

QSize NumberEdit::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    // Room for one character more than the limit, with the limit capped at six. For example,
    // maxChars 5 leaves space for six nines.
    const int digits = std::min(m_maxChars, 6) + 1;
    QSize content(metrics.horizontalAdvance(QString(digits, QLatin1Char('9'))),
                  lineEdit()->sizeHint().height());
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

void NumberEdit::stepBy(int steps) {
    // Unparsable text steps from the minimum. The current value is clamped first and the sum is
    // kept in long long, so the maximum plus a step cannot overflow. For example, in range 1..10,
    // text "50" stepped up once gives 10.
    const int current = number().value_or(m_minimum);
    const long long next =
        static_cast<long long>(std::clamp(current, m_minimum, m_maximum)) + steps;
    setValue(static_cast<int>(std::clamp<long long>(next, m_minimum, m_maximum)));
    selectAll();
}

// Returning Invalid for text longer than maxChars rejects that edit, which is how the character
// limit holds while typing.
QValidator::State NumberEdit::validate(QString& input, int&) const {
    // Any text may be typed: it is checked when the field is left.
    return input.size() <= m_maxChars ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled NumberEdit::stepEnabled() const {
    // Fields that may be empty have no arrows, and a disabled field steps in neither direction.
    if (m_emptyAllowed || !isEnabled())
        return StepNone;
    const std::optional<int> value = number();
    // Unparsable text leaves both directions open; stepBy then starts from the minimum.
    if (!value)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (*value < m_maximum)
        enabled |= StepUpEnabled;
    if (*value > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    // Another window coming to the front (the error box itself) is not leaving the field.
    const Qt::FocusReason reason = event->reason();
    // Nothing is checked either while the field's window is not visible.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        !window()->isVisible())
        return;
    if (!isAcceptable()) {
        Q_EMIT notANumber(text());
        return;
    }
    if (const std::optional<int> value = number()) {
        const int bounded = std::clamp(*value, m_minimum, m_maximum);
        // The text is rewritten only when clamping changed the number or the text is not the plain
        // form, so " 007" becomes "7". setText also clears the line edit's modified flag, so
        // isEdited() then returns false.
        if (bounded != *value || text() != QString::number(*value))
            setValue(bounded);
    }
}

}  // namespace Dialogs
