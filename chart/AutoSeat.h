#pragma once
// Automatic seating by the customs of a Japanese reception, and the check of
// a seating (割付チェック), as plain functions over a reception held in
// memory. The seating editor, kivora-tool seat and the tests share them; they
// read nothing from the database and open no window.
//
// Words used here:
//   slot      a guest table: tier (1..sekiRow, 1 nearest the head table) and
//             table (1..tables of the tier);
//   side      one name block of a slot: 0 left, 1 right (TBLRL), holding up to
//             SEATMAX guests (Reception::seatMax);
//   the hall's halves: facing the head table (the page's top), 新郎側 guests
//             sit on the left, 新婦側 on the right; MUKO swaps them. A table
//             whose two cells straddle the centre line (cells 10 and 11 of
//             the 20) has its left side in the left half and its right side in
//             the right half.
#include "store/Snapshot.h"

#include <QList>
#include <QString>

namespace autoseat {

enum class Scope {
    Unseated,    // seat only the guests without a seat; seated ones stay
    AllNotLocked // reseat every guest not locked (D_ATTR LOCKED)
};

struct Outcome
{
    // The seat of every attendee of the reception afterwards, in
    // attendee-number order (a guest left without a seat has tblRow 0).
    QList<rec::Seat> seats;
    // Guests the proposal could not seat because no seat was left, in
    // attendee-number order.
    QList<int> notSeated;
    // The cost of the rule-based start and of the result after the search
    // (lower is better; the same measure).
    double startCost = 0;
    double cost = 0;
};

// Proposes a seating. Hard rules: no side holds more than SEATMAX guests;
// locked guests keep their seat (or their lack of one); every guest in scope
// is seated when there are seats enough. Deterministic for the same input.
Outcome seat(const rec::ReceptionSnapshot &s, Scope scope);

// The snapshot with the given seats written into its attendees (guests not
// named keep theirs).
void applySeats(rec::ReceptionSnapshot &s, const QList<rec::Seat> &seats);

// One thing a seating does not meet, said in Japanese for the planner, with
// the guests it concerns (attendee numbers), e.g.
// "新郎友人グループ3（5名）は席数を超えるため2卓に分かれています".
struct Finding
{
    QString text;
    QList<int> guests;
};

// What the seating of `s` (by hand or proposed) does not meet, most important
// first: sides over capacity, guests not seated, guests on the other
// family's half, parties split, relations scattered, rank out of order,
// children and chairs far from the back.
QList<Finding> check(const rec::ReceptionSnapshot &s);

// The family whose half of the hall holds a table side: 1 新郎側, 2 新婦側
// (MUKO swaps them); 0 for a side outside the layout. A table on the centre
// line has its left side in the left half and its right side in the right.
int halfOf(const rec::ReceptionSnapshot &s, int tier, int table, int rl);

} // namespace autoseat
