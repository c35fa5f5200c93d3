// Reception registration: new and existing receptions, layout trimming,
// pictures, printer settings, delete, and writes that fail half-way.
#include "support/TestEnv.h"

#include "forms/FrmMntRoomU.h"
#include "forms/FrmSrcKanriU.h"
#include "print/TextMetrics.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "widgets/TFontNameComboBox.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <set>

namespace {

// The confirmation questions put "\n\r" between their lines, while the messages below use "\r\n".
// The comparisons are exact, so the order matters.
const QString AskUpdate = QStringLiteral("更新します。\n\rよろしいですか？");
const QString AskDelete = QStringLiteral("削除します。\n\rよろしいですか？");
const QString AskBlankName = QStringLiteral("管理名称が入力されていません。\n\rよろしいですか？");
const QString CloseInput = QStringLiteral("現在更新中のデータは保存されません。\r\n終了しますか？");
const QString DoneNew = QStringLiteral("正常に更新されました。");
// Shown after an existing reception is updated, in place of DoneNew.
const QString DoneExisting =
    QStringLiteral("正常に更新されました。\r\n段数、列数を変更した場合は必ずテーブル位置設定の更新を行ってください。");

// The registration form's controls, found by their design names.
struct RoomControls
{
    // Each control is looked up by its design name on the given form, so a RoomControls only
    // describes the form it was built from.
    explicit RoomControls(const QObject &f)
        : nedtKanriNo(control<TNumberEdit>(&f, "nedtKanriNo")), edtKanriNm(control<QLineEdit>(&f, "edtKanriNm")),
          bbtnSet(control<QPushButton>(&f, "bbtnSet")), bbtnCancel(control<QPushButton>(&f, "bbtnCancel")),
          bbtnExecute(control<QPushButton>(&f, "bbtnExecute")), bbtnDelete(control<QPushButton>(&f, "bbtnDelete")),
          pnlUpdKbn(control<QLabel>(&f, "pnlUpdKbn")), edtSinro(control<QLineEdit>(&f, "edtSinro")),
          edtSinpu(control<QLineEdit>(&f, "edtSinpu")), edtTitle(control<QLineEdit>(&f, "edtTitle")),
          dtpHDate(control<QDateEdit>(&f, "dtpHDate")), chkDateOut(control<QCheckBox>(&f, "chkDateOut")),
          cmbRow(control<QComboBox>(&f, "cmbRow")), chkLong(control<QCheckBox>(&f, "chkLong")),
          cmbFont(control<TFontNameComboBox>(&f, "cmbFont")), spbWPaper(control<QToolButton>(&f, "spbWPaper")),
          spbClear(control<QToolButton>(&f, "spbClear")), lblWPaper(control<QLabel>(&f, "lblWPaper")),
          spbTable(control<QToolButton>(&f, "spbTable")), lblTable(control<QLabel>(&f, "lblTable")),
          bbtnPaper(control<QPushButton>(&f, "bbtnPaper")), lblPHeight(control<QLabel>(&f, "lblPHeight")),
          lblPWidth(control<QLabel>(&f, "lblPWidth"))
    {
        // Array index t holds tier t+1: lblDan1…lblDan5 and cmbCol1…cmbCol5.
        for (int t = 0; t < 5; ++t) {
            lblDan[size_t(t)] = control<QLabel>(&f, QStringLiteral("lblDan%1").arg(t + 1).toLatin1().constData());
            cmbCol[size_t(t)] = control<QComboBox>(&f, QStringLiteral("cmbCol%1").arg(t + 1).toLatin1().constData());
        }
        // The radio buttons are numbered from 0, so rdgTableItems[i] is rdgTable<i>; choosing
        // index 2 gives tableShape() 2 in the tests below.
        for (int i = 0; i < 3; ++i)
            rdgTableItems[size_t(i)] =
                control<QRadioButton>(&f, QStringLiteral("rdgTable%1").arg(i).toLatin1().constData());
    }
    TNumberEdit *nedtKanriNo;
    QLineEdit *edtKanriNm;
    QPushButton *bbtnSet, *bbtnCancel, *bbtnExecute, *bbtnDelete;
    QLabel *pnlUpdKbn;
    QLineEdit *edtSinro, *edtSinpu, *edtTitle;
    QDateEdit *dtpHDate;
    QCheckBox *chkDateOut;
    QComboBox *cmbRow;
    QCheckBox *chkLong;
    // The arrays start as null pointers and are filled in the constructor body.
    std::array<QLabel *, 5> lblDan{};
    std::array<QComboBox *, 5> cmbCol{};
    TFontNameComboBox *cmbFont;
    QToolButton *spbWPaper, *spbClear;
    QLabel *lblWPaper;
    std::array<QRadioButton *, 3> rdgTableItems{};
    QToolButton *spbTable;
    QLabel *lblTable;
    QPushButton *bbtnPaper;
    QLabel *lblPHeight, *lblPWidth;
};

class MntRoomTest : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
    }

    // The form is shown before its controls are captured. Each call replaces ui, so ui always
    // refers to the most recently opened form.
    std::unique_ptr<TFrmMntRoom> openForm()
    {
        auto form = std::make_unique<TFrmMntRoom>();
        form->show();
        ui = std::make_unique<RoomControls>(*form);
        return form;
    }

    // Types the number (and the name), presses " 設 定 ".
    void setNumber(TFrmMntRoom &form, int n, const QString &name = QString())
    {
        // A local lookup lets this helper work on any form, not only the one that ui points to.
        const RoomControls ui(form);
        ui.nedtKanriNo->setValue(n);
        // The handler for leaving the number field is called directly, so a registered number
        // fills in its name before the name argument overwrites it.
        form.nedtKanriNoExit();
        // A null name keeps whatever the lookup left. An empty but non-null string clears the
        // field.
        if (!name.isNull())
            ui.edtKanriNm->setText(name);
        QTest::mouseClick(ui.bbtnSet, Qt::LeftButton);
    }

    void pressUpdate(TFrmMntRoom &form)
    {
        const RoomControls ui(form);
        // The answer is queued before the click because the update question is asked during the
        // click itself.
        scripted().answers.push_back(true);
        QTest::mouseClick(ui.bbtnExecute, Qt::LeftButton);
    }

    // An existing reception with `tiers` tiers of the given table counts;
    // every slot of the layout has two attendees, a name and a position.
    void seedReception(int n, const std::vector<int> &cols, bool fill = true)
    {
        ReceptionBuilder b(n);
        b.named(QStringLiteral(" 佐藤家 ")).tiers(cols).with([](rec::Reception &r) {
            // The padding around the names shows on loading as trimmed text: " 佐藤家 " appears as
            // "佐藤家" and " 佐藤 " as "佐藤".
            r.sinroSei = QStringLiteral(" 佐藤 ");
            r.sinpuSei = QStringLiteral("鈴木");
            r.hdate = QStringLiteral("2027-05-03");
            r.prnFont = QStringLiteral("IPAPMincho");
            // The print columns get values that are not defaults, so the tests can see that an
            // update of the layout leaves them as they were, for example TBLSZ 12 and SIKIJO1
            // "式場".
            r.print = {.opt1 = 1,
                       .opt2 = 1,
                       .endStr = QStringLiteral("末尾"),
                       .sikijo1 = QStringLiteral("式場"),
                       .sikijo2 = QStringLiteral(" "),
                       .ensz = 3,
                       .hinasz = 2,
                       .sekisz = 1,
                       .katasz = -1,
                       .lpos = 5,
                       .rpos = -5,
                       .alltpos = 7,
                       .tblsz = 12,
                       .tblfsz = 4,
                       .keisz = 1,
                       .sikisz = -3};
        });
        b.headTable({.sinroNm = QStringLiteral("太郎"), .sinpuNm = QStringLiteral("花子"), .persons = {}});
        if (fill) {
            // The attendee names count up across all slots: 客1, 客2 in slot 1-1, then 客3, 客4 in
            // slot 1-2, and so on.
            int kjn = 1; // numbered in call order, as the builder does
            for (int t = 1; t <= int(cols.size()); ++t) {
                for (int col = 1; col <= cols[size_t(t - 1)]; ++col) {
                    // Two attendees per table means that {4, 3, 4} seeds 22 D_TABLE rows, 11 table
                    // names and 11 positions, the counts that FailedDeleteKeepsEveryRow expects.
                    for (int side = 0; side < 2; ++side)
                        b.guest(QStringLiteral("客%1").arg(kjn++), t, col, side, 1);
                    b.tableName(t, col, QStringLiteral("T%1%2").arg(t).arg(col));
                    // The position value (col × 3) only needs to be present; the tests check which
                    // slots keep a position row, not its value.
                    b.position(t, col, col * 3);
                }
            }
        }
        b.write();
    }

    // Slots "row-col" of a table's rows for reception n, in order.
    QString slotList(const QString &table, int n, const QString &extra = QString())
    {
        // The file engine joins the sorted subquery with group_concat, while the server engine
        // orders string_agg explicitly.
        const QString joined = engine == TestEngine::File ? QStringLiteral("group_concat(s, ' ')")
                                                          : QStringLiteral("string_agg(s, ' ' ORDER BY s)");
        // DISTINCT collapses the two attendee rows of a slot into one entry. Sorting is by text,
        // which matches numeric order because row and column never exceed 5. `extra` is appended
        // as raw SQL, for example "AND TBLROW > 0" to leave out unseated attendees.
        return scalar(QStringLiteral("SELECT %1 FROM (SELECT DISTINCT TBLROW || '-' || TBLCOL AS s"
                                     " FROM %2 WHERE KANRINO = %3 %4 ORDER BY s) AS slots")
                          .arg(joined, table)
                          .arg(n)
                          .arg(extra))
            .toString();
    }

    QVariant hed(int n, const QString &column)
    {
        // `column` is inserted as raw SQL, so callers can pass an expression such as SEKIROW ||
        // ',' || SEKICOL1.
        return scalar(QStringLiteral("SELECT %1 FROM D_HED WHERE KANRINO = %2").arg(column).arg(n));
    }

    int rows(const QString &table, int n)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE KANRINO = %2").arg(table).arg(n)).toInt();
    }

    // The controls of the form openForm() opened last.
    std::unique_ptr<RoomControls> ui;
};

