/*
 * Drives the head-table settings form end to end against a fresh database. SetUp stores a bare
 * reception 5, opens TFrmSetHinadan and collects its controls into HinadanControls. Each test
 * loads a reception with set(), types into the fields, clicks buttons and answers the scripted
 * message boxes. It then compares shown() with stored(), which both list the 18 values in the
 * order of Columns. TearDown drops the controls first, then the form, then the fixture's
 * connection, because the form's query must go before the connection.
 */
#include "app/FrmMenuU.h"
#include "forms/FrmSetHinadanU.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// The D_HINA columns stored() reads, in the same order that shown() lists the form: the two couple
// names, then four persons with four fields each (KATA x1, KATA x2, NAME, KEISHO). So index 4 is
// NAME1, 10 is KATA31 and 16 is NAME4, the three entries the second update in the first test
// changes.
const QStringList Columns = {"SINRONM", "SINPUNM", "KATA11", "KATA12",  "NAME1",  "KEISHO1",
                             "KATA21",  "KATA22",  "NAME2",  "KEISHO2", "KATA31", "KATA32",
                             "NAME3",   "KEISHO3", "KATA41", "KATA42",  "NAME4",  "KEISHO4"};

// The head table form's controls, found by their design names.
struct HinadanControls
{
    // Each pointer is found by object name through control<T>(), so it only exists once the form
    // does. The pointers point into the form and dangle after it is destroyed, which is why
    // TearDown resets ui before form.
    explicit HinadanControls(const QObject &f)
        : nedtKanriNo(control<TNumberEdit>(&f, "nedtKanriNo")), bbtnSet(control<QPushButton>(&f, "bbtnSet")),
          bbtnCancel(control<QPushButton>(&f, "bbtnCancel")), bbtnExecute(control<QPushButton>(&f, "bbtnExecute")),
          edtSinroNm(control<QLineEdit>(&f, "edtSinroNm")), edtSinpuNm(control<QLineEdit>(&f, "edtSinpuNm")),
          edtKata11(control<QLineEdit>(&f, "edtKata11")), edtKata12(control<QLineEdit>(&f, "edtKata12")),
          edtKata21(control<QLineEdit>(&f, "edtKata21")), edtKata22(control<QLineEdit>(&f, "edtKata22")),
          edtKata31(control<QLineEdit>(&f, "edtKata31")), edtKata32(control<QLineEdit>(&f, "edtKata32")),
          edtKata41(control<QLineEdit>(&f, "edtKata41")), edtKata42(control<QLineEdit>(&f, "edtKata42")),
          edtName1(control<QLineEdit>(&f, "edtName1")), edtName2(control<QLineEdit>(&f, "edtName2")),
          edtName3(control<QLineEdit>(&f, "edtName3")), edtName4(control<QLineEdit>(&f, "edtName4")),
          cmbKeisho1(control<QComboBox>(&f, "cmbKeisho1")), cmbKeisho2(control<QComboBox>(&f, "cmbKeisho2")),
          cmbKeisho3(control<QComboBox>(&f, "cmbKeisho3")), cmbKeisho4(control<QComboBox>(&f, "cmbKeisho4"))
    {}
    TNumberEdit *nedtKanriNo;
    // Set loads the reception number typed in nedtKanriNo and leaves the header state. Cancel
    // returns to the header state without writing. Execute asks the update question and then
    // writes.
    QPushButton *bbtnSet, *bbtnCancel, *bbtnExecute;
    QLineEdit *edtSinroNm, *edtSinpuNm;
    QLineEdit *edtKata11, *edtKata12, *edtKata21, *edtKata22, *edtKata31, *edtKata32, *edtKata41, *edtKata42;
    QLineEdit *edtName1, *edtName2, *edtName3, *edtName4;
    // The tests type free text into these combos and read it back with currentText(), just as with
    // the line edits.
    QComboBox *cmbKeisho1, *cmbKeisho2, *cmbKeisho3, *cmbKeisho4;
};

