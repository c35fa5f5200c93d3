// Table positions: the cell rules as tables of cases, the pictures, and the
// form driven through its own drag handlers, keys and buttons.
#include "app/FrmMenuU.h"
#include "chart/DrawChart.h"
#include "chart/TablePositionRules.h"
#include "forms/FrmSetTblPosU.h"
#include "forms/TablePictures.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cstring>

#include <functional>
#include <optional>
#include <string>

using namespace tblpos;

namespace {

// A tier written as 20 characters: '.' empty, 'L' left half, 'R' right half.
Cells tier(const char *s)
{
    // Value-initialised, so any cell the string does not reach keeps that initial value. The loop
    // also stops at the string's end, so a short string fills only its prefix. The length check is
    // an EXPECT and does not stop the helper.
    Cells c{};
    EXPECT_EQ(std::strlen(s), size_t(CellCount)) << s;
    for (int i = 0; i < CellCount && s[i]; ++i)
        c[size_t(i)] = s[i] == 'L' ? LeftHalf : s[i] == 'R' ? RightHalf : Empty;
    return c;
}

// Inverse of tier() for display in failure messages: LeftHalf prints 'L', RightHalf prints 'R',
// and any other value prints '.'.
std::string text(const Cells &c)
{
    std::string s;
    for (int v : c)
        s += v == LeftHalf ? 'L' : v == RightHalf ? 'R' : '.';
    return s;
}

// The acceptance rule as the neighbour cells say it, to check the general
// rule against on every tier.
bool byNeighbours(const Cells &c, int source, int target)
{
    // The source cell's state decides everything that follows. An empty source is refused before
    // any range check, so a drag from an empty cell onto itself is still refused.
    const int s = state(c, source);
    if (s == Empty)
        return false;
    // Dropping a half onto its own cell is accepted, and drop() then leaves the tier unchanged.
    if (target == source)
        return true;
    if (source < 1 || source > CellCount)
        return false;
    // A left half dropped on 20 would put the right half on 21. A right half dropped on 1 would
    // put the left half on 0. Both fall outside the row.
    if ((s == LeftHalf && target == 20) || (s == RightHalf && target == 1))
        return false;
    // True only for cells inside 1..CellCount that hold nothing. Cells past either end count as
    // taken, so a pair at the edge cannot be claimed.
    const auto empty = [&](int n) {
        return n >= 1 && n <= CellCount && state(c, n) == Empty;
    };
    const int a = source;
    // The table stands on a and a+1, with the target becoming its new left half. A one-cell step
    // needs only the one new cell to be free, because the other cell is the table's own. A step
    // left to a-1 needs a-1; a step right to a+1 needs a+2. Any farther target needs both target
    // and target+1.
    if (s == LeftHalf) {
        if (target == a - 1)
            return empty(a - 1);
        if (target == a + 1)
            return empty(a + 2);
        return empty(target) && empty(target + 1);
    }
    // The table stands on a-1 and a, with the target becoming its new right half. Stepping to a-1
    // needs a-2, stepping to a+1 needs a+1, and anything else needs target-1 and target. Example
    // on "..LR....LR....LR....": right half 4 onto 2 checks cells 1 and 2, which are both empty,
    // so the table lands on 1.
    if (target == a - 1)
        return empty(a - 2);
    if (target == a + 1)
        return empty(a + 1);
    return empty(target - 1) && empty(target);
}

// Every tier of `tables` tables: calls f with each placement.
void everyTier(int tables, const std::function<void(const QList<int> &)> &f, QList<int> placed = {}, int from = 1)
{
    // Base case: one full placement has been built, so it is handed to f.
    if (placed.size() == tables) {
        f(placed);
        return;
    }
    // Left halves run from 1 to 19, and each later table starts at least two cells further right.
    // Every placement is therefore ascending and non-overlapping, and each is visited exactly
    // once.
    for (int p = from; p <= CellCount - 1; ++p) {
        placed << p;
        // `placed` is a by-value parameter, so this level appends to and removes from its own
        // copy. The caller's list is left untouched.
        everyTier(tables, f, placed, p + 2);
        placed.removeLast();
    }
}

// True when every position lies in 1..19 and sits at least two cells right of the one before it.
// That means ascending order with no shared cells. An empty list passes.
bool apartAndInRow(const QList<int> &p)
{
    for (int j = 0; j < p.size(); ++j) {
        if (p[j] < 1 || p[j] > 19)
            return false;
        if (j > 0 && p[j] < p[j - 1] + 2)
            return false;
    }
    return true;
}

} // namespace