std::vector<int> tableCounts(const TFrmMntRoom &form)
{
    const RoomControls ui(form);
    std::vector<int> v;
    for (int t = 0; t < 5; ++t)
        v.push_back(ui.cmbCol[size_t(t)]->currentIndex() + 1);
    return v;
}

std::vector<bool> tiersShown(const TFrmMntRoom &form)
{
    const RoomControls ui(form);
    std::vector<bool> v;
    for (int t = 0; t < 5; ++t)
        v.push_back(!ui.cmbCol[size_t(t)]->isHidden() && !ui.lblDan[size_t(t)]->isHidden());
    return v;
}

} // namespace

// The cases that load and save records, on the file and on the test server.
using MntRoomTestOnEngines = OnEngines<MntRoomTest>;
// Every TEST_P of this fixture runs once on the file database and once on the test server.
KIVORA_ON_BOTH_ENGINES(MntRoomTestOnEngines);

TEST_P(MntRoomTestOnEngines, NewReceptionStartsFromDefaultsAndInsertsEveryColumn)
{
    // The system row supplies the defaults of a new reception: NUM2 gives the table shape (2
    // below), STR1 the closing text, STR2 the table picture and STR3 the background.
    exec(QStringLiteral("UPDATE M_SYSTEM SET NUM1 = 7, NUM2 = 2, STR1 = '本日はありがとうございました',"
                        " STR2 = '/pics/table.png', STR3 = '/pics/back.jpg' WHERE CD = 1"));
    auto form = openForm();
    EXPECT_EQ(form->statusTitle(), QStringLiteral("席次表基本設定"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("キボラ"));
    EXPECT_TRUE(ui->bbtnSet->isVisible());
    EXPECT_FALSE(ui->bbtnDelete->isVisible());
    EXPECT_FALSE(ui->pnlUpdKbn->isVisible());
    // In the header state nothing is unsaved, so there is no close question.
    EXPECT_TRUE(form->closeQuestion().isEmpty()); // nothing to lose: 閉じる closes

    setNumber(*form, 12, QStringLiteral("山田・佐藤家"));
    ASSERT_FALSE(form->isHeaderState());
    EXPECT_TRUE(ui->pnlUpdKbn->isVisible());
    EXPECT_EQ(ui->pnlUpdKbn->text(), QStringLiteral("登録"));
    EXPECT_TRUE(form->isNewReception());
    // Index 2 means three tiers, and a new reception starts with 4, 3 and 4 tables.
    EXPECT_EQ(ui->cmbRow->currentIndex(), 2);
    EXPECT_EQ(tableCounts(*form), (std::vector<int>{4, 3, 4, 0, 0}));
    EXPECT_EQ(tiersShown(*form), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(ui->edtTitle->text(), QStringLiteral("御結婚披露宴"));
    EXPECT_TRUE(ui->edtSinro->text().isEmpty());
    EXPECT_TRUE(ui->chkDateOut->isChecked());
    EXPECT_EQ(form->tableShape(), 2);
    EXPECT_TRUE(ui->spbTable->isEnabled());
    EXPECT_EQ(ui->lblTable->text(), QStringLiteral("/pics/table.png"));
    EXPECT_EQ(ui->lblWPaper->text(), QStringLiteral("/pics/back.jpg"));
    EXPECT_EQ(ui->cmbFont->fontName(), QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(ui->dtpHDate->date(), QDate::currentDate());
    EXPECT_TRUE(ui->bbtnDelete->isVisible());
    EXPECT_FALSE(ui->bbtnSet->isVisible());
    EXPECT_EQ(form->focusWidget(), ui->edtSinro);
    EXPECT_EQ(form->closeQuestion(), CloseInput); // the new reception itself is not stored yet

    // The date starts as today, so a fixed date is set in order to check the stored text exactly.
    ui->dtpHDate->setDate(QDate(2027, 11, 3));
    pressUpdate(*form);
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList{AskUpdate});
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList{DoneNew});

    EXPECT_EQ(hed(12, QStringLiteral("KANRINM")).toString(), QStringLiteral("山田・佐藤家"));
    EXPECT_TRUE(hed(12, QStringLiteral("SINROSEI")).isNull());
    EXPECT_TRUE(hed(12, QStringLiteral("SINPUSEI")).isNull());
    EXPECT_EQ(hed(12, QStringLiteral("ENTITLE")).toString(), QStringLiteral("御結婚披露宴"));
    EXPECT_EQ(hed(12, QStringLiteral("HDATE")).toString(), QStringLiteral("2027-11-03"));
    // The tier count and the five table counts are concatenated: 3 tiers and tables 4, 3, 4, 0, 0
    // give "3,43400".
    EXPECT_EQ(hed(12, QStringLiteral("SEKIROW || ',' || SEKICOL1 || SEKICOL2 || SEKICOL3 || SEKICOL4 || SEKICOL5"))
                  .toString(),
              QStringLiteral("3,43400"));
    EXPECT_EQ(hed(12, QStringLiteral("TLONG")).toInt(), 0);
    EXPECT_EQ(hed(12, QStringLiteral("DATEOUT")).toInt(), 1);
    EXPECT_EQ(hed(12, QStringLiteral("TBLPTN")).toInt(), 2);
    EXPECT_EQ(hed(12, QStringLiteral("TBLPATH")).toString(), QStringLiteral("/pics/table.png"));
    EXPECT_EQ(hed(12, QStringLiteral("BKPATH")).toString(), QStringLiteral("/pics/back.jpg"));
    EXPECT_TRUE(hed(12, QStringLiteral("PLPATH")).isNull());
    EXPECT_EQ(hed(12, QStringLiteral("PRNFONT")).toString(), QStringLiteral("ＭＳ Ｐ明朝"));
    EXPECT_EQ(hed(12, QStringLiteral("ENDSTR")).toString(), QStringLiteral("本日はありがとうございました"));
    EXPECT_TRUE(hed(12, QStringLiteral("SIKIJO1")).isNull());
    EXPECT_TRUE(hed(12, QStringLiteral("SIKIJO2")).isNull());
    // TBLSZ starts at 10, and every other print column starts at 0; the count below checks all of
    // them in one query.
    EXPECT_EQ(hed(12, QStringLiteral("TBLSZ")).toInt(), 10);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_HED WHERE KANRINO = 12 AND OPT1 = 0 AND OPT2 = 0"
                                    " AND ENSZ = 0 AND HINASZ = 0 AND SEKISZ = 0 AND KATASZ = 0 AND LPOS = 0"
                                    " AND RPOS = 0 AND ALLTPOS = 0 AND TBLFSZ = 0 AND KEISZ = 0 AND SIKISZ = 0"))
                  .toInt(),
              1);
    // Registration creates no other row.
    EXPECT_EQ(rows(QStringLiteral("D_HINA"), 12), 0);
    // The printer settings file is named after the number and is written when the reception is
    // registered.
    EXPECT_TRUE(QFile::exists(dataFolder() + QStringLiteral("PlPrint12.plv")));

    // Back in the header state with the reception just saved proposed.
    EXPECT_TRUE(form->isHeaderState());
    EXPECT_EQ(ui->nedtKanriNo->value(), 12);
    EXPECT_EQ(ui->edtKanriNm->text(), QStringLiteral("山田・佐藤家"));
    EXPECT_FALSE(ui->pnlUpdKbn->isVisible());
    EXPECT_TRUE(ui->lblTable->text().isEmpty());
    // Back in the header state the number and name stay, while the input controls are emptied: no
    // table picture, and no tier chosen (index -1).
    EXPECT_EQ(ui->cmbRow->currentIndex(), -1);
}