// Each case runs on the file and on the test server.
class HinadanTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Both openFreshDatabase() and the base SetUp can skip the case or fail fatally. Returning
        // here then leaves form and ui null, and gtest does not run the test body.
        openFreshDatabase();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Reception 5 exists with a name but no D_HINA row, so the first set(5) shows 18 empty
        // fields and rows() is still 0.
        ReceptionBuilder(5).bare().named(QStringLiteral("山田家・佐藤家")).write();
        form = std::make_unique<TFrmSetHinadan>();
        form->show();
        ui = std::make_unique<HinadanControls>(*form);
        // Activating and waiting for the window makes QApplication::focusWidget() and the key
        // clicks in the tests refer to this form rather than another window.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void TearDown() override
    {
        ui.reset();
        form.reset(); // its query goes before the connection
        EngineTest::TearDown();
    }

    // The ASSERT only returns from this helper, not from the calling test. gtest records the
    // failure, but the caller's later checks still run.
    void set(int n)
    {
        ui->nedtKanriNo->setValue(n);
        ui->bbtnSet->click();
        ASSERT_FALSE(form->isHeaderState());
    }

    // The stored row of reception n, column by column ("NULL" for NULL), or empty.
    QStringList stored(int n)
    {
        // The query runs on the database module's own connection, so it reads what the form has
        // committed. A reception with no row gives an empty list, which makes a comparison with a
        // full list fail instead of indexing past its end.
        QSqlQuery q(dm.ADOCMDB());
        q.prepare(QStringLiteral("SELECT * FROM D_HINA WHERE KANRINO = ?"));
        q.addBindValue(n);
        EXPECT_TRUE(q.exec());
        QStringList out;
        if (q.next())
            for (const QString &c : Columns)
                out << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
        return out;
    }

    // What the form shows, in the order of Columns.
    QStringList shown() const
    {
        // The honorific combos are read with currentText(), so text typed into them counts even
        // when it is not one of their items.
        return {ui->edtSinroNm->text(), ui->edtSinpuNm->text(),        ui->edtKata11->text(), ui->edtKata12->text(),
                ui->edtName1->text(),   ui->cmbKeisho1->currentText(), ui->edtKata21->text(), ui->edtKata22->text(),
                ui->edtName2->text(),   ui->cmbKeisho2->currentText(), ui->edtKata31->text(), ui->edtKata32->text(),
                ui->edtName3->text(),   ui->cmbKeisho3->currentText(), ui->edtKata41->text(), ui->edtKata42->text(),
                ui->edtName4->text(),   ui->cmbKeisho4->currentText()};
    }

    // Counts every row of the table, not just reception 5, so a row written under a wrong number
    // also shows up.
    int rows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM D_HINA")).toInt(); }

    std::unique_ptr<TFrmSetHinadan> form;
    std::unique_ptr<HinadanControls> ui;
};

} // namespace

