/*
 * Tests the attendee-entry form TFrmSetMenber against a fresh database that holds receptions 1 and
 * 2. The row helpers in menber (recordFromCells, moveTarget, columnWidths) are checked on their
 * own; the other cases drive the form with clicks, typing and keys, as a user would. Ui finds the
 * controls by object name. listed and stored turn the on-screen list and the D_TABLE rows into
 * "|"-joined strings, so a whole state can be compared in one expectation. A form must go through
 * openForm (number set, bbtnSet clicked) before it is edited. Dialog answers are queued in
 * scripted() before the click that asks, and the texts asked are checked afterwards.
 */
#include "app/FrmMenuU.h"
#include "forms/FrmSetMenberU.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

// The form's controls, found by their design names.
struct Ui
{
    // Every pointer is looked up in the initializer list, so a Ui is complete once built and can
    // be made anew for whichever form is passed in.
    explicit Ui(const TFrmSetMenber &f)
        : nedtKanriNo(control<TNumberEdit>(&f, "nedtKanriNo")), bbtnSet(control<QPushButton>(&f, "bbtnSet")),
          bbtnExecute(control<QPushButton>(&f, "bbtnExecute")), edtKata1(control<QLineEdit>(&f, "edtKata1")),
          edtKata2(control<QLineEdit>(&f, "edtKata2")), edtName(control<QLineEdit>(&f, "edtName")),
          cmbKeisho(control<QComboBox>(&f, "cmbKeisho")), lblRow(control<QLabel>(&f, "lblRow")),
          lblCol(control<QLabel>(&f, "lblCol")), lblLR(control<QLabel>(&f, "lblLR")),
          lblNin(control<QLabel>(&f, "lblNin")), bbtnIns(control<QPushButton>(&f, "bbtnIns")),
          bbtnUpd(control<QPushButton>(&f, "bbtnUpd")), bbtnDel(control<QPushButton>(&f, "bbtnDel")),
          bbtnUp(control<QPushButton>(&f, "bbtnUp")), bbtnDown(control<QPushButton>(&f, "bbtnDown")),
          lstvMenber(control<QTreeWidget>(&f, "lstvMenber")), Delete1(control<QAction>(&f, "Delete1"))
    {}
    // Holds the reception number (KANRINO) that bbtnSet loads, as openForm and the reload steps
    // show.
    TNumberEdit *nedtKanriNo;
    QPushButton *bbtnSet, *bbtnExecute;
    QLineEdit *edtKata1, *edtKata2, *edtName;
    QComboBox *cmbKeisho;
    // lblRow, lblCol and lblLR show the selected row's seat; lblNin shows the count of list rows
    // and follows each add and remove.
    QLabel *lblRow, *lblCol, *lblLR, *lblNin;
    QPushButton *bbtnIns, *bbtnUpd, *bbtnDel, *bbtnUp, *bbtnDown;
    QTreeWidget *lstvMenber;
    // A menu action that removes the selected row just as bbtnDel does, with the same warning and
    // question.
    QAction *Delete1;
};