TEST_P(MntRoomTestOnEngines, BlankNameAsksAndStoresNullWithEmptyClosingText)
{
    // The reception is seeded without attendees, because only its name matters here.
    seedReception(3, {2}, false);
    auto form = openForm();
    // A registered number fills the name; an unregistered one leaves it.
    ui->nedtKanriNo->setValue(3);
    form->nedtKanriNoExit();
    EXPECT_EQ(ui->edtKanriNm->text(), QStringLiteral("佐藤家"));
    // Number 4 is not registered, so the name found for number 3 stays in the field.
    ui->nedtKanriNo->setValue(4);
    form->nedtKanriNoExit();
    EXPECT_EQ(ui->edtKanriNm->text(), QStringLiteral("佐藤家"));

    // Number 0 is refused.
    ui->nedtKanriNo->setValue(0);
    QTest::mouseClick(ui->bbtnSet, Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")),
              QStringList{QStringLiteral("管理番号が入力されていません。")});
    EXPECT_TRUE(form->isHeaderState());

    scripted().clear();
    scripted().answers = {false};
    // A name made only of spaces and a tab counts as blank and raises the question.
    setNumber(*form, 8, QStringLiteral("  \t "));
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList{AskBlankName});
    EXPECT_TRUE(form->isHeaderState());
    EXPECT_EQ(form->focusWidget(), ui->edtKanriNm);

    // Answering yes to the blank-name question opens the input state.
    scripted().answers = {true};
    QTest::mouseClick(ui->bbtnSet, Qt::LeftButton);
    ASSERT_FALSE(form->isHeaderState());

    // Cancel keeps number and name.
    scripted().answers = {true};
    // The cancel question is answered yes. Going back keeps both the number and the name exactly
    // as typed.
    QTest::mouseClick(ui->bbtnCancel, Qt::LeftButton);
    EXPECT_TRUE(form->isHeaderState());
    EXPECT_EQ(ui->nedtKanriNo->value(), 8);
    EXPECT_EQ(ui->edtKanriNm->text(), QStringLiteral("  \t "));

    scripted().answers = {true};
    QTest::mouseClick(ui->bbtnSet, Qt::LeftButton);
    pressUpdate(*form);
    // A blank name is stored as NULL, not as the whitespace that was typed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_HED WHERE KANRINO = 8 AND KANRINM IS NULL")).toInt(), 1);
    // M_SYSTEM has no closing text: the new reception gets an empty one, not NULL.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_HED WHERE KANRINO = 8 AND ENDSTR = ''")).toInt(), 1);
}