TEST_P(HinadanTest, FirstUpdateInsertsLaterOnesUpdateTheOneRow)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("雛壇設定"));
    EXPECT_EQ(form->statusTitle(), QStringLiteral("雛壇設定"));
    // Before any reception is set, the person fields show Silver. After set(5) they turn White, as
    // checked below.
    EXPECT_EQ(TFrmEditBase::inputColor(ui->edtName3), TFrmEditBase::Silver);
    EXPECT_EQ(TFrmEditBase::inputColor(ui->cmbKeisho3), TFrmEditBase::Silver);

    // No row yet: everything empty, nothing created by loading.
    set(5);
    EXPECT_EQ(shown(), QStringList(18, QString()));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(QApplication::focusWidget(), ui->edtSinroNm);
    EXPECT_EQ(TFrmEditBase::inputColor(ui->edtName3), TFrmEditBase::White);

    // The couple, person 1 and person 3 alone on the right.
    type(ui->edtSinroNm, QStringLiteral("  山田 太郎"));
    type(ui->edtSinpuNm, QStringLiteral("佐藤 花子"));
    type(ui->edtKata11, QStringLiteral("新郎上司"));
    type(ui->edtKata12, QStringLiteral("O'Brien & Co."));
    type(ui->edtName1, QStringLiteral("𠮷田 一郎"));
    type(ui->cmbKeisho1, QStringLiteral("様"));
    type(ui->edtKata31, QStringLiteral("   "));
    type(ui->edtName3, QStringLiteral("髙橋 﨑子"));
    type(ui->cmbKeisho3, QStringLiteral("ちゃん"));
    // One scripted Yes answers the update question. The information box that follows needs no
    // answer.
    scripted().answers = {true};
    ui->bbtnExecute->click();
    EXPECT_EQ(scripted().all(),
              QStringList({"question: 更新します。\r\nよろしいですか？", "information: 正常に更新されました。"}));
    EXPECT_TRUE(form->isHeaderState());
    EXPECT_EQ(ui->nedtKanriNo->value(), 5); // the reception just saved is proposed
    EXPECT_EQ(shown(), QStringList(18, QString()));

    // Stored values: every empty field is written as a single blank, not NULL or "". The
    // blanks-only "   " and the leading blanks of the groom's name are written exactly as typed.
    const QStringList first = {
        "  山田 太郎", "佐藤 花子", "新郎上司", "O'Brien & Co.", "𠮷田 一郎", "様", " ", " ", " ",
        " ",           "   ",       " ",        "髙橋 﨑子",     "ちゃん",    " ",  " ", " ", " "};
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(stored(5), first);

    // Reopened: right-trimmed, leading blanks kept, position 3 still position 3.
    set(5);
    // On reload, each single blank reads back as "" and "   " also reads back empty. Only trailing
    // blanks are trimmed, so "  山田 太郎" keeps its leading blanks.
    EXPECT_EQ(shown(), QStringList({"  山田 太郎", "佐藤 花子", "新郎上司", "O'Brien & Co.", "𠮷田 一郎", "様", "", "",
                                    "", "", "", "", "髙橋 﨑子", "ちゃん", "", "", "", ""}));

    // A second update changes the same row.
    type(ui->edtName1, QString());
    type(ui->edtName4, QStringLiteral("伊藤"));
    scripted().answers = {true};
    ui->bbtnExecute->click();
    EXPECT_EQ(rows(), 1);
    // Starting from first: NAME1 was emptied, so index 4 becomes " ". KATA31 was shown as "", so
    // index 10 becomes " " rather than "   ". NAME4 at index 16 takes the new name.
    QStringList second = first;
    second[4] = " ";
    second[10] = " "; // the blanks-only title was shown empty, so it is written as one blank
    second[16] = "伊藤";
    EXPECT_EQ(stored(5), second);

    // The menu's 雛壇設定 button opens this form.
    std::unique_ptr<QDialog> fromMenu(menuFormFactory(5)(nullptr));
    EXPECT_NE(qobject_cast<TFrmSetHinadan *>(fromMenu.get()), nullptr);
}