// The visible cells of every list row, joined by "|".
QStringList listed(const TFrmSetMenber &f)
{
    const Ui ui(f);
    QStringList out;
    // j runs to CellCount, so the hidden sort column is included as the ninth cell, e.g.
    // "青木|くん|部長||松|1|1|左側|2".
    for (int i = 0; i < ui.lstvMenber->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int j = 0; j < menber::CellCount; ++j)
            cells << ui.lstvMenber->topLevelItem(i)->text(j);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void clickRow(TFrmSetMenber &f, int row)
{
    const Ui ui(f);
    QTreeWidgetItem *item = ui.lstvMenber->topLevelItem(row);
    // ASSERT_NE inside a void helper returns only from clickRow; the calling test goes on, with
    // the failure recorded.
    ASSERT_NE(item, nullptr);
    // Clicking the centre of the item's rect in the viewport selects the row through the same
    // mouse path a user takes, so the form's selection handling runs.
    QTest::mouseClick(ui.lstvMenber->viewport(), Qt::LeftButton, {}, ui.lstvMenber->visualItemRect(item).center());
}

class SetMenberTest : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        // If opening the database skipped or failed fatally, no receptions are written and the
        // test body sees that state.
        if (IsSkipped() || HasFatalFailure())
            return;
        ReceptionBuilder(1).bare().named(QStringLiteral("山田家・佐藤家")).write();
        // Reception 2 is a bystander; later cases check that writing reception 1 leaves it
        // unchanged.
        ReceptionBuilder(2).bare().named(QStringLiteral("別の披露宴")).write();
    }

    // The form shown and set to reception n.
    std::unique_ptr<TFrmSetMenber> openForm(int n)
    {
        auto f = std::make_unique<TFrmSetMenber>();
        f->show();
        f->activateWindow();
        // Waiting for activation lets focus checks and key clicks reach the form.
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        const Ui ui(*f);
        ui.nedtKanriNo->setValue(n);
        ui.bbtnSet->click();
        // Still being in header state would mean bbtnSet did not load reception n.
        EXPECT_FALSE(f->isHeaderState());
        return f;
    }

    // Stored attendees of reception n: KJNNO|TBLROW|TBLCOL|TBLRL|SORTNO|KATA1|KATA2|NAME|KEISHO.
    QStringList stored(int n)
    {
        QSqlQuery q(dm.ADOCMDB());
        q.prepare(QStringLiteral("SELECT KJNNO, TBLROW, TBLCOL, TBLRL, SORTNO, KATA1, KATA2, NAME, KEISHO "
                                 "FROM D_TABLE WHERE KANRINO = ? ORDER BY KJNNO"));
        q.addBindValue(n);
        // Null columns become the literal "NULL", so a NULL can be told apart from an empty or
        // blank text; the 9 in the loop matches the SELECT list.
        EXPECT_TRUE(q.exec());
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 9; ++i)
                cells << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    void update(TFrmSetMenber &f)
    {
        // One Yes answers the "更新します" question that bbtnExecute asks first.
        scripted().answers = {true};
        Ui(f).bbtnExecute->click();
    }

    // Three stored attendees with numbers 3, 7, 10: seated left at a named
    // table, seated right at an unnamed one, and not seated.
    void storeThree()
    {
        // The table name "松  " keeps trailing blanks in storage; the list shows it as "松". Guest 7
        // sits at table 1,2, which has no name, so its table cell is empty.
        ReceptionBuilder(1)
            .tableName(1, 1, QStringLiteral("松  "))
            .guest({.kjnNo = 3,
                    .tblRow = 1,
                    .tblCol = 1,
                    .tblRl = 0,
                    .sortNo = 2,
                    .kata1 = QStringLiteral("部長  "),
                    .kata2 = QStringLiteral(" "),
                    .name = QStringLiteral("青木"),
                    .keisho = QStringLiteral("くん")})
            .guest({.kjnNo = 7,
                    .tblRow = 1,
                    .tblCol = 2,
                    .tblRl = 1,
                    .sortNo = 5,
                    .kata1 = QStringLiteral("友人"),
                    .kata2 = QString(),
                    .name = QStringLiteral("井上"),
                    .keisho = QStringLiteral("様 ")})
            .guest({.kjnNo = 10,
                    .kata1 = QStringLiteral(" "),
                    .kata2 = QStringLiteral(" "),
                    .name = QStringLiteral("上田"),
                    .keisho = QStringLiteral("様")})
            .write(false);
        // The other reception's single guest lets the update tests prove that its rows stay.
        ReceptionBuilder(2).guest(QStringLiteral("他家")).write(false);
    }
};

} // namespace

TEST(SetMenberRules, RowToStoredRecord)
{
    using menber::Cells;
    struct Case
    {
        Cells cells;
        int row, col, rl, sort;
        QString name, keisho, kata1, kata2;
    } cases[] = {
        // Seated right: only "右側" is the right side.
        {{"  井上　", "様 ", " 課長", "", "松", "2", "3", "右側", "4"}, 2, 3, 1, 4, "井上　", "様", "課長", " "},
        {{"青木", "くん", "部長", "  ", "", "1", "1", "左側", "2"}, 1, 1, 0, 2, "青木", "くん", "部長", " "},
        // Added in the form: one blank per seat cell reads as not seated.
        {{"", "   ", "\t", "　", " ", " ", " ", " ", " "}, 0, 0, 0, 0, "", " ", " ", "　"},
        // Not a decimal number reads 0.
        {{"O'Brien", "様", "x", "y", "", "x", "", " ", "7a"}, 0, 0, 0, 0, "O'Brien", "様", "x", "y"},
    };
    // The record number comes from the list position, not from any stored number, so an update
    // renumbers attendees 1, 2, 3 in list order.
    int position = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cells[0].toStdString());
        const rec::Attendee r = menber::recordFromCells(c.cells, position);
        EXPECT_EQ(r.kjnNo, position);
        EXPECT_EQ(r.tblRow, c.row);
        EXPECT_EQ(r.tblCol, c.col);
        EXPECT_EQ(r.tblRl, c.rl);
        EXPECT_EQ(r.sortNo, c.sort);
        EXPECT_EQ(r.name, c.name);
        EXPECT_FALSE(r.name.isNull()); // written as text, never NULL
        EXPECT_EQ(r.keisho, c.keisho);
        EXPECT_EQ(r.kata1, c.kata1);
        EXPECT_EQ(r.kata2, c.kata2);
        ++position;
    }

    // moveTarget(count, index, step) gives index+step when both lie in 0..count-1, else -1: 3,1,+1
    // gives 2, 3,2,+1 gives -1, and index -1 (nothing selected) gives -1.
    EXPECT_EQ(menber::moveTarget(3, 0, -1), -1);
    EXPECT_EQ(menber::moveTarget(3, 2, +1), -1);
    EXPECT_EQ(menber::moveTarget(3, -1, +1), -1);
    EXPECT_EQ(menber::moveTarget(3, 1, -1), 0);
    EXPECT_EQ(menber::moveTarget(3, 1, +1), 2);

    // At 1000 the shares are 20, 10, 20, 20, 10, 5, 5 and 9 percent, with 0 for the hidden sort
    // column. At 733 the 20% share 146.6 is expected as 147 and the 5% share 36.65 as 37.
    const std::array<int, menber::CellCount> at1000{200, 100, 200, 200, 100, 50, 50, 90, 0};
    EXPECT_EQ(menber::columnWidths(1000), at1000);
    const std::array<int, menber::CellCount> at733{147, 73, 147, 147, 73, 37, 37, 66, 0};
    EXPECT_EQ(menber::columnWidths(733), at733);
}