// Each row pairs a table count with its default left halves and the tier string those halves make.
// Counts 0 and 6 both give no positions and an all-empty tier.
TEST(TablePositionRules, DefaultPositions)
{
    const struct
    {
        int tables;
        QList<int> positions;
        const char *cells;
    } cases[] = {
        {1, {9}, "........LR.........."},
        {2, {6, 14}, ".....LR......LR....."},
        {3, {1, 10, 19}, "LR.......LR.......LR"},
        {4, {1, 7, 13, 19}, "LR....LR....LR....LR"},
        {5, {1, 5, 10, 15, 19}, "LR..LR...LR...LR..LR"},
        {0, {}, "...................."},
        {6, {}, "...................."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(defaultPositions(c.tables), c.positions) << c.tables;
        EXPECT_EQ(text(cellsOf(c.positions)), c.cells) << c.tables;
    }
    // The index is 1-based and checked against the count. Table 4 of 3 and table 0 both give 0,
    // while defaultPositions(3) holds 1, 10 and 19.
    EXPECT_EQ(defaultPosition(3, 4), 0);
    EXPECT_EQ(defaultPosition(3, 0), 0);
}

TEST(TablePositionRules, DragOver)
{
    // Each table in `three` has at least four free cells on both sides, so single steps and long
    // moves are unobstructed.
    const char *const three = "..LR....LR....LR....";  // tables at 3, 9, 15
    // In `packed`, the tables at 1 and 3 touch, as do those at 14 and 16. This exercises the
    // one-cell steps that are blocked by a neighbour's half.
    const char *const packed = "LRLR....LR...LRLR..."; // tables at 1, 3, 9, 14, 16
    const struct
    {
        const char *name;
        const char *cells;
        int source, target;
        bool accepted;
    } cases[] = {
        {"empty source", three, 1, 2, false},
        {"empty source onto itself", three, 5, 5, false},
        {"left half onto itself", three, 3, 3, true},
        {"right half onto itself", three, 4, 4, true},
        {"not one of the cells", three, 0, 6, false},
        {"left half onto cell 20", three, 15, 20, false},
        {"left half at 19 onto its own right half at 20", "..................LR", 19, 20, false},
        {"right half onto cell 1", three, 4, 1, false},
        {"right half at 2 onto its own left half at 1", "LR..................", 2, 1, false},
        // Left half at a.
        {"left a-1, free", three, 3, 2, true},
        {"left a-1, a neighbour's right half", packed, 3, 2, false},
        {"left a+1 needs a+2, free", three, 3, 4, true},
        {"left a+1 needs a+2, taken", packed, 1, 2, false},
        {"left onto a free pair", three, 3, 12, true},
        {"left past two tables", three, 3, 17, true},
        {"left onto 19", three, 3, 19, true},
        {"left, target free but the next cell taken", three, 3, 8, false},
        {"left onto another table", three, 3, 9, false},
        {"left onto another's right half", three, 3, 10, false},
        // Right half at a.
        {"right a-1 needs a-2, free", three, 4, 3, true},
        {"right a-1 needs a-2, taken", packed, 4, 3, false},
        {"right a+1, free", three, 4, 5, true},
        {"right a+1, a neighbour's left half", packed, 15, 16, false},
        {"right onto a free pair", three, 4, 12, true},
        {"right onto 2 lands on 1", three, 4, 2, true},
        {"right, target free but the cell before taken", three, 4, 11, false},
        {"right onto another table", three, 4, 9, false},
        {"right half at 20 onto its left half", "..................LR", 20, 19, true},
        {"right onto 20 lands on 19", three, 16, 20, true},
    };
    // Each row is checked twice: against acceptDrop and against the neighbour-cell wording above.
    // A row that passes only one of the two shows which formulation disagrees.
    for (const auto &c : cases) {
        const Cells cells = tier(c.cells);
        EXPECT_EQ(acceptDrop(cells, c.source, c.target), c.accepted) << c.name;
        EXPECT_EQ(byNeighbours(cells, c.source, c.target), c.accepted) << "neighbour wording: " << c.name;
    }
}

TEST(TablePositionRules, DragOverAgreesWithTheNeighbourCellsOnEveryTier)
{
    int checked = 0;
    // Every placement of one to three tables is enumerated. That already covers tables touching
    // each other, tables at both ends and tables with gaps.
    for (int tables = 1; tables <= 3; ++tables) {
        everyTier(tables, [&](const QList<int> &positions) {
            const Cells cells = cellsOf(positions);
            // Source 0 is included so that a non-cell source is compared too. Target stays within
            // 1..20, the only cells a drop can land on.
            for (int source = 0; source <= CellCount; ++source) {
                for (int target = 1; target <= CellCount; ++target) {
                    const bool accepted = acceptDrop(cells, source, target);
                    ASSERT_EQ(accepted, byNeighbours(cells, source, target))
                        << text(cells) << " " << source << " -> " << target;
                    ++checked;
                    // An accepted drop keeps every table whole and apart.
                    Cells after = cells;
                    // drop() reports a change only for an accepted drop onto another cell. An
                    // accepted drop onto itself returns false and leaves the tier as it was.
                    ASSERT_EQ(drop(after, source, target), accepted && source != target);
                    const QList<int> moved = positionsOf(after);
                    // The table count must survive the drop. Rebuilding the cells from the
                    // recovered positions must also reproduce the tier exactly, which fails if any
                    // half was left stray or two tables overlap.
                    ASSERT_EQ(moved.size(), positions.size());
                    ASSERT_EQ(cellsOf(moved), after) << text(after);
                }
            }
        });
    }
    EXPECT_GT(checked, 0);
}

TEST(TablePositionRules, DropAndRenumber)
{
    const char *const three = "..LR....LR....LR....";
    const struct
    {
        const char *name;
        int source, target;
        const char *after;
        QList<int> positions;
    } cases[] = {
        {"by the right half onto 12", 10, 12, "..LR......LR..LR....", {3, 11, 15}},
        {"by the left half onto 12", 9, 12, "..LR.......LR.LR....", {3, 12, 15}},
        {"one cell right", 9, 10, "..LR.....LR...LR....", {3, 10, 15}},
        {"one cell left", 16, 15, "..LR....LR...LR.....", {3, 9, 14}},
        {"past two tables: numbered from the left again", 3, 18, "........LR....LR.LR.", {9, 15, 18}},
        {"refused: nothing changes", 3, 9, three, {3, 9, 15}},
        {"onto itself: nothing changes", 4, 4, three, {3, 9, 15}},
        {"from an empty cell: nothing changes", 6, 12, three, {3, 9, 15}},
    };
    for (const auto &c : cases) {
        Cells cells = tier(three);
        drop(cells, c.source, c.target);
        EXPECT_EQ(text(cells), c.after) << c.name;
        EXPECT_EQ(positionsOf(cells), c.positions) << c.name;
    }
    // landingCell gives the left-half cell that the table would occupy after the drop, or 0 when
    // the source is empty.
    EXPECT_EQ(landingCell(tier(three), 10, 12), 11);
    EXPECT_EQ(landingCell(tier(three), 9, 12), 12);
    EXPECT_EQ(landingCell(tier(three), 6, 12), 0);
}

TEST(TablePositionRules, StoredPositionsAreBroughtApart)
{
    const struct
    {
        const char *name;
        QList<int> stored, shown;
    } cases[] = {
        {"apart and in order: unchanged", {1, 5, 10, 15, 19}, {1, 5, 10, 15, 19}},
        {"beyond the row", {25}, {19}},
        {"before the row (NULL reads 0)", {0, 5}, {1, 5}},
        {"both ends", {-4, 30}, {1, 19}},
        {"the same cell", {6, 6}, {6, 8}},
        {"overlapping by one cell", {6, 7, 14}, {6, 8, 14}},
        {"a table added to a tier: its default overlaps", {15, 10, 19}, {15, 17, 19}},
        {"pushed past 19 comes back from the right", {18, 19}, {17, 19}},
        {"all on 19", {19, 19, 19, 19, 19}, {11, 13, 15, 17, 19}},
        {"out of order: table 1 stays left", {15, 3}, {15, 17}},
        {"no tables", {}, {}},
    };
    // Each row gives the stored list and the list that is shown. Overlaps push later tables right,
    // and a table pushed past 19 packs the row back from the right end, as the all-on-19 row
    // shows.
    for (const auto &c : cases)
        EXPECT_EQ(bringApart(c.stored), c.shown) << c.name;

    // Whatever is stored, up to five tables always end apart within 1..19.
    const int values[] = {-1, 0, 1, 2, 9, 10, 18, 19, 20, 99};
    // For n tables, all 10^n lists over `values` are tried, up to 100000 lists when n is 5.
    for (int n = 1; n <= 5; ++n) {
        int count = 1;
        for (int i = 0; i < n; ++i)
            count *= 10;
        for (int k = 0; k < count; ++k) {
            QList<int> stored;
            // k is read as base-10 digits, least significant first, and each digit picks one entry
            // of `values`. For example, k = 37 with n = 2 gives values[7] then values[3], that is
            // {19, 2}.
            for (int i = 0, v = k; i < n; ++i, v /= 10)
                stored << values[v % 10];
            const QList<int> shown = bringApart(stored);
            ASSERT_EQ(shown.size(), n);
            ASSERT_TRUE(apartAndInRow(shown)) << k;
            // A stored list that is already apart and inside the row must come back unchanged, so
            // loading never moves valid positions.
            if (apartAndInRow(stored)) {
                ASSERT_EQ(shown, stored);
            }
        }
    }
}

TEST(TablePositionRules, KeyboardChoiceAndMoves)
{
    const char *const three = "..LR....LR....LR....";
    const struct
    {
        const char *name;
        const char *cells;
        int left, direction, to;
    } moves[] = {
        {"one cell right", three, 3, 1, 4},
        {"one cell left", three, 9, -1, 8},
        {"jumps over its neighbour", "..LRLR..............", 3, 1, 7},
        {"jumps over its neighbour to the left", "......LRLR..........", 9, -1, 5},
        {"blocked at the left end", "LR..................", 1, -1, 0},
        {"blocked at the right end", "..................LR", 19, 1, 0},
        {"nowhere free to the right", "..LRLRLRLRLRLRLRLRLR", 3, 1, 0},
        {"not a left half", three, 4, 1, 0},
        {"empty cell", three, 6, 1, 0},
    };
    // keyMoveTarget returns the new left half for a one-step move of the table whose left half is
    // `left`, or 0 when no move is possible. When the next cell is a neighbour's, the table jumps
    // to the first free pair beyond it: in "..LRLR", the table at 3 goes to 7.
    for (const auto &m : moves)
        EXPECT_EQ(keyMoveTarget(tier(m.cells), m.left, m.direction), m.to) << m.name;

    const Cells cells = tier(three);
    const struct
    {
        int left, direction, next;
    } choices[] = {{0, 1, 3}, {0, -1, 15}, {3, 1, 9}, {9, 1, 15}, {15, 1, 0}, {9, -1, 3}, {3, -1, 0}};
    for (const auto &c : choices)
        EXPECT_EQ(neighbourTable(cells, c.left, c.direction), c.next) << c.left << " " << c.direction;
}

TEST(TablePictures, HalvesOfOneTableOnAGreenStrip)
{
    using tblpic::Picture;
    EXPECT_EQ(tblpic::resourceName(Picture::TableL), QStringLiteral("bmpTableL"));
    EXPECT_EQ(tblpic::resourceName(Picture::TableR), QStringLiteral("bmpTableR"));
    EXPECT_EQ(tblpic::resourceName(Picture::TableSP), QStringLiteral("bmpTableSP"));
    // Cell state 0 shows the bare strip, 1 the left half and 2 the right half of a table.
    EXPECT_EQ(tblpic::forCellState(0), Picture::TableSP);
    EXPECT_EQ(tblpic::forCellState(1), Picture::TableL);
    EXPECT_EQ(tblpic::forCellState(2), Picture::TableR);

    const QImage l = tblpic::pixmap(Picture::TableL).toImage();
    const QImage r = tblpic::pixmap(Picture::TableR).toImage();
    const QImage sp = tblpic::pixmap(Picture::TableSP).toImage();
    ASSERT_EQ(l.size(), QSize(16, 32));
    ASSERT_EQ(sp.size(), QSize(16, 32));

    // Counts as green only when fully opaque and with the green channel more than 40 above both
    // red and blue.
    const auto green = [](QRgb c) {
        return qAlpha(c) == 255 && qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40;
    };
    // Row 30 lies in the floor strip, which must be green across the full width of all three
    // pictures, so adjacent cells join into one continuous floor.
    for (const QImage *img : {&l, &r, &sp})
        for (int x = 0; x < 16; ++x)
            EXPECT_TRUE(green(img->pixel(x, 30))) << x; // the floor strip runs through
    // The strip alone has nothing above it; each half has its part of the table.
    int above = 0, lOpaque = 0;
    // Rows 0..25 lie above the strip. The strip picture must be fully transparent there. The left
    // half must have more than 96 non-transparent pixels, which is six full rows' worth.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 16; ++x) {
            above += qAlpha(sp.pixel(x, y)) > 0;
            lOpaque += qAlpha(l.pixel(x, y)) > 0;
        }
    EXPECT_EQ(above, 0);
    EXPECT_GT(lOpaque, 16 * 6);
    // The pedestal stands at the join: the inner columns are covered, the
    // outer ones only by the table top.
    EXPECT_GT(qAlpha(l.pixel(15, 22)), 200);
    EXPECT_EQ(qAlpha(l.pixel(2, 22)), 0);
    // The right half is the left half mirrored.
    const QImage mirrored = l.mirrored(true, false);
    // The comparison allows a difference of up to 8 per channel, covering alpha and green, so
    // small rounding in the drawing does not fail it.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb a = mirrored.pixel(x, y), b = r.pixel(x, y);
            ASSERT_LE(std::abs(qAlpha(a) - qAlpha(b)), 8) << x << "," << y;
            ASSERT_LE(std::abs(qGreen(a) - qGreen(b)), 8) << x << "," << y;
        }

    // On a screen of ratio 2 the picture has twice the pixels, not an enlarged copy.
    const QPixmap hi = tblpic::pixmap(Picture::TableL, tblpic::DesignSize, 2.0);
    EXPECT_EQ(hi.size(), QSize(32, 64));
    EXPECT_EQ(hi.deviceIndependentSize(), QSizeF(16, 32));
    const QImage hiImg = hi.toImage();
    const QImage blown =
        l.scaled(32, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(hiImg.format());
    // A nearest-neighbour upscale of the 16x32 image would match pixel for pixel. Inequality shows
    // that the picture is drawn at the higher resolution.
    EXPECT_NE(hiImg, blown);
}

