/*
 * Keeps an editable seat plan of one reception with undo and redo. load fits the snapshot's table
 * names and positions to the layout, indexes attendees by kjnNo and starts the history with one
 * entry. Each edit copies current() into a Plan, changes it and passes it to commit, which refuses
 * an unchanged plan, drops any redo entries, appends the new one and copies it into m_snap through
 * show. undo and redo only move m_at and show another entry; isSaved compares the current plan
 * with the one marked at load or by markSaved. A side is a row, a col and an rl of 0 or 1, and the
 * guests of a side are numbered by sortNo from 1.
 */
#include "forms/SeatPlanModel.h"

#include "base/TextRules.h"
#include "chart/AutoSeat.h"
#include "chart/TablePositionRules.h"

#include <algorithm>
#include <tuple>

namespace seatplan {

namespace {

// Only seating fields are compared, so changes to other attendee fields do not make sameAs false.
auto seatKey(const rec::Attendee &a) { return std::tie(a.kjnNo, a.tblRow, a.tblCol, a.tblRl, a.sortNo); }
auto nameKey(const rec::TableName &n) { return std::tie(n.tblRow, n.tblCol, n.tblNm); }
auto posKey(const rec::TablePosition &p) { return std::tie(p.tblRow, p.tblCol, p.tblPos); }

template <class T, class Key>
bool sameList(const QList<T> &a, const QList<T> &b, Key key)
{
    // The four-iterator std::equal also requires equal lengths; order counts, so the same entries
    // reordered differ.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [&](const T &x, const T &y) { return key(x) == key(y); });
}

bool sitsAt(const rec::Attendee &a, const SideRef &s)
{
    return a.tblRow == s.row && a.tblCol == s.col && a.tblRl == s.rl;
}

// A guest counts as seated when row or col is non-zero; rl and sortNo are not looked at.
bool seated(const rec::Attendee &a) { return a.tblRow != 0 || a.tblCol != 0; }

// Guests of a side in the order the chart prints them.
QList<int> sideOf(const Plan &p, const SideRef &s)
{
    QList<const rec::Attendee *> at;
    for (const rec::Attendee &a : p.attendees)
        if (sitsAt(a, s))
            at.append(&a);
    // stable_sort keeps guests with equal sortNo in list order.
    std::stable_sort(at.begin(), at.end(),
                     [](const rec::Attendee *x, const rec::Attendee *y) { return x->sortNo < y->sortNo; });
    QList<int> out;
    out.reserve(at.size());
    for (const rec::Attendee *a : at)
        out.append(a->kjnNo);
    return out;
}

// Positions of every table of the layout, as the table position form shows them.
QList<rec::TablePosition> layoutPositions(const rec::Reception &r, const seat::Layout &layout,
                                          const QList<rec::TablePosition> &stored)
{
    QList<rec::TablePosition> out;
    // Each tier gets as many positions as both shownPositions and the layout allow; stored entries
    // beyond that are dropped.
    for (int t = 1; t <= layout.tiers; ++t) {
        const QList<int> tier = tblpos::shownPositions(r, stored, t);
        for (int j = 1; j <= std::min<int>(int(tier.size()), layout.tablesOfTier(t)); ++j)
            out.append({t, j, tier[j - 1]});
    }
    return out;
}

rec::TablePosition *positionAt(Plan &p, int row, int col)
{
    for (rec::TablePosition &t : p.positions)
        if (t.tblRow == row && t.tblCol == col)
            return &t;
    return nullptr;
}

} // namespace

bool Plan::sameAs(const Plan &other) const
{
    return sameList(attendees, other.attendees, seatKey) && sameList(tableNames, other.tableNames, nameKey)
           && sameList(positions, other.positions, posKey) && seatMax == other.seatMax && muko == other.muko;
}

void Model::load(rec::ReceptionSnapshot s)
{
    m_layout = seat::layoutOf(s.reception);
    s.tableNames = seat::namesToStore(seat::nameGrid(s.tableNames), m_layout);
    s.positions = layoutPositions(s.reception, m_layout, s.positions);
    m_snap = std::move(s);
    m_index.clear();
    // For a duplicated kjnNo the first attendee wins; later copies are not reached through
    // indexOf.
    for (qsizetype i = 0; i < m_snap.attendees.size(); ++i)
        if (!m_index.contains(m_snap.attendees[i].kjnNo))
            m_index.insert(m_snap.attendees[i].kjnNo, i);
    // The history starts with the loaded plan, which is also the saved one, so a freshly loaded
    // plan is saved and undo cannot go before it.
    m_history = {current()};
    m_at = 0;
    m_saved = current();
}

bool Model::hasSide(const SideRef &s) const { return m_layout.contains(s.row, s.col) && (s.rl == 0 || s.rl == 1); }

qsizetype Model::indexOf(int kjnNo) const { return m_index.value(kjnNo, -1); }

const rec::Attendee *Model::guest(int kjnNo) const
{
    const qsizetype i = indexOf(kjnNo);
    return i < 0 ? nullptr : &m_snap.attendees[i];
}

SideRef Model::seatOf(int kjnNo) const
{
    const rec::Attendee *a = guest(kjnNo);
    return a && seated(*a) ? SideRef{a->tblRow, a->tblCol, a->tblRl} : SideRef{};
}

QList<int> Model::side(const SideRef &s) const { return sideOf(current(), s); }

QList<int> Model::unseated() const
{
    QList<int> out;
    // The address test skips later copies of a duplicated kjnNo.
    for (const rec::Attendee &a : m_snap.attendees)
        if (!seated(a) && guest(a.kjnNo) == &a)
            out.append(a.kjnNo);
    return out;
}

int Model::seatedAt(int row, int col) const
{
    return int(std::count_if(m_snap.attendees.cbegin(), m_snap.attendees.cend(),
                             [&](const rec::Attendee &a) { return a.tblRow == row && a.tblCol == col; }));
}

int Model::capacity() const { return 2 * m_snap.reception.seatMax; }

bool Model::overCapacity(int row, int col) const
{
    const int max = m_snap.reception.seatMax;
    // Either side over seatMax counts: with seatMax 4, sides of 5 and 2 are over capacity although
    // 7 is below 8.
    return side({row, col, 0}).size() > max || side({row, col, 1}).size() > max;
}

int Model::tablePosition(int row, int col) const
{
    for (const rec::TablePosition &p : m_snap.positions)
        if (p.tblRow == row && p.tblCol == col)
            return p.tblPos;
    return 0;
}

QString Model::tableName(int row, int col) const
{
    for (const rec::TableName &n : m_snap.tableNames)
        if (n.tblRow == row && n.tblCol == col)
            return n.tblNm;
    return QString();
}

void Model::renumber(Plan &p, const SideRef &s, const QList<int> &order) const
{
    // Every kjnNo in order must be in the index; sortNo follows the list order from 1.
    for (qsizetype i = 0; i < order.size(); ++i) {
        rec::Attendee &a = p.attendees[indexOf(order[i])];
        a.tblRow = s.row;
        a.tblCol = s.col;
        a.tblRl = s.rl;
        a.sortNo = int(i) + 1;
    }
}

bool Model::moveGuests(const QList<int> &kjnNos, const SideRef &to, int index)
{
    if (!hasSide(to))
        return false;
    QList<int> moving;
    for (int k : kjnNos)
        if (indexOf(k) >= 0 && !moving.contains(k))
            moving.append(k);
    if (moving.isEmpty())
        return false;
    Plan next = current();
    QList<int> target = sideOf(next, to);
    // The place counts the guests that stay above it.
    index = std::clamp(index, 0, int(target.size()));
    // Example: side [10, 11, 12, 13], moving 11 to index 3 (above 13). One moving guest stands
    // above that place, so index becomes 2; after removal [10, 12, 13] becomes [10, 12, 11, 13].
    index -= int(std::count_if(target.cbegin(), target.cbegin() + index, [&](int k) { return moving.contains(k); }));
    target.removeIf([&](int k) { return moving.contains(k); });
    QList<SideRef> left;
    for (int k : moving) {
        rec::Attendee &a = next.attendees[indexOf(k)];
        const SideRef from{a.tblRow, a.tblCol, a.tblRl};
        // Each side left behind is noted once; the target itself is renumbered from target below.
        if (seated(a) && !(from == to) && !left.contains(from))
            left.append(from);
        // Zeroed before the left sides are renumbered, so sideOf no longer finds the moved guests
        // there.
        a.tblRow = a.tblCol = a.tblRl = a.sortNo = 0; // off every side while the others close up
    }
    for (qsizetype i = 0; i < moving.size(); ++i)
        target.insert(index + i, moving[i]);
    for (const SideRef &s : left)
        renumber(next, s, sideOf(next, s));
    renumber(next, to, target);
    // false when nothing changed, e.g. a guest dropped on its own place.
    return commit(next);
}

bool Model::unseat(const QList<int> &kjnNos)
{
    Plan next = current();
    QList<SideRef> left;
    for (int k : kjnNos) {
        const qsizetype i = indexOf(k);
        // Unknown and already unseated guests are skipped; when none is left the plan is unchanged
        // and commit returns false.
        if (i < 0 || !seated(next.attendees[i]))
            continue;
        rec::Attendee &a = next.attendees[i];
        const SideRef from{a.tblRow, a.tblCol, a.tblRl};
        if (!left.contains(from))
            left.append(from);
        a.tblRow = a.tblCol = a.tblRl = a.sortNo = 0;
    }
    for (const SideRef &s : left)
        renumber(next, s, sideOf(next, s));
    return commit(next);
}

SideRef Model::neighbour(const SideRef &s, int dir) const
{
    if (!hasSide(s) || (dir != -1 && dir != 1))
        return {};
    // Sides of a tier numbered 0, 1 (table 1), 2, 3 (table 2), …
    const int n = 2 * (s.col - 1) + s.rl + dir;
    const SideRef to{s.row, n / 2 + 1, n % 2};
    return n >= 0 && hasSide(to) ? to : SideRef{};
}

bool Model::tableMoveAllowed(int row, int col, int pos) const
{
    // 0 means the table has no stored position.
    const int from = tablePosition(row, col);
    if (from == 0 || pos == from)
        return false;
    QList<int> tier;
    for (int j = 1; j <= m_layout.tablesOfTier(row); ++j)
        tier << tablePosition(row, j);
    // The new position must lie strictly between the neighbours' positions (-1 and CellCount + 1
    // at the ends), so the tables of a tier keep their order.
    const int before = col > 1 ? tier[col - 2] : -1;
    const int after = col < tier.size() ? tier[col] : tblpos::CellCount + 1;
    return tblpos::acceptDrop(tblpos::cellsOf(tier), from, pos) && pos > before && pos < after;
}

bool Model::moveTable(int row, int col, int pos)
{
    if (!tableMoveAllowed(row, col, pos))
        return false;
    Plan next = current();
    // Not null: tableMoveAllowed needs a non-zero stored position, which comes from an entry in
    // positions.
    positionAt(next, row, col)->tblPos = pos;
    return commit(next);
}

bool Model::renameTable(int row, int col, const QString &name)
{
    if (!m_layout.contains(row, col))
        return false;
    seat::NameGrid grid = seat::nameGrid(m_snap.tableNames);
    // The name is trimmed and then cut by text::sjisCut to seat::TableNameBytes.
    grid[size_t(row - 1)][size_t(col - 1)] = text::sjisCut(text::trim(name), seat::TableNameBytes);
    Plan next = current();
    next.tableNames = seat::namesToStore(grid, m_layout);
    return commit(next);
}

bool Model::applySeats(const QList<rec::Seat> &seats)
{
    Plan next = current();
    // Only the attendees are copied into this snapshot; its other members stay default.
    rec::ReceptionSnapshot seated; // only its attendees take the seats
    seated.attendees = next.attendees;
    autoseat::applySeats(seated, seats);
    next.attendees = seated.attendees;
    return commit(next);
}

bool Model::setSeatMax(int seats)
{
    // Only 1..MaxSeatsPerSide is accepted; anything else is refused without a history entry.
    if (seats < 1 || seats > MaxSeatsPerSide)
        return false;
    Plan next = current();
    next.seatMax = seats;
    return commit(next);
}

bool Model::setSidesSwapped(bool swapped)
{
    Plan next = current();
    next.muko = swapped ? 1 : 0;
    return commit(next);
}

bool Model::undo()
{
    if (!canUndo())
        return false;
    // The history is not shortened, so redo can step forward again until the next commit.
    show(m_history[--m_at]);
    return true;
}

bool Model::redo()
{
    if (!canRedo())
        return false;
    show(m_history[++m_at]);
    return true;
}

QList<rec::Seat> Model::seatsToStore() const { return seat::seatsToStore(m_snap.attendees); }

rec::SeatPlanRows Model::toStore() const
{
    return {namesToStore(), seatsToStore(), positionsToStore(), m_snap.reception.seatMax, m_snap.reception.muko};
}

// Undoing back to the saved plan makes this true again.
bool Model::isSaved() const { return current().sameAs(m_saved); }

void Model::markSaved() { m_saved = current(); }

Plan Model::current() const
{
    return {m_snap.attendees, m_snap.tableNames, m_snap.positions, m_snap.reception.seatMax, m_snap.reception.muko};
}

void Model::show(const Plan &p)
{
    m_snap.attendees = p.attendees;
    m_snap.tableNames = p.tableNames;
    m_snap.positions = p.positions;
    m_snap.reception.seatMax = p.seatMax;
    m_snap.reception.muko = p.muko;
}

bool Model::commit(const Plan &next)
{
    if (next.sameAs(current()))
        return false;
    // Entries after m_at are dropped: with 5 entries and m_at 2, three remain and the new plan
    // becomes index 3.
    m_history.resize(m_at + 1);
    m_history.append(next);
    ++m_at;
    show(next);
    return true;
}

} // namespace seatplan
