// The local search: moves, exchanges and whole parties, while the cost falls.
#include "chart/AutoSeatEngine.h"

#include <algorithm>

namespace autoseat::engine {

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

} // namespace autoseat::engine
