// Table positions: the cell rules as tables of cases, the pictures, and the
// form driven through its own drag handlers, keys and buttons.
#include "TablePictures.h"
#include "TablePositionRules.h"
#include "TestEnv.h"

#include <QImage>
#include <QPainter>

#include <cstring>

#include <functional>
#include <string>

using namespace tblpos;

namespace {

// A tier written as 20 characters: '.' empty, 'L' left half, 'R' right half.
Cells tier(const char *s)
{
    Cells c{};
    EXPECT_EQ(std::strlen(s), size_t(CellCount)) << s;
    for (int i = 0; i < CellCount && s[i]; ++i)
        c[size_t(i)] = s[i] == 'L' ? LeftHalf : s[i] == 'R' ? RightHalf : Empty;
    return c;
}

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
    const int s = state(c, source);
    if (s == Empty)
        return false;
    if (target == source)
        return true;
    if (source < 1 || source > CellCount)
        return false;
    if ((s == LeftHalf && target == 20) || (s == RightHalf && target == 1))
        return false;
    const auto empty = [&](int n) { return n >= 1 && n <= CellCount && state(c, n) == Empty; };
    const int a = source;
    if (s == LeftHalf) {
        if (target == a - 1)
            return empty(a - 1);
        if (target == a + 1)
            return empty(a + 2);
        return empty(target) && empty(target + 1);
    }
    if (target == a - 1)
        return empty(a - 2);
    if (target == a + 1)
        return empty(a + 1);
    return empty(target - 1) && empty(target);
}

// Every tier of `tables` tables: calls f with each placement.
void everyTier(int tables, const std::function<void(const QList<int> &)> &f, QList<int> placed = {}, int from = 1)
{
    if (placed.size() == tables) {
        f(placed);
        return;
    }
    for (int p = from; p <= CellCount - 1; ++p) {
        placed << p;
        everyTier(tables, f, placed, p + 2);
        placed.removeLast();
    }
}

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

TEST(TablePositionRules, DefaultPositions)
{
    const struct {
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
    EXPECT_EQ(defaultPosition(3, 4), 0);
    EXPECT_EQ(defaultPosition(3, 0), 0);
}

TEST(TablePositionRules, DragOver)
{
    const char *const three = "..LR....LR....LR...."; // tables at 3, 9, 15
    const char *const packed = "LRLR....LR...LRLR..."; // tables at 1, 3, 9, 14, 16
    const struct {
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
    for (const auto &c : cases) {
        const Cells cells = tier(c.cells);
        EXPECT_EQ(acceptDrop(cells, c.source, c.target), c.accepted) << c.name;
        EXPECT_EQ(byNeighbours(cells, c.source, c.target), c.accepted) << "neighbour wording: " << c.name;
    }
}

TEST(TablePositionRules, DragOverAgreesWithTheNeighbourCellsOnEveryTier)
{
    int checked = 0;
    for (int tables = 1; tables <= 3; ++tables) {
        everyTier(tables, [&](const QList<int> &positions) {
            const Cells cells = cellsOf(positions);
            for (int source = 0; source <= CellCount; ++source) {
                for (int target = 1; target <= CellCount; ++target) {
                    const bool accepted = acceptDrop(cells, source, target);
                    ASSERT_EQ(accepted, byNeighbours(cells, source, target))
                        << text(cells) << " " << source << " -> " << target;
                    ++checked;
                    // An accepted drop keeps every table whole and apart.
                    Cells after = cells;
                    ASSERT_EQ(drop(after, source, target), accepted && source != target);
                    const QList<int> moved = positionsOf(after);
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
    const struct {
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
    EXPECT_EQ(landingCell(tier(three), 10, 12), 11);
    EXPECT_EQ(landingCell(tier(three), 9, 12), 12);
    EXPECT_EQ(landingCell(tier(three), 6, 12), 0);
}

TEST(TablePositionRules, StoredPositionsAreBroughtApart)
{
    const struct {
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
    for (const auto &c : cases)
        EXPECT_EQ(bringApart(c.stored), c.shown) << c.name;

    // Whatever is stored, up to five tables always end apart within 1..19.
    const int values[] = {-1, 0, 1, 2, 9, 10, 18, 19, 20, 99};
    for (int n = 1; n <= 5; ++n) {
        int count = 1;
        for (int i = 0; i < n; ++i)
            count *= 10;
        for (int k = 0; k < count; ++k) {
            QList<int> stored;
            for (int i = 0, v = k; i < n; ++i, v /= 10)
                stored << values[v % 10];
            const QList<int> shown = bringApart(stored);
            ASSERT_EQ(shown.size(), n);
            ASSERT_TRUE(apartAndInRow(shown)) << k;
            if (apartAndInRow(stored)) {
                ASSERT_EQ(shown, stored);
            }
        }
    }
}

TEST(TablePositionRules, KeyboardChoiceAndMoves)
{
    const char *const three = "..LR....LR....LR....";
    const struct {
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
    for (const auto &m : moves)
        EXPECT_EQ(keyMoveTarget(tier(m.cells), m.left, m.direction), m.to) << m.name;

    const Cells cells = tier(three);
    const struct {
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
    EXPECT_EQ(tblpic::forCellState(0), Picture::TableSP);
    EXPECT_EQ(tblpic::forCellState(1), Picture::TableL);
    EXPECT_EQ(tblpic::forCellState(2), Picture::TableR);

    const QImage l = tblpic::pixmap(Picture::TableL).toImage();
    const QImage r = tblpic::pixmap(Picture::TableR).toImage();
    const QImage sp = tblpic::pixmap(Picture::TableSP).toImage();
    ASSERT_EQ(l.size(), QSize(16, 32));
    ASSERT_EQ(sp.size(), QSize(16, 32));

    const auto green = [](QRgb c) { return qAlpha(c) == 255 && qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40; };
    for (const QImage *img : {&l, &r, &sp})
        for (int x = 0; x < 16; ++x)
            EXPECT_TRUE(green(img->pixel(x, 30))) << x; // the floor strip runs through
    // The strip alone has nothing above it; each half has its part of the table.
    int above = 0, lOpaque = 0;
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
    const QImage blown = l.scaled(32, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(hiImg.format());
    EXPECT_NE(hiImg, blown);
}
