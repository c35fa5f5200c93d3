// Table assignment form: loading a reception, the slot combos, drops through
// the drag handlers, moves within a side, the keyboard moves, table names,
// the update and its failure, and the whole road to a printed chart.
#include "app/FrmMenuU.h"
#include "chart/DrawChart.h"
#include "forms/FrmSetTblManU.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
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
#include <QSplitter>
#include <QSqlQuery>
#include <QTest>

#include <map>

namespace {

// The form's controls, found by their design names.
struct Ui
{
    explicit Ui(const TFrmSetTblMan &f)
        : nedtKanriNo(control<TNumberEdit>(&f, "nedtKanriNo")), bbtnSet(control<QPushButton>(&f, "bbtnSet")),
          bbtnExecute(control<QPushButton>(&f, "bbtnExecute")), bbtnCancel(control<QPushButton>(&f, "bbtnCancel")),
          bbtnClose(control<QPushButton>(&f, "bbtnEnd")), Splitter1(control<QSplitter>(&f, "Splitter1")),
          pnlInput(control<QWidget>(&f, "pnlInput")), pnlInput2(control<QWidget>(&f, "pnlInput2")),
          cmbRow(control<QComboBox>(&f, "cmbRow")), cmbCol(control<QComboBox>(&f, "cmbCol")),
          edtTblNm(control<QLineEdit>(&f, "edtTblNm")), lstvLeft(control<TSeatList>(&f, "lstvLeft")),
          lstvRight(control<TSeatList>(&f, "lstvRight")), lstvMenber(control<TSeatList>(&f, "lstvMenber")),
          lblRight(control<QLabel>(&f, "lblRight")), bbtnLUp(control<QPushButton>(&f, "bbtnLUp")),
          bbtnLDown(control<QPushButton>(&f, "bbtnLDown")), bbtnRUp(control<QPushButton>(&f, "bbtnRUp")),
          bbtnRDown(control<QPushButton>(&f, "bbtnRDown"))
    {}
    TNumberEdit *nedtKanriNo;
    QPushButton *bbtnSet, *bbtnExecute, *bbtnCancel, *bbtnClose;
    QSplitter *Splitter1;
    QWidget *pnlInput, *pnlInput2;
    QComboBox *cmbRow, *cmbCol;
    QLineEdit *edtTblNm;
    TSeatList *lstvLeft, *lstvRight, *lstvMenber;
    QLabel *lblRight;
    QPushButton *bbtnLUp, *bbtnLDown, *bbtnRUp, *bbtnRDown;
};

// Names shown in a list, top to bottom.
QStringList names(const QTreeWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        out << l->topLevelItem(i)->text(TFrmSetTblMan::ColName);
    return out;
}

// Every cell of a list's rows, joined by "|".
QStringList rows(const QTreeWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < TFrmSetTblMan::ColumnCount; ++c)
            cells << l->topLevelItem(i)->text(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QList<int> numbers(const QTreeWidget *l)
{
    QList<int> out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        out << l->topLevelItem(i)->text(TFrmSetTblMan::ColNumber).toInt();
    return out;
}

// Selects exactly these rows of a list, the first one current.
void select(QTreeWidget *l, const QList<int> &positions)
{
    l->clearSelection();
    for (int p : positions) {
        QTreeWidgetItem *item = l->topLevelItem(p);
        ASSERT_NE(item, nullptr) << p;
        item->setSelected(true);
    }
}

QStringList selectedNames(const QTreeWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->isSelected())
            out << l->topLevelItem(i)->text(TFrmSetTblMan::ColName);
    return out;
}

QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

class TblManTest : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
    }

    // Every update of D_TABLE from now on leaves the attendee's number in
    // the table `written`.
    void logUpdates()
    {
        exec(QStringLiteral("CREATE TABLE written (k INTEGER)"));
        if (engine == TestEngine::File) {
            exec(QStringLiteral(
                "CREATE TRIGGER log_update AFTER UPDATE ON D_TABLE BEGIN INSERT INTO written VALUES (NEW.KJNNO); END"));
            return;
        }
        exec(QStringLiteral("CREATE FUNCTION log_update() RETURNS trigger LANGUAGE plpgsql"
                            " AS $$ BEGIN INSERT INTO written VALUES (NEW.KJNNO); RETURN NEW; END $$"));
        exec(QStringLiteral(
            "CREATE TRIGGER log_update AFTER UPDATE ON D_TABLE FOR EACH ROW EXECUTE FUNCTION log_update()"));
    }

    std::unique_ptr<TFrmSetTblMan> openForm(int n)
    {
        auto f = std::make_unique<TFrmSetTblMan>();
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        const Ui ui(*f);
        ui.nedtKanriNo->setValue(n);
        ui.bbtnSet->click();
        EXPECT_FALSE(f->isHeaderState());
        return f;
    }

    // The lists show exactly what the working seat list says.
    static void expectViewsMatchBoard(const TFrmSetTblMan &f)
    {
        const Ui ui(f);
        EXPECT_EQ(numbers(ui.lstvMenber), f.board().lists[seat::Menber]);
        EXPECT_EQ(numbers(ui.lstvLeft), f.board().lists[seat::Left]);
        EXPECT_EQ(numbers(ui.lstvRight), f.board().lists[seat::Right]);
    }

    // Stored seats of reception n as "name:row/col/rl/sort", by attendee number.
    QStringList storedSeats(int n)
    {
        QSqlQuery q(dm.ADOCMDB());
        q.prepare(
            QStringLiteral("SELECT NAME, TBLROW, TBLCOL, TBLRL, SORTNO FROM D_TABLE WHERE KANRINO = ? ORDER BY KJNNO"));
        q.addBindValue(n);
        EXPECT_TRUE(q.exec());
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1:%2/%3/%4/%5")
                       .arg(q.value(0).toString())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toInt())
                       .arg(q.value(3).toInt())
                       .arg(q.value(4).toInt());
        return out;
    }

    QStringList storedNames(int n)
    {
        QSqlQuery q(dm.ADOCMDB());
        q.prepare(
            QStringLiteral("SELECT TBLROW, TBLCOL, TBLNM FROM D_TABNM WHERE KANRINO = ? ORDER BY TBLROW, TBLCOL"));
        q.addBindValue(n);
        EXPECT_TRUE(q.exec());
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1/%2/%3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toString());
        return out;
    }

    void update(TFrmSetTblMan &f)
    {
        scripted().answers = {true};
        Ui(f).bbtnExecute->click();
    }

    // Reception 1: tiers of 5, 3 and 4 tables; attendees at (1,1), unseated,
    // outside the layout and at (3,4); names inside and outside the layout.
    void storeMixed()
    {
        rec::Attendee longOne;
        longOne.name = QStringLiteral("長い名前の出席者さん");
        longOne.kata1 = QStringLiteral("株式会社山田商事東日本営業本部長"); // 32 bytes
        longOne.kata2 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");  // 31 bytes
        longOne.keisho = QStringLiteral("様");
        ReceptionBuilder(1)
            .tiers({5, 3, 4})
            .guest(QStringLiteral("青木"), 1, 1, 0, 2) // 1
            .guest(QStringLiteral("井上"), 1, 1, 0, 1) // 2
            .guest(QStringLiteral("上田"))             // 3
            .guest(QStringLiteral("江藤"), 1, 1, 1, 7) // 4
            .guest(QStringLiteral("小川"), 2, 5, 0, 1) // 5: table 5 of a tier of 3
            .guest(QStringLiteral("加藤"), 4, 1, 1, 1) // 6: tier 4 of 3
            .guest(longOne)                            // 7
            .guest(QStringLiteral("木村"), 3, 4, 0, 1) // 8
            .guest(QStringLiteral("工藤"))             // 9
            .tableName(1, 1, QStringLiteral("松"))
            .tableName(3, 4, QStringLiteral(" 桜 "))
            .tableName(2, 5, QStringLiteral("外"))
            .tableName(4, 1, QStringLiteral("段外"))
            .write();
    }
};

} // namespace

