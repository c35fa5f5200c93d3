// Defaults form: loading M_SYSTEM row 1 and writing it back.
#include "support/TestEnv.h"

#include "forms/FrmDefaultU.h"
#include "support/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// The confirmation text the update button must ask. It is compared exactly, including the \r\n
// break, against what the scripted message boxes recorded.
const QString AskUpdate = QStringLiteral("この内容で更新します。\r\nよろしいですか？");
// The information text expected after a successful write. MissingRowKeepsTheDesignState checks
// that it never appears when row 1 is absent.
const QString Updated = QStringLiteral("更新しました。");

// The defaults form's controls, found by their design names.
struct DefaultControls
{
    // Each control is looked up by its object name through control<T>, so construct this only
    // after the TFrmDefault has built its children.
    explicit DefaultControls(const QObject &f)
        : lblBanner(control<QLabel>(&f, "lblBanner")), chkDateOut(control<QCheckBox>(&f, "chkDateOut")),
          spbWPaper(control<QToolButton>(&f, "spbWPaper")), spbClear(control<QToolButton>(&f, "spbClear")),
          lblWPaper(control<QLabel>(&f, "lblWPaper")), spbTable(control<QToolButton>(&f, "spbTable")),
          lblTable(control<QLabel>(&f, "lblTable")), edtEndStr(control<QLineEdit>(&f, "edtEndStr")),
          bbtnExecute(control<QPushButton>(&f, "bbtnExecute")), bbtnClose(control<QPushButton>(&f, "bbtnClose"))
    {
        // The three radio items are named rdgTable0 to rdgTable2, so slot i holds rdgTable{i}. The
        // QByteArray from toLatin1 lives until the end of the full expression, so constData stays
        // valid for the call.
        for (int i = 0; i < 3; ++i)
            rdgTableItems[size_t(i)] =
                control<QRadioButton>(&f, QStringLiteral("rdgTable%1").arg(i).toLatin1().constData());
    }
    QLabel *lblBanner;
    QCheckBox *chkDateOut;
    QToolButton *spbWPaper, *spbClear;
    QLabel *lblWPaper;
    // Zero-initialised before the constructor body fills all three slots.
    std::array<QRadioButton *, 3> rdgTableItems{};
    QToolButton *spbTable;
    QLabel *lblTable;
    QLineEdit *edtEndStr;
    QPushButton *bbtnExecute, *bbtnClose;
};

// Fixture for the defaults form. Every test starts from a fresh database, so M_SYSTEM row 1 holds
// what openFreshDatabase gives it unless a test UPDATEs it before opening the form.
class DefaultTest : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
    }

    // Shows the form, then replaces ui so it points at this form's widgets. The returned form owns
    // those widgets, so use ui only while that form is alive.
    std::unique_ptr<TFrmDefault> openForm()
    {
        auto form = std::make_unique<TFrmDefault>();
        form->show();
        ui = std::make_unique<DefaultControls>(*form);
        return form;
    }

    // Queues one yes answer for the update question, then clicks through QTest so the real signal
    // path runs. It builds its own DefaultControls, so it works on whichever form is passed, not
    // only the one in ui.
    void pressUpdate(TFrmDefault &form)
    {
        const DefaultControls ui(form);
        // One answer is pushed for each question expected. The scripted boxes use these answers in
        // order.
        scripted().answers.push_back(true);
        QTest::mouseClick(ui.bbtnExecute, Qt::LeftButton);
    }

    // Reads one column of the M_SYSTEM row with CD = 1. The column name is spliced into the SQL
    // text, so pass only a literal column name.
    QVariant sys(const QString &column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM M_SYSTEM WHERE CD = 1").arg(column));
    }

    // The controls of the form openForm() opened last.
    std::unique_ptr<DefaultControls> ui;
};

} // namespace

// The cases that load and save records, on the file and on the test server.
using DefaultTestOnEngines = OnEngines<DefaultTest>;
// Instantiates the parameterised cases on both engines, so every TEST_P below runs once per
// engine.
KIVORA_ON_BOTH_ENGINES(DefaultTestOnEngines);