// ------------------------------------------------------------------ the form

namespace {

// The form's controls, found by their design names.
struct Ui
{
    // Each control is looked up by its object name. The close button is stored as bbtnClose but
    // found under the name bbtnEnd.
    explicit Ui(const TFrmSetTblPos &f)
        : nedtKanriNo(control<TNumberEdit>(&f, "nedtKanriNo")), bbtnSet(control<QPushButton>(&f, "bbtnSet")),
          bbtnExecute(control<QPushButton>(&f, "bbtnExecute")), bbtnCancel(control<QPushButton>(&f, "bbtnCancel")),
          bbtnClose(control<QPushButton>(&f, "bbtnEnd")), pnlSeki(control<QWidget>(&f, "pnlSeki")),
          cmbRow(control<QComboBox>(&f, "cmbRow")), pnlTier(control<TTblRow>(&f, "pnlTier")),
          pnlImg(control<QWidget>(&f, "pnlImg"))
    {}
    // These are plain pointers to children of the form, so they are valid only while that form
    // exists.
    TNumberEdit *nedtKanriNo;
    QPushButton *bbtnSet, *bbtnExecute, *bbtnCancel, *bbtnClose;
    QWidget *pnlSeki;
    QComboBox *cmbRow;
    TTblRow *pnlTier;
    QWidget *pnlImg;
};

class TblPosForm : public KivoraTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first. The database is opened before the form is built, so the form
        // starts against empty tables.
        KivoraTest::SetUp();
        openFreshDatabase();
        // When setup was skipped or failed, no form is created, and the tests never run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The window is shown and must become active before the test starts. The tests check
        // QApplication::focusWidget(), which is only reported for the active window.
        form = std::make_unique<TFrmSetTblPos>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The controls are looked up only once the form exists and is shown.
        ui.emplace(*form);
    }

    void TearDown() override
    {
        // The controls are released before the form, because they point into it.
        ui.reset();
        form.reset();
        KivoraTest::TearDown();
    }

    // Cell n (1..20) of the shown tier.
    TTblCell *cell(int n) const { return control<TTblCell>(form.get(), qPrintable(QStringLiteral("img%1").arg(n))); }

    // Types the reception number and presses Set. A registered number must leave the header state,
    // so the tier is editable from here on.
    void set(int n)
    {
        ui->nedtKanriNo->setValue(n);
        ui->bbtnSet->click();
        ASSERT_FALSE(form->isHeaderState());
    }

    // The shown tier as the cells' Tag values say it.
    std::string shown() const
    {
        // Reads each cell's "Tag" property rather than its picture. 1 is shown as 'L', 2 as 'R',
        // and anything else as '.'.
        std::string s;
        for (int n = 1; n <= CellCount; ++n) {
            const int v = form->findChild<QWidget *>(QStringLiteral("img%1").arg(n))->property("Tag").toInt();
            s += v == 1 ? 'L' : v == 2 ? 'R' : '.';
        }
        return s;
    }

    std::string overview(int tier) const
    {
        std::string s;
        for (int n = 1; n <= CellCount; ++n) {
            // overviewState has the same 0/1/2 meaning. Any other value prints '?', so an
            // unexpected state stands out instead of reading as empty.
            const int v = form->overviewState(tier, n);
            s += v == 1 ? 'L' : v == 2 ? 'R' : v == 0 ? '.' : '?';
        }
        return s;
    }

    QList<int> held(int tier) const
    {
        QList<int> p;
        // Tables are numbered from 1 to tablesOfTier(tier), giving the form's current left halves
        // in table order.
        for (int j = 1; j <= form->tablesOfTier(tier); ++j)
            p << form->position(tier, j);
        return p;
    }

    // A drag from cell `from` to cell `to` through the form's own handlers;
    // returns whether the drag-over accepted it.
    bool drag(int from, int to)
    {
        // The first argument is the cell under the cursor and the second is the dragged cell. The
        // drop handler runs only after an accepted drag-over, as it would during a real drag.
        const bool accepted = form->img1DragOver(cell(to), cell(from));
        if (accepted)
            form->img1DragDrop(cell(to), cell(from));
        return accepted;
    }

    // The combo's index is zero-based, so tier t is entry t-1.
    void showTier(int tier) { ui->cmbRow->setCurrentIndex(tier - 1); }

    // Stored positions as "row,col:pos" in key order.
    QStringList stored(int n) const
    {
        // Each record is formatted as row,col:pos, in the order loadTablePositions returns them,
        // so whole lists can be compared directly.
        QStringList out;
        for (const rec::TablePosition &p : rec::loadTablePositions(n))
            out << QStringLiteral("%1,%2:%3").arg(p.tblRow).arg(p.tblCol).arg(p.tblPos);
        return out;
    }

    void update()
    {
        // Earlier messages are cleared, and the single scripted answer agrees to the confirmation
        // question. The expected sequence is that question followed by the success notice, and the
        // form must then return to the header state.
        scripted().clear();
        scripted().answers = {true};
        ui->bbtnExecute->click();
        EXPECT_EQ(scripted().all(),
                  QStringList({"question: 更新します。\r\nよろしいですか？", "information: 正常に更新されました。"}));
        EXPECT_TRUE(form->isHeaderState());
    }

    std::unique_ptr<TFrmSetTblPos> form;
    std::optional<Ui> ui;
    // Used by the fixture's helpers to walk cells 1..CellCount of the form.
    static constexpr int CellCount = TFrmSetTblPos::CellCount;
};

} // namespace