// The cases that load and save records, on the file and on the test server.
using TblManTestOnEngines = OnEngines<TblManTest>;
KIVORA_ON_BOTH_ENGINES(TblManTestOnEngines);

TEST_F(TblManTest, FormLayoutListsAndMenuEntry)
{
    ReceptionBuilder(1).guest(QStringLiteral("青木")).write();
    auto f = std::make_unique<TFrmSetTblMan>();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    const Ui ui(*f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("出席者テーブル割付"));
    EXPECT_EQ(f->statusTitle(), QStringLiteral("出席者割付"));
    EXPECT_EQ(ui.bbtnSet->text(), QStringLiteral(" 設 定 "));
    EXPECT_TRUE(ui.bbtnSet->toolTip().isEmpty());
    EXPECT_EQ(ui.bbtnExecute->text(), QStringLiteral(" 更 新 "));
    EXPECT_EQ(ui.bbtnExecute->statusTip(), QStringLiteral("出席者割付を更新します。"));
    EXPECT_EQ(ui.bbtnCancel->text(), QStringLiteral(" ｷｬﾝｾﾙ "));
    EXPECT_EQ(ui.bbtnClose->objectName(), QStringLiteral("bbtnEnd"));
    EXPECT_EQ(ui.bbtnClose->statusTip(), QStringLiteral("終了します。"));

    // Header state: only the number can be worked on; inputs grey.
    EXPECT_TRUE(ui.bbtnSet->isVisible());
    EXPECT_FALSE(ui.bbtnExecute->isVisible());
    EXPECT_FALSE(ui.bbtnCancel->isVisible());
    EXPECT_FALSE(ui.pnlInput->isEnabled());
    EXPECT_FALSE(ui.pnlInput2->isEnabled());
    EXPECT_FALSE(ui.Splitter1->isEnabled());
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui.edtTblNm, ui.lstvMenber, ui.lstvLeft, ui.lstvRight, ui.cmbRow, ui.cmbCol})
        EXPECT_EQ(TFrmEditBase::inputColor(w), TFrmEditBase::Silver) << w->objectName().toStdString();
    EXPECT_EQ(TFrmEditBase::inputColor(ui.nedtKanriNo), TFrmEditBase::White);
    EXPECT_EQ(QApplication::focusWidget(), ui.nedtKanriNo);
    EXPECT_TRUE(f->closeQuestion().isEmpty()); // nothing to lose: 閉じる closes

    const struct
    {
        QTreeWidget *list;
        const char *tip, *status;
    } lists[] = {
        {ui.lstvMenber, "出席者一覧", "出席者の一覧です。　Ctrl+L:左へ　Ctrl+R:右へ"},
        {ui.lstvLeft, "テーブル一覧[左]",
         "指定テーブル左側に印刷する一覧です。　Ctrl+R:右へ　Ctrl+U:未割へ　Ctrl+↑↓:順番"},
        {ui.lstvRight, "テーブル一覧[右]",
         "指定テーブル右側に印刷する一覧です。　Ctrl+L:左へ　Ctrl+U:未割へ　Ctrl+↑↓:順番"},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.list->objectName().toStdString());
        EXPECT_EQ(l.list->toolTip(), QString::fromUtf8(l.tip));
        EXPECT_EQ(l.list->statusTip(), QString::fromUtf8(l.status));
        QStringList captions;
        for (int i = 0; i < TFrmSetTblMan::ColumnCount; ++i)
            captions << l.list->headerItem()->text(i);
        EXPECT_EQ(captions, QStringList({"名前", "肩書き１", "肩書き２", ""}));
        EXPECT_EQ(l.list->headerItem()->textAlignment(TFrmSetTblMan::ColKata1), int(Qt::AlignCenter));
        EXPECT_TRUE(l.list->isColumnHidden(TFrmSetTblMan::ColNumber));
        EXPECT_EQ(l.list->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_EQ(l.list->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(l.list->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_TRUE(l.list->dragEnabled());
        EXPECT_TRUE(l.list->acceptDrops());
        EXPECT_FALSE(l.list->header()->sectionsClickable());
        EXPECT_EQ(l.list->minimumHeight(), 30);
    }
    for (QPushButton *b : {ui.bbtnLUp, ui.bbtnRUp})
        EXPECT_EQ(b->toolTip(), QStringLiteral("順番上移動"));
    for (QPushButton *b : {ui.bbtnLDown, ui.bbtnRDown, ui.bbtnLUp})
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(ui.cmbRow->toolTip(), QStringLiteral("設定席段数"));
    EXPECT_EQ(ui.cmbCol->toolTip(), QStringLiteral("設定席列数"));
    EXPECT_EQ(ui.edtTblNm->toolTip(), QStringLiteral("テーブル名"));
    EXPECT_EQ(ui.lblRight->text(), QStringLiteral("右"));
    EXPECT_EQ(items(ui.cmbRow).first(), QStringLiteral("１　段目"));
    EXPECT_EQ(ui.pnlInput->minimumWidth(), 192);

    // Splitter: table panel on the left, unassigned panel on the right.
    EXPECT_EQ(ui.Splitter1->widget(0), ui.pnlInput);
    EXPECT_EQ(ui.Splitter1->widget(1), ui.pnlInput2);
    ui.nedtKanriNo->setValue(1);
    ui.bbtnSet->click();

    // The sides share the height in halves, left on top, label and buttons
    // with their list; so after the panel is resized too.
    for (const QSize size : {QSize(860, 600), QSize(1000, 800)}) {
        f->resize(size);
        QApplication::processEvents();
        const QRect left = ui.lstvLeft->geometry();
        const QRect right = ui.lstvRight->geometry();
        EXPECT_LE(std::abs(left.height() - right.height()), 1) << size.height();
        EXPECT_LT(left.bottom(), right.top());
        EXPECT_GT(left.height(), size.height() / 5);
        EXPECT_EQ(ui.lblRight->parentWidget(), ui.pnlInput);
        EXPECT_GE(ui.lblRight->y(), right.top() - 1);
        EXPECT_LT(ui.bbtnRDown->y(), right.bottom());
        EXPECT_GE(ui.bbtnRUp->y(), right.top() - 1);
        // Columns: name half of the usable width, each title a quarter.
        const int w = ui.lstvMenber->viewport()->width();
        EXPECT_EQ(ui.lstvMenber->columnWidth(0), w / 2);
        EXPECT_EQ(ui.lstvMenber->columnWidth(1), w / 4);
        EXPECT_EQ(ui.lstvMenber->columnWidth(2), w / 4);
        EXPECT_EQ(ui.lstvMenber->columnWidth(3), 0);
    }
    // Moving the splitter resizes the columns of both panels' lists.
    const int before = ui.lstvLeft->columnWidth(0);
    ui.Splitter1->setSizes({400, 460});
    QApplication::processEvents();
    EXPECT_NE(ui.lstvLeft->columnWidth(0), before);
    EXPECT_EQ(ui.lstvLeft->columnWidth(0), ui.lstvLeft->viewport()->width() / 2);

    // Menu button 3 opens this form.
    const FormFactory factory = menuFormFactory(3);
    ASSERT_TRUE(bool(factory));
    std::unique_ptr<QDialog> fromMenu(factory(nullptr));
    EXPECT_NE(qobject_cast<TFrmSetTblMan *>(fromMenu.get()), nullptr);
}

TEST_P(TblManTestOnEngines, SetIsRefusedWithoutNumberReceptionOrAttendees)
{
    ReceptionBuilder(5).write(); // registered, nobody entered yet
    ReceptionBuilder(6).guest(QStringLiteral("他家")).write();
    TFrmSetTblMan f;
    f.show();
    const Ui ui(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (int n : {0, 4, 5}) {
        ui.nedtKanriNo->setValue(n);
        ui.bbtnSet->click();
        EXPECT_TRUE(f.isHeaderState()) << n;
        EXPECT_FALSE(ui.pnlInput->isEnabled()) << n;
        EXPECT_EQ(ui.lstvMenber->topLevelItemCount(), 0) << n;
        EXPECT_EQ(QApplication::focusWidget(), ui.nedtKanriNo) << n;
    }
    EXPECT_EQ(scripted().all(),
              QStringList({"warning: 管理番号が入力されていません。", "warning: 登録されていない管理番号です。",
                           "warning: 出席者が登録されていません。\r\n出席者を登録してから処理してください。"}));
}

TEST_P(TblManTestOnEngines, LoadShowsSlotsAndTheComboRules)
{
    storeMixed();
    auto f = openForm(1);
    const Ui ui(*f);
    EXPECT_EQ(items(ui.cmbRow), QStringList({"1 段", "2 段", "3 段"}));
    EXPECT_EQ(items(ui.cmbCol),
              QStringList({"1 列　松（3名）", "2 列（0名）", "3 列（0名）", "4 列（0名）", "5 列（0名）"}));
    EXPECT_EQ(ui.cmbRow->currentIndex(), 0);
    EXPECT_EQ(ui.cmbCol->currentIndex(), 0);
    EXPECT_EQ(ui.edtTblNm->text(), QStringLiteral("松"));
    EXPECT_EQ(QApplication::focusWidget(), ui.edtTblNm);
    EXPECT_TRUE(f->closeQuestion().isEmpty()); // as loaded: 閉じる closes
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui.edtTblNm, ui.lstvMenber, ui.lstvLeft, ui.lstvRight, ui.cmbRow, ui.cmbCol})
        EXPECT_EQ(TFrmEditBase::inputColor(w), TFrmEditBase::White) << w->objectName().toStdString();
    EXPECT_EQ(TFrmEditBase::inputColor(ui.nedtKanriNo), TFrmEditBase::Silver);
    EXPECT_TRUE(ui.Splitter1->isEnabled());

    // Sides by SORTNO; the unseated in load order; texts cut to 30 bytes.
    EXPECT_EQ(rows(ui.lstvLeft), QStringList({"井上| | |2", "青木| | |1"}));
    EXPECT_EQ(names(ui.lstvRight), QStringList({"江藤"}));
    EXPECT_EQ(rows(ui.lstvMenber),
              QStringList({"上田| | |3",
                           "長い名前の出席者さん|株式会社山田商事東日本営業本部|ABCDEFGHIJKLMNOPQRSTUVWXYZ0123|7",
                           "工藤| | |9"}));
    EXPECT_EQ(ui.lstvMenber->topLevelItem(0)->textAlignment(TFrmSetTblMan::ColKata2), int(Qt::AlignCenter));
    expectViewsMatchBoard(*f);

    // Table 5 of tier 1, then a tier of three tables: table 3.
    ui.cmbCol->setCurrentIndex(4);
    EXPECT_TRUE(ui.lstvLeft->topLevelItemCount() == 0 && ui.edtTblNm->text().isEmpty());
    ui.cmbRow->setCurrentIndex(1);
    EXPECT_EQ(items(ui.cmbCol), QStringList({"1 列（0名）", "2 列（0名）", "3 列（0名）"}));
    EXPECT_EQ(ui.cmbCol->currentIndex(), 2);
    EXPECT_EQ(f->board().row * 10 + f->board().col, 23);
    // Table 2, then a tier of four: table 2 kept; table 4 of tier 3 has 木村 and 桜.
    ui.cmbCol->setCurrentIndex(1);
    ui.cmbRow->setCurrentIndex(2);
    EXPECT_EQ(items(ui.cmbCol).size(), 4);
    EXPECT_EQ(ui.cmbCol->currentIndex(), 1);
    ui.cmbCol->setCurrentIndex(3);
    EXPECT_EQ(names(ui.lstvLeft), QStringList({"木村"}));
    EXPECT_EQ(ui.edtTblNm->text(), QStringLiteral(" 桜 "));
    // 小川 (table 5 of a tier of three) and 加藤 (tier 4) are in no list anywhere.
    for (int r = 0; r < 3; ++r) {
        ui.cmbRow->setCurrentIndex(r);
        for (int c = 0; c < ui.cmbCol->count(); ++c) {
            ui.cmbCol->setCurrentIndex(c);
            const QStringList all = names(ui.lstvMenber) + names(ui.lstvLeft) + names(ui.lstvRight);
            EXPECT_FALSE(all.contains(QStringLiteral("小川")) || all.contains(QStringLiteral("加藤"))) << r << c;
            expectViewsMatchBoard(*f);
        }
    }
    EXPECT_EQ(names(ui.lstvMenber), QStringList({"上田", "長い名前の出席者さん", "工藤"}));

    // Nothing moved: every attendee is written, outside seats unchanged, the
    // texts never; names outside the layout are gone, the others trimmed.
    const QStringList seatsBefore = storedSeats(1);
    logUpdates();
    update(*f);
    EXPECT_EQ(scripted().all(),
              QStringList({"question: 更新します。\r\nよろしいですか？", "information: 正常に更新されました。"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT k) || '/' || COUNT(*) FROM written")).toString(),
              QStringLiteral("9/9"));
    EXPECT_EQ(storedSeats(1), seatsBefore);
    EXPECT_EQ(scalar(QStringLiteral("SELECT KATA1 FROM D_TABLE WHERE KANRINO = 1 AND KJNNO = 7")).toString(),
              QStringLiteral("株式会社山田商事東日本営業本部長"));
    EXPECT_EQ(storedNames(1), QStringList({"1/1/松", "3/4/桜"}));

    // Back in the header state with nothing kept but the number proposed.
    EXPECT_TRUE(f->isHeaderState());
    EXPECT_EQ(ui.nedtKanriNo->value(), 1);
    EXPECT_EQ(ui.lstvLeft->topLevelItemCount() + ui.lstvMenber->topLevelItemCount(), 0);
    EXPECT_TRUE(f->board().seats.isEmpty());
    EXPECT_TRUE(f->tableNames()[0][0].isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), ui.nedtKanriNo);
}

