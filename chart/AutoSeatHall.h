#pragma once
// The hall and the guests as automatic seating and the seating check see
// them: every table side of the layout with its half and its rank, and what
// each guest's attributes say about where he should sit. Shared by
// AutoSeat.cpp and SeatCheck.cpp only.
#include "store/Snapshot.h"

#include <QString>

#include <array>
#include <tuple>
#include <vector>

namespace autoseat::hall {

struct Side
{
    int tier = 0, table = 0, rl = 0;
    int tableIndex = 0; // index of the table in Hall::sides order of first appearance
    int half = 1;       // the family whose half holds the side: 1 新郎, 2 新婦
    int tableDist = 0;  // cells between the table's middle and the centre line
    int sideDist = 0;   // half-cells between the side's cell and the centre line

    // Rank of a seat k (0-based order within the side) against another
    // side's seat: tier, then the table's nearness to the centre line, then
    // the order within the side; the side nearer the centre breaks a tie.
    std::tuple<int, int, int, int, int, int> seatKey(int k) const { return {tier, tableDist, k, sideDist, table, rl}; }
};

struct Hall
{
    std::vector<Side> sides; // best side first (tier, nearness, side)
    int tables = 0;
    int seatMax = 0;
    int lastTier = 0;
    // Index into sides of a seat's side; -1 outside the layout.
    int index(int tier, int table, int rl) const;
    std::array<int, rec::MaxTiers * rec::MaxTables * 2> byPlace{};
};

Hall build(const rec::ReceptionSnapshot &s);

// Relation order of a guest: 主賓 1 … 両親 10; a guest whose relation is not
// set ranks between 後輩 and 親族, where guests without a title usually sit.
double relationOrder(int kankei);
// Children (小学生, 幼児, 乳児) and chairs (車椅子, ベビーチェア) sit near the exit.
bool nearExit(const rec::GuestAttributes &a);

// "新郎友人": the side word without 側 and the relation word; either is left
// out when not set.
QString groupWord(int side, int kankei);
// "新郎友人グループ3": a party named after its first guest.
QString partyWord(const rec::GuestAttributes &first);
// Up to three names joined with "、", then "ほか2名".
QString names(const QList<int> &kjnNos, const rec::ReceptionSnapshot &s);

} // namespace autoseat::hall