// NUM1 is 5 here, not 1, and the strings carry blanks, a quote and non-ASCII text. This shows how
// each value looks in its control and what the write-back makes of it.
TEST_P(DefaultTestOnEngines, LoadsAndWritesBackEveryValue)
{
    // SQL doubles the single quote, so the stored text has one quote. The test checks that it
    // survives both loading and saving.
    exec(QStringLiteral("UPDATE M_SYSTEM SET NUM1 = 5, NUM2 = 2, STR1 = '  O''Brien様 ありがとう  ',"
                        " STR2 = '/pics/it''s table.png', STR3 = '/pics/back.jpg' WHERE CD = 1"));
    auto form = openForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("キボラ"));
    EXPECT_EQ(form->statusTitle(), QStringLiteral("初期値設定"));
    EXPECT_EQ(ui->lblBanner->text(), QStringLiteral("■　初期値設定処理　■"));
    EXPECT_TRUE(ui->chkDateOut->isChecked());
    // tableShape() reports 2 for NUM2 = 2. spbTable is enabled only in that shape, as the other
    // cases show (shape 0 and item 1 disable it).
    EXPECT_EQ(form->tableShape(), 2);
    EXPECT_TRUE(ui->spbTable->isEnabled());
    EXPECT_EQ(ui->lblTable->text(), QStringLiteral("/pics/it's table.png"));
    EXPECT_EQ(ui->lblWPaper->text(), QStringLiteral("/pics/back.jpg"));
    EXPECT_EQ(ui->edtEndStr->text(), QStringLiteral("  O'Brien様 ありがとう  "));

    // One question and one information box are expected, and the form closes after the information
    // without asking anything on closing.
    pressUpdate(*form);
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList{AskUpdate});
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList{Updated});
    EXPECT_FALSE(form->isVisible()); // closed without a question
    // The stored 5 loaded as a checked box, and a checked box is written back as 1, so any
    // non-zero NUM1 becomes 1 after a save.
    EXPECT_EQ(sys(QStringLiteral("NUM1")).toInt(), 1);
    EXPECT_EQ(sys(QStringLiteral("NUM2")).toInt(), 2);
    // Trailing blanks go, leading ones stay.
    EXPECT_EQ(sys(QStringLiteral("STR1")).toString(), QStringLiteral("  O'Brien様 ありがとう"));
    // The quote and the spaces inside the path are kept; only trailing blanks are trimmed, and
    // only in STR1's case are there any.
    EXPECT_EQ(sys(QStringLiteral("STR2")).toString(), QStringLiteral("/pics/it's table.png"));
    EXPECT_EQ(sys(QStringLiteral("STR3")).toString(), QStringLiteral("/pics/back.jpg"));
}

// Text that ends up blank or empty is written as SQL NULL, not as an empty string.
TEST_P(DefaultTestOnEngines, EmptiedValuesAreStoredAsNull)
{
    exec(QStringLiteral("UPDATE M_SYSTEM SET NUM1 = 0, NUM2 = 2, STR1 = '末尾', STR2 = '/pics/table.png',"
                        " STR3 = '/pics/back.jpg' WHERE CD = 1"));
    auto form = openForm();
    // Square drops the table picture; picture again does not bring it back.
    QTest::mouseClick(ui->rdgTableItems[1], Qt::LeftButton);
    EXPECT_TRUE(ui->lblTable->text().isEmpty());
    EXPECT_FALSE(ui->spbTable->isEnabled());
    QTest::mouseClick(ui->rdgTableItems[2], Qt::LeftButton);
    EXPECT_TRUE(ui->lblTable->text().isEmpty());
    QTest::mouseClick(ui->spbClear, Qt::LeftButton);
    EXPECT_TRUE(ui->lblWPaper->text().isEmpty());
    // Only a tab and spaces: after trimming nothing is left, so STR1 is expected to be stored as
    // NULL.
    ui->edtEndStr->setText(QStringLiteral(" \t  "));
    // NUM1 starts at 0 here, so this click checks the box and the saved NUM1 becomes 1.
    QTest::mouseClick(ui->chkDateOut, Qt::LeftButton);
    pressUpdate(*form);

    EXPECT_EQ(sys(QStringLiteral("NUM1")).toInt(), 1);
    // NUM2 is 2 again because the last radio click chose item 2. Only the table picture was lost
    // on the way.
    EXPECT_EQ(sys(QStringLiteral("NUM2")).toInt(), 2);
    EXPECT_TRUE(sys(QStringLiteral("STR1")).isNull());
    EXPECT_TRUE(sys(QStringLiteral("STR2")).isNull());
    EXPECT_TRUE(sys(QStringLiteral("STR3")).isNull());
}

