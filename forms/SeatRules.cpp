/*
 * Builds and edits the seating of one reception without widgets. seatList cuts and orders the
 * attendees, and makeBoard wraps them in a Board whose index maps each attendee number to its
 * first record. showSlot fills the unassigned list and the two sides for one table slot. drop and
 * moveInSide then rearrange those lists and write the seat fields back through renumber, which
 * stamps b.row and b.col, so a slot must be on show before rows reach a side. seatsToStore,
 * namesToStore and the combo helpers read the result back out.
 */
#include "forms/SeatRules.h"

#include "base/TextRules.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace seat {

rec::Attendee cutForList(rec::Attendee a)
{
    a.kata1 = text::sjisCut(a.kata1, TextBytes);
    a.kata2 = text::sjisCut(a.kata2, TextBytes);
    a.name = text::sjisCut(a.name, TextBytes);
    return a;
}

QList<rec::Attendee> seatList(const QList<rec::Attendee> &attendees)
{
    QList<rec::Attendee> list;
    list.reserve(attendees.size());
    for (const rec::Attendee &a : attendees)
        list.append(cutForList(a));
    // stable_sort keeps the input order for rows whose four fields tie. For example, all unseated
    // attendees (0,0,0,0) stay in the order they were given.
    std::stable_sort(list.begin(), list.end(), [](const rec::Attendee &x, const rec::Attendee &y) {
        return std::tie(x.tblRow, x.tblCol, x.tblRl, x.sortNo) < std::tie(y.tblRow, y.tblCol, y.tblRl, y.sortNo);
    });
    return list;
}

// t is 1-based. A tier below 1 or above tiers yields 0 tables, so contains rejects every column of
// it.
int Layout::tablesOfTier(int t) const { return t >= 1 && t <= tiers ? tables[size_t(t - 1)] : 0; }

bool Layout::contains(int row, int col) const { return col >= 1 && col <= tablesOfTier(row); }

Layout layoutOf(const rec::Reception &r)
{
    // Values outside 1..5 would address slots the grid and the combos do not have.
    Layout l;
    // For example, sekiRow 7 becomes 5 and -2 becomes 0. Tiers above l.tiers keep the default 0
    // tables.
    l.tiers = std::clamp(r.sekiRow, 0, rec::MaxTiers);
    for (int t = 1; t <= l.tiers; ++t)
        l.tables[size_t(t - 1)] = std::clamp(r.sekiCol[size_t(t - 1)], 0, rec::MaxTables);
    return l;
}

const rec::Attendee *Board::find(int kjnNo) const
{
    const auto it = index.constFind(kjnNo);
    // The pointer points into seats, so it stays valid only while seats is not resized.
    return it == index.constEnd() ? nullptr : &seats[*it];
}

rec::Attendee *Board::find(int kjnNo)
{
    const auto it = index.constFind(kjnNo);
    return it == index.constEnd() ? nullptr : &seats[*it];
}

Board makeBoard(QList<rec::Attendee> seats)
{
    Board b;
    b.seats = std::move(seats);
    b.index.reserve(b.seats.size());
    for (qsizetype i = 0; i < b.seats.size(); ++i) {
        // The first record of a number is the one every row is tied to.
        if (!b.index.contains(b.seats[i].kjnNo))
            b.index.insert(b.seats[i].kjnNo, i);
    }
    return b;
}

namespace {
// Exchange sort by SORTNO, as the order of a side has always been made:
// a later record with a smaller number swaps with the one at i.
void sortBySortNo(const Board &b, QList<int> &side)
{
    // The keys are read once and swapped together with side, so each key stays with its attendee.
    // For example, keys 3,1,2 become 1,3,2 and then 1,2,3.
    QList<int> keys;
    keys.reserve(side.size());
    for (int k : side)
        keys.append(b.find(k)->sortNo);
    for (qsizetype i = 0; i < side.size(); ++i)
        for (qsizetype j = i + 1; j < side.size(); ++j)
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                std::swap(side[i], side[j]);
            }
}
} // namespace

void showSlot(Board &b, int row, int col)
{
    b.row = row;
    b.col = col;
    for (QList<int> &l : b.lists)
        l.clear();
    for (const rec::Attendee &r : b.seats) {
        if (b.find(r.kjnNo) != &r)
            continue; // a repeated number has no row of its own
        // A record counts as unassigned only when both its tier and its table are 0, whatever its
        // side. Records of other slots land in no list.
        if (r.tblRow == 0 && r.tblCol == 0)
            b.lists[Menber].append(r.kjnNo);
        else if (b.hasSlot() && r.tblRow == row && r.tblCol == col)
            b.lists[r.tblRl == 0 ? Left : Right].append(r.kjnNo);
    }
    // The unassigned list is not sorted and stays in load order.
    sortBySortNo(b, b.lists[Left]);
    sortBySortNo(b, b.lists[Right]);
}

