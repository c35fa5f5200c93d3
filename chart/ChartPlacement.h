#pragma once
// Which guests a chart cannot place: seated outside the reception's layout,
// at a table without a stored position, or at tables whose positions
// overlap; and whether the names come out too small to read. Plain
// functions over a reception held in memory, so the print form and
// kivora-tool say the same before anything is printed.
#include "store/Snapshot.h"

#include <QList>
#include <QString>

#include <optional>

namespace chart {

// Names printed lower than this (page units, 0.1 mm) are not readable.
constexpr int MinNameHeight = 20;

// The heights (page units) a chart run drew its people's texts at, as the
// layout computed them before any clamping; empty where nothing of the kind
// was drawn. Zero and negative heights mean the text cannot be printed.
struct DrawnHeights
{
    std::optional<int> guestNames; // the guests' names at their tables
    std::optional<int> title;      // the families' names and the title
    std::optional<int> headNames;  // the names at the head table
};

enum class Misplaced {
    OutsideLayout, // tier, table or side outside the layout: left off the chart
    NoPosition,    // the table has no stored position (or one outside 1..19)
    Overlap,       // the table's position overlaps another table of its tier
};

struct MisplacedGuest
{
    rec::Attendee guest;
    QString tableName; // the name stored for the guest's table slot
    Misplaced why = Misplaced::OutsideLayout;
};

// Guests with a seat (tier and table not 0) that the chart cannot place, in
// attendee-number order. Unseated guests are never on a chart and not listed.
QList<MisplacedGuest> misplacedGuests(const rec::Reception &r, const QList<rec::Attendee> &attendees,
                                      const QList<rec::TableName> &names, const QList<rec::TablePosition> &positions);
// The same for a whole reception.
QList<MisplacedGuest> misplacedGuests(const rec::ReceptionSnapshot &s);

// What the chart leaves out, for the user: "次の出席者は印刷されません：",
// then per table (and reason) a line naming it and the reason and a line of
// its guests' names, at most maxNames names in all (the rest counted); then a
// line for each kind of text drawn below MinNameHeight (at or below zero: not
// printed at all). Empty when all is well.
QString notPrintedText(const QList<MisplacedGuest> &guests, const DrawnHeights &heights, int maxNames = -1);

} // namespace chart