// Starts from the fresh row, in shape 0 with the table button disabled. scripted().files answers
// the file dialogs in order: the first to spbTable, the second to spbWPaper. The third click finds
// the list empty and acts as a cancel.
TEST_P(DefaultTestOnEngines, PicturesComeFromTheDialogs)
{
    auto form = openForm();
    EXPECT_EQ(form->tableShape(), 0);
    EXPECT_FALSE(ui->spbTable->isEnabled());
    QTest::mouseClick(ui->rdgTableItems[2], Qt::LeftButton);
    scripted().files = {QStringLiteral("/pics/t.gif"), QStringLiteral("/pics/b.ico")};
    QTest::mouseClick(ui->spbTable, Qt::LeftButton);
    QTest::mouseClick(ui->spbWPaper, Qt::LeftButton);
    QTest::mouseClick(ui->spbWPaper, Qt::LeftButton); // cancelled: keeps the picture
    EXPECT_EQ(ui->lblTable->text(), QStringLiteral("/pics/t.gif"));
    EXPECT_EQ(ui->lblWPaper->text(), QStringLiteral("/pics/b.ico"));
    pressUpdate(*form);
    // The check box was never touched, so the unchecked state loaded from the fresh row is saved
    // as 0.
    EXPECT_EQ(sys(QStringLiteral("NUM1")).toInt(), 0);
    EXPECT_EQ(sys(QStringLiteral("NUM2")).toInt(), 2);
    EXPECT_EQ(sys(QStringLiteral("STR2")).toString(), QStringLiteral("/pics/t.gif"));
    EXPECT_EQ(sys(QStringLiteral("STR3")).toString(), QStringLiteral("/pics/b.ico"));
}

// A No to the update question writes nothing and leaves the form open. Closing afterwards asks
// nothing more, even though edtEndStr was changed, so the question list holds only AskUpdate.
TEST_P(DefaultTestOnEngines, NoAnswerAndCloseChangeNothing)
{
    exec(QStringLiteral("UPDATE M_SYSTEM SET NUM2 = 1, STR1 = 'そのまま' WHERE CD = 1"));
    auto form = openForm();
    ui->edtEndStr->setText(QStringLiteral("変更"));
    // Assigning replaces any queued answers, so the one question gets No.
    scripted().answers = {false};
    QTest::mouseClick(ui->bbtnExecute, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    QTest::mouseClick(ui->bbtnClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList{AskUpdate});
    EXPECT_EQ(sys(QStringLiteral("STR1")).toString(), QStringLiteral("そのまま"));
    EXPECT_EQ(sys(QStringLiteral("NUM2")).toInt(), 1);
}

// With M_SYSTEM emptied, the controls keep their design values: box unchecked, shape 0, empty
// text.
TEST_P(DefaultTestOnEngines, MissingRowKeepsTheDesignState)
{
    exec(QStringLiteral("DELETE FROM M_SYSTEM"));
    auto form = openForm();
    EXPECT_FALSE(ui->chkDateOut->isChecked());
    EXPECT_EQ(form->tableShape(), 0);
    EXPECT_TRUE(ui->edtEndStr->text().isEmpty());
    // Nothing can be saved without the row: said so, never "更新しました。".
    pressUpdate(*form);
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList());
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")),
              QStringList{QStringLiteral("初期値データが登録されていないため、更新できませんでした。")});
    EXPECT_TRUE(form->isVisible());
    // The count stays 0, so the update does not fall back to inserting row 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM M_SYSTEM")).toInt(), 0);
}

// A TEST_F, so it runs once rather than per engine. Return is pressed on the focused widget until
// a QPushButton has the focus. The recorded path shows that the picture tool buttons, spbClear and
// the other radio items are passed by.
TEST_F(DefaultTest, EnterPassesThePictureButtonsBy)
{
    auto form = openForm();
    form->activateWindow();
    // Key clicks and focusWidget follow the active window. Without waiting, the focus calls below
    // could find no focused widget in this form.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ui->chkDateOut->setFocus();
    QStringList visited;
    // The bound of 8 keeps a broken focus chain from looping forever. A chain that never reaches a
    // push button shows up as a longer visited list, failing the EXPECT below.
    for (int i = 0; i < 8 && !qobject_cast<QPushButton *>(QApplication::focusWidget()); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    visited << QApplication::focusWidget()->objectName();
    EXPECT_EQ(visited, QStringList({"chkDateOut", "rdgTable0", "edtEndStr", "bbtnExecute"}));
    EXPECT_TRUE(scripted().asked.isEmpty());
}
