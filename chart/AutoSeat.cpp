#include "chart/AutoSeat.h"

#include "chart/AutoSeatHall.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace autoseat {

namespace {

// The cost of a seating is the sum of these wishes; lower is better. The
// weights say what gives way to what: the family's half before everything
// (more than a 主賓 in the last seat of the hall costs), then a party kept at
// one table and the exit for children, chairs and those who came with them
// (worth more than the seat rank of a 家族 or 親族, less than a 主賓's), then
// the seat rank, then gathering a relation and sitting side by side.
constexpr double WOtherHalf = 500;  // a guest of one family on the other family's half
constexpr double WPartyTable = 150; // each table a party uses beyond the fewest it fits
constexpr double WExit = 150;       // near the exit: in the first tier (0 in the last, linear between)
constexpr double WRank = 40; // x relation weight (主賓 10 … 家族 2, 両親 -1) x seat rank (0 top … 1 last)
constexpr double WPartySide = 20;     // each table side a party uses beyond the fewest it fits
constexpr double WRelationTable = 12; // each table a relation of one family uses beyond the fewest
// x pairs of a relation's members at different tables / its size: gives the
// search a way to gather a relation one exchange at a time
constexpr double WRelationApart = 10;
constexpr double WPartyGap = 10; // each seat between members of one party on one side
constexpr double Eps = 1e-9;
// The search ends when a sweep over all guests finds nothing better, or
// after this many sweeps.
constexpr int MaxSweeps = 30;

struct Guest
{
    int kjn = 0;
    int family = 0;    // 0 not set, 1 新郎側, 2 新婦側
    double order = 0;  // relation order, hall::relationOrder
    double weight = 0; // the higher, the nearer the top seats; below 0 the last seats (両親)
    bool exit = false; // a child or a chair, or came with one: near the exit
    int party = -1;    // group index of his party
    int relation = -1; // group index of his relation within his family
    bool movable = false;
    bool fixedSeat = false; // keeps the seat he has (locked, or seated with Scope::Unseated)
};

// A party or a relation: where its members sit, counted per table and side.
struct Group
{
    int size = 0;
    int minTables = 1, minSides = 1;
    int tablesUsed = 0, sidesUsed = 0;
    int seated = 0;
    long long sumSquares = 0; // sum over tables of (members there)^2
    double wTable = 0, wSide = 0, wApart = 0;

    double cost() const
    {
        const double apart = double(seated * (long long)seated - sumSquares) / 2;
        return wTable * std::max(0, tablesUsed - minTables) + wSide * std::max(0, sidesUsed - minSides)
               + (wApart > 0 ? wApart * apart / size : 0);
    }
};

// 主賓 10, 上司 9 … 家族 2; the parents' weight is below zero: they do not
// merely yield the better seats, they take the last ones (末席), behind
// everyone of their half.
double rankWeight(double order)
{
    constexpr double Parents = 10;
    return order >= Parents ? -1 : 11 - order;
}

int ceilDiv(int a, int b) { return b <= 0 ? 1 : (a + b - 1) / b; }

class Engine
{
public:
    Engine(const rec::ReceptionSnapshot &s, Scope scope);
    void start();
    void search();
    double recomputeTotal();
    Outcome outcome() const;

private:
    struct Unit
    {
        std::vector<int> members;
        int family = 0;
        double order = 0;
        int firstKjn = 0;
        bool exit = false;
    };

    double guestCost(int g, int si, int k) const;
    double sideCostOf(int si) const;
    void refreshSide(int si);
    void count(int grp, int si, int delta);
    void place(int g, int si, int pos);
    int remove(int g);
    int find(int g) const;
    void renumber(int si, int from);
    int freeSeats(int si) const;
    double relationDelta(int grp, int from, int to) const;

    std::vector<Unit> units() const;
    template <typename Allow>
    bool placeWhole(const Unit &u, const std::vector<int> &order, Allow allow);
    template <typename Allow>
    size_t fillIn(const Unit &u, size_t from, const std::vector<int> &order, Allow allow);
    void placeUnit(const Unit &u, std::array<int, 3> &demand);

