/*
 * Thin entry points over the seating engine and the hall model. seat runs one Engine through start
 * and then search, and reports its cost before and after the search; halfOf and applySeats read
 * the hall layout or write seats into the snapshot.
 */
#include "chart/AutoSeat.h"

#include "chart/AutoSeatEngine.h"

#include <QHash>

namespace autoseat {

Outcome seat(const rec::ReceptionSnapshot &s, Scope scope)
{
    engine::Engine e(s, scope);
    e.start();
    // Taken after the rule-based start but before the search. Both costs come from recomputeTotal,
    // so they are directly comparable.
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
    // A side that the hall's index does not find (index below 0) counts as outside the layout and
    // gives 0.
    return si < 0 ? 0 : h.sides[size_t(si)].half;
}

void applySeats(rec::ReceptionSnapshot &s, const QList<rec::Seat> &seats)
{
    // If two seats name the same attendee, the later one wins. The pointers refer into the const
    // list passed in, which outlives this function.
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