TEST(LayoutTrimRule, DropsWhatFallsOutsideTheNewLayout)
{
    using Counts = std::array<int, 5>;
    using Slots = std::set<std::pair<int, int>>;
    struct Case
    {
        // Each case gives the layout as loaded and as changed, and the slots that must lose their
        // seats, names or positions.
        const char *name;
        // In this table a tier beyond the loaded tier count has 0 tables.
        Counts loaded; // tables per tier when loaded, 0 beyond the tier count
        int tiers;
        Counts now;
        Slots seats;     // unseated attendees and deleted names
        Slots positions; // deleted positions
    };
    // tier(row, from, to) lists the slots of one tier; for example, tier(3, 1, 4) is {(3,1),
    // (3,2), (3,3), (3,4)}.
    const auto tier = [](int row, int from, int to) {
        Slots s;
        for (int c = from; c <= to; ++c)
            s.insert({row, c});
        return s;
    };
    const auto join = [](std::initializer_list<Slots> parts) {
        Slots s;
        for (const Slots &p : parts)
            s.insert(p.begin(), p.end());
        return s;
    };
    // A tier that grows keeps its seats and names but keeps only the position of table 1; a tier
    // that shrinks loses everything beyond its new count. In the last case tier 1 grows from 2 to
    // 5 and drops positions 2–5, tier 2 shrinks from 5 to 1 and drops slots 2–5, and tiers 3–5 are
    // beyond the 2 tiers and drop everything.
    const Case cases[] = {
        {"unchanged", {4, 3, 4, 0, 0}, 3, {4, 3, 4, 0, 0}, {}, {}},
        {"fewer tiers", {4, 3, 4, 0, 0}, 2, {4, 3, 4, 0, 0}, tier(3, 1, 4), tier(3, 1, 4)},
        {"fewer tables", {4, 4, 4, 0, 0}, 3, {4, 2, 4, 0, 0}, tier(2, 3, 4), tier(2, 3, 4)},
        {"more tables keep only table 1's position", {3, 3, 0, 0, 0}, 2, {4, 3, 0, 0, 0}, {}, tier(1, 2, 4)},
        {"long tables trim tiers 2 and 3",
         {4, 3, 4, 0, 0},
         1,
         {4, 3, 4, 0, 0},
         join({tier(2, 1, 3), tier(3, 1, 4)}),
         join({tier(2, 1, 3), tier(3, 1, 4)})},
        {"a new tier keeps only its first position", {4, 3, 0, 0, 0}, 3, {4, 3, 3, 0, 0}, {}, tier(3, 2, 3)},
        {"fewer tiers and tables, more tables in tier 1",
         {2, 5, 5, 5, 5},
         2,
         {5, 1, 5, 5, 5},
         join({tier(2, 2, 5), tier(3, 1, 5), tier(4, 1, 5), tier(5, 1, 5)}),
         join({tier(1, 2, 5), tier(2, 2, 5), tier(3, 1, 5), tier(4, 1, 5), tier(5, 1, 5)})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutTrim trim = layoutTrim(c.loaded, c.tiers, c.now);
        // Every slot of the old or the new layout.
        Slots seats, positions;
        for (int row = 1; row <= 5; ++row) {
            // Columns are checked up to the larger of the old and the new count, using the new
            // count only for a tier that is still inside the tier count, so slots that only the
            // new layout has are covered too.
            const int last = std::max(c.loaded[size_t(row - 1)], row <= c.tiers ? c.now[size_t(row - 1)] : 0);
            for (int col = 1; col <= last; ++col) {
                if (trim.dropsSeat(row, col))
                    seats.insert({row, col});
                if (trim.dropsPosition(row, col))
                    positions.insert({row, col});
            }
        }
        EXPECT_EQ(seats, c.seats);
        EXPECT_EQ(positions, c.positions);
        // Attendees who are not seated are never touched.
        EXPECT_FALSE(trim.dropsSeat(0, 0));
    }
}

TEST_P(MntRoomTestOnEngines, LayoutChangeUnseatsAndDropsNamesAndPositionsOutsideIt)
{
    seedReception(5, {4, 3, 4});
    // Reception 6 gets the same layout so the test can show that only reception 5 is changed.
    seedReception(6, {4, 3, 4});
    auto form = openForm();
    setNumber(*form, 5);
    ASSERT_FALSE(form->isHeaderState());
    EXPECT_EQ(ui->pnlUpdKbn->text(), QStringLiteral("修正"));
    EXPECT_EQ(ui->edtKanriNm->text(), QStringLiteral("佐藤家"));
    EXPECT_EQ(ui->edtSinro->text(), QStringLiteral("佐藤"));
    EXPECT_EQ(ui->dtpHDate->date(), QDate(2027, 5, 3));
    EXPECT_EQ(ui->cmbFont->fontName(), QStringLiteral("IPAPMincho"));
    EXPECT_EQ(tableCounts(*form), (std::vector<int>{4, 3, 4, 0, 0}));
    // The loaded counts are combo indices (tables − 1), with -1 for tiers the reception does not
    // have.
    EXPECT_EQ(form->loadedTableCounts(), (std::array<int, 5>{3, 2, 3, -1, -1}));

    // A hidden tier keeps its choice for when it comes back.
    ui->cmbRow->setCurrentIndex(1);
    EXPECT_EQ(tiersShown(*form), (std::vector<bool>{true, true, false, false, false}));
    ui->cmbRow->setCurrentIndex(2);
    EXPECT_EQ(tableCounts(*form), (std::vector<int>{4, 3, 4, 0, 0}));

    // Two tiers; tier 1 gains a table, tier 2 loses one.
    ui->cmbRow->setCurrentIndex(1);
    // Tier 1 goes to 5 tables (index 4) and tier 2 to 2 tables (index 1). Tier 1's new fifth table
    // has no attendees, so only 1-1 to 1-4 keep seats, and because tier 1 grew, only its first
    // position stays.
    ui->cmbCol[0]->setCurrentIndex(4);
    ui->cmbCol[1]->setCurrentIndex(1);
    pressUpdate(*form);
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList{DoneExisting});

    EXPECT_EQ(slotList(QStringLiteral("D_TABLE"), 5, QStringLiteral("AND TBLROW > 0")),
              QStringLiteral("1-1 1-2 1-3 1-4 2-1 2-2"));
    // Unseated attendees are fully cleared.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_TABLE WHERE KANRINO = 5 AND TBLROW = 0 AND TBLCOL = 0"
                                    " AND TBLRL = 0 AND SORTNO = 0"))
                  .toInt(),
              2 * (1 + 4));
    EXPECT_EQ(slotList(QStringLiteral("D_TABNM"), 5), QStringLiteral("1-1 1-2 1-3 1-4 2-1 2-2"));
    EXPECT_EQ(slotList(QStringLiteral("D_TABPOS"), 5), QStringLiteral("1-1 2-1 2-2"));
    // Columns of the print form keep their values.
    EXPECT_EQ(hed(5, QStringLiteral("TBLSZ")).toInt(), 12);
    EXPECT_EQ(hed(5, QStringLiteral("SIKIJO1")).toString(), QStringLiteral("式場"));
    // Two tiers of 5 and 2; the hidden third tier's 4 is still stored, which gives "2,524".
    EXPECT_EQ(hed(5, QStringLiteral("SEKIROW || ',' || SEKICOL1 || SEKICOL2 || SEKICOL3")).toString(),
              QStringLiteral("2,524"));
    // The other reception is untouched.
    EXPECT_EQ(slotList(QStringLiteral("D_TABPOS"), 6), QStringLiteral("1-1 1-2 1-3 1-4 2-1 2-2 2-3 3-1 3-2 3-3 3-4"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_TABLE WHERE KANRINO = 6 AND TBLROW = 0")).toInt(), 0);
}

TEST_P(MntRoomTestOnEngines, LongTablesLockOneTierAndTrimTheOthers)
{
    seedReception(7, {4, 3, 4});
    auto form = openForm();
    setNumber(*form, 7);
    // Long tables force one tier and lock the tier list. Clearing the box unlocks the list but
    // leaves it at one tier, and the third click turns long tables back on before the update.
    QTest::mouseClick(ui->chkLong, Qt::LeftButton);
    EXPECT_TRUE(ui->chkLong->isChecked());
    EXPECT_EQ(ui->cmbRow->currentIndex(), 0);
    EXPECT_FALSE(ui->cmbRow->isEnabled());
    EXPECT_EQ(tiersShown(*form), (std::vector<bool>{true, false, false, false, false}));
    QTest::mouseClick(ui->chkLong, Qt::LeftButton);
    EXPECT_TRUE(ui->cmbRow->isEnabled());
    EXPECT_EQ(ui->cmbRow->currentIndex(), 0);
    QTest::mouseClick(ui->chkLong, Qt::LeftButton);
    pressUpdate(*form);

    EXPECT_EQ(hed(7, QStringLiteral("TLONG")).toInt(), 1);
    EXPECT_EQ(hed(7, QStringLiteral("SEKIROW")).toInt(), 1);
    // Tier 1 keeps its count, so it keeps all four seats, names and positions, while tiers 2 and 3
    // are cleared.
    EXPECT_EQ(slotList(QStringLiteral("D_TABLE"), 7, QStringLiteral("AND TBLROW > 0")),
              QStringLiteral("1-1 1-2 1-3 1-4"));
    EXPECT_EQ(slotList(QStringLiteral("D_TABNM"), 7), QStringLiteral("1-1 1-2 1-3 1-4"));
    EXPECT_EQ(slotList(QStringLiteral("D_TABPOS"), 7), QStringLiteral("1-1 1-2 1-3 1-4"));

    // Opening it again shows the box checked and the tier list locked.
    setNumber(*form, 7);
    EXPECT_TRUE(ui->chkLong->isChecked());
    EXPECT_FALSE(ui->cmbRow->isEnabled());
    EXPECT_EQ(ui->cmbRow->currentIndex(), 0);
}

TEST_P(MntRoomTestOnEngines, PicturesAndTheirShapeRule)
{
    // With shape 0 the table picture from STR2 must not be applied.
    exec(QStringLiteral("UPDATE M_SYSTEM SET NUM2 = 0, STR2 = '/pics/ignored.png' WHERE CD = 1"));
    auto form = openForm();
    setNumber(*form, 9, QStringLiteral("画像"));
    // Table picture default only applies to the picture shape.
    EXPECT_EQ(form->tableShape(), 0);
    EXPECT_TRUE(ui->lblTable->text().isEmpty());
    EXPECT_FALSE(ui->spbTable->isEnabled());

    QTest::mouseClick(ui->rdgTableItems[2], Qt::LeftButton);
    EXPECT_TRUE(ui->spbTable->isEnabled());
    // The queued files answer the file dialogs in order: the first for the table picture, the
    // second for the background.
    scripted().files = {QStringLiteral("/pics/round table.png"), QStringLiteral("/pics/back.bmp")};
    QTest::mouseClick(ui->spbTable, Qt::LeftButton);
    QTest::mouseClick(ui->spbWPaper, Qt::LeftButton);
    EXPECT_EQ(ui->lblTable->text(), QStringLiteral("/pics/round table.png"));
    EXPECT_EQ(ui->lblWPaper->text(), QStringLiteral("/pics/back.bmp"));
    const QStringList opened = scripted().texts(QStringLiteral("open"));
    ASSERT_EQ(opened.size(), 2);
    // The first dialog's filter must offer each of the five picture types.
    for (const char *kind : {"*.jpg", "*.bmp", "*.ico", "*.png", "*.gif"})
        EXPECT_TRUE(opened[0].contains(QLatin1String(kind))) << kind;
    // A cancelled dialog keeps the picture.
    QTest::mouseClick(ui->spbWPaper, Qt::LeftButton);
    EXPECT_EQ(ui->lblWPaper->text(), QStringLiteral("/pics/back.bmp"));

    // Square: the table picture goes, and does not come back with "画像".
    QTest::mouseClick(ui->rdgTableItems[1], Qt::LeftButton);
    EXPECT_TRUE(ui->lblTable->text().isEmpty());
    EXPECT_FALSE(ui->spbTable->isEnabled());
    pressUpdate(*form);
    EXPECT_EQ(hed(9, QStringLiteral("TBLPTN")).toInt(), 1);
    EXPECT_TRUE(hed(9, QStringLiteral("TBLPATH")).isNull());
    EXPECT_EQ(hed(9, QStringLiteral("BKPATH")).toString(), QStringLiteral("/pics/back.bmp"));

    // Clearing the background stores NULL.
    setNumber(*form, 9);
    EXPECT_EQ(ui->lblWPaper->text(), QStringLiteral("/pics/back.bmp"));
    QTest::mouseClick(ui->spbClear, Qt::LeftButton);
    EXPECT_TRUE(ui->lblWPaper->text().isEmpty());
    EXPECT_TRUE(form->wallPaperFile().isEmpty());
    pressUpdate(*form);
    EXPECT_TRUE(hed(9, QStringLiteral("BKPATH")).isNull());
}

// The paper labels are computed from device values without any write, so this test runs on the
// default engine only.
TEST_F(MntRoomTest, PaperSizeFromDeviceValues)
{
    struct Case
    {
        const char *name;
        DeviceValues values;
        QString height, width;
    };
    // Height and width are whole millimetres: A4 portrait is 297 × 210, landscape swaps them, and
    // empty device values leave both labels empty.
    const Case cases[] = {
        {"A4 600 dpi portrait", fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Portrait, 600),
         QStringLiteral("297"), QStringLiteral("210")},
        {"A4 600 dpi landscape", fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Landscape, 600),
         QStringLiteral("210"), QStringLiteral("297")},
        {"B4 300 dpi portrait", fullSheetDeviceValues(QPageSize(QPageSize::JisB4), QPageLayout::Portrait, 300),
         QStringLiteral("364"), QStringLiteral("257")},
        {"no printer", DeviceValues{}, QString(), QString()},
    };
    auto form = openForm();
    setNumber(*form, 1, QStringLiteral("用紙"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The override replaces the values that would come from a real printer, and ShowPaperSize
        // reads them.
        form->printerSettings().setDeviceValuesOverride(c.values);
        form->ShowPaperSize();
        EXPECT_EQ(ui->lblPHeight->text(), c.height);
        EXPECT_EQ(ui->lblPWidth->text(), c.width);
    }
}

