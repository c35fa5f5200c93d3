// The seating editor: loading a reception onto the page, guests moved by the
// page's drops and keys and by the list, tables dragged and named, the update
// read back from the database and its failure, the close question, and an
// automatic seating as one step of the history.
#include "app/FrmMenuU.h"
#include "forms/FrmSeatPlanU.h"
#include "forms/SeatPlanPage.h"
#include "store/Records.h"
#include "store/Snapshot.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

using seatplan::SideRef;

struct Ui
{
    // Looks up the form's controls by object name; note that the close button is "bbtnEnd". The
    // pointers belong to one form, so a new Ui is built for each form opened.
    explicit Ui(const TFrmSeatPlan &f)
        : nedtKanriNo(control<TNumberEdit>(&f, "nedtKanriNo")), bbtnSet(control<QPushButton>(&f, "bbtnSet")),
          bbtnExecute(control<QPushButton>(&f, "bbtnExecute")), bbtnClose(control<QPushButton>(&f, "bbtnEnd")),
          bbtnUndo(control<QPushButton>(&f, "bbtnUndo")), bbtnRedo(control<QPushButton>(&f, "bbtnRedo")),
          bbtnAuto(control<QPushButton>(&f, "bbtnAuto")), cmbAutoScope(control<QComboBox>(&f, "cmbAutoScope")),
          cmbSide(control<QComboBox>(&f, "cmbSide")), cmbKankei(control<QComboBox>(&f, "cmbKankei")),
          imgPage(control<TSeatPlanPage>(&f, "imgPage")), edtTblNm(control<QLineEdit>(&f, "edtTblNm")),
          lstvMenber(control<TGuestList>(&f, "lstvMenber")), lstCheck(control<QListWidget>(&f, "lstCheck"))
    {}
    TNumberEdit *nedtKanriNo;
    QPushButton *bbtnSet, *bbtnExecute, *bbtnClose, *bbtnUndo, *bbtnRedo, *bbtnAuto;
    QComboBox *cmbAutoScope, *cmbSide, *cmbKankei;
    TSeatPlanPage *imgPage;
    QLineEdit *edtTblNm;
    TGuestList *lstvMenber;
    QListWidget *lstCheck;
};