TEST_P(TblManTestOnEngines, DropsThroughTheDragHandlers)
{
    ReceptionBuilder(1)
        .tiers({2})
        .guest(QStringLiteral("青木"), 1, 1, 0, 1)
        .guest(QStringLiteral("井上"), 1, 1, 0, 2)
        .guest(QStringLiteral("上田"))
        .guest(QStringLiteral("江藤"))
        .guest(QStringLiteral("小川"))
        .guest(QStringLiteral("加藤"))
        .guest(QStringLiteral("木村"), 1, 2, 1, 1)
        .write();
    auto f = openForm(1);
    const Ui ui(*f);
    TSeatList *lists[] = {ui.lstvMenber, ui.lstvLeft, ui.lstvRight};
    for (TSeatList *target : lists)
        for (TSeatList *source : lists)
            EXPECT_EQ(f->lstvMenberDragOver(target, source), target != source)
                << target->objectName().toStdString() << " <- " << source->objectName().toStdString();
    EXPECT_FALSE(f->lstvMenberDragOver(ui.lstvLeft, ui.edtTblNm));
    EXPECT_FALSE(f->lstvMenberDragOver(ui.lstvLeft, nullptr));

    // Three of the unassigned onto a side with two: 3, 4, 5 in list order.
    ASSERT_EQ(names(ui.lstvMenber), QStringList({"上田", "江藤", "小川", "加藤"}));
    select(ui.lstvMenber, {3, 0, 2});
    f->lstvMenberDragDrop(ui.lstvLeft, ui.lstvMenber);
    EXPECT_EQ(names(ui.lstvLeft), QStringList({"青木", "井上", "上田", "小川", "加藤"}));
    EXPECT_EQ(names(ui.lstvMenber), QStringList({"江藤"}));
    EXPECT_TRUE(ui.lstvLeft->selectedItems().isEmpty());
    expectViewsMatchBoard(*f);

    // Onto the list itself: nothing.
    select(ui.lstvLeft, {0});
    f->lstvMenberDragDrop(ui.lstvLeft, ui.lstvLeft);
    EXPECT_EQ(names(ui.lstvLeft).size(), 5);

    // Left to right: both sides numbered from 1 again.
    select(ui.lstvLeft, {1, 3});
    f->lstvMenberDragDrop(ui.lstvRight, ui.lstvLeft);
    EXPECT_EQ(names(ui.lstvRight), QStringList({"井上", "小川"}));
    EXPECT_EQ(names(ui.lstvLeft), QStringList({"青木", "上田", "加藤"}));
    expectViewsMatchBoard(*f);

    // Back to the unassigned list at its end, then another table: load order again.
    select(ui.lstvLeft, {2});
    f->lstvMenberDragDrop(ui.lstvMenber, ui.lstvLeft);
    select(ui.lstvLeft, {1});
    f->lstvMenberDragDrop(ui.lstvMenber, ui.lstvLeft);
    EXPECT_EQ(names(ui.lstvMenber), QStringList({"江藤", "加藤", "上田"}));
    ui.cmbCol->setCurrentIndex(1);
    EXPECT_EQ(names(ui.lstvMenber), QStringList({"上田", "江藤", "加藤"}));
    EXPECT_EQ(names(ui.lstvRight), QStringList({"木村"}));
    // A row dropped on the other table's right side follows 木村.
    select(ui.lstvMenber, {1});
    f->lstvMenberDragDrop(ui.lstvRight, ui.lstvMenber);
    expectViewsMatchBoard(*f);

    update(*f);
    EXPECT_EQ(storedSeats(1), QStringList({"青木:1/1/0/1", "井上:1/1/1/1", "上田:0/0/0/0", "江藤:1/2/1/2",
                                           "小川:1/1/1/2", "加藤:0/0/0/0", "木村:1/2/1/1"}));
}