    bool improveGuest(int g);
    bool improveParty(int party);
    struct Was
    {
        int g, side, pos;
    };
    std::vector<Was> moveBlock(const std::vector<int> &members, const std::vector<int> &targets);
    void restoreBlock(std::vector<Was> was);
    double evalBlock(const std::vector<int> &members, const std::vector<int> &targets);
    double evalMove(int g, int si, int pos);
    double evalSwap(int g, int h);
    void swap(int g, int h);
    std::vector<int> candidatePositions(int g, int si) const;
    bool interchangeable(int g, int h) const;

    const rec::ReceptionSnapshot &m_s;
    hall::Hall m_hall;
    std::vector<Guest> m_guests;
    std::vector<rec::Attendee> m_attendees;  // in attendee-number order, as given
    std::vector<std::vector<int>> m_sides;   // guest indices per side, top seat first
    std::vector<std::vector<double>> m_rank; // seat rank 0..1 per side and seat
    std::vector<int> m_sideOf;               // side of each guest, -1 none
    std::vector<int> m_posOf;                // his place on it
    // Sides in rank order; the last tier first; the last seats first.
    std::vector<int> m_frontFirst, m_backFirst, m_lastFirst;
    std::vector<std::vector<int>> m_partyMembers; // movable members of each party group
    std::vector<double> m_sideCost;
    std::vector<Group> m_groups;
    std::vector<int> m_tableCount, m_sideCount; // group x table, group x side
    double m_total = 0;
};

Engine::Engine(const rec::ReceptionSnapshot &s, Scope scope) : m_s(s), m_hall(hall::build(s))
{
    m_attendees.assign(s.attendees.begin(), s.attendees.end());
    std::stable_sort(m_attendees.begin(), m_attendees.end(),
                     [](const rec::Attendee &a, const rec::Attendee &b) { return a.kjnNo < b.kjnNo; });
    QHash<int, const rec::GuestAttributes *> attrs;
    for (const rec::GuestAttributes &a : s.attributes)
        if (!attrs.contains(a.kjnNo))
            attrs.insert(a.kjnNo, &a);

    const int sides = int(m_hall.sides.size());
    m_sides.assign(size_t(sides), {});
    QHash<int, int> partyGroup, relationGroup;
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
        if (at.kankei >= 1 && at.kankei <= 10)
            g.relation = groupOf(relationGroup, g.family * 100 + at.kankei, WRelationTable, 0, WRelationApart);
        const int si = (a.tblRow != 0 && a.tblCol != 0) ? m_hall.index(a.tblRow, a.tblCol, a.tblRl) : -1;
        const bool locked = at.locked == 1;
        g.movable = !locked && (scope == Scope::AllNotLocked || si < 0);
        g.fixedSeat = !g.movable && si >= 0;
        if (g.fixedSeat)
            fixedAt.push_back({si, int(m_guests.size())});
        m_guests.push_back(g);
    }
    // Those who came with a child or a chair sit near the exit with him.
    std::vector<char> partyExit(m_groups.size(), 0);
    for (const Guest &g : m_guests)
        if (g.exit && g.party >= 0)
            partyExit[size_t(g.party)] = 1;
    for (Guest &g : m_guests)
        g.exit = g.exit || (g.party >= 0 && partyExit[size_t(g.party)]);
    m_partyMembers.assign(m_groups.size(), {});
    for (int g = 0; g < int(m_guests.size()); ++g)
        if (m_guests[size_t(g)].movable && m_guests[size_t(g)].party >= 0)
            m_partyMembers[size_t(m_guests[size_t(g)].party)].push_back(g);
    for (Group &g : m_groups) {
        g.minTables = ceilDiv(g.size, 2 * m_hall.seatMax);
        g.minSides = ceilDiv(g.size, m_hall.seatMax);
    }
    m_tableCount.assign(m_groups.size() * size_t(m_hall.tables), 0);
    m_sideCount.assign(m_groups.size() * size_t(sides), 0);
    m_sideOf.assign(m_guests.size(), -1);
    m_posOf.assign(m_guests.size(), -1);
    m_sideCost.assign(size_t(sides), 0);

