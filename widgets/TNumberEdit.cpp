/*
 * Right-aligned text box for a whole number from 0 to MaxValue; the validator limits keys to a
 * signed decimal, and leaving the box rewrites the text as its parsed value.
 */
#include "widgets/TNumberEdit.h"

#include <QRegularExpressionValidator>
#include <cmath>

TNumberEdit::TNumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,15}(\\.[0-9]*)?")), this));
    setValue(0);
}

int TNumberEdit::valueOf(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // Unparsable text, NaN, negatives and zero all read as 0.
    if (!ok || std::isnan(d) || d <= 0)
        return 0;
    if (d >= double(MaxValue))
        return int(MaxValue);
    // The fraction is dropped, so "12.9" reads as 12.
    return int(std::trunc(d));
}

int TNumberEdit::value() const { return valueOf(text()); }

void TNumberEdit::setValue(qint64 v)
{
    if (v < 0)
        v = 0;
    if (v > MaxValue)
        v = MaxValue;
    setText(QString::number(v));
}

void TNumberEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Normalizes the text before exited is emitted, e.g. "-5" becomes "0".
    setValue(value());
    emit exited();
}