TEST_P(TblManTestOnEngines, UpAndDownWithinASide)
{
    ReceptionBuilder(1)
        .guest(QStringLiteral("一"), 1, 1, 1, 2)
        .guest(QStringLiteral("二"), 1, 1, 1, 5)
        .guest(QStringLiteral("三"), 1, 1, 1, 9)
        .guest(QStringLiteral("四"), 1, 1, 0, 1)
        .write();
    auto f = openForm(1);
    const Ui ui(*f);
    const QStringList start = names(ui.lstvRight);
    ASSERT_EQ(start, QStringList({"一", "二", "三"}));

    // Nothing selected, first row up, last row down: the list only gets the focus.
    ui.edtTblNm->setFocus();
    ui.bbtnRUp->click();
    EXPECT_EQ(QApplication::focusWidget(), ui.lstvRight);
    select(ui.lstvRight, {0});
    ui.edtTblNm->setFocus();
    ui.bbtnRUp->click();
    EXPECT_EQ(QApplication::focusWidget(), ui.lstvRight);
    select(ui.lstvRight, {2});
    ui.bbtnRDown->click();
    EXPECT_EQ(names(ui.lstvRight), start);

    // Several selected: only the first selected moves and stays the only selected row.
    select(ui.lstvRight, {1, 2});
    ui.bbtnRUp->click();
    EXPECT_EQ(names(ui.lstvRight), QStringList({"二", "一", "三"}));
    EXPECT_EQ(selectedNames(ui.lstvRight), QStringList({"二"}));
    EXPECT_EQ(ui.lstvRight->currentItem()->text(0), QStringLiteral("二"));
    EXPECT_EQ(QApplication::focusWidget(), ui.lstvRight);
    // The left buttons work on the left side only.
    ui.bbtnLDown->click();
    EXPECT_EQ(names(ui.lstvRight), QStringList({"二", "一", "三"}));
    // Down again and again: it goes to the bottom and stops there.
    ui.bbtnRDown->click();
    ui.bbtnRDown->click();
    ui.bbtnRDown->click();
    EXPECT_EQ(names(ui.lstvRight), QStringList({"一", "三", "二"}));
    EXPECT_EQ(selectedNames(ui.lstvRight), QStringList({"二"}));
    expectViewsMatchBoard(*f);

    // From the keyboard: Ctrl+Up moves the selected row as the button does.
    QTest::keyClick(ui.lstvRight, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvRight), QStringList({"一", "二", "三"}));
    QTest::keyClick(ui.lstvRight, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvRight), QStringList({"二", "一", "三"}));
    QTest::keyClick(ui.lstvRight, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(ui.lstvRight, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvRight), QStringList({"一", "三", "二"}));

    // The numbers were exchanged, not renumbered; the order survives a switch.
    update(*f);
    EXPECT_EQ(storedSeats(1), QStringList({"一:1/1/1/2", "二:1/1/1/9", "三:1/1/1/5", "四:1/1/0/1"}));
    ui.nedtKanriNo->setValue(1);
    ui.bbtnSet->click();
    EXPECT_EQ(names(ui.lstvRight), QStringList({"一", "三", "二"}));
}

