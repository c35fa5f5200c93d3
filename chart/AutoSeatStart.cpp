// The rule-based start: guests in relation order take the best free seats of their half.
#include "chart/AutoSeatEngine.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace autoseat::engine {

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

} // namespace autoseat::engine