TEST_P(MntRoomTestOnEngines, PrinterSettingsAreSavedAndRestored)
{
    auto form = openForm();
    setNumber(*form, 12, QStringLiteral("用紙"));
    // No settings file yet: landscape on the default paper.
    EXPECT_TRUE(form->printerSettings().IsLandscape());

    // The hook fills in the dialog's choice, and returning true stands for pressing OK.
    scripted().onPrinterSetup = [](PrinterSetupChoice &c) {
        c.paperName = QPageSize::name(QPageSize::A3);
        c.landscape = true;
        return true;
    };
    QTest::mouseClick(ui->bbtnPaper, Qt::LeftButton);
    // A3 in landscape shows a height of 297 and a width of 420.
    EXPECT_EQ(ui->lblPHeight->text(), QStringLiteral("297"));
    EXPECT_EQ(ui->lblPWidth->text(), QStringLiteral("420"));
    pressUpdate(*form);
    ASSERT_TRUE(QFile::exists(dataFolder() + QStringLiteral("PlPrint12.plv")));

    // A cancelled setup changes nothing.
    scripted().onPrinterSetup = [](PrinterSetupChoice &c) {
        c.paperName = QPageSize::name(QPageSize::A5);
        return false;
    };
    // Setting A4 in memory before reopening means that any A3 shown afterwards must come from the
    // saved file.
    form->printerSettings().setPaperName(QPageSize::name(QPageSize::A4));
    setNumber(*form, 12);
    EXPECT_EQ(ui->lblPHeight->text(), QStringLiteral("297"));
    EXPECT_EQ(ui->lblPWidth->text(), QStringLiteral("420"));
    // The hook returns false, so its A5 is not applied and the width stays 420.
    QTest::mouseClick(ui->bbtnPaper, Qt::LeftButton);
    EXPECT_EQ(ui->lblPWidth->text(), QStringLiteral("420"));

    // Portrait A5 saved: reopening keeps paper and orientation.
    scripted().onPrinterSetup = [](PrinterSetupChoice &c) {
        c.paperName = QPageSize::name(QPageSize::A5);
        c.landscape = false;
        return true;
    };
    QTest::mouseClick(ui->bbtnPaper, Qt::LeftButton);
    EXPECT_EQ(ui->lblPHeight->text(), QStringLiteral("210"));
    EXPECT_EQ(ui->lblPWidth->text(), QStringLiteral("148"));
    pressUpdate(*form);
    form->printerSettings().setPaperName(QPageSize::name(QPageSize::A4));
    setNumber(*form, 12);
    EXPECT_EQ(form->printerSettings().GetPaperName(), QPageSize::name(QPageSize::A5));
    EXPECT_FALSE(form->printerSettings().IsLandscape());
    EXPECT_EQ(ui->lblPHeight->text(), QStringLiteral("210"));
    EXPECT_EQ(ui->lblPWidth->text(), QStringLiteral("148"));

    // A settings file that cannot be written is reported; the reception
    // itself is saved all the same.
    ASSERT_TRUE(QDir().mkpath(dataFolder() + QStringLiteral("PlPrint14.plv")));
    scripted().answers = {true};
    // The cancel question is answered yes, going back to the header before number 14 is set.
    ui->bbtnCancel->click();
    scripted().clear();
    setNumber(*form, 14, QStringLiteral("書けない設定"));
    pressUpdate(*form);
    // (A folder in place of the file is said when the number is set, too.)
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")),
              (QStringList{TplSetPrinter::unusableSettingsMessage(dataFolder() + QStringLiteral("PlPrint14.plv"),
                                                                  QStringLiteral("フォルダです")),
                           QStringLiteral("用紙設定を保存できませんでした。\r\n")
                               + QDir::toNativeSeparators(dataFolder() + QStringLiteral("PlPrint14.plv"))
                               + QStringLiteral("\r\n（フォルダです）")}));
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList{DoneNew});
    // The header row is written even though the settings file is not.
    EXPECT_EQ(rows(QStringLiteral("D_HED"), 14), 1);
}

TEST_P(MntRoomTestOnEngines, QuotesAreStoredAndShownAsTyped)
{
    auto form = openForm();
    ui->nedtKanriNo->setValue(31);
    ui->edtKanriNm->clear();
    // The name is built from typed text, "O'Brien", followed by inserted text, "家".
    QTest::keyClicks(ui->edtKanriNm, QStringLiteral("O'Brien"));
    ui->edtKanriNm->insert(QStringLiteral("家"));
    QTest::mouseClick(ui->bbtnSet, Qt::LeftButton);
    ASSERT_FALSE(form->isHeaderState());
    QTest::keyClicks(ui->edtSinro, QStringLiteral("'"));
    QTest::keyClicks(ui->edtSinpu, QStringLiteral("d'Arc"));
    ui->edtTitle->clear();
    QTest::keyClicks(ui->edtTitle, QStringLiteral("'; DROP TABLE D_HED; --"));
    QTest::mouseClick(ui->rdgTableItems[2], Qt::LeftButton);
    scripted().files = {QStringLiteral("/pics/it's/table.png"), QStringLiteral("/pics/o'k/back.jpg")};
    QTest::mouseClick(ui->spbTable, Qt::LeftButton);
    QTest::mouseClick(ui->spbWPaper, Qt::LeftButton);
    // A face that is not installed here is kept as it is.
    ui->cmbFont->setFontName(QStringLiteral("Font'Not Installed"));
    pressUpdate(*form);
    // An error dialog here would mean a quote broke a statement.
    ASSERT_EQ(scripted().texts(QStringLiteral("error")), QStringList());

    // The same checks run after the insert and again after the existing row is updated.
    const auto check = [&] {
        EXPECT_EQ(hed(31, QStringLiteral("KANRINM")).toString(), QStringLiteral("O'Brien家"));
        EXPECT_EQ(hed(31, QStringLiteral("SINROSEI")).toString(), QStringLiteral("'"));
        EXPECT_EQ(hed(31, QStringLiteral("SINPUSEI")).toString(), QStringLiteral("d'Arc"));
        EXPECT_EQ(hed(31, QStringLiteral("ENTITLE")).toString(), QStringLiteral("'; DROP TABLE D_HED; --"));
        EXPECT_EQ(hed(31, QStringLiteral("TBLPATH")).toString(), QStringLiteral("/pics/it's/table.png"));
        EXPECT_EQ(hed(31, QStringLiteral("BKPATH")).toString(), QStringLiteral("/pics/o'k/back.jpg"));
        EXPECT_EQ(hed(31, QStringLiteral("PRNFONT")).toString(), QStringLiteral("Font'Not Installed"));
    };
    check();

    // Shown again exactly, and an update of the existing row keeps them.
    setNumber(*form, 31);
    EXPECT_EQ(ui->edtKanriNm->text(), QStringLiteral("O'Brien家"));
    EXPECT_EQ(ui->edtSinro->text(), QStringLiteral("'"));
    EXPECT_EQ(ui->edtSinpu->text(), QStringLiteral("d'Arc"));
    EXPECT_EQ(ui->edtTitle->text(), QStringLiteral("'; DROP TABLE D_HED; --"));
    EXPECT_EQ(ui->lblTable->text(), QStringLiteral("/pics/it's/table.png"));
    EXPECT_EQ(ui->lblWPaper->text(), QStringLiteral("/pics/o'k/back.jpg"));
    EXPECT_EQ(ui->cmbFont->fontName(), QStringLiteral("Font'Not Installed"));
    pressUpdate(*form);
    check();
}