// The cases that load and save records, on the file and on the test server.
using SetMenberTestOnEngines = OnEngines<SetMenberTest>;
// Only the TEST_P cases below belong to this instantiation; the TEST_F cases use SetMenberTest
// directly.
KIVORA_ON_BOTH_ENGINES(SetMenberTestOnEngines);

TEST_F(SetMenberTest, LayoutColumnsAndMenuEntry)
{
    auto f = openForm(1);
    const Ui ui(*f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("出席者入力"));
    EXPECT_EQ(f->statusTitle(), QStringLiteral("出席者入力"));
    EXPECT_EQ(f->minimumSize(), QSize(760, 540));
    QStringList captions;
    for (int i = 0; i < menber::CellCount; ++i)
        captions << ui.lstvMenber->headerItem()->text(i);
    EXPECT_EQ(captions, QStringList({"名前", "敬称", "肩書き１", "肩書き２", "ﾃｰﾌﾞﾙ", "段", "列", "位置", ""}));

    f->resize(1100, 700);
    // Processing events lets the resize reach the list before the widths are read. The expected
    // widths come from the viewport's own width, so frame sizes do not matter.
    QApplication::processEvents();
    const auto expected = menber::columnWidths(ui.lstvMenber->viewport()->width());
    // The loop stops before SortNo, since that column is hidden rather than given a width.
    for (int i = 0; i < menber::SortNo; ++i)
        EXPECT_EQ(ui.lstvMenber->columnWidth(i), expected[size_t(i)]) << i;
    // With the window at 1100, the name column must exceed 20% of the 760 minimum width, i.e. 152.
    EXPECT_GT(ui.lstvMenber->columnWidth(0), 0.2 * 760);
    EXPECT_TRUE(ui.lstvMenber->isColumnHidden(menber::SortNo));

    // Menu button 2 opens this form.
    const FormFactory factory = menuFormFactory(2);
    // An empty factory stops the test here instead of being called.
    ASSERT_TRUE(bool(factory));
    std::unique_ptr<QDialog> fromMenu(factory(nullptr));
    EXPECT_NE(qobject_cast<TFrmSetMenber *>(fromMenu.get()), nullptr);
}

