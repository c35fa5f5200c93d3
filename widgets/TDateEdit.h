#pragma once
#include <QDateEdit>

// Date box that takes a date typed as it is written: "2027/05/15",
// "2027/5/15", "2027-05-15" or "20270515" (and "5/15" within the year shown).
// Typing starts a new date wherever the cursor was; the date is taken as soon
// as it is complete, or when the box is left. Text that names no date leaves
// the date as it was. The arrow keys and the calendar work as in any date box.
class TDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);

    // The date a typed text stands for; `shown` gives the year of "m/d".
    // Invalid when the text names no date.
    static QDate dateOf(const QString &typed, const QDate &shown);
    // True when the typed text is a whole date and needs no more keys.
    static bool isComplete(const QString &typed);

    // What has been typed of a new date; empty when none is being typed.
    QString typed() const { return m_typing ? m_typed : QString(); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    // Adds one typed character; false when it is not part of a date.
    bool typeChar(QChar c);
    void showTyped();
    // Ends typing: takes the typed date, or shows the date as it was.
    void finishTyping();

    QString m_typed;
    bool m_typing = false;
    const class QValidator *m_validator = nullptr; // the box's own, set aside while typing
};