TEST_P(MntRoomTestOnEngines, DeleteRemovesAllRowsAndKeepsThePrinterSettingsFile)
{
    seedReception(12, {4, 3, 4});
    // Reception 13 keeps rows in all five tables, which shows that the delete is limited to its
    // own number.
    seedReception(13, {2});
    QFile plv(dataFolder() + QStringLiteral("PlPrint12.plv"));
    auto form = openForm();
    setNumber(*form, 12);
    // Updating an existing reception writes PlPrint12.plv, which the delete must then leave alone.
    pressUpdate(*form); // writes the settings file
    ASSERT_TRUE(plv.exists());

    setNumber(*form, 12);
    scripted().clear();
    // Answering no to the delete question leaves the header row in place.
    scripted().answers = {false};
    QTest::mouseClick(ui->bbtnDelete, Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList{AskDelete});
    EXPECT_EQ(rows(QStringLiteral("D_HED"), 12), 1);

    scripted().answers = {true};
    QTest::mouseClick(ui->bbtnDelete, Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList{QStringLiteral("削除しました。")});
    for (const char *table : {"D_HED", "D_HINA", "D_TABLE", "D_TABPOS", "D_TABNM"}) {
        EXPECT_EQ(rows(QString::fromLatin1(table), 12), 0) << table;
        EXPECT_GT(rows(QString::fromLatin1(table), 13), 0) << table;
    }
    EXPECT_TRUE(plv.exists());
    EXPECT_TRUE(form->isHeaderState());
    // After a delete the number field is reset to 0.
    EXPECT_EQ(ui->nedtKanriNo->value(), 0);

    // A number that is not registered cannot be deleted.
    scripted().clear();
    scripted().answers = {true};
    // Number 44 is not registered, so setNumber opens it as a new reception, and the delete is
    // refused with the form left in the input state.
    setNumber(*form, 44);
    QTest::mouseClick(ui->bbtnDelete, Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")),
              QStringList{QStringLiteral("この管理番号では登録されていません。")});
    EXPECT_FALSE(form->isHeaderState());
}

// Failing writes: a trigger makes one statement of the sequence fail; the
// database must be exactly as before and the form's own message shown.
TEST_P(MntRoomTestOnEngines, FailedUpdateChangesNothing)
{
    seedReception(5, {4, 3, 4});
    // The trigger makes the UPDATE of D_HED fail partway through the save.
    refuse(QStringLiteral("fail_hed"), QStringLiteral("UPDATE"), QStringLiteral("D_HED"));
    auto form = openForm();
    setNumber(*form, 5);
    ui->edtTitle->setText(QStringLiteral("変更"));
    scripted().clear();
    // The answers are used in order: yes to the update question, then no to the close question
    // that follows the error.
    scripted().answers = {true, false}; // update: yes; close: no
    QTest::mouseClick(ui->bbtnExecute, Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("error")), QStringList{QStringLiteral("書き込みエラー")});
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), (QStringList{AskUpdate, CloseInput}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isHeaderState());
    EXPECT_EQ(ui->edtTitle->text(), QStringLiteral("変更"));
    EXPECT_EQ(hed(5, QStringLiteral("ENTITLE")).toString(), QStringLiteral("御結婚披露宴"));
    // A failed update leaves no settings file behind.
    EXPECT_FALSE(QFile::exists(dataFolder() + QStringLiteral("PlPrint5.plv")));

    // A reception deleted behind the form's back: nothing is updated, so
    // nothing is reported as saved and no seat is touched.
    allow(QStringLiteral("fail_hed"), QStringLiteral("D_HED"));
    exec(QStringLiteral("DELETE FROM D_HED WHERE KANRINO = 5"));
    // One tier would unseat tiers 2 and 3 if the update went ahead; no row with TBLROW 0 shows
    // that no seat was touched.
    ui->cmbRow->setCurrentIndex(0);
    scripted().clear();
    scripted().answers = {true, false};
    QTest::mouseClick(ui->bbtnExecute, Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("error")), QStringList{QStringLiteral("書き込みエラー")});
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList());
    EXPECT_FALSE(form->isHeaderState());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_TABLE WHERE KANRINO = 5 AND TBLROW = 0")).toInt(), 0);
}

TEST_P(MntRoomTestOnEngines, FailedTrimmingRollsBackTheWholeUpdate)
{
    seedReception(5, {4, 3, 4});
    // Going to two tiers has to delete tier 3's positions, and this trigger makes that delete
    // fail.
    refuse(QStringLiteral("fail_pos"), QStringLiteral("DELETE"), QStringLiteral("D_TABPOS"));
    auto form = openForm();
    setNumber(*form, 5);
    ui->cmbRow->setCurrentIndex(1);
    ui->edtTitle->setText(QStringLiteral("変更"));
    scripted().clear();
    // Answering yes to the close question closes the form, which is why it is no longer visible.
    scripted().answers = {true, true}; // update: yes; close: yes
    QTest::mouseClick(ui->bbtnExecute, Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("error")), QStringList{QStringLiteral("席次表テーブル情報調整エラー")});
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), (QStringList{AskUpdate, CloseInput}));
    EXPECT_FALSE(form->isVisible());
    // Header row, seats and names as before.
    EXPECT_EQ(hed(5, QStringLiteral("SEKIROW")).toInt(), 3);
    EXPECT_EQ(hed(5, QStringLiteral("ENTITLE")).toString(), QStringLiteral("御結婚披露宴"));
    // Tier 3 still has its 8 attendees (4 tables × 2) and its 4 table names.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_TABLE WHERE KANRINO = 5 AND TBLROW = 3")).toInt(), 8);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_TABNM WHERE KANRINO = 5 AND TBLROW = 3")).toInt(), 4);
    EXPECT_FALSE(QFile::exists(dataFolder() + QStringLiteral("PlPrint5.plv")));
}

TEST_P(MntRoomTestOnEngines, FailedDeleteKeepsEveryRow)
{
    seedReception(5, {4, 3, 4});
    refuse(QStringLiteral("fail_nm"), QStringLiteral("DELETE"), QStringLiteral("D_TABNM"));
    auto form = openForm();
    setNumber(*form, 5);
    scripted().clear();
    scripted().answers = {true};
    QTest::mouseClick(ui->bbtnDelete, Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList{QStringLiteral("削除に失敗しました。")});
    EXPECT_FALSE(form->isHeaderState());
    EXPECT_EQ(rows(QStringLiteral("D_HED"), 5), 1);
    EXPECT_EQ(rows(QStringLiteral("D_HINA"), 5), 1);
    // 22 attendee rows, 11 positions and 11 names, as seeded for {4, 3, 4}.
    EXPECT_EQ(rows(QStringLiteral("D_TABLE"), 5), 22);
    EXPECT_EQ(rows(QStringLiteral("D_TABPOS"), 5), 11);
    EXPECT_EQ(rows(QStringLiteral("D_TABNM"), 5), 11);
}