// The cases that load and save records, on the file and on the test server.
using TblPosFormOnEngines = OnEngines<TblPosForm>;
// Registers the parameterised TEST_P cases below so that each one runs on both engines. The TEST_F
// cases run only once.
KIVORA_ON_BOTH_ENGINES(TblPosFormOnEngines);

TEST_F(TblPosForm, HeaderStateControlsAndTheMenuButton)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("テーブル位置設定"));
    EXPECT_EQ(form->statusTitle(), QStringLiteral("テーブル位置設定"));
    EXPECT_EQ(ui->bbtnSet->text(), QStringLiteral(" 設 定 "));
    EXPECT_EQ(ui->bbtnSet->statusTip(), QStringLiteral("テーブル位置設定を行います。"));
    EXPECT_EQ(ui->bbtnExecute->text(), QStringLiteral(" 更 新 "));
    EXPECT_EQ(ui->bbtnExecute->statusTip(), QStringLiteral("テーブル位置情報を更新します。"));
    EXPECT_EQ(ui->bbtnCancel->text(), QStringLiteral(" ｷｬﾝｾﾙ "));
    EXPECT_EQ(ui->bbtnClose->objectName(), QStringLiteral("bbtnEnd"));
    EXPECT_EQ(ui->bbtnClose->statusTip(), QStringLiteral("終了します。"));
    EXPECT_EQ(ui->cmbRow->statusTip(), QStringLiteral("席段数"));
    EXPECT_FALSE(ui->cmbRow->isEditable());
    EXPECT_EQ(ui->pnlSeki->objectName(), QStringLiteral("pnlSeki"));
    EXPECT_EQ(ui->pnlImg->objectName(), QStringLiteral("pnlImg"));
    // Each cell must be item n-1 of the tier panel's layout in order, and must be disabled while
    // in the header state.
    for (int n = 1; n <= CellCount; ++n) {
        QWidget *c = form->findChild<QWidget *>(QStringLiteral("img%1").arg(n));
        ASSERT_EQ(c, ui->pnlTier->layout()->itemAt(n - 1)->widget());
        EXPECT_EQ(c->statusTip(), QStringLiteral("ドラッグして位置を決めてください。"));
        EXPECT_FALSE(c->isEnabled());
    }
    // In the header state, the tier combo is empty and silver, the seat panel is disabled, Update
    // is hidden, no tier is shown and the overview has no cells.
    EXPECT_EQ(ui->cmbRow->count(), 0);
    EXPECT_EQ(TFrmEditBase::inputColor(ui->cmbRow), TFrmEditBase::Silver);
    EXPECT_FALSE(ui->pnlSeki->isEnabled());
    EXPECT_FALSE(ui->bbtnExecute->isVisible());
    EXPECT_EQ(shown(), "....................");
    EXPECT_EQ(form->overviewCellCount(), 0);
    // Nothing to drag in the header state.
    EXPECT_FALSE(form->img1DragOver(cell(9), cell(9)));

    // No reception 4 exists in the fresh database, so Set only raises a warning, and the form
    // stays in the header state.
    ui->nedtKanriNo->setValue(4);
    ui->bbtnSet->click();
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList{"登録されていない管理番号です。"});
    EXPECT_TRUE(form->isHeaderState());

    // Menu entry 4 must build this form.
    std::unique_ptr<QDialog> fromMenu(menuFormFactory(4)(nullptr));
    EXPECT_NE(qobject_cast<TFrmSetTblPos *>(fromMenu.get()), nullptr);
}

