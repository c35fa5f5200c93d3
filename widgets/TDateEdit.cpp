/*
 * A date box that lets the user type a whole date in one go instead of section by section. Each
 * plain key is normalized (half- or full-width digits, several separators) and collected in
 * m_typed, while the line edit's validator is set aside and its signals are blocked. Once the text
 * matches a complete form it is parsed with dateOf and applied. Any other key, losing focus or a
 * mouse press ends typing the same way: the validator comes back and the box shows the current
 * date in its display format. An invalid or out-of-range date beeps and keeps the old date.
 */
#include "widgets/TDateEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

// Half- and full-width digits as ASCII, any date separator as '/'; a null
// character for anything else.
QChar normalized(QChar c)
{
    // For example, a full-width '７' becomes '7'.
    if (c.isDigit() && c.digitValue() >= 0)
        return QChar(u'0' + c.digitValue());
    if (QStringLiteral("/-.／－．").contains(c))
        return u'/';
    return QChar();
}

int number(const QString &s, int minDigits, int maxDigits)
{
    if (s.size() < minDigits || s.size() > maxDigits)
        return -1;
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n : -1;
}

} // namespace

TDateEdit::TDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    setCalendarPopup(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

QDate TDateEdit::dateOf(const QString &typed, const QDate &shown)
{
    const QString t = typed.trimmed();
    // Without '/', exactly eight digits are read as year, month and day; number gives -1 for a bad
    // part, which makes the QDate invalid.
    if (!t.contains(u'/')) {
        if (t.size() != 8)
            return QDate();
        return QDate(number(t.left(4), 4, 4), number(t.mid(4, 2), 2, 2), number(t.mid(6), 2, 2));
    }
    const QStringList parts = t.split(u'/');
    // Two parts take the year on display, so "3/5" means the 5th of March of the shown year.
    if (parts.size() == 2)
        return QDate(shown.year(), number(parts[0], 1, 2), number(parts[1], 1, 2));
    if (parts.size() == 3)
        return QDate(number(parts[0], 4, 4), number(parts[1], 1, 2), number(parts[2], 1, 2));
    return QDate();
}

bool TDateEdit::isComplete(const QString &typed)
{
    // A slash form finishes by itself only with a two-digit day; a one-digit day or a month/day
    // form waits until another key, a click or a focus change ends typing.
    static const QRegularExpression whole(QStringLiteral("^(\\d{8}|\\d{4}/\\d{1,2}/\\d{2})$"));
    return whole.match(typed).hasMatch();
}

bool TDateEdit::typeChar(QChar c)
{
    const QChar n = normalized(c);
    if (n.isNull())
        return false;
    if (!m_typing) {
        m_typing = true;
        m_typed.clear();
        // The box's validator would complete the half-typed text section by
        // section; it is set aside while a date is typed.
        m_validator = lineEdit()->validator();
        lineEdit()->setValidator(nullptr);
    }
    // Characters beyond ten, the length of yyyy/MM/dd, are dropped but the key still counts as
    // handled.
    if (m_typed.size() < 10)
        m_typed += n;
    showTyped();
    if (isComplete(m_typed))
        finishTyping();
    return true;
}

void TDateEdit::showTyped()
{
    // Nor does the box's own parsing see the half-typed text.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(int(m_typed.size()));
}

void TDateEdit::finishTyping()
{
    if (!m_typing)
        return;
    m_typing = false;
    lineEdit()->setValidator(m_validator);
    const QDate d = dateOf(m_typed, date());
    m_typed.clear();
    if (d.isValid() && d >= minimumDate() && d <= maximumDate())
        setDate(d);
    else
        QApplication::beep();
    // The text is rewritten from the current date in every case, which replaces the half-typed
    // text.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(textFromDateTime(dateTime()));
}

void TDateEdit::keyPressEvent(QKeyEvent *e)
{
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Only a single-character key without Ctrl, Alt or Meta is taken; every other key goes on
    // below.
    if (plain && e->text().size() == 1 && typeChar(e->text().at(0))) {
        e->accept();
        return;
    }
    // Backspace shortens only the typed buffer while typing is under way.
    if (m_typing && e->key() == Qt::Key_Backspace) {
        m_typed.chop(1);
        showTyped();
        e->accept();
        return;
    }
    // Any other key ends typing first, so arrows and similar keys act on the date just applied.
    finishTyping();
    QDateEdit::keyPressEvent(e);
}

void TDateEdit::focusOutEvent(QFocusEvent *e)
{
    finishTyping();
    QDateEdit::focusOutEvent(e);
}

void TDateEdit::mousePressEvent(QMouseEvent *e)
{
    finishTyping();
    QDateEdit::mousePressEvent(e);
}