// A new user's first reception, from registration to deletion.
TEST_P(MntRoomTestOnEngines, NewUserRegistersChangesReopensAndDeletes)
{
    auto form = openForm();
    ui->nedtKanriNo->setValue(12);
    ui->edtKanriNm->clear();
    QTest::keyClicks(ui->edtKanriNm, QStringLiteral("O'Neil"));
    ui->edtKanriNm->insert(QStringLiteral("・田中"));
    QTest::mouseClick(ui->bbtnSet, Qt::LeftButton);
    ASSERT_EQ(ui->pnlUpdKbn->text(), QStringLiteral("登録"));
    ui->edtSinro->insert(QStringLiteral("田中"));
    QTest::keyClicks(ui->edtSinpu, QStringLiteral("O'Neil"));
    // The date is typed in the field's own format; 2028 is a leap year, so 29 February is valid.
    QTest::keyClicks(ui->dtpHDate, QStringLiteral("2028/02/29")); // typed as written
    EXPECT_EQ(ui->dtpHDate->date(), QDate(2028, 2, 29));
    pressUpdate(*form);

    // Change the layout and the paper.
    setNumber(*form, 12);
    ASSERT_EQ(ui->pnlUpdKbn->text(), QStringLiteral("修正"));
    // Index 3 means four tiers; the new fourth tier starts at 3 tables and is then set to 2 (index
    // 1).
    ui->cmbRow->setCurrentIndex(3);
    EXPECT_EQ(tableCounts(*form), (std::vector<int>{4, 3, 4, 3, 0}));
    ui->cmbCol[3]->setCurrentIndex(1);
    QTest::mouseClick(ui->chkDateOut, Qt::LeftButton);
    QTest::mouseClick(ui->rdgTableItems[1], Qt::LeftButton);
    scripted().onPrinterSetup = [](PrinterSetupChoice &c) {
        c.paperName = QPageSize::name(QPageSize::A3);
        c.landscape = true;
        return true;
    };
    QTest::mouseClick(ui->bbtnPaper, Qt::LeftButton);
    EXPECT_EQ(ui->lblPHeight->text(), QStringLiteral("297"));
    EXPECT_EQ(ui->lblPWidth->text(), QStringLiteral("420"));
    pressUpdate(*form);
    EXPECT_EQ(scripted().texts(QStringLiteral("information")).last(), DoneExisting);

    // Open it again: everything as saved.
    form->printerSettings().setPaperName(QPageSize::name(QPageSize::A4));
    setNumber(*form, 12);
    EXPECT_EQ(ui->edtKanriNm->text(), QStringLiteral("O'Neil・田中"));
    EXPECT_EQ(ui->edtSinro->text(), QStringLiteral("田中"));
    EXPECT_EQ(ui->edtSinpu->text(), QStringLiteral("O'Neil"));
    EXPECT_EQ(ui->edtTitle->text(), QStringLiteral("御結婚披露宴"));
    EXPECT_EQ(ui->dtpHDate->date(), QDate(2028, 2, 29));
    EXPECT_EQ(ui->cmbRow->currentIndex(), 3);
    EXPECT_EQ(tableCounts(*form), (std::vector<int>{4, 3, 4, 2, 0}));
    EXPECT_EQ(tiersShown(*form), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_TRUE(ui->chkDateOut->isChecked());
    EXPECT_EQ(form->tableShape(), 1);
    EXPECT_EQ(ui->lblPHeight->text(), QStringLiteral("297"));
    EXPECT_EQ(ui->lblPWidth->text(), QStringLiteral("420"));

    // The search dialog lists it until it is deleted.
    {
        // The first dialog is scoped so that it is gone before the delete, and a new one loads the
        // rows again afterwards.
        TFrmSrcKanri dlg;
        dlg.loadRows();
        EXPECT_EQ(dlg.rowCount(), 1);
    }
    scripted().answers = {true};
    QTest::mouseClick(ui->bbtnDelete, Qt::LeftButton);
    TFrmSrcKanri dlg;
    dlg.loadRows();
    EXPECT_EQ(dlg.rowCount(), 0);
    // Deleting the reception keeps its printer settings file.
    EXPECT_TRUE(QFile::exists(dataFolder() + QStringLiteral("PlPrint12.plv")));

    // Registering 12 again starts from its printer settings.
    form->printerSettings().setPaperName(QPageSize::name(QPageSize::A4));
    setNumber(*form, 12, QStringLiteral("再登録"));
    // The new registration picks up the kept file, so A3 landscape shows again.
    EXPECT_EQ(ui->pnlUpdKbn->text(), QStringLiteral("登録"));
    EXPECT_EQ(ui->lblPHeight->text(), QStringLiteral("297"));
    EXPECT_EQ(ui->lblPWidth->text(), QStringLiteral("420"));
}

TEST(FontNameBox, ListsInstalledFamiliesInTheirOwnFaceAndKeepsUnknownNames)
{
    TFontNameComboBox box;
    // A new box starts on ＭＳ Ｐ明朝.
    EXPECT_EQ(box.fontName(), QStringLiteral("ＭＳ Ｐ明朝"));
    // The list holds Japanese faces only.
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    ASSERT_FALSE(families.isEmpty());
    const QString installed = families.first();
    const int before = box.count();
    box.setFontName(installed);
    EXPECT_EQ(box.fontName(), installed);
    // Choosing a listed family adds no item, and the item shows in its own face through the font
    // role.
    EXPECT_EQ(box.count(), before);
    const int i = box.currentIndex();
    EXPECT_EQ(box.itemData(i, Qt::FontRole).value<QFont>().family(), installed);

    box.setFontName(QStringLiteral("No Such Face"));
    box.setFontName(installed);
    box.setFontName(QStringLiteral("No Such Face"));
    EXPECT_EQ(box.fontName(), QStringLiteral("No Such Face"));
    // Switching back and forth adds the unknown name only once: before + 1.
    EXPECT_EQ(box.count(), before + 1);
}

// Only faces that can draw Japanese are offered; a stored face that is not
// installed says which face prints instead, as the chart picks it.
TEST(FontNameBox, OffersJapaneseFacesAndSaysWhatPrintsForAMissingOne)
{
    // Installed before the box is built, because the printed faces in the cases below depend on
    // it.
    installFontSubstitutes();
    TFontNameComboBox box;
    for (int i = 0; i < box.count(); ++i) {
        const QString family = box.itemData(i, Qt::UserRole).toString();
        // Only the initial face is exempt from the Japanese check.
        if (family != TFontNameComboBox::InitialFont) {
            EXPECT_TRUE(TFontNameComboBox::drawsJapanese(family)) << family.toStdString();
        }
    }
    struct Case
    {
        QString stored;
        QString shown;
        QString printed; // the face the chart prints the stored one with
    };
    QList<Case> cases = {
        {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("ＭＳ Ｐ明朝 → IPAPMinchoで印刷"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ ゴシック → IPAGothicで印刷"),
         QStringLiteral("IPAGothic")},
        {QStringLiteral("IPAMincho"), QStringLiteral("IPAMincho"), QStringLiteral("IPAMincho")},
        {QStringLiteral("No Such Face"), QStringLiteral("No Such Face（このコンピュータにありません）"), QString()},
    };
    // A face without Japanese, where one is installed (fontconfig brings one).
    for (const QString &family : QFontDatabase::families())
        if (!TFontNameComboBox::drawsJapanese(family) && !QFontDatabase::isPrivateFamily(family)) {
            EXPECT_EQ(box.findData(family, Qt::UserRole), -1) << family.toStdString();
            cases << Case{family, family + QStringLiteral("（日本語を印刷できません）"), family};
            break;
        }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        box.setFontName(c.stored);
        EXPECT_EQ(box.fontName(), c.stored);
        EXPECT_EQ(box.currentText(), c.shown);
        EXPECT_EQ(TFontNameComboBox::printedFamily(c.stored), c.printed);
        // A face that is not installed has no printed family, so there is nothing to draw it with
        // and compare.
        if (!c.printed.isEmpty()) {
            // What the box names is what the page is drawn with.
            const QFontInfo drawn(referenceFont(PrevFont{c.stored, 100, 0}));
            EXPECT_EQ(drawn.family(), c.printed);
        }
    }
}

TEST_F(MntRoomTest, OlderSettingsPlaceStandsInOnlyForAMissingFile)
{
    seedReception(41, {2}, false);
    // Settings left by an older installation, in "Print" next to the program.
    const QString olderDir = QCoreApplication::applicationDirPath() + QStringLiteral("/Print");
    ASSERT_TRUE(QDir().mkpath(olderDir));
    const QString older = olderDir + QStringLiteral("/PlPrint41");
    {
        TplSetPrinter p;
        p.setPaperName(QPageSize::name(QPageSize::B5));
        p.SetLandscape(false);
        ASSERT_TRUE(p.SaveSettings(older));
    }
    auto form = openForm();
    setNumber(*form, 41);
    EXPECT_EQ(form->printerSettings().GetPaperName(), QPageSize::name(QPageSize::B5));
    EXPECT_FALSE(form->printerSettings().IsLandscape());

    // Once the reception has a file of its own, that file wins.
    scripted().answers.push_back(true);
    ui->bbtnCancel->click();
    {
        TplSetPrinter p;
        p.setPaperName(QPageSize::name(QPageSize::A3));
        p.SetLandscape(true);
        ASSERT_TRUE(p.SaveSettings(dataFolder() + QStringLiteral("PlPrint41.plv")));
    }
    setNumber(*form, 41);
    EXPECT_EQ(form->printerSettings().GetPaperName(), QPageSize::name(QPageSize::A3));
    EXPECT_TRUE(form->printerSettings().IsLandscape());
    // The folder is beside the program rather than in the test's data folder, so it is removed
    // here.
    QDir(olderDir).removeRecursively();
}

// The registration header: the name has its caption, the badge comes last.
TEST_P(MntRoomTestOnEngines, HeaderRowOrder)
{
    auto form = openForm();
    const QLayout *row = control<QFrame>(form.get(), "pnlKanri")->layout();
    QStringList shown;
    for (int i = 0; i < row->count(); ++i) {
        const QWidget *w = row->itemAt(i)->widget();
        const auto *label = qobject_cast<const QLabel *>(w);
        // Unnamed captions are identified by their text, and every other widget by its object
        // name.
        shown << (w->objectName().isEmpty() && label ? label->text() : w->objectName());
    }
    EXPECT_EQ(shown, QStringList(
                         {"管理番号", "nedtKanriNo", "spbKanriSrc", "管理名称", "edtKanriNm", "bbtnSet", "pnlUpdKbn"}));
    EXPECT_EQ(ui->edtKanriNm->statusTip(), QStringLiteral("管理名称"));
}

TEST_P(MntRoomTestOnEngines, KeyboardOnlyRegistrationAndEscape)
{
    auto form = openForm();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto focusName = [] {
        QWidget *w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("(none)");
    };
    // Header: Enter walks number and name, then presses " 設 定 ".
    QStringList visited;
    // The digits are typed first. Enter then moves from the number to the name, then to " 設 定 ",
    // and Enter on that button presses it.
    QTest::keyClicks(ui->nedtKanriNo, QStringLiteral("15"));
    for (int i = 0; i < 3; ++i) {
        visited << focusName();
        if (QApplication::focusWidget() == ui->edtKanriNm)
            QTest::keyClicks(ui->edtKanriNm, QStringLiteral("Key"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(visited, QStringList({"nedtKanriNo", "edtKanriNm", "bbtnSet"}));
    ASSERT_FALSE(form->isHeaderState());

    // Input: Enter moves from input to input and passes the picture buttons
    // by; it stops on "　用紙設定", the first button.
    visited.clear();
    // At most 20 steps, so a focus chain that never reaches a push button ends the loop.
    for (int i = 0; i < 20 && !qobject_cast<QPushButton *>(QApplication::focusWidget()); ++i) {
        visited << focusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    visited << focusName();
    // The picture tool buttons are passed by, only the three shown tier combos are visited, and
    // the radio group is entered at rdgTable0.
    EXPECT_EQ(visited, QStringList({"edtSinro", "edtSinpu", "edtTitle", "dtpHDate", "chkDateOut", "cmbRow", "chkLong",
                                    "cmbCol1", "cmbCol2", "cmbCol3", "cmbFont", "rdgTable0", "bbtnPaper"}));
    // Walking with Enter must not raise any question.
    EXPECT_TRUE(scripted().asked.isEmpty());

    // Esc asks the input-state question; No keeps what was typed.
    QTest::keyClicks(ui->edtSinro, QStringLiteral("Tanaka"));
    scripted().answers = {false};
    QTest::keyClick(ui->edtSinro, Qt::Key_Escape);
    // The single entry is the close question, answered no.
    EXPECT_EQ(scripted().all(), QStringList({QStringLiteral("question: ") + CloseInput}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(ui->edtSinro->text(), QStringLiteral("Tanaka"));
    EXPECT_FALSE(form->isHeaderState());
}

// A paper setup belongs to one reception: what was chosen for another one,
// or chosen and then cancelled, does not reach a reception without a file.
TEST_P(MntRoomTestOnEngines, PaperSetupDoesNotCarryOverToAReceptionWithoutAFile)
{
    // With the database on the server, the data folder may not exist yet when the files below are
    // written.
    ASSERT_TRUE(QDir().mkpath(dataFolder())); // with the database on a server nothing has made it yet
    // A default-constructed TplSetPrinter is the baseline a reception without a usable file must
    // get.
    const TplSetPrinter fresh;
    {
        TplSetPrinter p;
        p.setPaperName(QPageSize::name(QPageSize::B5));
        p.SetLandscape(false);
        ASSERT_TRUE(p.SaveSettings(dataFolder() + QStringLiteral("PlPrint3.plv")));
    }
    // Content that is not a settings file makes PlPrint4.plv unreadable as settings.
    QFile broken(dataFolder() + QStringLiteral("PlPrint4.plv"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a settings file");
    broken.close();

    auto form = openForm();
    const auto backToHeader = [&] {
        scripted().answers.push_back(true);
        ui->bbtnCancel->click();
        ASSERT_TRUE(form->isHeaderState());
    };
    setNumber(*form, 3, QStringLiteral("B5"));
    ASSERT_EQ(form->printerSettings().GetPaperName(), QPageSize::name(QPageSize::B5));
    backToHeader();

    // Another reception's settings stay with it.
    setNumber(*form, 20, QStringLiteral("新規"));
    // Reception 20 has no file, so it gets the defaults rather than B5 from reception 3.
    EXPECT_EQ(form->printerSettings().GetPaperName(), fresh.GetPaperName());
    EXPECT_TRUE(form->printerSettings().IsLandscape());

    // A confirmed but unsaved setup is dropped by cancelling.
    scripted().onPrinterSetup = [](PrinterSetupChoice &c) {
        c.paperName = QPageSize::name(QPageSize::A3);
        c.landscape = false;
        return true;
    };
    // A3 is confirmed but not saved, and cancelling drops it.
    ui->bbtnPaper->click();
    ASSERT_EQ(form->printerSettings().GetPaperName(), QPageSize::name(QPageSize::A3));
    backToHeader();
    setNumber(*form, 20);
    EXPECT_EQ(form->printerSettings().GetPaperName(), fresh.GetPaperName());
    EXPECT_TRUE(form->printerSettings().IsLandscape());
    // The width label agrees with the default settings' own device values.
    EXPECT_EQ(ui->lblPWidth->text(),
              paperSizeText(form->printerSettings().GetDeviceValue(3), form->printerSettings().GetDeviceValue(1)));
    backToHeader();

    // A file that cannot be read counts as missing.
    setNumber(*form, 3);
    backToHeader();
    // An unreadable file is treated as missing, so the defaults apply.
    setNumber(*form, 4, QStringLiteral("壊れた設定"));
    EXPECT_EQ(form->printerSettings().GetPaperName(), fresh.GetPaperName());
    EXPECT_TRUE(form->printerSettings().IsLandscape());
}