TEST_P(TblPosFormOnEngines, DefaultsTiersAndOverviewWithoutWritingAnything)
{
    // The three tiers hold 1, 5 and 3 tables, and no positions are stored, so each tier shows its
    // default positions.
    ReceptionBuilder(3).tiers({1, 5, 3}).write();
    set(3);
    EXPECT_EQ(ui->cmbRow->count(), 3);
    EXPECT_EQ(ui->cmbRow->itemText(0), QStringLiteral("1段"));
    EXPECT_EQ(ui->cmbRow->itemText(2), QStringLiteral("3段"));
    EXPECT_EQ(ui->cmbRow->currentIndex(), 0);
    EXPECT_EQ(TFrmEditBase::inputColor(ui->cmbRow), TFrmEditBase::White);
    EXPECT_EQ(QApplication::focusWidget(), ui->cmbRow);
    EXPECT_TRUE(cell(1)->isEnabled());

    EXPECT_EQ(shown(), "........LR..........");
    showTier(2);
    EXPECT_EQ(shown(), "LR..LR...LR...LR..LR");
    showTier(3);
    EXPECT_EQ(shown(), "LR.......LR.......LR");
    // 60 is three tiers of 20 cells each. The overview draws every tier at once, not just the one
    // in the combo.
    EXPECT_EQ(form->overviewCellCount(), 60);
    EXPECT_EQ(overview(1), "........LR..........");
    EXPECT_EQ(overview(2), "LR..LR...LR...LR..LR");
    EXPECT_EQ(overview(3), "LR.......LR.......LR");
    // Defaults are only shown at this point. Nothing reaches the records until an update.
    EXPECT_TRUE(stored(3).isEmpty());

    // Cancel: back to the header with the overview gone, nothing stored.
    scripted().answers = {true};
    ui->bbtnCancel->click();
    EXPECT_EQ(scripted().all(), QStringList{"question: 管理番号入力に戻りますか？"});
    EXPECT_TRUE(form->isHeaderState());
    EXPECT_EQ(ui->cmbRow->count(), 0);
    EXPECT_EQ(shown(), "....................");
    EXPECT_FALSE(cell(1)->isEnabled());
    EXPECT_EQ(form->overviewCellCount(), 0);
    EXPECT_TRUE(stored(3).isEmpty());
}

