#pragma once
#include <QLineEdit>
#include <QObject>
#include <QPointer>

class QComboBox;

// Limits what the user can type into a text box (or the editor of an editable
// combo box) to a number of Shift_JIS bytes. Typing or pasting past the limit
// keeps as much of the new text as fits, never splitting a character;
// characters outside code page 932 count 2 bytes and are kept as typed.
// While the box is worked in, its hint (the status tip, which the form's
// status bar shows) tells the bytes left; text cut at the limit is said there
// and beside the box, never dropped silently.
class ByteLimit : public QObject
{
    Q_OBJECT
public:
    ByteLimit(QLineEdit *edit, int maxBytes);
    int maxBytes() const { return m_max; }

    static ByteLimit *apply(QLineEdit *edit, int maxBytes);
    static ByteLimit *apply(QComboBox *combo, int maxBytes);
    static int limitOf(const QObject *edit);

    // The rule on its own: old text, new text after an edit, the limit ->
    // what remains (the inserted part cut to fit).
    static QString fit(const QString &before, const QString &after, int maxBytes, int *cursor = nullptr);

    // What the hint says now: the bytes left, or that text was cut.
    QString notice() const { return m_notice; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edited(const QString &t);
    // Tells the bytes left (cut: that the text did not fit).
    void tell(bool cut);

    QPointer<QLineEdit> m_edit;
    int m_max;
    QString m_last; // the text as last accepted
    QString m_notice;
};
