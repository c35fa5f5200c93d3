// The date box: dates typed as they are written.
#include "support/TestEnv.h"
#include "widgets/TDateEdit.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with the date box and a second control to leave it for.
struct DateWindow
{
    QWidget window;
    TDateEdit *date = new TDateEdit(&window);
    QLineEdit *next = new QLineEdit(&window);

    DateWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(date);
        layout->addWidget(next);
        date->setDate(QDate(2026, 12, 13));
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        date->setFocus();
    }

    // Types `keys` ('\b' is Backspace), then leaves the box.
    void typeAndLeave(const QString &keys)
    {
        for (const QChar c : keys) {
            if (c == u'\b')
                QTest::keyClick(date, Qt::Key_Backspace);
            else
                QTest::keyClicks(date, QString(c));
        }
        next->setFocus();
    }
};

} // namespace

TEST(DateTyping, KeySequencesGiveTheDateAsWritten)
{
    const struct
    {
        const char *keys;
        QDate expected;
    } cases[] = {
        {"2027/05/15", QDate(2027, 5, 15)},
        {"20270515", QDate(2027, 5, 15)},
        {"2027/5/15", QDate(2027, 5, 15)},
        {"2027/5/1", QDate(2027, 5, 1)}, // taken when the box is left
        {"2027-05-15", QDate(2027, 5, 15)},
        {"5/15", QDate(2026, 5, 15)},          // the year shown
        {"2027/05/19\b5", QDate(2027, 5, 19)}, // complete at the tenth key: later keys start anew
        {"2027/05/1\b\b\b\b11/3", QDate(2027, 11, 3)},
        {"2027051520280101", QDate(2028, 1, 1)}, // a second date replaces the first
        // Text that names no date keeps the date as it was.
        {"2027/02/30", QDate(2026, 12, 13)},
        {"2027/13/01", QDate(2026, 12, 13)},
        {"2027", QDate(2026, 12, 13)},
        {"202705", QDate(2026, 12, 13)},
        {"27/05/15", QDate(2026, 12, 13)},
        {"2027//15", QDate(2026, 12, 13)},
    };
    for (const auto &c : cases) {
        DateWindow w;
        w.typeAndLeave(QString::fromLatin1(c.keys));
        EXPECT_EQ(w.date->date(), c.expected) << c.keys;
        EXPECT_EQ(w.date->text(), c.expected.toString(QStringLiteral("yyyy/MM/dd"))) << c.keys;
        EXPECT_TRUE(w.date->typed().isEmpty()) << c.keys;
    }
}

TEST(DateTyping, TheBoxShowsWhatIsTypedAndKeepsItsArrowKeys)
{
    DateWindow w;
    QTest::keyClicks(w.date, QStringLiteral("2027/0"));
    EXPECT_EQ(w.date->text(), QStringLiteral("2027/0"));
    EXPECT_EQ(w.date->date(), QDate(2026, 12, 13)); // nothing taken yet
    QTest::keyClicks(w.date, QStringLiteral("5/15"));
    EXPECT_EQ(w.date->date(), QDate(2027, 5, 15));

    // Full-width digits, as an input method would give them, count too.
    for (const QChar c : QStringLiteral("２０２８０２２９"))
        QTest::sendKeyEvent(QTest::Click, w.date, Qt::Key_unknown, QString(c), Qt::NoModifier);
    EXPECT_EQ(w.date->date(), QDate(2028, 2, 29));

    // Up and down still step the section chosen.
    QTest::keyClicks(w.date, QStringLiteral("20280220"));
    w.date->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(w.date, Qt::Key_Up);
    EXPECT_EQ(w.date->date(), QDate(2028, 2, 21));
    w.date->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(w.date, Qt::Key_Down);
    EXPECT_EQ(w.date->date(), QDate(2028, 1, 21));
}
