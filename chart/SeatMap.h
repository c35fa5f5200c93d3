#pragma once
// Where the chart run put each guest table, each side's name blocks and each
// guest, in page units (0.1 mm): what an editor showing the page needs to
// tell what lies under the mouse. DrawChart fills it when asked; asking for
// it changes nothing that is recorded.
#include "store/Records.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>

#include <array>

namespace chart {

// One side of a table: its name blocks, top to bottom.
struct SideMap
{
    int x1 = 0; // horizontal span of the blocks
    int x2 = 0;
    int firstTop = 0;    // top of the first block (where a first guest would go)
    int step = 0;        // from one block's top to the next
    int blockHeight = 0; // title lines and name
    QList<int> guests;   // attendee numbers, top to bottom
    // The rectangle of block i (0-based; i == guests.size() is the place
    // after the last one).
    QRect block(int i) const
    {
        return QRect(QPoint(x1, firstTop + i * step), QPoint(x2, firstTop + i * step + blockHeight));
    }
};

struct TableMap
{
    bool drawn = false; // false: the slot has no table on the page
    int pos = 0;        // TBLPOS it was drawn at
    QPoint centre;
    QRect rect; // the table's shape
    std::array<SideMap, 2> sides;
};

struct SeatMap
{
    int paperW = 0; // the page, for scaling
    int paperH = 0;
    std::array<std::array<TableMap, rec::MaxTables>, rec::MaxTiers> tables{};
    // Centre x of a table standing at TBLPOS p (index p - 1), for dragging
    // a table along its tier.
    std::array<int, 19> cellCentreX{};
    QHash<int, QRect> guests; // attendee number -> his block

    const TableMap &table(int row, int col) const { return tables[size_t(row - 1)][size_t(col - 1)]; }
    TableMap &table(int row, int col) { return tables[size_t(row - 1)][size_t(col - 1)]; }
};

} // namespace chart