TEST_P(TblManTestOnEngines, KeyboardMovesActLikeDrops)
{
    ReceptionBuilder(1)
        .tiers({3})
        .guest(QStringLiteral("青木"), 1, 1, 0, 4)
        .guest(QStringLiteral("井上"))
        .guest(QStringLiteral("上田"))
        .guest(QStringLiteral("江藤"))
        .guest(QStringLiteral("小川"), 1, 1, 1, 3)
        .write();
    auto f = openForm(1);
    const Ui ui(*f);

    // Each list offers the other two lists; the sides also the order moves.
    const struct
    {
        QTreeWidget *list;
        QStringList actions;
    } menus[] = {
        {ui.lstvMenber, {"左へ移動 Ctrl+L", "右へ移動 Ctrl+R"}},
        {ui.lstvLeft, {"右へ移動 Ctrl+R", "未割に戻す Ctrl+U", "順番上移動 Ctrl+Up", "順番下移動 Ctrl+Down"}},
        {ui.lstvRight, {"左へ移動 Ctrl+L", "未割に戻す Ctrl+U", "順番上移動 Ctrl+Up", "順番下移動 Ctrl+Down"}},
    };
    for (const auto &m : menus) {
        EXPECT_EQ(m.list->contextMenuPolicy(), Qt::ActionsContextMenu);
        QStringList shown;
        for (QAction *a : m.list->actions())
            shown << a->text() + QLatin1Char(' ') + a->shortcut().toString(QKeySequence::PortableText);
        EXPECT_EQ(shown, m.actions) << m.list->objectName().toStdString();
    }

    // Two unassigned rows picked with Shift+Down, then Ctrl+L: they follow 青木.
    ui.lstvMenber->setFocus();
    ui.lstvMenber->setCurrentItem(ui.lstvMenber->topLevelItem(0));
    QTest::keyClick(ui.lstvMenber, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(selectedNames(ui.lstvMenber), QStringList({"井上", "上田"}));
    QTest::keyClick(ui.lstvMenber, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvLeft), QStringList({"青木", "井上", "上田"}));
    // The next unassigned row is ready for the next key.
    EXPECT_EQ(selectedNames(ui.lstvMenber), QStringList({"江藤"}));
    EXPECT_EQ(QApplication::focusWidget(), ui.lstvMenber);
    QTest::keyClick(ui.lstvMenber, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvRight), QStringList({"小川", "江藤"}));
    EXPECT_TRUE(selectedNames(ui.lstvMenber).isEmpty());
    // The same key on the list it names does nothing.
    ui.lstvRight->setFocus();
    select(ui.lstvRight, {0});
    QTest::keyClick(ui.lstvRight, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvRight), QStringList({"小川", "江藤"}));
    // Ctrl+U sends a side's row back; the menu entry does the same.
    QTest::keyClick(ui.lstvRight, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvMenber), QStringList({"小川"}));
    // Tabbing into a list leaves a current row but no selection: the keys take that row.
    ui.lstvLeft->setFocus();
    ui.lstvLeft->selectionModel()->setCurrentIndex(ui.lstvLeft->model()->index(2, 0), QItemSelectionModel::Clear);
    ASSERT_TRUE(selectedNames(ui.lstvLeft).isEmpty());
    QTest::keyClick(ui.lstvLeft, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvLeft), QStringList({"青木", "上田", "井上"}));
    QTest::keyClick(ui.lstvLeft, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvLeft), QStringList({"青木", "井上", "上田"}));
    ui.lstvMenber->setFocus();
    ui.lstvMenber->selectionModel()->setCurrentIndex(ui.lstvMenber->model()->index(0, 0), QItemSelectionModel::Clear);
    QTest::keyClick(ui.lstvMenber, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvLeft), QStringList({"青木", "井上", "上田", "小川"}));
    ui.lstvLeft->setFocus();
    select(ui.lstvLeft, {3});
    QTest::keyClick(ui.lstvLeft, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(names(ui.lstvMenber), QStringList({"小川"}));
    select(ui.lstvLeft, {0});
    f->listAction(ui.lstvLeft, QStringLiteral("actToRight"))->trigger();
    expectViewsMatchBoard(*f);

    update(*f);
    EXPECT_EQ(storedSeats(1),
              QStringList({"青木:1/1/1/2", "井上:1/1/0/1", "上田:1/1/0/2", "江藤:1/1/1/1", "小川:0/0/0/0"}));
}