TEST_P(HinadanTest, CancelAndFailedUpdateKeepTheStoredRow)
{
    // Person 2 only; every other field NULL.
    rec::HeadTable head;
    // Trailing blanks are stored here, so the load below shows "太郎", and the final update writes
    // the trimmed text.
    head.sinroNm = QStringLiteral("太郎  ");
    head.sinpuNm = QStringLiteral("花子");
    head.persons[1].name = QStringLiteral("木村");
    head.persons[1].keisho = QStringLiteral("くん");
    ReceptionBuilder(5).headTable(head).write(false);
    // A snapshot of the row, used to prove that neither Cancel nor the failed update changes it.
    const QStringList before = stored(5);

    set(5);
    EXPECT_EQ(ui->edtSinroNm->text(), QStringLiteral("太郎"));
    EXPECT_EQ(ui->cmbKeisho2->currentText(), QStringLiteral("くん"));
    type(ui->edtSinroNm, QStringLiteral("次郎"));
    // The Yes goes to the question that Cancel asks. The form returns to the header state and
    // clears its fields without writing "次郎".
    scripted().answers = {true};
    ui->bbtnCancel->click();
    EXPECT_TRUE(form->isHeaderState());
    EXPECT_EQ(shown(), QStringList(18, QString()));
    EXPECT_EQ(stored(5), before);

    refuse(QStringLiteral("no_update"), QStringLiteral("UPDATE"), QStringLiteral("D_HINA"));
    set(5);
    type(ui->edtSinpuNm, QStringLiteral("桜子"));
    scripted().clear();
    // Yes to the update question. After the write error, No to the close question, so the form
    // stays open with the typed text.
    scripted().answers = {true, false};
    ui->bbtnExecute->click();
    EXPECT_EQ(scripted().all(),
              QStringList({"question: 更新します。\r\nよろしいですか？", "error: 雛壇情報書込みエラー",
                           "question: 現在更新中のデータは保存されません。\r\n終了しますか？"}));
    // The write error is shown exactly once, not repeated.
    EXPECT_EQ(scripted().texts(QStringLiteral("error")).size(), 1);
    // Still open in the input state with what was typed; nothing written.
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isHeaderState());
    EXPECT_EQ(ui->edtSinpuNm->text(), QStringLiteral("桜子"));
    EXPECT_EQ(stored(5), before);
    EXPECT_EQ(rows(), 1);

    // With updates allowed again, a single Yes writes the same typed text.
    allow(QStringLiteral("no_update"), QStringLiteral("D_HINA"));
    scripted().answers = {true};
    ui->bbtnExecute->click();
    EXPECT_EQ(stored(5).value(1), QStringLiteral("桜子"));
    EXPECT_EQ(stored(5).value(0), QStringLiteral("太郎")); // shown right-trimmed, written as shown
}

TEST_P(HinadanTest, EnterWalksTheSeatsInOrderAndEscapeAsksToClose)
{
    set(5);
    // From the first field, 18 Return presses should visit every field once in Columns order. Each
    // step records which widget had focus before its key press.
    QStringList visited;
    for (int i = 0; i < 18; ++i) {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        visited << w->objectName();
        QTest::keyClick(w, Qt::Key_Return);
    }
    EXPECT_EQ(visited, QStringList({"edtSinroNm", "edtSinpuNm", "edtKata11", "edtKata12", "edtName1", "cmbKeisho1",
                                    "edtKata21", "edtKata22", "edtName2", "cmbKeisho2", "edtKata31", "edtKata32",
                                    "edtName3", "cmbKeisho3", "edtKata41", "edtKata42", "edtName4", "cmbKeisho4"}));
    // Return on the last honorific moves focus to the Execute button.
    ASSERT_EQ(QApplication::focusWidget(), ui->bbtnExecute);

    // Enter on " 更 新 " asks; Esc asks the close question; No to both keeps the typing.
    type(ui->edtName2, QStringLiteral("木村"));
    // Two No answers: the first goes to the update question that Return on Execute asks, the
    // second to the close question that Escape in a field asks.
    scripted().answers = {false, false};
    QTest::keyClick(ui->bbtnExecute, Qt::Key_Return);
    QTest::keyClick(ui->edtName2, Qt::Key_Escape);
    EXPECT_EQ(scripted().all(), QStringList({"question: 更新します。\r\nよろしいですか？",
                                             "question: 現在更新中のデータは保存されません。\r\n終了しますか？"}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isHeaderState());
    EXPECT_EQ(ui->edtName2->text(), QStringLiteral("木村"));
    // Neither No may write anything, and loading never creates a row.
    EXPECT_EQ(rows(), 0);
}

// Registers the TEST_P cases above with the engine parameter.
KIVORA_ON_BOTH_ENGINES(HinadanTest);
