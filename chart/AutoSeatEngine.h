#pragma once
// The engine of automatic seating: the cost of a seating kept per table side
// and per party or relation, the rule-based start and the local search.
// Internal to chart/ (AutoSeat.cpp is its one user).
#include "chart/AutoSeat.h"
#include "chart/AutoSeatHall.h"

#include <array>
#include <vector>

namespace autoseat::engine {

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
inline double rankWeight(double order)
{
    constexpr double Parents = 10;
    return order >= Parents ? -1 : 11 - order;
}

inline int ceilDiv(int a, int b) { return b <= 0 ? 1 : (a + b - 1) / b; }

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

} // namespace autoseat::engine