    // Those who keep their seat, in their stored order (attendee number on a tie).
    std::stable_sort(fixedAt.begin(), fixedAt.end(), [this](const auto &x, const auto &y) {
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
    std::sort(seats.begin(), seats.end());
    m_rank.assign(size_t(sides), {});
    for (int si = 0; si < sides; ++si)
        m_rank[size_t(si)].resize(std::max(size_t(m_hall.seatMax), m_sides[size_t(si)].size()));
    const double last = std::max<double>(1, double(seats.size()) - 1);
    for (size_t i = 0; i < seats.size(); ++i)
        m_rank[size_t(seats[i].second.first)][size_t(seats[i].second.second)] = double(i) / last;
}

// ------------------------------------------------------------------ cost

double Engine::guestCost(int g, int si, int k) const
{
    const Guest &x = m_guests[size_t(g)];
    const hall::Side &side = m_hall.sides[size_t(si)];
    double c = WRank * x.weight * m_rank[size_t(si)][size_t(k)];
    if (x.family != 0 && x.family != side.half)
        c += WOtherHalf;
    if (x.exit && m_hall.lastTier > 1)
        c += WExit * (m_hall.lastTier - side.tier) / (m_hall.lastTier - 1);
    return c;
}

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
    m_total += c - m_sideCost[size_t(si)];
    m_sideCost[size_t(si)] = c;
}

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
    after.sumSquares += 2 * (atTo - atFrom + 1);
    return after.cost() - g.cost();
}

void Engine::place(int g, int si, int pos)
{
    std::vector<int> &m = m_sides[size_t(si)];
    m.insert(m.begin() + pos, g);
    m_sideOf[size_t(g)] = si;
    renumber(si, pos);
    count(m_guests[size_t(g)].party, si, 1);
    count(m_guests[size_t(g)].relation, si, 1);
}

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

int Engine::freeSeats(int si) const { return std::max(0, m_hall.seatMax - int(m_sides[size_t(si)].size())); }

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

// ------------------------------------------------------------------ start

// The guests to seat as units: a party's movable members together, everyone
// else alone; in relation order, the better rank first.
std::vector<Engine::Unit> Engine::units() const
{
    std::vector<Unit> out;
    QHash<int, size_t> ofParty;
    for (int g = 0; g < int(m_guests.size()); ++g) {
        const Guest &x = m_guests[size_t(g)];
        if (!x.movable)
            continue;
        if (x.party >= 0 && ofParty.contains(x.party)) {
            Unit &u = out[ofParty.value(x.party)];
            u.members.push_back(g);
            u.order = std::min(u.order, x.order);
            continue;
        }
        if (x.party >= 0)
            ofParty.insert(x.party, out.size());
        out.push_back({{g}, x.family, x.order, x.kjn, x.exit});
    }
    for (Unit &u : out) {
        std::stable_sort(u.members.begin(), u.members.end(),
                         [this](int a, int b) { return m_guests[size_t(a)].order < m_guests[size_t(b)].order; });
        // A party sits on the half of the family most of its members belong to.
        int votes[3] = {0, 0, 0};
        for (int g : u.members)
            ++votes[m_guests[size_t(g)].family];
        u.family = votes[2] > votes[1] ? 2 : (votes[1] > 0 ? 1 : 0);
    }
    std::stable_sort(out.begin(), out.end(), [](const Unit &a, const Unit &b) {
        return std::pair(a.order, a.firstKjn) < std::pair(b.order, b.firstKjn);
    });
    return out;
}

// The unit on one side, or on both sides of one table, the first side in
// `order` that has room.
template <typename Allow>
bool Engine::placeWhole(const Unit &u, const std::vector<int> &order, Allow allow)
{
    const int n = int(u.members.size());
    const auto only = [](int side) {
        return [side](int s) {
            return s == side;
        };
    };
    for (int si : order)
        if (allow(si) && freeSeats(si) >= n) {
            fillIn(u, 0, order, only(si));
            return true;
        }
    for (int si : order) {
        const hall::Side &side = m_hall.sides[size_t(si)];
        const int other = m_hall.index(side.tier, side.table, 1 - side.rl);
        if (allow(si) && allow(other) && freeSeats(si) + freeSeats(other) >= n) {
            fillIn(u, fillIn(u, 0, order, only(si)), order, only(other));
            return true;
        }
    }
    return false;
}

// Seats members from `from` on in the free seats of the allowed sides, in
// `order`; returns the first member left without a seat.
template <typename Allow>
size_t Engine::fillIn(const Unit &u, size_t from, const std::vector<int> &order, Allow allow)
{
    for (int si : order)
        while (from < u.members.size() && allow(si) && freeSeats(si) > 0)
            place(u.members[from++], si, int(m_sides[size_t(si)].size()));
    return from;
}