QStringList listed(const TGuestList *l)
{
    QStringList out;
    // Each row's columns are joined with '|', with empty columns kept; for example, "上田|新郎側|主賓|"
    // has no party.
    for (int r = 0; r < l->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < TGuestList::ColumnCount; ++c)
            cells << l->item(r, c)->text();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Names of a side as the model holds them, top to bottom.
QStringList sideNames(const TFrmSeatPlan &f, SideRef s)
{
    QStringList out;
    // model().side() gives attendee numbers in seat order, and each one is mapped to its name.
    for (int k : f.model().side(s))
        out << f.model().guest(k)->name;
    return out;
}

int numberOf(const TFrmSeatPlan &f, const QString &name)
{
    // Searches the loaded snapshot by name. An unknown name records a failure and returns 0, which
    // matches no guest.
    for (const rec::Attendee &a : f.model().snapshot().attendees)
        if (a.name == name)
            return a.kjnNo;
    ADD_FAILURE() << "no guest " << name.toStdString();
    return 0;
}

// A point of the page, in the page widget's pixels.
QPoint at(const TFrmSeatPlan &f, QPoint page) { return control<TSeatPlanPage>(&f, "imgPage")->toWidget(page); }

class SeatPlanTest : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
    }

    std::unique_ptr<TFrmSeatPlan> openForm(int n)
    {
        // The form is shown and activated before the set button is pressed, because the key and
        // focus tests need an active window. EXPECT is used instead of ASSERT because gtest's
        // ASSERT can only be used in functions returning void.
        auto f = std::make_unique<TFrmSeatPlan>();
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        const Ui ui(*f);
        ui.nedtKanriNo->setValue(n);
        ui.bbtnSet->click();
        EXPECT_FALSE(f->isHeaderState());
        return f;
    }

    // Two tiers (two tables, three tables), SEATMAX 2, no positions stored;
    // 青木 and 井上 on the left of table 1/1, the others not seated.
    void writeReception()
    {
        // Guests get attendee numbers 1 to 5 in the order added; tests rely on that, for example
        // selection {1} is 青木 and seatOf(2) is 井上.
        ReceptionBuilder(1)
            .tiers({2, 3})
            .with([](rec::Reception &r) { r.seatMax = 2; })
            .guest(QStringLiteral("青木"), 1, 1, 0, 1)
            .guest(QStringLiteral("井上"), 1, 1, 0, 2)
            .guest(QStringLiteral("上田"))
            .guest(QStringLiteral("江藤"))
            .guest(QStringLiteral("小川"))
            .tableName(1, 1, QStringLiteral("松"))
            .write();
        // Only 上田 (3) and 江藤 (4) get attributes; 江藤 is in party 3. 小川 has none, so the list shows
        // 未設定 in his side and relation columns.
        rec::GuestAttributes a;
        a.kjnNo = 3;
        a.side = 1;
        a.kankei = 1;
        rec::GuestAttributes b;
        b.kjnNo = 4;
        b.side = 2;
        b.kankei = 6;
        b.party = 3;
        rec::saveAttributes(1, {a, b});
    }

    QStringList storedSeats(int n)
    {
        // Ordering by KJNNO keeps the rows in the order the guests were written, so the expected
        // lists follow writeReception.
        return rows(QStringLiteral("SELECT NAME, TBLROW, TBLCOL, TBLRL, SORTNO FROM D_TABLE WHERE KANRINO = %1 "
                                   "ORDER BY KJNNO")
                        .arg(n));
    }
    QStringList storedNames(int n)
    {
        return rows(
            QStringLiteral("SELECT TBLROW, TBLCOL, TBLNM FROM D_TABNM WHERE KANRINO = %1 ORDER BY TBLROW, TBLCOL")
                .arg(n));
    }
    QStringList storedPositions(int n)
    {
        return rows(QStringLiteral("SELECT TBLROW, TBLCOL, TBLPOS FROM D_TABPOS WHERE KANRINO = %1 "
                                   "ORDER BY TBLROW, TBLCOL")
                        .arg(n));
    }

    QStringList rows(const QString &sql)
    {
        // Each row's columns are joined with '/', rows in query order; for example, "1/2/竹" is row
        // 1, column 2, name 竹.
        QSqlQuery q(dm.ADOCMDB());
        EXPECT_TRUE(q.exec(sql));
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('/'));
        }
        return out;
    }

    void update(TFrmSeatPlan &f)
    {
        // Queues the yes that the update question will take, then clicks the update button.
        scripted().answers = {true};
        Ui(f).bbtnExecute->click();
    }
};

} // namespace

// The cases that load and save records, on the file and on the test server.
using SeatPlanTestOnEngines = OnEngines<SeatPlanTest>;
// Runs each TEST_P case of this fixture once on each engine.
KIVORA_ON_BOTH_ENGINES(SeatPlanTestOnEngines);

TEST_P(SeatPlanTestOnEngines, LoadDrawsEveryTableAndListsTheGuestsWithoutSeat)
{
    writeReception();
    auto f = openForm(1);
    const Ui ui(*f);
    // No position stored: the defaults, as the table position form shows them.
    const int positions[2][3] = {{6, 14, 0}, {1, 10, 19}};
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(f->model().tablePosition(r, c), positions[r - 1][c - 1]) << r << "/" << c;
            EXPECT_EQ(f->seatMap().table(r, c).drawn, positions[r - 1][c - 1] != 0) << r << "/" << c;
        }
    // The two guests stored at table 1/1's left side appear on it in sort order.
    EXPECT_EQ(f->seatMap().table(1, 1).sides[0].guests, QList<int>({1, 2}));
    // Only unseated guests are listed; 江藤's party number 3 fills the last column.
    EXPECT_EQ(listed(ui.lstvMenber), QStringList({"上田|新郎側|主賓|", "江藤|新婦側|友人|3", "小川|未設定|未設定|"}));
    // The filters narrow the list by side and by relation.
    ui.cmbSide->setCurrentIndex(2); // 新郎側
    EXPECT_EQ(listed(ui.lstvMenber), QStringList({"上田|新郎側|主賓|"}));
    ui.cmbSide->setCurrentIndex(0);
    ui.cmbKankei->setCurrentIndex(7); // 友人
    EXPECT_EQ(listed(ui.lstvMenber), QStringList({"江藤|新婦側|友人|3"}));
    EXPECT_FALSE(ui.bbtnUndo->isEnabled());
    EXPECT_FALSE(ui.bbtnRedo->isEnabled());
    // An empty closeQuestion() means the form can close without asking.
    EXPECT_TRUE(f->closeQuestion().isEmpty()); // as loaded: 閉じる closes
    EXPECT_GT(f->pageDocument().pageCount(), 0);
}