TEST_P(TblManTestOnEngines, TableNamesAsTypedAndStoredTrimmed)
{
    ReceptionBuilder(1).tiers({3, 2}).guest(QStringLiteral("青木")).tableName(2, 2, QStringLiteral("竹")).write();
    auto f = openForm(1);
    const Ui ui(*f);
    // Six bytes: three full-width characters.
    type(ui.edtTblNm, QStringLiteral("松竹梅桜"));
    EXPECT_EQ(ui.edtTblNm->text(), QStringLiteral("松竹梅"));
    ui.cmbCol->setCurrentIndex(1);
    EXPECT_TRUE(ui.edtTblNm->text().isEmpty());
    type(ui.edtTblNm, QStringLiteral("  ab  x"));
    EXPECT_EQ(ui.edtTblNm->text(), QStringLiteral("  ab  "));
    ui.cmbCol->setCurrentIndex(2);
    type(ui.edtTblNm, QStringLiteral("   "));
    // Leaving the box by Enter or by a click on a combo keeps the name with its slot.
    ui.cmbRow->setCurrentIndex(1);
    EXPECT_EQ(ui.edtTblNm->text(), QStringLiteral("竹"));
    type(ui.edtTblNm, QStringLiteral("梅"));
    QTest::keyClick(ui.edtTblNm, Qt::Key_Return);
    ui.cmbRow->setCurrentIndex(0);
    EXPECT_EQ(ui.edtTblNm->text(), QStringLiteral("  ab  "));
    EXPECT_EQ(f->tableNames()[1][1], QStringLiteral("梅"));
    EXPECT_EQ(f->tableNames()[0][1], QStringLiteral("  ab  "));
    update(*f);
    EXPECT_EQ(storedNames(1), QStringList({"1/1/松竹梅", "1/2/ab", "2/2/梅"}));
}

TEST_P(TblManTestOnEngines, CancelGoesBackWithoutWriting)
{
    ReceptionBuilder(1).tiers({2}).guest(QStringLiteral("青木")).write();
    auto f = openForm(1);
    const Ui ui(*f);
    select(ui.lstvMenber, {0});
    f->lstvMenberDragDrop(ui.lstvLeft, ui.lstvMenber);
    type(ui.edtTblNm, QStringLiteral("松"));
    scripted().answers = {false, true};
    ui.bbtnCancel->click();
    EXPECT_FALSE(f->isHeaderState());
    EXPECT_EQ(names(ui.lstvLeft), QStringList({"青木"}));
    ui.bbtnCancel->click();
    EXPECT_EQ(scripted().texts(QStringLiteral("question")),
              QStringList(2, QStringLiteral("管理番号入力に戻りますか？")));
    EXPECT_TRUE(f->isHeaderState());
    EXPECT_EQ(QApplication::focusWidget(), ui.nedtKanriNo);
    EXPECT_EQ(storedSeats(1), QStringList({"青木:0/0/0/0"}));
    EXPECT_TRUE(storedNames(1).isEmpty());
    // The combos keep their items; the lists and the name box are empty and grey.
    EXPECT_EQ(items(ui.cmbCol), QStringList({"1 列", "2 列"}));
    EXPECT_TRUE(ui.edtTblNm->text().isEmpty());
    EXPECT_EQ(TFrmEditBase::inputColor(ui.lstvLeft), TFrmEditBase::Silver);
}