void Engine::placeUnit(const Unit &u, std::array<int, 3> &demand)
{
    const int n = int(u.members.size());
    std::array<int, 3> free{};
    for (int si = 0; si < int(m_sides.size()); ++si)
        free[size_t(m_hall.sides[size_t(si)].half)] += freeSeats(si);
    // Children, chairs and those with them fill the back first; the
    // parents take the last seats.
    const std::vector<int> &order = u.exit ? m_backFirst : (rankWeight(u.order) < 0 ? m_lastFirst : m_frontFirst);
    const auto inHalf = [this](int half) {
        return [this, half](int si) {
            return m_hall.sides[size_t(si)].half == half;
        };
    };
    const auto anywhere = [](int) {
        return true;
    };
    demand[size_t(u.family)] -= n;
    if (u.family != 0) {
        if (placeWhole(u, order, inHalf(u.family)))
            return;
        if (free[size_t(u.family)] >= n) {
            fillIn(u, 0, order, inHalf(u.family));
            return;
        }
        if (placeWhole(u, order, anywhere))
            return;
        fillIn(u, fillIn(u, 0, order, inHalf(u.family)), order, anywhere);
        return;
    }
    // A guest of neither family takes seats a family will not need.
    const bool spare1 = free[1] - demand[1] >= n, spare2 = free[2] - demand[2] >= n;
    const auto spare = [this, spare1, spare2](int si) {
        const int half = m_hall.sides[size_t(si)].half;
        return (half == 1 && spare1) || (half == 2 && spare2);
    };
    if ((spare1 || spare2) && placeWhole(u, order, spare))
        return;
    if (placeWhole(u, order, anywhere))
        return;
    fillIn(u, 0, order, anywhere);
}

void Engine::start()
{
    m_frontFirst.resize(m_sides.size());
    std::iota(m_frontFirst.begin(), m_frontFirst.end(), 0);
    m_backFirst = m_frontFirst;
    std::stable_sort(m_backFirst.begin(), m_backFirst.end(),
                     [this](int a, int b) { return m_hall.sides[size_t(a)].tier > m_hall.sides[size_t(b)].tier; });
    m_lastFirst.assign(m_frontFirst.rbegin(), m_frontFirst.rend());
    const std::vector<Unit> all = units();
    std::array<int, 3> demand{};
    for (const Unit &u : all)
        demand[size_t(u.family)] += int(u.members.size());
    for (const Unit &u : all)
        placeUnit(u, demand);
    recomputeTotal();
}

// ------------------------------------------------------------------ search

// Where guest g may go on side si: just before the first guest of a later
// relation (his place by rank), after each of his party, and at the end; on
// his own side every place.
std::vector<int> Engine::candidatePositions(int g, int si) const
{
    const std::vector<int> &m = m_sides[size_t(si)];
    std::vector<int> out;
    if (m_sideOf[size_t(g)] == si) {
        for (int k = 0; k < int(m.size()); ++k)
            out.push_back(k);
        return out;
    }
    const Guest &x = m_guests[size_t(g)];
    int byRank = int(m.size());
    for (int k = 0; k < int(m.size()); ++k) {
        const Guest &y = m_guests[size_t(m[size_t(k)])];
        if (byRank == int(m.size()) && y.order > x.order)
            byRank = k;
        if (x.party >= 0 && y.party == x.party)
            out.push_back(k + 1);
    }
    out.push_back(byRank);
    if (byRank != int(m.size()))
        out.push_back(int(m.size()));
    return out;
}

// The change of the cost if g moved to side si at pos (counted with g off
// his side); nothing changes.
double Engine::evalMove(int g, int si, int pos)
{
    const double before = m_total;
    const int from = m_sideOf[size_t(g)];
    const double costFrom = m_sideCost[size_t(from)], costTo = m_sideCost[size_t(si)];
    const int old = remove(g);
    place(g, si, pos);
    refreshSide(from);
    if (si != from)
        refreshSide(si);
    const double delta = m_total - before;
    remove(g);
    place(g, from, old);
    m_sideCost[size_t(from)] = costFrom;
    m_sideCost[size_t(si)] = costTo;
    m_total = before;
    return delta;
}