TEST_F(SeatPlanTest, GuestMimeCarriesAttendeeNumbersAndNothingElse)
{
    // Attendee numbers go through the mime data in order.
    std::unique_ptr<QMimeData> m(seatplan::guestMime({7, 3, 12}));
    EXPECT_EQ(seatplan::guestsOf(m.get()), QList<int>({7, 3, 12}));
    QMimeData other;
    other.setText(QStringLiteral("7,3"));
    // Plain text that looks like numbers is not read as guests, and null mime data gives an empty
    // list.
    EXPECT_TRUE(seatplan::guestsOf(&other).isEmpty());
    EXPECT_TRUE(seatplan::guestsOf(nullptr).isEmpty());
}

TEST_F(SeatPlanTest, DropEventsLandWhereTheInsertionLineShows)
{
    writeReception();
    auto f = openForm(1);
    const Ui ui(*f);
    // The left side's geometry (x span, first name's top, step between names) gives the drop
    // points of the first three cases.
    const chart::SideMap left = f->seatMap().table(1, 1).sides[0];
    const int ueda = numberOf(*f, QStringLiteral("上田"));
    const int etou = numberOf(*f, QStringLiteral("江藤"));
    struct Case
    {
        const char *what;
        QPoint page; // where the mouse is on the page
        SideRef side;
        int index;
    } cases[] = {
        {"just above the second name", QPoint((left.x1 + left.x2) / 2, left.firstTop + left.step - 2), {1, 1, 0}, 1},
        {"on the first name's upper half", QPoint((left.x1 + left.x2) / 2, left.firstTop + 2), {1, 1, 0}, 0},
        {"below the last name", QPoint((left.x1 + left.x2) / 2, left.firstTop + 2 * left.step + 2), {1, 1, 0}, 2},
        {"on the table, right of its centre", f->seatMap().table(1, 2).centre + QPoint(10, 0), {1, 2, 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QMimeData> mime(seatplan::guestMime({etou, ueda}));
        // Enter, move and drop are sent in that order. The move sets the insertion line, and the
        // drop applies it and then clears it.
        QDragEnterEvent enter(at(*f, c.page), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ui.imgPage, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at(*f, c.page), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ui.imgPage, &move);
        ASSERT_TRUE(move.isAccepted());
        ASSERT_TRUE(ui.imgPage->insertion().has_value());
        EXPECT_TRUE(ui.imgPage->insertion()->side == c.side);
        EXPECT_EQ(ui.imgPage->insertion()->index, c.index);
        QDropEvent drop(at(*f, c.page), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ui.imgPage, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_FALSE(ui.imgPage->insertion().has_value());
        // The dropped pair goes in as one joined entry at the insertion index; for example, index
        // 1 gives 青木+江藤+上田+井上.
        QStringList expected = {"青木", "井上"};
        if (c.side == SideRef{1, 1, 0})
            expected.insert(c.index, QStringList({"江藤", "上田"}).join(QLatin1Char('+')));
        EXPECT_EQ(sideNames(*f, {1, 1, 0}).join(QLatin1Char('+')), expected.join(QLatin1Char('+')));
        if (!(c.side == SideRef{1, 1, 0})) {
            EXPECT_EQ(sideNames(*f, c.side), QStringList({"江藤", "上田"}));
        }
        // Off the list, onto the page exactly as dropped.
        EXPECT_EQ(listed(ui.lstvMenber), QStringList({"小川|未設定|未設定|"}));
        // Two guests were already seated and two were dropped, so four are on the page.
        EXPECT_EQ(f->seatMap().guests.size(), 4);
        // Undoing the drop restores the loaded state, so each case starts from it and the list is
        // back to three.
        ui.bbtnUndo->click();
        EXPECT_EQ(ui.lstvMenber->rowCount(), 3);
    }

    // Dropped off every side: refused, nothing moves.
    std::unique_ptr<QMimeData> mime(seatplan::guestMime({ueda}));
    // (5, 5) lies outside every side, so the move is refused and no insertion line is shown.
    QDragMoveEvent move(at(*f, QPoint(5, 5)), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui.imgPage, &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_FALSE(ui.imgPage->insertion().has_value());

    // Names dropped on the list are unseated.
    std::unique_ptr<QMimeData> back(seatplan::guestMime({1}));
    // Dropping onto the guest list unseats: guest 1 leaves the side and the list grows to four.
    EXPECT_TRUE(ui.lstvMenber->viewport()->acceptDrops());
    QDragEnterEvent enterList(QPoint(10, 10), Qt::MoveAction, back.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui.lstvMenber->viewport(), &enterList);
    EXPECT_TRUE(enterList.isAccepted());
    QDropEvent onList(QPoint(10, 10), Qt::MoveAction, back.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui.lstvMenber->viewport(), &onList);
    EXPECT_TRUE(onList.isAccepted());
    EXPECT_EQ(sideNames(*f, {1, 1, 0}), QStringList({"井上"}));
    EXPECT_EQ(ui.lstvMenber->rowCount(), 4);
}

TEST_F(SeatPlanTest, KeysMoveAmongNamesMoveTheSelectedAndUnseat)
{
    writeReception();
    auto f = openForm(1);
    const Ui ui(*f);
    ui.imgPage->setFocus();
    QTest::keyClick(ui.imgPage, Qt::Key_Down); // nothing chosen: the first name of the page
    EXPECT_EQ(ui.imgPage->selection(), QList<int>({1}));
    QTest::keyClick(ui.imgPage, Qt::Key_Down);
    EXPECT_EQ(ui.imgPage->selection(), QList<int>({2}));
    // Ctrl+Up moves the selected guest (井上) one place up, in front of 青木.
    QTest::keyClick(ui.imgPage, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(sideNames(*f, {1, 1, 0}), QStringList({"井上", "青木"}));
    // Ctrl+Right moves the selected guest to the table's right side, and a second Ctrl+Right moves
    // him to the next table's left side. The selection follows the guest.
    QTest::keyClick(ui.imgPage, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(sideNames(*f, {1, 1, 1}), QStringList({"井上"}));
    QTest::keyClick(ui.imgPage, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(sideNames(*f, {1, 2, 0}), QStringList({"井上"}));
    EXPECT_EQ(ui.imgPage->selection(), QList<int>({2}));
    QTest::keyClick(ui.imgPage, Qt::Key_Left); // the nearest side with names
    EXPECT_EQ(ui.imgPage->selection(), QList<int>({1}));
    // Delete unseats the selected 青木, which empties 1/1's left side because 井上 has already left
    // it.
    QTest::keyClick(ui.imgPage, Qt::Key_Delete);
    EXPECT_TRUE(f->model().side({1, 1, 0}).isEmpty());
    EXPECT_EQ(ui.lstvMenber->rowCount(), 4);

    // Enter on the list seats its selected guests at the end of the chosen side.
    ui.imgPage->selectSide({1, 2, 0});
    ui.lstvMenber->selectRow(1);
    ui.lstvMenber->setFocus();
    QTest::keyClick(ui.lstvMenber, Qt::Key_Return);
    EXPECT_EQ(sideNames(*f, {1, 2, 0}), QStringList({"井上", "上田"}));
    // Each key was one step.
    for (int i = 0; i < 5; ++i)
        ui.bbtnUndo->click();
    EXPECT_FALSE(ui.bbtnUndo->isEnabled());
    EXPECT_EQ(sideNames(*f, {1, 1, 0}), QStringList({"青木", "井上"}));
}

TEST_F(SeatPlanTest, ATableIsDraggedAlongItsTierAndNamedOnTheDoubleClick)
{
    writeReception();
    auto f = openForm(1);
    const Ui ui(*f);
    // Table 2/2 is at its default position 10.
    const chart::TableMap t = f->seatMap().table(2, 2); // at 10
    const QPoint from = at(*f, t.centre);
    const auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        // Press and release report the left button as the one that changed. Moves report no
        // changed button but keep the left button held in the buttons state.
        QMouseEvent e(type, p, ui.imgPage->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(ui.imgPage, &e);
    };
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPoint(20, 0), Qt::LeftButton);
    // cellCentreX starts at position 1 with index 0, so position 13 is at index 12.
    const QPoint to = at(*f, QPoint(f->seatMap().cellCentreX[13 - 1], t.centre.y()));
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    ASSERT_TRUE(ui.imgPage->tableDrag().has_value());
    EXPECT_EQ(ui.imgPage->tableDrag()->pos, 13);
    // Nothing changes before the button is let go.
    EXPECT_EQ(f->model().tablePosition(2, 2), 10);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    // The model and the drawn map both take the new position only on release.
    EXPECT_EQ(f->model().tablePosition(2, 2), 13);
    EXPECT_EQ(f->seatMap().table(2, 2).pos, 13);

    // Onto its neighbour: refused.
    const QPoint again = at(*f, f->seatMap().table(2, 2).centre);
    mouse(QEvent::MouseButtonPress, again, Qt::LeftButton);
    mouse(QEvent::MouseMove, again + QPoint(20, 0), Qt::LeftButton);
    // Position 18 is next to table 2/3 at 19, so the drop is refused and the table stays at 13.
    const QPoint onto = at(*f, QPoint(f->seatMap().cellCentreX[18 - 1], t.centre.y()));
    mouse(QEvent::MouseMove, onto, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, onto, Qt::NoButton);
    EXPECT_EQ(f->model().tablePosition(2, 2), 13);

    // Named in the box over the table, cut to six bytes.
    QTest::mouseDClick(ui.imgPage, Qt::LeftButton, Qt::NoModifier, at(*f, f->seatMap().table(2, 2).centre));
    ASSERT_TRUE(ui.edtTblNm->isVisible());
    type(ui.edtTblNm, QStringLiteral("鶴亀松竹"));
    QTest::keyClick(ui.edtTblNm, Qt::Key_Return);
    EXPECT_FALSE(ui.edtTblNm->isVisible());
    // Four characters are typed and three are kept, the six-byte limit counting each of these
    // characters as two bytes.
    EXPECT_EQ(f->model().tableName(2, 2), QStringLiteral("鶴亀松"));
    // Esc drops what was typed and leaves the form open.
    QTest::mouseDClick(ui.imgPage, Qt::LeftButton, Qt::NoModifier, at(*f, f->seatMap().table(1, 1).centre));
    type(ui.edtTblNm, QStringLiteral("梅"));
    QTest::keyClick(ui.edtTblNm, Qt::Key_Escape);
    // Esc in the name box only closes the box; it does not reach the form as a close, and 松 stays.
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->model().tableName(1, 1), QStringLiteral("松"));
}

TEST_P(SeatPlanTestOnEngines, UpdateStoresSeatsNamesAndPositionsAndReopensAsLeft)
{
    writeReception();
    auto f = openForm(1);
    // The name 竹 is typed without Return; the update below still stores it.
    f->moveGuests({3, 4}, {1, 2, 0}, 0);
    f->moveGuests({2}, {1, 1, 0}, 0);
    f->moveTable(1, 2, 16);
    f->editTableName(1, 2);
    type(control<QLineEdit>(f.get(), "edtTblNm"), QStringLiteral("竹"));
    scripted().clear();
    update(*f);
    EXPECT_EQ(scripted().all(),
              QStringList({"question: 更新します。\r\nよろしいですか？", "information: 正常に更新されました。"}));
    // Sort numbers are renumbered from the order on each side: 井上 moved to the front gets 1 and 青木
    // gets 2. 小川 stays unseated.
    EXPECT_EQ(storedSeats(1),
              QStringList({"青木/1/1/0/2", "井上/1/1/0/1", "上田/1/2/0/1", "江藤/1/2/0/2", "小川/0/0/0/0"}));
    EXPECT_EQ(storedNames(1), QStringList({"1/1/松", "1/2/竹"}));
    // All five table positions are written, including those never moved, which keep their
    // defaults.
    EXPECT_EQ(storedPositions(1), QStringList({"1/1/6", "1/2/16", "2/1/1", "2/2/10", "2/3/19"}));
    // Stored: 閉じる closes without a question, and the history is still there.
    EXPECT_TRUE(f->closeQuestion().isEmpty());
    // Storing clears the close question but keeps the undo history.
    EXPECT_TRUE(control<QPushButton>(f.get(), "bbtnUndo")->isEnabled());

    f.reset();
    auto again = openForm(1);
    EXPECT_EQ(sideNames(*again, {1, 1, 0}), QStringList({"井上", "青木"}));
    EXPECT_EQ(sideNames(*again, {1, 2, 0}), QStringList({"上田", "江藤"}));
    EXPECT_EQ(again->model().tablePosition(1, 2), 16);
    EXPECT_EQ(again->model().tableName(1, 2), QStringLiteral("竹"));
}

TEST_P(SeatPlanTestOnEngines, AFailedUpdateStoresNothingAndKeepsTheWorkingState)
{
    writeReception();
    // The stored state before any attempt, which a failed update must leave unchanged.
    const QStringList seats = storedSeats(1);
    const QStringList names = storedNames(1);
    struct Case
    {
        const char *what, *event, *table, *when;
    } cases[] = {
        {"a seat update fails", "UPDATE", "D_TABLE", "NEW.KJNNO = 4"},
        {"a position insert fails last", "INSERT", "D_TABPOS", "NEW.TBLROW = 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // refuse installs a failing trigger named "fail" on the given table, and allow removes it
        // again before the retry.
        refuse(QStringLiteral("fail"), QLatin1String(c.event), QLatin1String(c.table), QLatin1String(c.when));
        auto f = openForm(1);
        f->moveGuests({4}, {2, 1, 1}, 0);
        f->moveTable(2, 1, 3);
        f->setSeatMax(5);
        scripted().clear();
        update(*f);
        EXPECT_EQ(scripted().all(),
                  QStringList({"question: 更新します。\r\nよろしいですか？", "error: 座席配置書込みエラー"}));
        EXPECT_EQ(storedSeats(1), seats);
        EXPECT_EQ(storedNames(1), names);
        // No positions were stored before, so even those written before the failure must be gone.
        EXPECT_TRUE(storedPositions(1).isEmpty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT SEATMAX FROM D_HED WHERE KANRINO = 1")).toInt(), 2);
        // The wait cursor is removed on failure as well.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The form stays as it was, and says the change is not stored.
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->model().side({2, 1, 1}), QList<int>({4}));
        EXPECT_EQ(f->model().tablePosition(2, 1), 3);
        // The moves, position and seat count are kept, and closing still asks because nothing was
        // stored.
        EXPECT_FALSE(f->closeQuestion().isEmpty());

        allow(QStringLiteral("fail"), QLatin1String(c.table));
        scripted().clear();
        update(*f);
        EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList({"正常に更新されました。"}));
        // The retried update stores the kept working state, including table 2/1 moved to 3.
        EXPECT_EQ(storedPositions(1), QStringList({"1/1/6", "1/2/14", "2/1/3", "2/2/10", "2/3/19"}));
        // The second update did store, so these statements return the database to the loaded state
        // for the next case.
        exec(QStringLiteral("UPDATE D_TABLE SET TBLROW = 0, TBLCOL = 0, TBLRL = 0, SORTNO = 0 WHERE KJNNO = 4"));
        exec(QStringLiteral("DELETE FROM D_TABPOS"));
        exec(QStringLiteral("UPDATE D_HED SET SEATMAX = 2"));
    }
}

TEST_P(SeatPlanTestOnEngines, CloseAsksOnlyWhileSomethingIsNotStored)
{
    writeReception();
    auto f = openForm(1);
    const Ui ui(*f);
    const QString unsaved = EditFormSettings::UnsavedText;
    struct Step
    {
        const char *what;
        std::function<void()> act;
        bool asks;
    } steps[] = {
        {"as loaded", [] {}, false},
        {"a guest moved",
         [&] {
             f->moveGuests({5}, {1, 1, 1}, 0);
         },
         true},
        {"undone back to the loaded state", [&] { ui.bbtnUndo->click(); }, false},
        {"redone", [&] { ui.bbtnRedo->click(); }, true},
        {"stored", [&] { update(*f); }, false},
        {"a table named",
         [&] {
             f->editTableName(2, 3);
             type(ui.edtTblNm, QStringLiteral("梅"));
             QTest::keyClick(ui.edtTblNm, Qt::Key_Return);
         },
         true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(f->closeQuestion(), s.asks ? unsaved : QString());
    }
    // No to the question keeps the form and its work.
    scripted().clear();
    scripted().answers = {false};
    ui.bbtnClose->click();
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList({unsaved}));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->model().tableName(2, 3), QStringLiteral("梅"));
}

TEST_F(SeatPlanTest, AutomaticSeatingIsOneStepAndTheCheckFollowsEveryChange)
{
    writeReception();
    auto f = openForm(1);
    const Ui ui(*f);
    const auto finding = [&](const QString &start) {
        // Returns the row of the first finding whose text starts with the given text, or -1 when
        // there is none.
        for (int r = 0; r < ui.lstCheck->count(); ++r)
            if (ui.lstCheck->item(r)->text().startsWith(start))
                return r;
        return -1;
    };
    const QString unseated = QStringLiteral("席が決まっていない出席者3名");
    const int row = finding(unseated);
    ASSERT_GE(row, 0);
    // Choosing a finding chooses its guests.
    f->lstCheckClick(row);
    EXPECT_EQ(ui.lstvMenber->selectedGuests(), QList<int>({3, 4, 5}));

    // The default scope seats only the unseated, so guests 1 and 2 stay where they were.
    ui.bbtnAuto->click();
    EXPECT_TRUE(f->model().unseated().isEmpty());
    EXPECT_EQ(ui.lstvMenber->rowCount(), 0);
    EXPECT_EQ(f->model().seatOf(1), (SideRef{1, 1, 0})); // seated guests stay
    EXPECT_EQ(f->model().seatOf(2), (SideRef{1, 1, 0}));
    EXPECT_EQ(finding(unseated), -1);
    EXPECT_EQ(f->seatMap().guests.size(), 5);
    // One step back is the state before it, all of it.
    ui.bbtnUndo->click();
    EXPECT_EQ(f->model().unseated(), QList<int>({3, 4, 5}));
    EXPECT_FALSE(ui.bbtnUndo->isEnabled());
    EXPECT_GE(finding(unseated), 0);
    ui.bbtnRedo->click();
    EXPECT_TRUE(f->model().unseated().isEmpty());

    // Reseating everyone keeps a locked guest where he is.
    rec::GuestAttributes locked;
    locked.kjnNo = 2;
    locked.locked = 1;
    // The form is reopened so it loads the new attribute; scope index 1 then reseats everyone
    // except locked guest 2.
    rec::saveAttributes(1, {locked});
    f.reset();
    auto g = openForm(1);
    const Ui ug(*g);
    ug.cmbAutoScope->setCurrentIndex(1);
    ug.bbtnAuto->click();
    EXPECT_EQ(g->model().seatOf(2), (SideRef{1, 1, 0}));
    EXPECT_TRUE(g->model().unseated().isEmpty());
}

TEST_F(SeatPlanTest, AutomaticSeatingSaysWhomItCouldNotSeat)
{
    // One table with one seat a side holds two of the three guests.
    ReceptionBuilder(2)
        .tiers({1})
        .with([](rec::Reception &r) { r.seatMax = 1; })
        .guest(QStringLiteral("青木"))
        .guest(QStringLiteral("井上"))
        .guest(QStringLiteral("上田"))
        .write();
    auto f = openForm(2);
    scripted().clear();
    control<QPushButton>(f.get(), "bbtnAuto")->click();
    EXPECT_EQ(scripted().all(),
              QStringList({"information: 席が足りないため、1名の出席者を割り付けできませんでした。"}));
    EXPECT_EQ(f->model().unseated().size(), 1);
    EXPECT_EQ(f->model().seatedAt(1, 1), 2);
}

TEST_F(SeatPlanTest, SeatsPerSideAndSwappedHalvesAreStepsStoredWithTheUpdate)
{
    writeReception();
    const auto stored = [&] {
        return rows(QStringLiteral("SELECT SEATMAX, MUKO FROM D_HED WHERE KANRINO = 1"));
    };
    auto f = openForm(1);
    const Ui ui(*f);
    auto *spn = control<QSpinBox>(f.get(), "spnSeatMax");
    auto *muko = control<QCheckBox>(f.get(), "cbMuko");
    EXPECT_EQ(spn->value(), 2);
    EXPECT_FALSE(muko->isChecked());
    // 上田 makes the left of table 1/1 one over its two seats.
    f->moveGuests({3}, {1, 1, 0}, 2);
    const auto overSaid = [&] {
        for (int r = 0; r < ui.lstCheck->count(); ++r)
            if (ui.lstCheck->item(r)->text().contains(QStringLiteral("名で、席数")))
                return true;
        return false;
    };
    EXPECT_TRUE(f->model().overCapacity(1, 1));
    EXPECT_TRUE(overSaid());

    // Typed and taken with Enter: one step, the page and the check follow.
    spn->setFocus();
    spn->selectAll();
    QTest::keyClicks(spn, "3");
    QTest::keyClick(spn, Qt::Key_Return);
    EXPECT_EQ(f->model().snapshot().reception.seatMax, 3);
    EXPECT_FALSE(f->model().overCapacity(1, 1));
    EXPECT_FALSE(overSaid());
    EXPECT_TRUE(ui.imgPage->hasFocus());
    muko->click();
    EXPECT_EQ(f->model().snapshot().reception.muko, 1);

    // Undone one at a time, the boxes show the state undone to.
    ui.bbtnUndo->click();
    EXPECT_FALSE(muko->isChecked());
    ui.bbtnUndo->click();
    EXPECT_EQ(spn->value(), 2);
    EXPECT_TRUE(f->model().overCapacity(1, 1));
    ui.bbtnRedo->click();
    ui.bbtnRedo->click();
    EXPECT_EQ(spn->value(), 3);
    EXPECT_TRUE(muko->isChecked());
    // Nothing reaches D_HED before the update; the stored values are still "2/0".
    EXPECT_EQ(stored(), QStringList({"2/0"}));

    update(*f);
    EXPECT_EQ(stored(), QStringList({"3/1"}));
    EXPECT_TRUE(f->closeQuestion().isEmpty());
    f.reset();
    auto again = openForm(1);
    EXPECT_EQ(control<QSpinBox>(again.get(), "spnSeatMax")->value(), 3);
    EXPECT_TRUE(control<QCheckBox>(again.get(), "cbMuko")->isChecked());
    EXPECT_EQ(again->model().snapshot().reception.muko, 1);
}
