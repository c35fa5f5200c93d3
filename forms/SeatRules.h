#pragma once
// Table assignment without widgets: which attendees a table slot shows, what
// a drop or an up/down move does to the seat fields, and what the update
// writes. The form keeps a Board and maps every change onto its three lists.
#include "store/Records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace seat {

constexpr int TextBytes = 30;     // title lines and name as the lists show them
constexpr int TableNameBytes = 6; // what the table-name box takes

// A loaded attendee as the lists show him: title lines and name cut to
// TextBytes, never splitting a character. Only his seat fields ever change
// afterwards.
rec::Attendee cutForList(rec::Attendee a);
// The seat list of a reception's attendees (given in attendee-number
// order), cut for the lists: ordered by tier, table, side and SORTNO, ties by
// attendee number.
QList<rec::Attendee> seatList(const QList<rec::Attendee> &attendees);

// The three lists of the form, by what they hold.
enum ListId { Menber = 0, Left = 1, Right = 2 };
constexpr int ListCount = 3;

// Tier count and tables per tier of the reception, each within 0..5.
struct Layout
{
    int tiers = 0;
    std::array<int, rec::MaxTiers> tables{}; // 0 for a tier above `tiers`

    int tablesOfTier(int t) const;
    bool contains(int row, int col) const;
};
Layout layoutOf(const rec::Reception &r);

// The working state: the seat list in load order, the slot on show and the
// attendee numbers of the three lists, top to bottom.
struct Board
{
    QList<rec::Attendee> seats;
    QHash<int, qsizetype> index; // attendee number -> place in `seats`
    int row = 0;                 // slot on show, 1-based; 0 = none
    int col = 0;
    std::array<QList<int>, ListCount> lists;

    const rec::Attendee *find(int kjnNo) const;
    rec::Attendee *find(int kjnNo);
    bool hasSlot() const { return row > 0 && col > 0; }
};

// A board over `seats` (load order kept), nothing on show.
Board makeBoard(QList<rec::Attendee> seats);

// Shows slot (row, col): the unassigned list gets every unseated attendee in
// seat-list order, the sides the attendees of that slot ordered by SORTNO.
void showSlot(Board &b, int row, int col);

// Drop of the rows at `selected` (positions in the source list, any order)
// onto `target`: they go to its end in source order, then the target and the
// source are renumbered. False, and nothing changes, when the lists are the
// same or a side is the target while no slot is on show.
bool drop(Board &b, ListId target, ListId source, QList<int> selected);

// Rule of a renumbering: unassigned rows get a zero seat; side rows the slot
// on show, their side and SORTNO = position + 1.
void renumber(Board &b, ListId list);

// Moves the row at `position` of a side one place up (delta -1) or down (+1)
// and exchanges the SORTNO of the two attendees. Returns the row's new
// position, or -1 when it cannot move (no row, first row up, last row down).
int moveInSide(Board &b, ListId side, int position, int delta);

// The table index after the tier changed: the one selected before, or the
// last table of the new tier when it has fewer.
int tableIndexAfterTierChange(int remembered, int tablesOfNewTier);

// Table names by tier and table (both 1..5 as index + 1), as typed.
using NameGrid = std::array<std::array<QString, rec::MaxTables>, rec::MaxTiers>;
NameGrid nameGrid(const QList<rec::TableName> &stored);

// What the update stores: trimmed, non-blank names of the slots in the
// layout; the seat of every attendee, in seat-list order.
QList<rec::TableName> namesToStore(const NameGrid &names, const Layout &layout);
QList<rec::Seat> seatsToStore(const QList<rec::Attendee> &seats);

// Items of the tier and table combos: "1 段" .. / "1 列" ..
QStringList tierItems(int tiers);
QStringList tableItems(int tables);
// How many attendees sit at table slot (row, col).
int seatedAt(const Board &b, int row, int col);
// The table combo's items for a tier, so tables can be told apart: number,
// name (when it has one) and the attendees seated there ("2 列　松（6名）").
QStringList tableItems(const Layout &layout, const NameGrid &names, const Board &b, int tier);

// Column widths of a list of usable width w: name half, each title a
// quarter, the attendee number hidden.
std::array<int, 4> columnWidths(int w);

} // namespace seat