TEST_P(TblManTestOnEngines, FailedUpdateLeavesNamesAndSeatsAsTheyWere)
{
    ReceptionBuilder(1)
        .tiers({2})
        .guest(QStringLiteral("青木"), 1, 1, 0, 1)
        .guest(QStringLiteral("井上"))
        .guest(QStringLiteral("上田"))
        .tableName(1, 1, QStringLiteral("松"))
        .tableName(1, 2, QStringLiteral("竹"))
        .write();
    const QStringList seats = storedSeats(1);
    const QStringList tableNames = storedNames(1);
    struct Case
    {
        const char *what, *event, *table, *when;
    } cases[] = {
        {"the last seat update fails", "UPDATE", "D_TABLE", "NEW.KJNNO = 3"},
        {"a name insert fails after the delete", "INSERT", "D_TABNM", "NEW.TBLCOL = 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        refuse(QStringLiteral("fail"), QLatin1String(c.event), QLatin1String(c.table), QLatin1String(c.when));
        auto f = openForm(1);
        const Ui ui(*f);
        select(ui.lstvMenber, {0, 1});
        f->lstvMenberDragDrop(ui.lstvRight, ui.lstvMenber);
        type(ui.edtTblNm, QStringLiteral("梅"));
        scripted().clear();
        scripted().answers = {true, false};
        ui.bbtnExecute->click();
        EXPECT_EQ(scripted().all(), QStringList({"question: 更新します。\r\nよろしいですか？", "error: 書込みエラー",
                                                 "question: 現在更新中のデータは保存されません。\r\n終了しますか？"}));
        EXPECT_EQ(storedSeats(1), seats);
        EXPECT_EQ(storedNames(1), tableNames);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // No to the close question: the form stays with its working state.
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->isHeaderState());
        EXPECT_EQ(names(ui.lstvRight), QStringList({"井上", "上田"}));

        // Once the fault is gone the same state is written.
        allow(QStringLiteral("fail"), QLatin1String(c.table));
        scripted().clear();
        update(*f);
        EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList({"正常に更新されました。"}));
        EXPECT_EQ(storedSeats(1), QStringList({"青木:1/1/0/1", "井上:1/1/1/1", "上田:1/1/1/2"}));
        EXPECT_EQ(storedNames(1), QStringList({"1/1/梅", "1/2/竹"}));
        // Put the stored state back for the next case.
        exec(QStringLiteral("UPDATE D_TABLE SET TBLROW = 0, TBLCOL = 0, TBLRL = 0, SORTNO = 0 WHERE KJNNO > 1"));
        exec(QStringLiteral("UPDATE D_TABNM SET TBLNM = '松' WHERE TBLCOL = 1"));
    }

    // Yes to the close question closes the form.
    refuse(QStringLiteral("fail"), QStringLiteral("UPDATE"), QStringLiteral("D_TABLE"));
    auto f = openForm(1);
    const Ui ui(*f);
    scripted().answers = {true, true};
    ui.bbtnExecute->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(storedSeats(1), seats);
}