TEST_P(TblPosFormOnEngines, DragsRenumberAndTheUpdateWritesEverySlot)
{
    // Tier 1's single table starts at 9, tier 2's at 1, 10 and 19, and tier 3's at 6 and 14.
    ReceptionBuilder(8).tiers({1, 3, 2}).write();
    set(8);

    // Tier 1: by the right half onto 12 lands on 11, by the left half on 12.
    EXPECT_TRUE(drag(10, 12));
    EXPECT_EQ(shown(), "..........LR........");
    EXPECT_EQ(held(1), QList<int>{11});
    // The table now stands at 11. Its left half going to 12 is the a+1 step, which needs only cell
    // 13 free.
    EXPECT_TRUE(drag(11, 12));
    EXPECT_EQ(held(1), QList<int>{12});
    EXPECT_EQ(overview(1), "...........LR.......");

    // Tier 2 (1, 10, 19): refused drags change nothing, even when dropped.
    showTier(2);
    // Left half onto 20, right half onto 1, an empty source, and a target whose next cell, 10,
    // belongs to another table. All four are refused.
    EXPECT_FALSE(drag(1, 20));
    EXPECT_FALSE(drag(2, 1));
    EXPECT_FALSE(drag(5, 6)); // an empty cell
    EXPECT_FALSE(drag(1, 9)); // the next cell is taken
    // Calling the drop handler directly, with no accepted drag-over, must leave the tier untouched
    // too.
    form->img1DragDrop(cell(9), cell(1));
    EXPECT_FALSE(form->img1DragOver(cell(6), ui->cmbRow)); // not a cell
    EXPECT_FALSE(form->img1DragOver(cell(6), nullptr));    // from another program
    EXPECT_EQ(shown(), "LR.......LR.......LR");
    // The leftmost table dragged past the others becomes table 3.
    EXPECT_TRUE(drag(1, 15));
    EXPECT_EQ(held(2), QList<int>({10, 15, 19}));
    EXPECT_EQ(overview(2), ".........LR...LR..LR");
    EXPECT_EQ(overview(1), "...........LR.......");

    // Switching tiers keeps the moves; tier 3 is never shown.
    showTier(1);
    EXPECT_EQ(shown(), "...........LR.......");
    showTier(2);
    EXPECT_EQ(shown(), ".........LR...LR..LR");

    update();
    // Tier 3 is written with its defaults 6 and 14 even though it was never shown, so the update
    // covers every slot of the layout.
    EXPECT_EQ(stored(8), QStringList({"1,1:12", "2,1:10", "2,2:15", "2,3:19", "3,1:6", "3,2:14"}));
    // After the update, the number edit still holds 8 and takes the focus, so Set reopens the same
    // reception.
    EXPECT_EQ(ui->nedtKanriNo->value(), 8); // the reception just saved is proposed
    EXPECT_EQ(QApplication::focusWidget(), ui->nedtKanriNo);
    EXPECT_EQ(form->overviewCellCount(), 0);

    // Reopened: the stored positions; an update without moves writes them again.
    set(8);
    EXPECT_EQ(shown(), "...........LR.......");
    showTier(2);
    EXPECT_EQ(shown(), ".........LR...LR..LR");
    update();
    EXPECT_EQ(stored(8), QStringList({"1,1:12", "2,1:10", "2,2:15", "2,3:19", "3,1:6", "3,2:14"}));
}

TEST_P(TblPosFormOnEngines, StoredPositionsAreBroughtApartAndStoredOnlyByTheUpdate)
{
    // Tier 1 gained a table after its positions were stored; tier 2 holds
    // values outside the row; a slot outside the layout is left over.
    ReceptionBuilder(2)
        .tiers({3, 2})
        .position(1, 1, 15)
        .position(1, 3, 19) // table 2 has no row: its default (10) overlaps
        .position(2, 1, 0)
        .position(2, 2, 25)
        .position(3, 1, 9)
        .write();
    const QStringList before = stored(2);
    set(2);
    // bringApart turns {15, 10, 19} into {15, 17, 19}, and tier 2's {0, 25} into {1, 19}.
    EXPECT_EQ(shown(), "..............LRLRLR");
    EXPECT_EQ(held(1), QList<int>({15, 17, 19}));
    EXPECT_EQ(overview(2), "LR................LR");
    // Loading and adjusting the positions writes nothing. The stored records stay as built,
    // including the leftover row-3 slot.
    EXPECT_EQ(stored(2), before);

    scripted().answers = {true};
    ui->bbtnCancel->click();
    EXPECT_EQ(stored(2), before);

    set(2);
    update();
    // The update writes the adjusted positions. The row-3 record, which lies outside the two-tier
    // layout, is no longer among the stored records.
    EXPECT_EQ(stored(2), QStringList({"1,1:15", "1,2:17", "1,3:19", "2,1:1", "2,2:19"}));
}

