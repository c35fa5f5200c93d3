// The engine's state and the cost of a seating, kept as guests move.
#include "chart/AutoSeatEngine.h"

#include <QHash>

#include <algorithm>

namespace autoseat::engine {

// Builds every table side of the hall, then the guests in attendee-number order, so guest index g
// is also the index of his row in m_attendees. Guests who keep their seat are then placed in their
// stored order, and only after that is each seat's rank worked out. Any side those fixed guests
// overfill still gets a rank for every seat they hold.
Engine::Engine(const rec::ReceptionSnapshot &s, Scope scope) : m_hall(hall::build(s))
{
    m_attendees.assign(s.attendees.begin(), s.attendees.end());
    // A stable sort keeps attendees with equal numbers in their given order. fixedAt and outcome()
    // both read m_attendees[g] for guest g, so these two orders must stay the same.
    std::stable_sort(m_attendees.begin(), m_attendees.end(),
                     [](const rec::Attendee &a, const rec::Attendee &b) { return a.kjnNo < b.kjnNo; });
    // For each attendee number only the first attributes entry counts; later duplicates are
    // ignored. The pointers into s.attributes are used only inside this constructor.
    QHash<int, const rec::GuestAttributes *> attrs;
    for (const rec::GuestAttributes &a : s.attributes)
        if (!attrs.contains(a.kjnNo))
            attrs.insert(a.kjnNo, &a);

    const int sides = int(m_hall.sides.size());
    m_sides.assign(size_t(sides), {});
    QHash<int, int> partyGroup, relationGroup;
    // Returns the group index for key, creating the group with these weights the first time the
    // key is seen. Each call adds one to its size, so size counts every attendee with the key,
    // whether movable or fixed.
    auto groupOf = [this](QHash<int, int> &map, int key, double wTable, double wSide, double wApart) {
        auto it = map.constFind(key);
        if (it == map.constEnd()) {
            it = map.insert(key, int(m_groups.size()));
            Group g;
            g.wTable = wTable;
            g.wSide = wSide;
            g.wApart = wApart;
            m_groups.push_back(g);
        }
        ++m_groups[size_t(*it)].size;
        return *it;
    };
    std::vector<std::pair<int, int>> fixedAt; // (side, guest), ordered by stored order below
    for (const rec::Attendee &a : m_attendees) {
        const rec::GuestAttributes none;
        const rec::GuestAttributes &at = attrs.contains(a.kjnNo) ? *attrs.value(a.kjnNo) : none;
        Guest g;
        g.kjn = a.kjnNo;
        g.family = (at.side == 1 || at.side == 2) ? at.side : 0;
        g.order = hall::relationOrder(at.kankei);
        g.weight = rankWeight(g.order);
        g.exit = hall::nearExit(at);
        if (at.party > 0)
            g.party = groupOf(partyGroup, at.party, WPartyTable, WPartySide, 0);
        // The key keeps each family's relations apart: kankei 3 gives key 103 for family 1 and 203
        // for family 2. A guest with no family gets key 3.
        if (at.kankei >= 1 && at.kankei <= 10)
            g.relation = groupOf(relationGroup, g.family * 100 + at.kankei, WRelationTable, 0, WRelationApart);
        // si is -1 when the stored row or column is 0, or when the seat is outside the layout.
        const int si = (a.tblRow != 0 && a.tblCol != 0) ? m_hall.index(a.tblRow, a.tblCol, a.tblRl) : -1;
        const bool locked = at.locked == 1;
        // With any scope other than AllNotLocked, only unseated guests move. A locked guest
        // without a valid seat is neither movable nor placed, and outcome() returns his stored
        // seat.
        g.movable = !locked && (scope == Scope::AllNotLocked || si < 0);
        if (!g.movable && si >= 0) // keeps his seat: locked, or seated and only the unseated are seated
            fixedAt.push_back({si, int(m_guests.size())});
        m_guests.push_back(g);
    }
    // Those who came with a child or a chair sit near the exit with him.
    std::vector<char> partyExit(m_groups.size(), 0);
    // First pass marks each party that has an exit guest. The second pass then gives the exit need
    // to every member of such a party.
    for (const Guest &g : m_guests)
        if (g.exit && g.party >= 0)
            partyExit[size_t(g.party)] = 1;
    for (Guest &g : m_guests)
        g.exit = g.exit || (g.party >= 0 && partyExit[size_t(g.party)]);
    // Holds only movable members, because these are the only ones improveParty may move.
    m_partyMembers.assign(m_groups.size(), {});
    for (int g = 0; g < int(m_guests.size()); ++g)
        if (m_guests[size_t(g)].movable && m_guests[size_t(g)].party >= 0)
            m_partyMembers[size_t(m_guests[size_t(g)].party)].push_back(g);
    for (Group &g : m_groups) {
        // A table has two sides. For size 7 and seatMax 3 this gives minSides 3 and minTables 2.
        // When seatMax is 0, ceilDiv returns 1.
        g.minTables = ceilDiv(g.size, 2 * m_hall.seatMax);
        g.minSides = ceilDiv(g.size, m_hall.seatMax);
    }
    // Flat arrays indexed as group × table and group × side, kept up to date by count().
    m_tableCount.assign(m_groups.size() * size_t(m_hall.tables), 0);
    m_sideCount.assign(m_groups.size() * size_t(sides), 0);
    m_sideOf.assign(m_guests.size(), -1);
    m_posOf.assign(m_guests.size(), -1);
    m_sideCost.assign(size_t(sides), 0);

    // Those who keep their seat, in their stored order (attendee number on a tie).
    std::stable_sort(fixedAt.begin(), fixedAt.end(), [this](const auto &x, const auto &y) {
        // Orders by side, then stored sortNo. Since place() appends each guest at the current end,
        // every side holds its fixed guests in stored order.
        return std::pair(x.first, m_attendees[size_t(x.second)].sortNo)
               < std::pair(y.first, m_attendees[size_t(y.second)].sortNo);
    });
    for (const auto &[si, g] : fixedAt)
        place(g, si, int(m_sides[size_t(si)].size()));

    // Seat rank: every seat a side can hold, ordered as hall::Side::seatKey
    // says, spread over 0 (the top seat) .. 1 (the last seat of the hall).
    using Key = std::tuple<int, int, int, int, int, int>;
    std::vector<std::pair<Key, std::pair<int, int>>> seats;
    for (int si = 0; si < sides; ++si) {
        const int cap = std::max(m_hall.seatMax, int(m_sides[size_t(si)].size()));
        for (int k = 0; k < cap; ++k)
            seats.push_back({m_hall.sides[size_t(si)].seatKey(k), {si, k}});
    }
    // Ties on seatKey fall back to (side, seat), so the ranks are deterministic.
    std::sort(seats.begin(), seats.end());
    m_rank.assign(size_t(sides), {});
    for (int si = 0; si < sides; ++si)
        m_rank[size_t(si)].resize(std::max(size_t(m_hall.seatMax), m_sides[size_t(si)].size()));
    // Spreads the ranks as i/last. For 5 seats they are 0, 0.25, 0.5, 0.75 and 1. A single seat
    // gets 0, with no division by zero.
    const double last = std::max<double>(1, double(seats.size()) - 1);
    for (size_t i = 0; i < seats.size(); ++i)
        m_rank[size_t(seats[i].second.first)][size_t(seats[i].second.second)] = double(i) / last;
}

// ------------------------------------------------------------------ cost

double Engine::guestCost(int g, int si, int k) const
{
    const Guest &x = m_guests[size_t(g)];
    const hall::Side &side = m_hall.sides[size_t(si)];
    // A weight-10 guest at rank 0.5 costs 40 × 10 × 0.5 = 200. The parents' negative weight makes
    // later seats cheaper for them.
    double c = WRank * x.weight * m_rank[size_t(si)][size_t(k)];
    if (x.family != 0 && x.family != side.half)
        c += WOtherHalf;
    if (x.exit && m_hall.lastTier > 1)
        c += WExit * (m_hall.lastTier - side.tier) / (m_hall.lastTier - 1);
    return c;
}

// Covers only per-seat costs and party gaps on one side. Table and side spread of groups is added
// separately by count().
double Engine::sideCostOf(int si) const
{
    const std::vector<int> &m = m_sides[size_t(si)];
    double c = 0;
    // Parties on this side: first and last seat and members, to count gaps.
    struct Span
    {
        int party, first, last, members;
    };
    std::vector<Span> spans;
    for (int k = 0; k < int(m.size()); ++k) {
        const int g = m[size_t(k)];
        c += guestCost(g, si, k);
        const int p = m_guests[size_t(g)].party;
        if (p < 0)
            continue;
        auto it = std::find_if(spans.begin(), spans.end(), [p](const Span &s) { return s.party == p; });
        if (it == spans.end())
            spans.push_back({p, k, k, 1});
        else {
            it->last = k;
            ++it->members;
        }
    }
    for (const Span &s : spans)
        c += WPartyGap * (s.last - s.first + 1 - s.members);
    return c;
}

void Engine::refreshSide(int si)
{
    const double c = sideCostOf(si);
    // Keeps m_total in step with the side's cost. place() and remove() never call this, so callers
    // must refresh each side whose guests changed.
    m_total += c - m_sideCost[size_t(si)];
    m_sideCost[size_t(si)] = c;
}

// Adds delta members of group grp to side si, together with that side's table. It updates the
// used-table and used-side counts when a count leaves or reaches zero, and updates sumSquares via
// (t+d)² − t². m_total then moves by the change in the group's cost. For example, 3 seated with 2
// and 1 at two tables gives (9 − 5) / 2 = 2 pairs apart.
void Engine::count(int grp, int si, int delta)
{
    if (grp < 0)
        return;
    Group &g = m_groups[size_t(grp)];
    const double before = g.cost();
    int &t = m_tableCount[size_t(grp) * size_t(m_hall.tables) + size_t(m_hall.sides[size_t(si)].tableIndex)];
    int &s = m_sideCount[size_t(grp) * m_hall.sides.size() + size_t(si)];
    g.tablesUsed += (t == 0 && delta > 0) - (t + delta == 0 && delta < 0);
    g.sidesUsed += (s == 0 && delta > 0) - (s + delta == 0 && delta < 0);
    g.sumSquares += (t + delta) * (t + delta) - t * t;
    g.seated += delta;
    t += delta;
    s += delta;
    m_total += g.cost() - before;
}

// The change of a relation's cost if one member moved from side `from` to
// side `to`, without moving him.
double Engine::relationDelta(int grp, int from, int to) const
{
    if (grp < 0)
        return 0;
    const int tf = m_hall.sides[size_t(from)].tableIndex, tt = m_hall.sides[size_t(to)].tableIndex;
    if (tf == tt)
        return 0;
    const Group &g = m_groups[size_t(grp)];
    const size_t row = size_t(grp) * size_t(m_hall.tables);
    const int atFrom = m_tableCount[row + size_t(tf)], atTo = m_tableCount[row + size_t(tt)];
    Group after = g;
    after.tablesUsed += (atTo == 0) - (atFrom == 1);
    // The expansion (atTo+1)² − atTo² + (atFrom−1)² − atFrom² reduces to 2(atTo − atFrom + 1).
    // Side counts are left out, since relation groups weigh them 0.
    after.sumSquares += 2 * (atTo - atFrom + 1);
    return after.cost() - g.cost();
}

// Shifts later guests on the side back one place and renumbers them. The side's cost is not
// refreshed here.
void Engine::place(int g, int si, int pos)
{
    std::vector<int> &m = m_sides[size_t(si)];
    m.insert(m.begin() + pos, g);
    m_sideOf[size_t(g)] = si;
    renumber(si, pos);
    count(m_guests[size_t(g)].party, si, 1);
    count(m_guests[size_t(g)].relation, si, 1);
}

// Runs in O(1) because renumber keeps m_posOf current after every insert or erase.
int Engine::find(int g) const { return m_posOf[size_t(g)]; }

void Engine::renumber(int si, int from)
{
    const std::vector<int> &m = m_sides[size_t(si)];
    for (int k = from; k < int(m.size()); ++k)
        m_posOf[size_t(m[size_t(k)])] = k;
}

// Takes guest g off his side; returns where he sat in it.
int Engine::remove(int g)
{
    const int si = m_sideOf[size_t(g)];
    const int pos = find(g);
    std::vector<int> &m = m_sides[size_t(si)];
    m.erase(m.begin() + pos);
    m_sideOf[size_t(g)] = -1;
    renumber(si, pos);
    count(m_guests[size_t(g)].party, si, -1);
    count(m_guests[size_t(g)].relation, si, -1);
    return pos;
}

// Returns 0 for a side that fixed guests have already filled beyond seatMax.
int Engine::freeSeats(int si) const { return std::max(0, m_hall.seatMax - int(m_sides[size_t(si)].size())); }

// Rebuilds m_total from nothing, replacing whatever the constructor's count() calls added up.
// Group costs are added on top because side costs leave them out.
double Engine::recomputeTotal()
{
    m_total = 0;
    for (int si = 0; si < int(m_sides.size()); ++si) {
        m_sideCost[size_t(si)] = sideCostOf(si);
        m_total += m_sideCost[size_t(si)];
    }
    for (const Group &g : m_groups)
        m_total += g.cost();
    return m_total;
}

// Each guest starts with his stored seat, and movable guests start with a cleared one. Unplaced
// movable guests are reported as not seated. Every placed guest, fixed ones included, then takes
// his side's tier, table and rl with a 1-based position.
Outcome Engine::outcome() const
{
    Outcome o;
    std::vector<rec::Seat> seats(m_guests.size());
    for (size_t g = 0; g < m_guests.size(); ++g) {
        const rec::Attendee &a = m_attendees[g];
        seats[g] = {a.kjnNo, a.tblRow, a.tblCol, a.tblRl, a.sortNo};
        if (m_guests[g].movable) {
            seats[g] = {a.kjnNo, 0, 0, 0, 0};
            if (m_sideOf[g] < 0)
                o.notSeated << a.kjnNo;
        }
    }
    for (size_t si = 0; si < m_sides.size(); ++si) {
        const hall::Side &side = m_hall.sides[si];
        for (size_t k = 0; k < m_sides[si].size(); ++k)
            seats[size_t(m_sides[si][k])] = {m_guests[size_t(m_sides[si][k])].kjn, side.tier, side.table, side.rl,
                                             int(k) + 1};
    }
    o.seats = QList<rec::Seat>(seats.begin(), seats.end());
    return o;
}

} // namespace autoseat::engine
