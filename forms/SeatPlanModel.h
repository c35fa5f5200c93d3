#pragma once
// The seating editor's working state without widgets: a reception held in
// memory whose seats, table names and table positions change by the
// operations below, each one step of an undo history that reaches back to
// the state as loaded. Every side an operation touches is numbered 1..n
// again; sides it does not touch keep their stored numbers.
#include "forms/SeatRules.h"
#include "store/Snapshot.h"

#include <QHash>
#include <QList>
#include <QString>

namespace seatplan {

// One side of one table.
struct SideRef
{
    int row = 0;
    int col = 0;
    int rl = 0; // 0 left, 1 right

    bool operator==(const SideRef &) const = default;
};

// The parts of a reception the editor changes.
struct Plan
{
    QList<rec::Attendee> attendees; // attendee-number order, as loaded
    QList<rec::TableName> tableNames;
    QList<rec::TablePosition> positions; // every table of the layout
    int seatMax = 4;                     // seats per table side
    int muko = 0;                        // 1: the families' halves swapped

    bool sameAs(const Plan &other) const;
};

class Model
{
public:
    // The reception as loaded: every table of the layout gets a position (its
    // stored one, else its default, brought apart as the table position form
    // shows them); names are kept trimmed for the slots of the layout.
    void load(rec::ReceptionSnapshot s);

    // The working state, as the chart draws it.
    const rec::ReceptionSnapshot &snapshot() const { return m_snap; }
    const seat::Layout &layout() const { return m_layout; }
    bool hasSide(const SideRef &s) const;

    const rec::Attendee *guest(int kjnNo) const;
    // The side a guest sits at; row 0 when he has no seat.
    SideRef seatOf(int kjnNo) const;
    // Guests of a side in seat order (SORTNO, ties by attendee number).
    QList<int> side(const SideRef &s) const;
    // Guests without a seat, in attendee-number order.
    QList<int> unseated() const;
    int seatedAt(int row, int col) const;
    // Seats of a table: SEATMAX on each side.
    int capacity() const;
    // More guests than seats on either side.
    bool overCapacity(int row, int col) const;
    int tablePosition(int row, int col) const; // 0 outside the layout
    // The side next to `s` along its tier, left to right (dir -1 / +1):
    // left side, right side, then the next table's left side; row 0 when
    // there is none.
    SideRef neighbour(const SideRef &s, int dir) const;
    // Whether moveTable(row, col, pos) would be taken.
    bool tableMoveAllowed(int row, int col, int pos) const;
    QString tableName(int row, int col) const;

    // Each operation is one step; false (and no step) when it changes nothing
    // or is not allowed.
    // Guests (in the order given) go to side `to`, before the guest at
    // `index` of that side as it is now (its end when index is past it).
    bool moveGuests(const QList<int> &kjnNos, const SideRef &to, int index);
    bool unseat(const QList<int> &kjnNos);
    // The table moves to TBLPOS `pos` of its tier: within 1..19, on free
    // cells, and between its neighbours (tables keep their order).
    bool moveTable(int row, int col, int pos);
    // Trimmed and cut to seat::TableNameBytes; blank removes the name.
    bool renameTable(int row, int col, const QString &name);
    // A proposed seating (every guest named gets his seat) as one step.
    bool applySeats(const QList<rec::Seat> &seats);
    // Seats per table side, within 1..MaxSeatsPerSide. Guests already seated
    // stay where they are, even on a side that is then over.
    bool setSeatMax(int seats);
    // The groom's family on the right half and the bride's on the left (婿養子).
    bool setSidesSwapped(bool swapped);
    static constexpr int MaxSeatsPerSide = rec::MaxSeatsPerSide;

    bool canUndo() const { return m_at > 0; }
    bool canRedo() const { return m_at + 1 < m_history.size(); }
    bool undo();
    bool redo();

    // What an update stores, and whether it has been stored.
    QList<rec::TableName> namesToStore() const { return m_snap.tableNames; }
    QList<rec::Seat> seatsToStore() const;
    QList<rec::TablePosition> positionsToStore() const { return m_snap.positions; }
    rec::SeatPlanRows toStore() const;
    bool isSaved() const;
    void markSaved();

private:
    Plan current() const;
    void show(const Plan &p);
    bool commit(const Plan &next);
    // Place of a guest in the attendee list (the same in every plan); -1: none.
    qsizetype indexOf(int kjnNo) const;
    void renumber(Plan &p, const SideRef &s, const QList<int> &order) const;

    rec::ReceptionSnapshot m_snap;
    seat::Layout m_layout;
    QHash<int, qsizetype> m_index; // attendee number -> place in attendees
    QList<Plan> m_history;         // [0] as loaded
    qsizetype m_at = 0;
    Plan m_saved;
};

} // namespace seatplan