TEST_P(SetMenberTestOnEngines, EditedListIsWrittenBackNumberedWithSeatsUnchanged)
{
    storeThree();
    auto f = openForm(1);
    const Ui ui(*f);
    // Loaded in number order despite the gaps; seats shown, trailing blanks dropped.
    EXPECT_EQ(listed(*f), QStringList({"青木|くん|部長||松|1|1|左側|2", "井上|様|友人|||1|2|右側|5",
                                       "上田|様||||||"
                                       " "
                                       "|0"}));
    EXPECT_EQ(ui.lblNin->text(), QStringLiteral("3"));
    // Input fields are White once a reception is loaded and Silver back in header state.
    EXPECT_EQ(TFrmEditBase::inputColor(ui.edtName), TFrmEditBase::White);
    // edtKata1 is the first field in entry order, as the keyboard test's focus walk shows.
    EXPECT_EQ(QApplication::focusWidget(), ui.edtKata1);

    // Select copies the row into the fields.
    clickRow(*f, 1);
    EXPECT_EQ(ui.edtName->text(), QStringLiteral("井上"));
    EXPECT_EQ(ui.cmbKeisho->currentText(), QStringLiteral("様"));
    EXPECT_EQ(ui.edtKata1->text(), QStringLiteral("友人"));
    // Seat labels joined: row "1", column "2", side "右側".
    EXPECT_EQ(ui.lblRow->text() + ui.lblCol->text() + ui.lblLR->text(), QStringLiteral("12右側"));

    // Change keeps the seat and the honorific box.
    type(ui.edtName, QStringLiteral("井上 花子"));
    type(ui.edtKata1, QStringLiteral("新婦友人"));
    ui.bbtnUpd->click();
    EXPECT_EQ(ui.lstvMenber->topLevelItem(1)->text(0), QStringLiteral("井上 花子"));
    EXPECT_EQ(ui.lstvMenber->topLevelItem(1)->text(menber::Side), QStringLiteral("右側"));
    // After a change the selection and the text fields are cleared, but the honorific box keeps
    // "様".
    EXPECT_TRUE(ui.lstvMenber->selectedItems().isEmpty());
    EXPECT_TRUE(ui.edtName->text().isEmpty());
    EXPECT_TRUE(ui.lblLR->text().isEmpty());
    EXPECT_EQ(ui.cmbKeisho->currentText(), QStringLiteral("様"));

    // Add appends an unseated row and keeps the honorific box.
    type(ui.edtName, QStringLiteral("江藤"));
    type(ui.cmbKeisho, QStringLiteral("ちゃん"));
    ui.bbtnIns->click();
    // A new row's table, row, column, side and sort cells each hold a single blank, which
    // recordFromCells reads as 0 (not seated).
    EXPECT_EQ(listed(*f).value(3), QStringLiteral("江藤|ちゃん||| | | | | "));
    EXPECT_EQ(ui.lblNin->text(), QStringLiteral("4"));
    EXPECT_EQ(QApplication::focusWidget(), ui.edtKata1);
    EXPECT_EQ(ui.cmbKeisho->currentText(), QStringLiteral("ちゃん"));
    EXPECT_TRUE(ui.edtName->text().isEmpty());
    EXPECT_TRUE(ui.lstvMenber->selectedItems().isEmpty());

    // Remove asks with 様 whatever the honorific, then empties the honorific box.
    clickRow(*f, 0);
    scripted().answers = {true};
    ui.bbtnDel->click();
    // The count falls back to 3 after 青木 is removed.
    EXPECT_EQ(ui.lblNin->text(), QStringLiteral("3"));
    EXPECT_TRUE(ui.cmbKeisho->currentText().isEmpty());

    // The last row moved up stays selected and shown.
    clickRow(*f, 2);
    ui.bbtnUp->click();
    ASSERT_EQ(ui.lstvMenber->selectedItems().size(), 1);
    EXPECT_EQ(ui.lstvMenber->indexOfTopLevelItem(ui.lstvMenber->selectedItems().first()), 1);
    EXPECT_EQ(ui.edtName->text(), QStringLiteral("江藤"));
    // Up again puts him first; the seated attendee takes his seat cells down.
    ui.bbtnUp->click();
    // Seat and sort cells travel with their row: 井上 花子 keeps 1|2|右側|5 after moving down.
    EXPECT_EQ(listed(*f).mid(0, 2), QStringList({"江藤|ちゃん||| | | | | ", "井上 花子|様|新婦友人|||1|2|右側|5"}));

    update(*f);
    // The delete question names 青木 with 様 although his stored honorific was くん.
    EXPECT_EQ(scripted().all(),
              QStringList({"question: 青木 様を削除します。\r\nよろしいですか？",
                           "question: 更新します。\r\nよろしいですか？", "information: 正常に更新されました。"}));
    // A successful update returns the form to header state with the list emptied.
    EXPECT_TRUE(f->isHeaderState());
    EXPECT_TRUE(ui.bbtnSet->isVisible());
    EXPECT_FALSE(f->inputArea()->isEnabled());
    EXPECT_EQ(ui.nedtKanriNo->value(), 1); // the reception just saved is proposed
    EXPECT_EQ(ui.lstvMenber->topLevelItemCount(), 0);
    EXPECT_EQ(TFrmEditBase::inputColor(ui.edtName), TFrmEditBase::Silver);

    // Rows are renumbered 1 to 3 in list order. Empty kata texts are stored as " ", including 井上's
    // kata2, which was NULL before. 井上 keeps row 1, column 2, right side and sort 5.
    EXPECT_EQ(stored(1),
              QStringList({"1|0|0|0|0| | |江藤|ちゃん", "2|1|2|1|5|新婦友人| |井上 花子|様", "3|0|0|0|0| | |上田|様"}));
    // Other receptions and the table names are not touched.
    EXPECT_EQ(stored(2), QStringList({"1|0|0|0|0| | |他家|様"}));
    // Only the one table name written by storeThree remains.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_TABNM")).toInt(), 1);
}

