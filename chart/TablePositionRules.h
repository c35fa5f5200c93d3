#pragma once
// The cell rules of the table position form as plain functions over the 20
// cells of one tier. A table covers two neighbouring cells; its position
// (TBLPOS) is the cell of its left half, 1..19. Cell numbers are 1-based
// everywhere; the array is indexed by cell - 1.
#include "store/Records.h"

#include <QList>

#include <array>

namespace tblpos {

constexpr int CellCount = 20;
using rec::MaxTables;

enum State : int { Empty = 0, LeftHalf = 1, RightHalf = 2 };
using Cells = std::array<int, CellCount>;

// TBLPOS of table `table` (1-based) in a tier of `tables` tables, for a slot
// without a stored position; 0 when either number is outside 1..5.
int defaultPosition(int tables, int table);
QList<int> defaultPositions(int tables);

// State of cell n (1..20); Empty outside the row.
int state(const Cells &cells, int n);

// The cells of a tier whose tables stand at `positions` (each 1..19, disjoint).
Cells cellsOf(const QList<int> &positions);

// Cell under the left half of the dragged table once it is dropped on
// `target`: the target for a left-half source, the cell before it for a
// right-half source; 0 when the source is empty or either is not a cell.
int landingCell(const Cells &cells, int source, int target);

// Whether a table dragged from cell `source` may be dropped on cell `target`.
// source 0 stands for a drag that did not start at one of the cells.
bool acceptDrop(const Cells &cells, int source, int target);

// Moves the dragged table. Does nothing (returns false) for a drop on its own
// cell, from an empty cell, or one the drag-over rules refuse.
bool drop(Cells &cells, int source, int target);

// Positions of the tables from left to right: the renumbering after a drop.
QList<int> positionsOf(const Cells &cells);

// Stored positions made showable. `stored` holds the position of tables
// 1..n in table order (missing slots already given their default).
//
// The rule: tables keep their order, so table 1 stays the leftmost and its
// attendees stay at the leftmost table. Each value is clamped into 1..19;
// then, from the left, a table that overlaps its left neighbour or stands left
// of it moves right to the cell just past it; then, from the right, a table
// that went beyond 19 moves back to 19 and each table that now overlaps its
// right neighbour moves left just before it. A tier has at most five tables
// and ten fit into the twenty cells, so this always ends with every table
// apart. Positions that are apart and in order come back unchanged.
QList<int> bringApart(const QList<int> &stored);

// Positions of the tables of tier `tier` (1..5) as the forms show them: the
// stored position of each table (`stored` may hold any tiers), its default
// where none is stored, then brought apart. Empty for a tier without tables.
QList<int> shownPositions(const rec::Reception &r, const QList<rec::TablePosition> &stored, int tier);

// Keyboard move of the table whose left half is at `left`: the nearest
// position in `direction` (-1 left, +1 right) that a drag of its left half
// would be accepted at, jumping over other tables; 0 when there is none.
int keyMoveTarget(const Cells &cells, int left, int direction);

// Left half of the table next to the one at `left` in `direction` (-1, +1),
// or of the leftmost (direction +1) / rightmost (-1) table when `left` is 0;
// 0 when there is none.
int neighbourTable(const Cells &cells, int left, int direction);

} // namespace tblpos