TEST_P(TblPosFormOnEngines, AFailingUpdateKeepsTheStoredPositions)
{
    ReceptionBuilder(6).tiers({2, 2}).position(1, 1, 3).position(1, 2, 12).position(2, 1, 6).position(2, 2, 14).write();
    const QStringList before = stored(6);
    // The delete and the first inserts run; the insert for tier 2 fails.
    refuse(QStringLiteral("fail_tier2"), QStringLiteral("INSERT"), QStringLiteral("D_TABPOS"),
           QStringLiteral("NEW.TBLROW = 2"));
    set(6);
    // Left half 3 onto 7 needs cells 7 and 8. The other table covers 12 and 13, so the move is
    // accepted.
    EXPECT_TRUE(drag(3, 7));
    scripted().clear();
    // Yes to the update question, then no to the close question shown after the error.
    scripted().answers = {true, false};
    ui->bbtnExecute->click();
    EXPECT_EQ(scripted().all(),
              QStringList({"question: 更新します。\r\nよろしいですか？", "error: 席次表テーブル位置情報書込みエラー",
                           "question: 現在更新中のデータは保存されません。\r\n終了しますか？"}));
    // The stored list equals the one before the update, so the delete and tier-1 inserts did not
    // persist after the tier-2 insert failed.
    EXPECT_EQ(stored(6), before);
    // Still open with the move, so it can be tried again.
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isHeaderState());
    EXPECT_EQ(held(1), QList<int>({7, 12}));

    // The refusal is lifted, and the same form, still holding the move, updates successfully.
    allow(QStringLiteral("fail_tier2"), QStringLiteral("D_TABPOS"));
    update();
    EXPECT_EQ(stored(6), QStringList({"1,1:7", "1,2:12", "2,1:6", "2,2:14"}));
}

