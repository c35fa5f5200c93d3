/*
 * Holds one tier's table positions as a 20-cell array of left and right halves, and derives drags,
 * keyboard moves and neighbour lookups from it. shownPositions fills defaults for unstored slots
 * and calls bringApart. cellsOf paints the result, acceptDrop and drop move one table, and
 * positionsOf reads the renumbered left halves back. Each cell number is 1-based and checked by
 * inRow before any array index.
 */
#include "chart/TablePositionRules.h"

#include <algorithm>

namespace tblpos {

namespace {
bool inRow(int n) { return n >= 1 && n <= CellCount; }
bool validPosition(int p) { return p >= 1 && p <= CellCount - 1; }

// Left half of the table that covers cell n (which must hold a half).
int ownLeft(const Cells &cells, int n) { return state(cells, n) == RightHalf ? n - 1 : n; }
} // namespace

int defaultPosition(int tables, int table)
{
    // Row tables - 1 lists the defaults for that count; three tables stand at 1, 10 and 19,
    // covering cells 1-2, 10-11 and 19-20.
    static constexpr int defaults[MaxTables][MaxTables] = {
        {9}, {6, 14}, {1, 10, 19}, {1, 7, 13, 19}, {1, 5, 10, 15, 19},
    };
    if (tables < 1 || tables > MaxTables || table < 1 || table > tables)
        return 0;
    return defaults[tables - 1][table - 1];
}

QList<int> defaultPositions(int tables)
{
    QList<int> out;
    if (tables < 1 || tables > MaxTables)
        return out;
    for (int j = 1; j <= tables; ++j)
        out << defaultPosition(tables, j);
    return out;
}

int state(const Cells &cells, int n) { return inRow(n) ? cells[size_t(n - 1)] : Empty; }

Cells cellsOf(const QList<int> &positions)
{
    Cells cells{};
    // A position that collides with one painted earlier is skipped, so positionsOf can return
    // fewer tables than were given.
    for (int p : positions) {
        // Never paints half a table or one table over another.
        if (!validPosition(p) || state(cells, p) != Empty || state(cells, p + 1) != Empty)
            continue;
        cells[size_t(p - 1)] = LeftHalf;
        cells[size_t(p)] = RightHalf;
    }
    return cells;
}

int landingCell(const Cells &cells, int source, int target)
{
    if (!inRow(target))
        return 0; // also keeps target - 1 from overflowing
    switch (state(cells, source)) {
    case LeftHalf:
        return target;
    case RightHalf:
        return target - 1;
    default:
        return 0;
    }
}

bool acceptDrop(const Cells &cells, int source, int target)
{
    const int s = state(cells, source);
    if (s == Empty) // an empty cell, or no cell at all
        return false;
    if (target == source)
        return true;
    if (!inRow(target))
        return false;
    // A left half dropped on cell 20, or a right half dropped on cell 1, would put the table
    // partly outside the row.
    if ((s == LeftHalf && target == CellCount) || (s == RightHalf && target == 1))
        return false;
    const int own = ownLeft(cells, source);
    const int landing = landingCell(cells, source, target);
    // The cells the dragged table covers now count as free, so it may shift by one onto part of
    // its old place.
    const auto freeFor = [&](int n) {
        return state(cells, n) == Empty || n == own || n == own + 1;
    };
    return validPosition(landing) && freeFor(landing) && freeFor(landing + 1);
}

bool drop(Cells &cells, int source, int target)
{
    if (target == source || !acceptDrop(cells, source, target))
        return false;
    const int own = ownLeft(cells, source);
    const int landing = landingCell(cells, source, target);
    // Old cells are cleared before the new ones are written because they may overlap: moving 5 to
    // 6 clears 5-6, then paints 6-7.
    cells[size_t(own - 1)] = Empty;
    cells[size_t(own)] = Empty;
    cells[size_t(landing - 1)] = LeftHalf;
    cells[size_t(landing)] = RightHalf;
    return true;
}

QList<int> positionsOf(const Cells &cells)
{
    QList<int> out;
    for (int n = 1; n <= CellCount; ++n)
        if (state(cells, n) == LeftHalf)
            out << n;
    return out;
}

QList<int> bringApart(const QList<int> &stored)
{
    QList<int> p = stored;
    const qsizetype n = p.size();
    for (int &v : p)
        v = std::clamp(v, 1, CellCount - 1);
    // Left-to-right pass: stored 3, 3, 4 becomes 3, 5, 7.
    for (qsizetype j = 1; j < n; ++j)
        p[j] = std::max(p[j], p[j - 1] + 2);
    if (n > 0)
        p[n - 1] = std::min(p[n - 1], CellCount - 1);
    // Right-to-left pass pulls back what the first pass pushed past 19: 18, 19 becomes 18, 20,
    // then 18, 19, then 17, 19.
    for (qsizetype j = n - 2; j >= 0; --j)
        p[j] = std::min(p[j], p[j + 1] - 2);
    return p;
}

QList<int> shownPositions(const rec::Reception &r, const QList<rec::TablePosition> &stored, int tier)
{
    const int tables = std::clamp(r.tablesOfTier(tier), 0, MaxTables);
    QList<int> tierPositions;
    for (int j = 1; j <= tables; ++j) {
        // The first stored row of a slot counts, as when the form loads them.
        const auto it = std::find_if(stored.begin(), stored.end(),
                                     [&](const rec::TablePosition &s) { return s.tblRow == tier && s.tblCol == j; });
        tierPositions << (it != stored.end() ? it->tblPos : defaultPosition(tables, j));
    }
    return bringApart(tierPositions);
}

int keyMoveTarget(const Cells &cells, int left, int direction)
{
    if (state(cells, left) != LeftHalf || (direction != -1 && direction != 1))
        return 0;
    // The scan ends at 0 or 20 through validPosition; a refused position is jumped over, not a
    // stop.
    for (int to = left + direction; validPosition(to); to += direction)
        if (acceptDrop(cells, left, to))
            return to;
    return 0;
}

int neighbourTable(const Cells &cells, int left, int direction)
{
    if ((direction != -1 && direction != 1) || (left != 0 && !inRow(left)))
        return 0;
    // With left 0 the scan starts at the row's end cell, 1 or 20, and includes it.
    int n = left == 0 ? (direction > 0 ? 1 : CellCount) : left + direction;
    for (; inRow(n); n += direction)
        if (state(cells, n) == LeftHalf)
            return n;
    return 0;
}

} // namespace tblpos
