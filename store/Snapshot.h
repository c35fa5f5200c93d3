#pragma once
// A reception held in memory: everything a chart or a list is drawn from,
// read at one moment. The chart run, the attendee list and kivora-tool take
// this value and never read the database themselves, so a form can also draw
// seating it has not saved yet.
#include "store/Records.h"

#include <QList>

#include <optional>

namespace rec {

struct ReceptionSnapshot
{
    Reception reception;                // the D_HED row with its print options
    QList<Attendee> attendees;          // with their seats, in attendee-number order
    QList<TableName> tableNames;        // in the order the database gives them
    QList<TablePosition> positions;     // by tier and table
    std::optional<HeadTable> headTable; // none when the reception has no D_HINA row
    // The stored attribute rows in attendee-number order; a guest without
    // one has every default (attributesOf). SEATMAX and MUKO are in reception.
    QList<GuestAttributes> attributes;

    GuestAttributes attributesOf(int kjnNo) const;
};

// Reads reception n with all its rows from the shared connection, in one read
// transaction (inside the caller's write sequence when one is open), so the
// parts belong together. nullopt when there is no such reception. Throws
// DbError when a read fails.
std::optional<ReceptionSnapshot> loadSnapshot(int kanriNo);

} // namespace rec