void renumber(Board &b, ListId list)
{
    const QList<int> &rows = b.lists[list];
    for (qsizetype p = 0; p < rows.size(); ++p) {
        rec::Attendee *r = b.find(rows[p]);
        if (!r)
            continue;
        if (list == Menber) {
            // Zeroing all four fields is what makes showSlot put the row back in the unassigned
            // list.
            r->tblRow = r->tblCol = r->tblRl = r->sortNo = 0;
        } else {
            // Positions become SORTNO 1..n, so a side of three after a drop reads 1, 2, 3.
            r->sortNo = int(p) + 1;
            r->tblRow = b.row;
            r->tblCol = b.col;
            r->tblRl = list == Left ? 0 : 1;
        }
    }
}

bool drop(Board &b, ListId target, ListId source, QList<int> selected)
{
    if (target == source || (target != Menber && !b.hasSlot()))
        return false;
    QList<int> &from = b.lists[source];
    QList<int> &to = b.lists[target];
    // Sorting and removing duplicates lets the removal below run from the highest position down,
    // so no removal shifts a position still to come. For example, {2,0,2} becomes {0,2}: from[0]
    // and then from[2] are appended, and position 2 is removed before position 0.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    selected.removeIf([&](int p) { return p < 0 || p >= from.size(); });
    for (int p : std::as_const(selected))
        to.append(from[p]);
    for (qsizetype i = selected.size() - 1; i >= 0; --i)
        from.removeAt(selected[i]);
    renumber(b, target);
    renumber(b, source);
    return true;
}

int moveInSide(Board &b, ListId side, int position, int delta)
{
    QList<int> &rows = b.lists[side];
    // The unassigned list has no order of its own to change.
    if (side == Menber || position < 0 || position >= rows.size())
        return -1;
    const int to = position + delta;
    if (to < 0 || to >= rows.size())
        return -1;
    rows.swapItemsAt(position, to);
    rec::Attendee *a = b.find(rows[position]);
    rec::Attendee *c = b.find(rows[to]);
    // Exchanging the two numbers leaves every other row as it was. For example, rows with SORTNO 1
    // and 2, moved down, swap places and numbers, so the top row still holds 1.
    if (a->sortNo != c->sortNo)
        std::swap(a->sortNo, c->sortNo);
    else
        renumber(b, side); // equal numbers cannot tell the new order apart
    return to;
}

int tableIndexAfterTierChange(int remembered, int tablesOfNewTier)
{
    if (tablesOfNewTier <= 0)
        return -1;
    // The index is 0-based. For example, remembered 4 with 3 tables gives 2, and -1 gives 0.
    return std::clamp(remembered, 0, tablesOfNewTier - 1);
}

NameGrid nameGrid(const QList<rec::TableName> &stored)
{
    NameGrid g;
    for (const rec::TableName &n : stored)
        if (n.tblRow >= 1 && n.tblRow <= rec::MaxTiers && n.tblCol >= 1 && n.tblCol <= rec::MaxTables)
            g[size_t(n.tblRow - 1)][size_t(n.tblCol - 1)] = n.tblNm;
    return g;
}

QList<rec::TableName> namesToStore(const NameGrid &names, const Layout &layout)
{
    QList<rec::TableName> out;
    for (int i = 1; i <= layout.tiers; ++i)
        for (int j = 1; j <= layout.tablesOfTier(i); ++j) {
            // Names of slots outside the layout are never written out.
            const QString t = text::trim(names[size_t(i - 1)][size_t(j - 1)]);
            if (!t.isEmpty())
                out.append({i, j, t});
        }
    return out;
}

QList<rec::Seat> seatsToStore(const QList<rec::Attendee> &seats)
{
    QList<rec::Seat> out;
    out.reserve(seats.size());
    for (const rec::Attendee &r : seats)
        out.append({r.kjnNo, r.tblRow, r.tblCol, r.tblRl, r.sortNo});
    return out;
}

namespace {
QStringList numbered(int count, const QString &suffix)
{
    QStringList items;
    for (int n = 1; n <= count; ++n)
        items << QString::number(n) + suffix;
    return items;
}
} // namespace

QStringList tierItems(int tiers) { return numbered(tiers, QStringLiteral(" 段")); }

QStringList tableItems(int tables) { return numbered(tables, QStringLiteral(" 列")); }

int seatedAt(const Board &b, int row, int col)
{
    // Counts every record, repeated attendee numbers included, on both sides of the table.
    return int(std::count_if(b.seats.cbegin(), b.seats.cend(),
                             [&](const rec::Attendee &a) { return a.tblRow == row && a.tblCol == col; }));
}

QStringList tableItems(const Layout &layout, const NameGrid &names, const Board &b, int tier)
{
    QStringList items = tableItems(layout.tablesOfTier(tier));
    for (int col = 1; col <= items.size(); ++col) {
        QString &item = items[col - 1];
        if (tier >= 1 && tier <= rec::MaxTiers && col <= rec::MaxTables) {
            const QString name = text::trim(names[size_t(tier - 1)][size_t(col - 1)]);
            if (!name.isEmpty())
                item += QStringLiteral("　") + name;
        }
        item += QStringLiteral("（%1名）").arg(seatedAt(b, tier, col));
    }
    return items;
}

std::array<int, 4> columnWidths(int w)
{
    w = std::max(w, 0);
    // Integer division drops remainders: w = 400 gives 200, 100, 100 and w = 7 gives 3, 1, 1.
    return {w / 2, w / 4, w / 4, 0};
}

} // namespace seat