// The road of a new user: two tiers of three tables, twelve guests seated at
// three tables by dragging and by the keyboard, a side reordered, two tables
// named; reopened exactly so, and printed at the sides and places given.
TEST_P(TblManTestOnEngines, SeatTwelveGuestsThenPrintTheChart)
{
    const QStringList guests = {"青木 一郎", "井上 二郎", "上田 三郎", "江藤 四郎", "小川 五郎", "加藤 六郎",
                                "木村 七子", "工藤 八子", "佐藤 九子", "鈴木 十子", "高橋 十一", "田中 十二"};
    ReceptionBuilder b(3);
    b.tiers({3, 3});
    for (const QString &g : guests)
        b.guest(g);
    const int pos[2][3] = {{3, 9, 15}, {5, 11, 17}};
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            b.position(r, c, pos[r - 1][c - 1]);
    b.write();

    auto f = openForm(3);
    Ui ui(*f);
    auto pick = [&](const QStringList &who) {
        QList<int> at;
        for (const QString &g : who)
            at << int(names(ui.lstvMenber).indexOf(g));
        select(ui.lstvMenber, at);
    };
    auto drag = [&](QTreeWidget *target, QTreeWidget *source) {
        ASSERT_TRUE(f->lstvMenberDragOver(target, source));
        f->lstvMenberDragDrop(target, source);
    };
    // Tier 1, table 1: four on the left, two on the right.
    pick({"青木 一郎", "井上 二郎", "上田 三郎", "江藤 四郎"});
    drag(ui.lstvLeft, ui.lstvMenber);
    pick({"小川 五郎", "加藤 六郎"});
    drag(ui.lstvRight, ui.lstvMenber);
    type(ui.edtTblNm, QStringLiteral("松"));
    // Reorder the left side: 江藤 to the top.
    select(ui.lstvLeft, {3});
    for (int i = 0; i < 3; ++i)
        ui.bbtnLUp->click();
    // Tier 1, table 3: two by dragging, one back again.
    ui.cmbCol->setCurrentIndex(2);
    pick({"木村 七子", "工藤 八子", "佐藤 九子"});
    drag(ui.lstvRight, ui.lstvMenber);
    select(ui.lstvRight, {2});
    drag(ui.lstvMenber, ui.lstvRight);
    // Tier 2, table 2: two by the keyboard, one dragged.
    ui.cmbRow->setCurrentIndex(1);
    ui.cmbCol->setCurrentIndex(1);
    ui.lstvMenber->setFocus();
    pick({"佐藤 九子"});
    ui.lstvMenber->setCurrentItem(ui.lstvMenber->selectedItems().first());
    QTest::keyClick(ui.lstvMenber, Qt::Key_L, Qt::ControlModifier);
    pick({"鈴木 十子"});
    QTest::keyClick(ui.lstvMenber, Qt::Key_R, Qt::ControlModifier);
    pick({"高橋 十一"});
    drag(ui.lstvLeft, ui.lstvMenber);
    ui.edtTblNm->setFocus();
    type(ui.edtTblNm, QStringLiteral("竹"));
    EXPECT_EQ(names(ui.lstvMenber), QStringList({"田中 十二"}));
    update(*f);
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList({"正常に更新されました。"}));

    // Reopened: exactly what was left.
    f.reset();
    f = openForm(3);
    ui = Ui(*f);
    struct Slot
    {
        int tierIndex, tableIndex;
        QString name;
        QStringList left, right;
    } expected[] = {
        {0, 0, "松", {"江藤 四郎", "青木 一郎", "井上 二郎", "上田 三郎"}, {"小川 五郎", "加藤 六郎"}},
        {0, 1, "", {}, {}},
        {0, 2, "", {}, {"木村 七子", "工藤 八子"}},
        {1, 1, "竹", {"佐藤 九子", "高橋 十一"}, {"鈴木 十子"}},
    };
    for (const Slot &s : expected) {
        ui.cmbRow->setCurrentIndex(s.tierIndex);
        ui.cmbCol->setCurrentIndex(s.tableIndex);
        EXPECT_EQ(ui.edtTblNm->text(), s.name);
        EXPECT_EQ(names(ui.lstvLeft), s.left) << s.tierIndex << s.tableIndex;
        EXPECT_EQ(names(ui.lstvRight), s.right) << s.tierIndex << s.tableIndex;
        EXPECT_EQ(names(ui.lstvMenber), QStringList({"田中 十二"}));
    }

    // The chart: each guest beside the table and side given, in that order.
    TplPrev doc;
    TplSetPrinter printer;
    printer.setDeviceValuesOverride(DeviceValues{600, 600, 7016, 4961, 6816, 4761, 100, 4861, 100, 6916});
    const std::optional<rec::ReceptionSnapshot> stored = rec::loadSnapshot(3);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(DrawChart(*stored, ChartExtras{}, doc, printer).ok());
    const QList<PrevOp> page = doc.page(0);
    auto textOp = [&](const QString &t) {
        for (const PrevOp &op : page)
            if ((op.kind == PrevOp::Kind::Text || op.kind == PrevOp::Kind::TextInRect) && op.text == t)
                return op;
        ADD_FAILURE() << t.toStdString();
        return PrevOp();
    };
    QList<PrevOp> circles;
    for (const PrevOp &op : page)
        if (op.op == QLatin1String("DrawCircle"))
            circles << op;
    ASSERT_EQ(circles.size(), 6);
    const int tierH = circles[3].arg("CY") - circles[0].arg("CY");
    ASSERT_GT(tierH, 0);
    for (const Slot &s : expected) {
        const PrevOp &circle = circles[s.tierIndex * 3 + s.tableIndex];
        const int x = circle.arg("CX");
        const int y = circle.arg("CY");
        EXPECT_EQ(x, pos[s.tierIndex][s.tableIndex] * 115 + 337);
        if (!s.name.isEmpty()) {
            const PrevOp n = textOp(s.name);
            EXPECT_EQ(n.arg("X"), x);
            EXPECT_EQ(n.arg("Y"), y);
        }
        for (bool left : {true, false}) {
            int lastTop = -1;
            for (const QString &g : left ? s.left : s.right) {
                SCOPED_TRACE(g.toStdString());
                const PrevOp op = textOp(g);
                if (left)
                    EXPECT_EQ(op.arg("Right"), x - 50);
                else
                    EXPECT_EQ(op.arg("Left"), x + 70);
                EXPECT_GT(op.arg("Top"), lastTop);
                EXPECT_GT(op.arg("Top"), y - tierH / 2);
                EXPECT_LT(op.arg("Top"), y + tierH / 2);
                lastTop = op.arg("Top");
            }
        }
    }
    // The one left unseated is not printed.
    for (const PrevOp &op : page)
        EXPECT_NE(op.text, QStringLiteral("田中 十二"));
}

TEST_P(TblManTestOnEngines, TheTableChooserShowsNamesAndHeadCounts)
{
    ReceptionBuilder(5)
        .tiers({3, 1})
        .tableName(1, 2, QStringLiteral("松 "))
        .guest(QStringLiteral("青木"), 1, 1, 0, 1)
        .guest(QStringLiteral("井上"), 1, 2, 0, 1)
        .guest(QStringLiteral("上田"), 1, 2, 1, 1)
        .guest(QStringLiteral("江藤"))
        .guest(QStringLiteral("小川"))
        .write();
    auto f = openForm(5);
    const Ui ui(*f);
    EXPECT_EQ(items(ui.cmbCol), QStringList({"1 列（1名）", "2 列　松（2名）", "3 列（0名）"}));
    const QString unsaved = QStringLiteral("現在更新中のデータは保存されません。\r\n終了しますか？");
    EXPECT_TRUE(f->closeQuestion().isEmpty());

    // Seating two more follows at once, in the slot on show.
    ui.cmbCol->setCurrentIndex(1);
    select(ui.lstvMenber, {0, 1});
    f->lstvMenberDragDrop(ui.lstvRight, ui.lstvMenber);
    EXPECT_EQ(items(ui.cmbCol), QStringList({"1 列（1名）", "2 列　松（4名）", "3 列（0名）"}));
    EXPECT_EQ(ui.cmbCol->currentIndex(), 1);
    EXPECT_EQ(f->closeQuestion(), unsaved);
    // Taken back, the seating is as stored again: nothing would be lost.
    select(ui.lstvRight, {1, 2});
    f->lstvMenberDragDrop(ui.lstvMenber, ui.lstvRight);
    EXPECT_TRUE(f->closeQuestion().isEmpty());
    select(ui.lstvMenber, {0, 1});
    f->lstvMenberDragDrop(ui.lstvRight, ui.lstvMenber);
    // A name typed shows as it is typed; taking one away counts down.
    ui.cmbCol->setCurrentIndex(2);
    type(ui.edtTblNm, QStringLiteral("竹"));
    ui.cmbCol->setCurrentIndex(0);
    select(ui.lstvLeft, {0});
    f->lstvMenberDragDrop(ui.lstvMenber, ui.lstvLeft);
    EXPECT_EQ(items(ui.cmbCol), QStringList({"1 列（0名）", "2 列　松（4名）", "3 列　竹（0名）"}));
    ui.cmbRow->setCurrentIndex(1);
    EXPECT_EQ(items(ui.cmbCol), QStringList({"1 列（0名）"}));
}