TEST_P(SetMenberTestOnEngines, BlankTextsAndTrimming)
{
    auto f = openForm(1);
    const Ui ui(*f);
    // An empty name is asked about: No adds nothing, Yes adds the row.
    type(ui.edtKata1, QStringLiteral("来賓"));
    // No keeps the typed kata1, so the second click can add the same entry.
    scripted().answers = {false};
    ui.bbtnIns->click();
    EXPECT_EQ(ui.lstvMenber->topLevelItemCount(), 0);
    EXPECT_EQ(ui.edtKata1->text(), QStringLiteral("来賓"));
    scripted().answers = {true};
    ui.bbtnIns->click();
    // Both clicks asked the same empty-name question.
    EXPECT_EQ(scripted().texts(QStringLiteral("question")),
              QStringList(2, QStringLiteral("名前が未入力です。\r\nこのままでよろしいですか？")));

    type(ui.edtName, QStringLiteral("  山田　"));
    type(ui.edtKata1, QStringLiteral("   "));
    type(ui.edtKata2, QStringLiteral("　肩書"));
    type(ui.cmbKeisho, QStringLiteral("  "));
    ui.bbtnIns->click();
    // Kept as typed in the list until the update.
    EXPECT_EQ(listed(*f).value(1), QStringLiteral("  山田　|  |   |　肩書| | | | | "));

    update(*f);
    EXPECT_EQ(stored(1), QStringList({"1|0|0|0|0|来賓| ||"
                                      " ",
                                      "2|0|0|0|0| |　肩書|山田　| "}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_TABLE WHERE NAME IS NULL")).toInt(), 0);

    // The update left the form in header state, so the reception is loaded again through bbtnSet.
    ui.nedtKanriNo->setValue(1);
    ui.bbtnSet->click();
    // Blanks come back empty; the full-width spaces stay.
    EXPECT_EQ(listed(*f), QStringList({"|"
                                       "|来賓||||| |0",
                                       "山田　|||　肩書|||| |0"}));
}

TEST_F(SetMenberTest, RowButtonsWithoutSelectionOrAtTheEnds)
{
    storeThree();
    auto f = openForm(1);
    const Ui ui(*f);
    const QStringList before = listed(*f);

    type(ui.edtName, QStringLiteral("誰か"));
    // With no row selected, change and both delete paths only warn, and the typed name is left in
    // place.
    ui.bbtnUpd->click();
    ui.bbtnDel->click();
    ui.Delete1->trigger();
    EXPECT_EQ(scripted().all(),
              QStringList({"warning: 修正する方が選択されていません。", "warning: 削除する方が選択されていません。",
                           "warning: 削除する方が選択されていません。"}));
    EXPECT_EQ(ui.edtName->text(), QStringLiteral("誰か"));
    // Up and Down without a selection do nothing and ask nothing; the message list holds only the
    // three warnings.
    ui.bbtnUp->click();
    ui.bbtnDown->click();
    EXPECT_EQ(listed(*f), before);

    clickRow(*f, 0);
    ui.edtName->setFocus();
    // Up on the first row changes nothing but moves focus to the list.
    ui.bbtnUp->click();
    EXPECT_EQ(listed(*f), before);
    EXPECT_EQ(QApplication::focusWidget(), ui.lstvMenber);
    clickRow(*f, 2);
    ui.bbtnDown->click();
    EXPECT_EQ(listed(*f), before);

    // The popup item removes too; answering No keeps the row.
    clickRow(*f, 0);
    // Clearing here leaves only the two delete questions to compare below.
    scripted().clear();
    // Answers are used in order: No for the first trigger, Yes for the second.
    scripted().answers = {false, true};
    ui.Delete1->trigger();
    EXPECT_EQ(listed(*f), before);
    ui.Delete1->trigger();
    EXPECT_EQ(listed(*f), before.mid(1));
    EXPECT_EQ(scripted().all(), QStringList(2, QStringLiteral("question: 青木 様を削除します。\r\nよろしいですか？")));

    // Every row removed: the update deletes the reception's attendees only.
    for (int i = 0; i < 2; ++i) {
        clickRow(*f, 0);
        scripted().answers = {true};
        ui.bbtnDel->click();
    }
    EXPECT_EQ(ui.lblNin->text(), QStringLiteral("0"));
    update(*f);
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList({"正常に更新されました。"}));
    // Reception 1 ends with no attendees while reception 2 keeps its one row.
    EXPECT_TRUE(stored(1).isEmpty());
    EXPECT_EQ(stored(2).size(), 1);
}

TEST_P(SetMenberTestOnEngines, FailedUpdateLeavesStoredAttendeesAsTheyWere)
{
    storeThree();
    const QStringList before = stored(1);
    // Makes the insert of the row numbered 2 fail. Because rows are renumbered, that is the second
    // list row.
    refuse(QStringLiteral("fail_second"), QStringLiteral("INSERT"), QStringLiteral("D_TABLE"),
           QStringLiteral("NEW.KJNNO = 2"));
    auto f = openForm(1);
    const Ui ui(*f);
    type(ui.edtName, QStringLiteral("新しい人"));
    ui.bbtnIns->click();
    const QStringList list = listed(*f);

    // Update fails on the second row; the user keeps the form open.
    scripted().answers = {true, false};
    ui.bbtnExecute->click();
    EXPECT_EQ(scripted().all(),
              QStringList({"question: 更新します。\r\nよろしいですか？", "error: 出席者情報書込みエラー",
                           "question: 現在更新中のデータは保存されません。\r\n終了しますか？"}));
    EXPECT_EQ(scripted().texts(QStringLiteral("error")).size(), 1);
    // Nothing of the failed write remains, including removal of the old rows.
    EXPECT_EQ(stored(1), before);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isHeaderState());
    EXPECT_EQ(listed(*f), list);
    // No override (wait) cursor is left set after the error.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Once the fault is gone the same list is written.
    allow(QStringLiteral("fail_second"), QStringLiteral("D_TABLE"));
    scripted().clear();
    update(*f);
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList({"正常に更新されました。"}));
    EXPECT_EQ(stored(1).size(), 4);
    // The added row is stored fourth, numbered 4, with blank kata and honorific stored as " ".
    EXPECT_EQ(stored(1).value(3), QStringLiteral("4|0|0|0|0| | |新しい人| "));

    // Answering Yes to the close question closes the form.
    refuse(QStringLiteral("fail_all"), QStringLiteral("INSERT"), QStringLiteral("D_TABLE"));
    ui.nedtKanriNo->setValue(1);
    ui.bbtnSet->click();
    // Yes to update, then Yes to the close question after the error, which hides the form.
    scripted().answers = {true, true};
    ui.bbtnExecute->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(stored(1).size(), 4);
}