void Engine::swap(int g, int h)
{
    const int a = m_sideOf[size_t(g)], b = m_sideOf[size_t(h)];
    const int i = find(g), j = find(h);
    for (int grp : {m_guests[size_t(g)].party, m_guests[size_t(g)].relation}) {
        count(grp, a, -1);
        count(grp, b, 1);
    }
    for (int grp : {m_guests[size_t(h)].party, m_guests[size_t(h)].relation}) {
        count(grp, b, -1);
        count(grp, a, 1);
    }
    m_sides[size_t(a)][size_t(i)] = h;
    m_sides[size_t(b)][size_t(j)] = g;
    m_sideOf[size_t(g)] = b;
    m_sideOf[size_t(h)] = a;
    m_posOf[size_t(g)] = j;
    m_posOf[size_t(h)] = i;
    refreshSide(a);
    if (b != a)
        refreshSide(b);
}

// The change of the cost if g and h changed seats; nothing changes.
double Engine::evalSwap(int g, int h)
{
    const Guest &x = m_guests[size_t(g)], &y = m_guests[size_t(h)];
    const int a = m_sideOf[size_t(g)], b = m_sideOf[size_t(h)];
    if (x.party < 0 && y.party < 0) {
        // Without parties no one else's cost changes: no gaps to count.
        const int i = find(g), j = find(h);
        double d = guestCost(g, b, j) + guestCost(h, a, i) - guestCost(g, a, i) - guestCost(h, b, j);
        if (x.relation != y.relation)
            d += relationDelta(x.relation, a, b) + relationDelta(y.relation, b, a);
        return d;
    }
    const double before = m_total;
    const double costA = m_sideCost[size_t(a)], costB = m_sideCost[size_t(b)];
    swap(g, h);
    const double delta = m_total - before;
    swap(g, h);
    m_sideCost[size_t(a)] = costA;
    m_sideCost[size_t(b)] = costB;
    m_total = before;
    return delta;
}

// Two guests whose exchange changes nothing.
bool Engine::interchangeable(int g, int h) const
{
    const Guest &x = m_guests[size_t(g)], &y = m_guests[size_t(h)];
    return x.party < 0 && y.party < 0 && x.family == y.family && x.order == y.order && x.exit == y.exit
           && x.relation == y.relation;
}

// The best move or exchange of guest g that lowers the cost, made; false
// when there is none.
bool Engine::improveGuest(int g)
{
    double best = -Eps;
    int bestSide = -1, bestPos = -1, bestSwap = -1;
    const int from = m_sideOf[size_t(g)];
    for (int si = 0; si < int(m_sides.size()); ++si) {
        if (si != from && freeSeats(si) == 0)
            continue;
        for (int pos : candidatePositions(g, si)) {
            const double d = evalMove(g, si, pos);
            if (d < best) {
                best = d;
                bestSide = si;
                bestPos = pos;
            }
        }
    }
    for (int h = 0; h < int(m_guests.size()); ++h) {
        if (h == g || !m_guests[size_t(h)].movable || m_sideOf[size_t(h)] < 0 || interchangeable(g, h))
            continue;
        const double d = evalSwap(g, h);
        if (d < best) {
            best = d;
            bestSwap = h;
        }
    }
    if (bestSwap >= 0) {
        swap(g, bestSwap);
        return true;
    }
    if (bestSide < 0)
        return false;
    remove(g);
    place(g, bestSide, bestPos);
    refreshSide(from);
    refreshSide(bestSide);
    return true;
}

// Takes the members off their sides and seats them on `targets` (one side
// per member, in member order), each run on a side together at the place
// the first of them would take by rank. Returns where they were.
std::vector<Engine::Was> Engine::moveBlock(const std::vector<int> &members, const std::vector<int> &targets)
{
    std::vector<Was> was;
    for (int g : members)
        was.push_back({g, m_sideOf[size_t(g)], find(g)});
    for (int g : members)
        remove(g);
    int at = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i == 0 || targets[i] != targets[i - 1]) {
            const std::vector<int> c = candidatePositions(members[i], targets[i]);
            at = c.back() == int(m_sides[size_t(targets[i])].size()) && c.size() > 1 ? c[c.size() - 2] : c.back();
        }
        place(members[i], targets[i], at++);
    }
    for (const Was &w : was)
        refreshSide(w.side);
    for (int t : targets)
        refreshSide(t);
    return was;
}