TEST_F(TblPosForm, KeyboardChoosesAndMovesTablesUnderTheDragRules)
{
    // Tier 1 holds three tables at the defaults 1, 10 and 19.
    ReceptionBuilder(4).tiers({3, 1}).write();
    set(4);
    ASSERT_EQ(QApplication::focusWidget(), ui->cmbRow);
    // Return in the combo passes the focus to the tier panel, which chooses the leftmost table.
    QTest::keyClick(ui->cmbRow, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), ui->pnlTier);
    EXPECT_EQ(form->chosenTable(), 1); // the leftmost table

    // A plain arrow only changes the chosen table. Ctrl with an arrow moves the chosen table one
    // step, and the choice follows it to its new cell.
    QTest::keyClick(ui->pnlTier, Qt::Key_Right);
    EXPECT_EQ(form->chosenTable(), 10);
    QTest::keyClick(ui->pnlTier, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(shown(), "LR........LR......LR");
    EXPECT_EQ(form->chosenTable(), 11);
    // Step by step up to its right neighbour, and no further.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(ui->pnlTier, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(shown(), "LR..............LRLR");
    EXPECT_EQ(form->chosenTable(), 17);
    // Shift+Right finds no target, so every position stays put.
    QTest::keyClick(ui->pnlTier, Qt::Key_Right, Qt::ShiftModifier); // nowhere to go
    EXPECT_EQ(held(1), QList<int>({1, 17, 19}));
    QTest::keyClick(ui->pnlTier, Qt::Key_Right);
    EXPECT_EQ(form->chosenTable(), 19);
    // Cell 18 is the right half of the table at 17, so the move jumps to the free pair 15 and 16.
    // After renumbering, the moved table is second.
    QTest::keyClick(ui->pnlTier, Qt::Key_Left, Qt::ControlModifier); // jumps over table 2
    EXPECT_EQ(held(1), QList<int>({1, 15, 17}));
    EXPECT_EQ(form->chosenTable(), 15);
    EXPECT_EQ(overview(1), "LR............LRLR..");

    // The tier combo by keyboard shows the other tier; Esc asks to close.
    QTest::keyClick(ui->cmbRow, Qt::Key_Down);
    EXPECT_EQ(shown(), "........LR..........");
    scripted().answers = {false};
    // A scripted no to the close question keeps the form open with the unsaved moves still held.
    QTest::keyClick(ui->pnlTier, Qt::Key_Escape);
    EXPECT_EQ(scripted().all(), QStringList{"question: 現在更新中のデータは保存されません。\r\n終了しますか？"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(held(1), QList<int>({1, 15, 17}));
}

// The main path: a registered reception of three tiers gets its tables
// placed, and the chart draws them there.
TEST_P(TblPosFormOnEngines, DraggedTablesAreWhereTheChartDrawsThem)
{
    ReceptionBuilder(9)
        .tiers({2, 3, 2})
        .tableName(1, 1, QStringLiteral("松"))
        .tableName(1, 2, QStringLiteral("竹"))
        .tableName(2, 1, QStringLiteral("梅"))
        .tableName(2, 2, QStringLiteral("桜"))
        .tableName(2, 3, QStringLiteral("菊"))
        .tableName(3, 1, QStringLiteral("藤"))
        .tableName(3, 2, QStringLiteral("蘭"))
        .guest(QStringLiteral("山田 一郎"), 2, 1, 0, 1)
        .write();
    set(9);
    // Right half 11 onto 6 puts the table at 5. Left half 19 onto 13 puts it at 13. Tier 2 becomes
    // {1, 5, 13}.
    showTier(2);               // 1, 10, 19
    EXPECT_TRUE(drag(11, 6));  // right half: the table lands on 5
    EXPECT_TRUE(drag(19, 13)); // left half
    showTier(3);               // 6, 14
    // Left half 6 onto 17 needs cells 17 and 18, which are free. The table becomes the second one
    // of tier 3, at {14, 17}.
    EXPECT_TRUE(drag(6, 17));  // past the other table
    update();

    set(9);
    EXPECT_EQ(shown(), ".....LR......LR.....");
    showTier(2);
    EXPECT_EQ(shown(), "LR..LR......LR......");
    showTier(3);
    EXPECT_EQ(shown(), ".............LR.LR..");
    const std::array<QList<int>, 3> expected = {QList<int>{6, 14}, QList<int>{1, 5, 13}, QList<int>{14, 17}};
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ(held(t), expected[size_t(t - 1)]) << t;
    // The form is closed back to the header state before the chart is drawn from the stored
    // records.
    scripted().answers = {true};
    ui->bbtnCancel->click();

    // A4 landscape at 600 dpi: table centres at x = pos * 115 + 337 and, with
    // three tiers of 541, y = 541 * tier - 270 + 380.
    TplPrev doc;
    TplSetPrinter printer;
    printer.setDeviceValuesOverride(DeviceValues{600, 600, 7016, 4961, 6816, 4761, 100, 4861, 100, 6916});
    const std::optional<rec::ReceptionSnapshot> stored = rec::loadSnapshot(9);
    ASSERT_TRUE(stored);
    ChartExtras extras;
    extras.takasago = QStringLiteral("高　　砂");
    ASSERT_TRUE(DrawChart(*stored, extras, doc, printer).ok());
    ASSERT_EQ(doc.pageCount(), 1);
    QList<PrevOp> circles;
    for (const PrevOp &op : doc.page(0))
        if (op.op == QStringLiteral("DrawCircle"))
            circles << op;
    // There is one circle per table: 2 + 3 + 2 makes 7. The circles are expected tier by tier,
    // from left to right within each tier.
    ASSERT_EQ(circles.size(), 7);
    const QStringList names[3] = {{"松", "竹"}, {"梅", "桜", "菊"}, {"藤", "蘭"}};
    int i = 0;
    for (int t = 1; t <= 3; ++t) {
        for (int c = 1; c <= expected[size_t(t - 1)].size(); ++c, ++i) {
            // For example, tier 2's table at 5 gives x = 5 * 115 + 337 = 912 and y = 541 * 2 - 270
            // + 380 = 1192.
            const int x = expected[size_t(t - 1)][c - 1] * 115 + 337;
            const int y = 541 * t - 270 + 380;
            EXPECT_EQ(circles[i].arg("CX"), x) << t << "," << c;
            EXPECT_EQ(circles[i].arg("CY"), y) << t << "," << c;
            // Table c of the tier carries its name, so the names follow the
            // renumbering from the left.
            int at = -1;
            // The last text op equal to the name gives the x that is checked. When a name is never
            // drawn, at stays -1 and the check fails.
            for (const PrevOp &op : doc.page(0))
                if (op.kind == PrevOp::Kind::Text && op.text == names[t - 1][c - 1])
                    at = op.arg("X");
            EXPECT_EQ(at, x) << names[t - 1][c - 1].toStdString();
        }
    }
}

TEST_P(TblPosFormOnEngines, TablesShowTheirNamesAndTheHeadTableLeadsTheOverview)
{
    ReceptionBuilder(8)
        .tiers({3, 2})
        .tableName(1, 1, QStringLiteral(" 松 "))
        .tableName(1, 3, QStringLiteral("竹"))
        .tableName(2, 2, QStringLiteral("梅"))
        .write();
    set(8);
    // Named tables show the name, unnamed ones their tier and column.
    const struct
    {
        int tier, table;
        const char *caption;
    } captions[] = {{1, 1, "松"}, {1, 2, "1段2列"}, {1, 3, "竹"}, {2, 1, "2段1列"}, {2, 2, "梅"}};
    // Names are shown without their surrounding spaces. An unnamed table shows its tier and column
    // in that format.
    for (const auto &c : captions)
        EXPECT_EQ(form->tableCaption(c.tier, c.table), QString::fromUtf8(c.caption)) << c.tier << c.table;

    // Both halves of a table carry its caption, in the row and the overview.
    auto rowCaptions = [this] {
        QStringList out;
        for (int n = 1; n <= CellCount; ++n)
            out << cell(n)->caption();
        return out;
    };
    auto overviewCaption = [this](int tier, int n) {
        // Overview cells are named imgAll<tier>_<cell>, so tier 2 cell 15 is the right half of the
        // table at 14.
        return control<TTblCell>(form.get(), qPrintable(QStringLiteral("imgAll%1_%2").arg(tier).arg(n)))->caption();
    };
    ASSERT_EQ(shown(), "LR.......LR.......LR");
    QStringList expected(CellCount);
    expected[0] = expected[1] = QStringLiteral("松");
    expected[9] = expected[10] = QStringLiteral("1段2列");
    expected[18] = expected[19] = QStringLiteral("竹");
    EXPECT_EQ(rowCaptions(), expected);
    EXPECT_EQ(overviewCaption(2, 6), QStringLiteral("2段1列"));
    EXPECT_EQ(overviewCaption(2, 15), QStringLiteral("梅"));
    // Cell 1 of tier 2 holds no table, so its caption is empty.
    EXPECT_TRUE(overviewCaption(2, 1).isEmpty());

    // Tables are numbered from the left: after table 1 moves past table 2,
    // the leftmost table is slot 1 and shows slot 1's name.
    ASSERT_TRUE(drag(1, 14));
    const QList<int> now = held(1);
    ASSERT_EQ(now.value(0), 10);
    // The moved table lands right of 11, and both of its halves now carry slot 2's caption.
    ASSERT_GT(now.value(1), 11);
    EXPECT_EQ(cell(10)->caption(), QStringLiteral("松"));
    EXPECT_EQ(cell(now[1])->caption(), QStringLiteral("1段2列"));
    EXPECT_EQ(cell(now[1] + 1)->caption(), QStringLiteral("1段2列"));
    EXPECT_TRUE(cell(1)->caption().isEmpty());
    EXPECT_EQ(overviewCaption(1, 10), QStringLiteral("松"));
    EXPECT_TRUE(overviewCaption(1, 1).isEmpty());

    // The head table stands above the first tier of the overview.
    const auto *head = control<QLabel>(form.get(), "lblHinadan");
    EXPECT_EQ(head->text(), QStringLiteral("雛壇（高砂）"));
    EXPECT_TRUE(head->isVisible());
    const auto *first = control<TTblCell>(form.get(), "imgAll1_1");
    // The head-table label must end above the first overview cell, and the last cell of the last
    // tier must still lie inside the overview panel.
    EXPECT_LT(head->geometry().bottom(), first->geometry().top());
    EXPECT_TRUE(ui->pnlImg->rect().contains(
        control<TTblCell>(form.get(), "imgAll2_20")->geometry())); // the last tier still fits
}