TEST_P(SetMenberTestOnEngines, NewUserTypesTenGuestsAndFindsThemAgain)
{
    auto f = openForm(1);
    const Ui ui(*f);
    // A character beyond Shift_JIS counts 2 bytes: 16 of them stop at 15.
    type(ui.edtName, QString(QStringLiteral("𠮷")).repeated(16));
    EXPECT_EQ(ui.edtName->text(), QString(QStringLiteral("𠮷")).repeated(15));
    // The honorific box holds 6 bytes: ちゃん takes 6, so だ is dropped.
    type(ui.cmbKeisho, QStringLiteral("ちゃんだ"));
    EXPECT_EQ(ui.cmbKeisho->currentText(), QStringLiteral("ちゃん"));

    struct Guest
    {
        const char *kata1, *kata2, *name, *keisho;
    } guests[] = {
        {"新郎上司", "株式会社山田商事 部長", "𠮷田 太郎", "様"},
        {"新郎友人", "", "O'Brien", "様"},
        {"", "", "髙橋 﨑子", "様"},
        {"新婦恩師", "さくら小学校", "佐藤 一郎", "様"},
        {"新郎甥", "", "山田 翔", "くん"},
        {"新婦姪", "", "鈴木 花", "ちゃん"},
        {"新郎友人", "", "田中 健", "様"},
        {"新婦友人", "", "伊藤 恵", "様"},
        {"新郎親族", "叔父", "山田 二郎", "様"},
        {"新婦親族", "叔母", "鈴木 良子", "様"},
    };
    for (const Guest &g : guests) {
        type(ui.edtKata1, QString::fromUtf8(g.kata1));
        type(ui.edtKata2, QString::fromUtf8(g.kata2));
        type(ui.edtName, QString::fromUtf8(g.name));
        type(ui.cmbKeisho, QString::fromUtf8(g.keisho));
        ui.bbtnIns->click();
    }
    EXPECT_EQ(ui.lblNin->text(), QStringLiteral("10"));
    // O'Brien to the top, 田中 removed.
    clickRow(*f, 1);
    ui.bbtnUp->click();
    clickRow(*f, 6);
    EXPECT_EQ(ui.edtName->text(), QStringLiteral("田中 健"));
    scripted().answers = {true};
    ui.bbtnDel->click();
    update(*f);
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList({"正常に更新されました。"}));

    // Destroying the first form before reopening makes the second load come from storage only.
    f.reset();
    auto again = openForm(1);
    const Ui shown(*again);
    QStringList names;
    for (int i = 0; i < shown.lstvMenber->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = shown.lstvMenber->topLevelItem(i);
        names << it->text(menber::Kata1) + QLatin1Char('/') + it->text(menber::Kata2) + QLatin1Char('/')
                     + it->text(menber::Name) + QLatin1Char('/') + it->text(menber::Keisho);
    }
    // Numbering follows the saved list order, so KJNNO 2 is 𠮷田 太郎 after O'Brien took first place;
    // blank kata texts come back empty.
    EXPECT_EQ(names,
              QStringList({"新郎友人//O'Brien/様", "新郎上司/株式会社山田商事 部長/𠮷田 太郎/様", "//髙橋 﨑子/様",
                           "新婦恩師/さくら小学校/佐藤 一郎/様", "新郎甥//山田 翔/くん", "新婦姪//鈴木 花/ちゃん",
                           "新婦友人//伊藤 恵/様", "新郎親族/叔父/山田 二郎/様", "新婦親族/叔母/鈴木 良子/様"}));
    EXPECT_EQ(shown.lblNin->text(), QStringLiteral("9"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM D_TABLE WHERE KANRINO = 1 AND KJNNO = 2")).toString(),
              QStringLiteral("𠮷田 太郎"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(KJNNO) FROM D_TABLE WHERE KANRINO = 1")).toInt(), 9);
}

TEST_F(SetMenberTest, KeyboardOnlyEntryAndEscape)
{
    auto f = openForm(1);
    const Ui ui(*f);
    // Enter walks the fields to " 登 録 " and then presses it.
    const QStringList typed = {"新郎友人", "", "田中 健", "くん"};
    QStringList visited;
    for (const QString &t : typed) {
        // The focused widget is recorded before typing, so the list shows which field each Return
        // left.
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        visited << w->objectName();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            type(e, t);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            type(c, t);
        QTest::keyClick(w, Qt::Key_Return);
    }
    visited << QApplication::focusWidget()->objectName();
    EXPECT_EQ(visited, QStringList({"edtKata1", "edtKata2", "edtName", "cmbKeisho", "bbtnIns"}));
    // Return on the focused add button presses it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(listed(*f), QStringList({"田中 健|くん|新郎友人|| | | | | "}));
    EXPECT_EQ(QApplication::focusWidget(), ui.edtKata1);
    // Nothing was asked, since the name was not empty.
    EXPECT_TRUE(scripted().asked.isEmpty());

    // Esc asks the close question; No keeps the unsaved list.
    scripted().answers = {false};
    QTest::keyClick(ui.edtKata1, Qt::Key_Escape);
    EXPECT_EQ(scripted().all(), QStringList({"question: 現在更新中のデータは保存されません。\r\n終了しますか？"}));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(listed(*f).size(), 1);
}

TEST_P(SetMenberTestOnEngines, SelectedRowsAreDeletedInOneStepAndWrittenInOneTransaction)
{
    ReceptionBuilder guests(1);
    for (int i = 1; i <= 45; ++i)
        guests.guest(QStringLiteral("客%1").arg(i, 2, 10, QLatin1Char('0')));
    guests.write(false);
    auto f = openForm(1);
    const Ui ui(*f);

    // Rows 3 to 42 by keyboard: a click, then Shift+Down.
    clickRow(*f, 2);
    // 39 Shift+Down presses extend the selection from row 3 to row 42, 40 rows in all.
    for (int i = 0; i < 39; ++i)
        QTest::keyClick(ui.lstvMenber, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(ui.lstvMenber->selectedItems().size(), 40);
    // The fields show one attendee, never several; a change needs one.
    EXPECT_TRUE(ui.edtName->text().isEmpty());
    // The change button's warning takes no answer, so No goes to bbtnDel's question and Yes to the
    // Delete key's; otherwise 45 rows would not remain after bbtnDel.
    scripted().answers = {false, true};
    ui.bbtnUpd->click();
    ui.bbtnDel->click(); // No: nothing goes
    EXPECT_EQ(ui.lstvMenber->topLevelItemCount(), 45);
    QTest::keyClick(ui.lstvMenber, Qt::Key_Delete); // the Delete key asks the same
    EXPECT_EQ(scripted().all(),
              QStringList({"warning: 修正する方を 1 名だけ選択してください。",
                           "question: 選択した 40 名を削除しますか？", "question: 選択した 40 名を削除しますか？"}));
    // 45 minus the 40 selected leaves 5.
    EXPECT_EQ(ui.lblNin->text(), QStringLiteral("5"));
    QStringList left;
    for (const QString &row : listed(*f))
        left << row.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(left, QStringList({"客01", "客02", "客43", "客44", "客45"}));

    // The write is all or nothing: a failure on the fourth row keeps all 45.
    refuse(QStringLiteral("fail_fourth"), QStringLiteral("INSERT"), QStringLiteral("D_TABLE"),
           QStringLiteral("NEW.KJNNO = 4"));
    scripted().clear();
    // Yes to update, No to the close question after the error.
    scripted().answers = {true, false};
    ui.bbtnExecute->click();
    // All 45 stored rows remain, so the deletion of old rows is undone with the failed insert.
    EXPECT_EQ(stored(1).size(), 45);
    EXPECT_EQ(ui.lstvMenber->topLevelItemCount(), 5);
    allow(QStringLiteral("fail_fourth"), QStringLiteral("D_TABLE"));
    update(*f);
    EXPECT_EQ(stored(1), QStringList({"1|0|0|0|0| | |客01|様", "2|0|0|0|0| | |客02|様", "3|0|0|0|0| | |客43|様",
                                      "4|0|0|0|0| | |客44|様", "5|0|0|0|0| | |客45|様"}));
}

TEST_F(SetMenberTest, HonorificsAndTheBytesLeftInTheHint)
{
    auto f = openForm(1);
    const Ui ui(*f);
    QStringList offered;
    for (int i = 0; i < ui.cmbKeisho->count(); ++i)
        offered << ui.cmbKeisho->itemText(i);
    // The honorific box offers these four entries in this order.
    EXPECT_EQ(offered, QStringList({"様", "くん", "ちゃん", "先生"}));

    // The status bar tells the bytes left while typing, and says so when
    // text does not fit instead of dropping it silently.
    const struct
    {
        QLineEdit *edit;
        const char *typed, *kept, *hint;
    } cases[] = {
        {ui.edtName, "山田", "山田", "名前　残り 26 バイト"},
        {ui.edtName, "山田太郎", "山田太郎", "名前　残り 22 バイト"},
        {ui.edtName, "あいうえおかきくけこさしすせそた", "あいうえおかきくけこさしすせそ",
         "名前　30 バイトまでです。入りきらない文字は入力されませんでした。"},
        {ui.edtKata1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "肩書き１　残り 0 バイト"},
        {ui.edtKata1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
         "肩書き１　30 バイトまでです。入りきらない文字は入力されませんでした。"},
        {ui.cmbKeisho->lineEdit(), "ちゃん", "ちゃん", "残り 0 バイト"},
        {ui.cmbKeisho->lineEdit(), "お嬢さま", "お嬢さ", "6 バイトまでです。入りきらない文字は入力されませんでした。"},
    };
    for (const auto &c : cases) {
        // Focus comes first, so panel 3 speaks of the field being typed in.
        c.edit->setFocus();
        type(c.edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(f->stb()->panelText(3), QString::fromUtf8(c.hint)) << c.typed;
    }
    // Entering a box tells its room at once.
    ui.edtKata2->setFocus();
    // Entering the empty kata2 shows its whole 30 bytes before any typing.
    EXPECT_EQ(f->stb()->panelText(3), QStringLiteral("肩書き２　残り 30 バイト"));
}

TEST_F(SetMenberTest, CloseAsksOnlyWhenSomethingWouldBeLost)
{
    storeThree();
    const QString unsaved = QStringLiteral("現在更新中のデータは保存されません。\r\n終了しますか？");
    const struct
    {
        const char *what;
        std::function<void(TFrmSetMenber &)> act;
        bool asks;
    } cases[] = {
        {"nothing", [](TFrmSetMenber &) {}, false},
        {"a row looked at", [](TFrmSetMenber &f) { clickRow(f, 1); }, false},
        {"the honorific box only", [](TFrmSetMenber &f) { type(Ui(f).cmbKeisho, QStringLiteral("様")); }, false},
        {"a row's name changed in the field",
         [](TFrmSetMenber &f) {
             clickRow(f, 1);
             type(Ui(f).edtName, QStringLiteral("井上 花子"));
         },
         true},
        {"a name typed, not added", [](TFrmSetMenber &f) { type(Ui(f).edtName, QStringLiteral("江藤")); }, true},
        {"a name added",
         [](TFrmSetMenber &f) {
             type(Ui(f).edtName, QStringLiteral("江藤"));
             Ui(f).bbtnIns->click();
         },
         true},
        {"a row moved",
         [](TFrmSetMenber &f) {
             clickRow(f, 1);
             Ui(f).bbtnUp->click();
         },
         true},
    };
    for (const auto &c : cases) {
        // Each case starts from a newly opened form, so no earlier case leaves a change behind.
        auto f = openForm(1);
        c.act(*f);
        scripted().clear();
        // closeQuestion gives the question text when one would be asked and an empty string when
        // not.
        EXPECT_EQ(f->closeQuestion(), c.asks ? unsaved : QString()) << c.what;
    }
}