// Puts the members back where moveBlock found them.
void Engine::restoreBlock(std::vector<Was> was)
{
    std::vector<int> touched;
    for (const Was &w : was) {
        touched.push_back(m_sideOf[size_t(w.g)]);
        remove(w.g);
    }
    // Lower places first, so each goes back exactly where it was.
    std::sort(was.begin(), was.end(),
              [](const Was &a, const Was &b) { return std::pair(a.side, a.pos) < std::pair(b.side, b.pos); });
    for (const Was &w : was) {
        place(w.g, w.side, w.pos);
        touched.push_back(w.side);
    }
    for (int si : touched)
        refreshSide(si);
}

double Engine::evalBlock(const std::vector<int> &members, const std::vector<int> &targets)
{
    const double before = m_total;
    const std::vector<Was> was = moveBlock(members, targets);
    const double delta = m_total - before;
    restoreBlock(was);
    m_total = before;
    return delta;
}

// The whole party to one side, or to both sides of one table, where there is
// room: the move one guest at a time cannot make when each step alone splits
// the party further.
bool Engine::improveParty(int party)
{
    std::vector<int> members;
    for (int g : m_partyMembers[size_t(party)])
        if (m_sideOf[size_t(g)] >= 0)
            members.push_back(g);
    const int n = int(members.size());
    if (n < 2)
        return false;
    const auto room = [&](int si) {
        const int here =
            int(std::count_if(members.begin(), members.end(), [&](int g) { return m_sideOf[size_t(g)] == si; }));
        return m_hall.seatMax - (int(m_sides[size_t(si)].size()) - here);
    };
    double best = -Eps;
    std::vector<int> bestTargets;
    const auto consider = [&](const std::vector<int> &targets) {
        const double d = evalBlock(members, targets);
        if (d < best) {
            best = d;
            bestTargets = targets;
        }
    };
    for (int si = 0; si < int(m_sides.size()); ++si) {
        const hall::Side &side = m_hall.sides[size_t(si)];
        const int other = m_hall.index(side.tier, side.table, 1 - side.rl);
        const int here = room(si);
        if (here >= n)
            consider(std::vector<int>(size_t(n), si));
        else if (here > 0 && here + room(other) >= n) {
            std::vector<int> targets(size_t(here), si);
            targets.resize(size_t(n), other);
            consider(targets);
        }
    }
    if (bestTargets.empty())
        return false;
    moveBlock(members, bestTargets);
    return true;
}

void Engine::search()
{
    for (int sweep = 0; sweep < MaxSweeps; ++sweep) {
        bool improved = false;
        for (int g = 0; g < int(m_guests.size()); ++g)
            if (m_guests[size_t(g)].movable && m_sideOf[size_t(g)] >= 0)
                improved = improveGuest(g) || improved;
        for (int p = 0; p < int(m_partyMembers.size()); ++p)
            improved = improveParty(p) || improved;
        if (!improved)
            break;
    }
}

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

} // namespace

Outcome seat(const rec::ReceptionSnapshot &s, Scope scope)
{
    Engine e(s, scope);
    e.start();
    const double startCost = e.recomputeTotal();
    e.search();
    Outcome o = e.outcome();
    o.startCost = startCost;
    o.cost = e.recomputeTotal();
    return o;
}

int halfOf(const rec::ReceptionSnapshot &s, int tier, int table, int rl)
{
    const hall::Hall h = hall::build(s);
    const int si = h.index(tier, table, rl);
    return si < 0 ? 0 : h.sides[size_t(si)].half;
}

void applySeats(rec::ReceptionSnapshot &s, const QList<rec::Seat> &seats)
{
    QHash<int, const rec::Seat *> byKjn;
    for (const rec::Seat &seat : seats)
        byKjn.insert(seat.kjnNo, &seat);
    for (rec::Attendee &a : s.attendees) {
        const rec::Seat *seat = byKjn.value(a.kjnNo, nullptr);
        if (!seat)
            continue;
        a.tblRow = seat->tblRow;
        a.tblCol = seat->tblCol;
        a.tblRl = seat->tblRl;
        a.sortNo = seat->sortNo;
    }
}

} // namespace autoseat
