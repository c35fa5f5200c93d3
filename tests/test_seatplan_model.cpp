// The seating editor's model on its own: guests moved, reordered and
// unseated, tables moved and named, a proposed seating, the state as loaded,
// and undo / redo back to it.
#include "forms/SeatPlanModel.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <functional>

using seatplan::Model;
using seatplan::SideRef;

namespace {

// Builds one guest record with only the seat fields the tests look at: attendee number, tier,
// table, side (0 is left and 1 is right, as the side queries below use them) and SORTNO. The name
// is made from the number so that each guest has its own.
rec::Attendee at(int kjn, int row, int col, int rl, int sort)
{
    rec::Attendee a;
    a.kjnNo = kjn;
    a.tblRow = row;
    a.tblCol = col;
    a.tblRl = rl;
    a.sortNo = sort;
    a.name = QStringLiteral("出席者%1").arg(kjn);
    return a;
}

// One tier of two tables (positions 6 and 14 stored), SEATMAX 3: guests 1,
// 2, 3 on the left of table 1 (SORTNO 1..3), guest 4 on its right with
// SORTNO 5 (a gap, as older data has), guests 5 and 6 not seated.
rec::ReceptionSnapshot small()
{
    rec::ReceptionSnapshot s;
    s.reception.kanriNo = 1;
    s.reception.sekiRow = 1;
    // Only the first entry is non-zero, so the layout has two tables in tier 1 and none anywhere
    // else.
    s.reception.sekiCol = {2, 0, 0, 0, 0};
    s.reception.seatMax = 3;
    s.attendees = {at(1, 1, 1, 0, 1), at(2, 1, 1, 0, 2), at(3, 1, 1, 0, 3),
                   at(4, 1, 1, 1, 5), at(5, 0, 0, 0, 0), at(6, 0, 0, 0, 0)};
    // Each entry is tier, table, cell. Two cells are stored here, so load() does not have to place
    // either table itself.
    s.positions = {{1, 1, 6}, {1, 2, 14}};
    s.tableNames = {{1, 1, QStringLiteral("松")}};
    return s;
}

// Every seat as "kjn:row/col/rl/sort".
QString seats(const Model &m)
{
    QStringList out;
    // The text follows the snapshot's record order, which stays the order given in small(). An
    // expected string can therefore be matched position by position.
    for (const rec::Attendee &a : m.snapshot().attendees)
        out << QStringLiteral("%1:%2/%3/%4/%5").arg(a.kjnNo).arg(a.tblRow).arg(a.tblCol).arg(a.tblRl).arg(a.sortNo);
    return out.join(QLatin1Char(' '));
}

// Seats, names, positions and the seating options together.
QString whole(const Model &m)
{
    QStringList out{seats(m)};
    // seatMax and muko are printed together with the seats, so undo and redo checks also cover the
    // seating options.
    out << QStringLiteral("S%1 M%2").arg(m.snapshot().reception.seatMax).arg(m.snapshot().reception.muko);
    for (const rec::TableName &n : m.snapshot().tableNames)
        out << QStringLiteral("N%1/%2=%3").arg(n.tblRow).arg(n.tblCol).arg(n.tblNm);
    for (const rec::TablePosition &p : m.snapshot().positions)
        out << QStringLiteral("P%1/%2=%3").arg(p.tblRow).arg(p.tblCol).arg(p.tblPos);
    return out.join(QLatin1Char(' '));
}

QString numbers(const QList<int> &l)
{
    QStringList out;
    for (int k : l)
        out << QString::number(k);
    return out.join(QLatin1Char(','));
}

} // namespace

TEST(SeatPlanModel, GuestMovesKeepEachTouchedSideNumberedFromOne)
{
    struct Case
    {
        const char *what;
        // The operation reports whether it recorded a step. The same flag is then checked against
        // canUndo().
        std::function<bool(Model &)> op;
        bool changed;
        const char *left1, *right1, *right2;
        const char *seats;
    } cases[] = {
        {"two from the list go between the first and second name",
         [](Model &m) {
             // Inserting at place 1 puts 6 and 5, in the order given, before guest 2. The left
             // side is then renumbered 1..5. The right side is not touched, so guest 4 keeps its
             // old SORTNO of 5.
             return m.moveGuests({6, 5}, {1, 1, 0}, 1);
         },
         true, "1,6,5,2,3", "4", "", "1:1/1/0/1 2:1/1/0/4 3:1/1/0/5 4:1/1/1/5 5:1/1/0/3 6:1/1/0/2"},
        {"a name moved down within its side lands before the place given",
         [](Model &m) {
             // The place counts in the side as it was before the move. Place 3 of [1,2,3] is the
             // end, so guest 1 goes last and the side reads 2,3,1.
             return m.moveGuests({1}, {1, 1, 0}, 3);
         },
         true, "2,3,1", "4", "", "1:1/1/0/3 2:1/1/0/1 3:1/1/0/2 4:1/1/1/5 5:0/0/0/0 6:0/0/0/0"},
        {"a name moved to the top",
         [](Model &m) {
             return m.moveGuests({3}, {1, 1, 0}, 0);
         },
         true, "3,1,2", "4", "", "1:1/1/0/2 2:1/1/0/3 3:1/1/0/1 4:1/1/1/5 5:0/0/0/0 6:0/0/0/0"},
        {"to another table: the side left behind closes up",
         [](Model &m) {
             // The left side closes up: guest 3 goes from SORTNO 3 to 2. Guest 2 opens table 2's
             // right side with SORTNO 1.
             return m.moveGuests({2}, {1, 2, 1}, 0);
         },
         true, "1,3", "4", "2", "1:1/1/0/1 2:1/2/1/1 3:1/1/0/2 4:1/1/1/5 5:0/0/0/0 6:0/0/0/0"},
        {"a place past the end appends, and the side is numbered again",
         [](Model &m) {
             // Because guest 5 joins the right side, that side is renumbered, and guest 4's old
             // gap value 5 becomes 1.
             return m.moveGuests({5}, {1, 1, 1}, 99);
         },
         true, "1,2,3", "4,5", "", "1:1/1/0/1 2:1/1/0/2 3:1/1/0/3 4:1/1/1/1 5:1/1/1/2 6:0/0/0/0"},
        {"names of two sides to a third, in the order given",
         [](Model &m) {
             // The selection order wins over the guests' old places: 4 takes SORTNO 1 and 1 takes
             // 2. Both sides they leave are emptied or closed up.
             return m.moveGuests({4, 1}, {1, 2, 0}, 0);
         },
         true, "2,3", "", "", "1:1/2/0/2 2:1/1/0/1 3:1/1/0/2 4:1/2/0/1 5:0/0/0/0 6:0/0/0/0"},
        {"unseated: both sides close up",
         [](Model &m) {
             return m.unseat({1, 4});
         },
         true, "2,3", "", "", "1:0/0/0/0 2:1/1/0/1 3:1/1/0/2 4:0/0/0/0 5:0/0/0/0 6:0/0/0/0"},
        {"a name dropped where it is changes nothing",
         [](Model &m) {
             // Guest 2 already sits at place 1 of this side. The call returns false and records no
             // undo step.
             return m.moveGuests({2}, {1, 1, 0}, 1);
         },
         false, "1,2,3", "4", "", "1:1/1/0/1 2:1/1/0/2 3:1/1/0/3 4:1/1/1/5 5:0/0/0/0 6:0/0/0/0"},
        {"a table outside the layout is refused",
         [](Model &m) {
             // Tier 1 has only two tables, so table 3 is rejected without touching any seat.
             return m.moveGuests({5}, {1, 3, 0}, 0);
         },
         false, "1,2,3", "4", "", "1:1/1/0/1 2:1/1/0/2 3:1/1/0/3 4:1/1/1/5 5:0/0/0/0 6:0/0/0/0"},
        {"an unknown guest is no move",
         [](Model &m) {
             return m.moveGuests({77}, {1, 1, 0}, 0);
         },
         false, "1,2,3", "4", "", "1:1/1/0/1 2:1/1/0/2 3:1/1/0/3 4:1/1/1/5 5:0/0/0/0 6:0/0/0/0"},
        {"unseating a guest without a seat changes nothing", [](Model &m) { return m.unseat({5}); }, false, "1,2,3",
         "4", "", "1:1/1/0/1 2:1/1/0/2 3:1/1/0/3 4:1/1/1/5 5:0/0/0/0 6:0/0/0/0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Model m;
        m.load(small());
        EXPECT_EQ(c.op(m), c.changed);
        // A refused or empty operation must leave no undo step behind.
        EXPECT_EQ(m.canUndo(), c.changed);
        EXPECT_EQ(numbers(m.side({1, 1, 0})), QString::fromUtf8(c.left1));
        EXPECT_EQ(numbers(m.side({1, 1, 1})), QString::fromUtf8(c.right1));
        EXPECT_EQ(numbers(m.side({1, 2, 1})), QString::fromUtf8(c.right2));
        EXPECT_EQ(seats(m), QString::fromUtf8(c.seats));
    }
}

TEST(SeatPlanModel, TablesMoveOnlyToFreeCellsBetweenTheirNeighbours)
{
    // Three tables without stored positions stand at 1, 10 and 19.
    struct Case
    {
        const char *what;
        int col, pos;
        bool taken;
        const char *positions;
    } cases[] = {
        {"the middle table two cells right", 2, 12, true, "1,12,19"},
        {"the middle table next to the first", 2, 3, true, "1,3,19"},
        {"onto the first table's right half", 2, 2, false, "1,10,19"},
        {"past its neighbour: tables keep their order", 1, 12, false, "1,10,19"},
        {"onto the last table", 2, 18, false, "1,10,19"},
        {"beyond the last cell", 3, 20, false, "1,10,19"},
        {"where it stands", 2, 10, false, "1,10,19"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec::ReceptionSnapshot s = small();
        // Three tables and no stored cells, so every table falls back to its default cell.
        s.reception.sekiCol = {3, 0, 0, 0, 0};
        s.positions.clear();
        Model m;
        m.load(s);
        // The last argument is a cell. The cases show that a table covers its cell and the next
        // one: moving to 2 would overlap the first table, and moving to 18 would overlap the table
        // at 19.
        EXPECT_EQ(m.moveTable(1, c.col, c.pos), c.taken);
        EXPECT_EQ(numbers({m.tablePosition(1, 1), m.tablePosition(1, 2), m.tablePosition(1, 3)}),
                  QString::fromUtf8(c.positions));
    }
}

TEST(SeatPlanModel, LoadGivesEveryTableAPlaceAndKeepsNamesOfTheLayoutTrimmed)
{
    rec::ReceptionSnapshot s = small();
    s.reception.sekiRow = 2;
    s.reception.sekiCol = {2, 3, 0, 0, 0};
    // Table 1 of tier 1 stored where table 2's default is: brought apart.
    s.positions = {{1, 1, 14}, {2, 2, 5}};
    // The padded name is trimmed. Table 4 of tier 2 lies outside the three-table tier and a blank
    // name counts as none, so only one name is left. The name from small() is gone because this
    // list replaces it.
    s.tableNames = {{1, 2, QStringLiteral(" 竹 ")}, {2, 4, QStringLiteral("外")}, {2, 1, QStringLiteral("  ")}};
    Model m;
    m.load(s);
    EXPECT_EQ(whole(m), QStringLiteral("1:1/1/0/1 2:1/1/0/2 3:1/1/0/3 4:1/1/1/5 5:0/0/0/0 6:0/0/0/0 S3 M0 N1/2=竹 "
                                       "P1/1=14 P1/2=16 P2/1=1 P2/2=5 P2/3=19"));
    EXPECT_TRUE(m.isSaved());
    EXPECT_FALSE(m.canUndo());
    // Only guests without a tier and table are listed, in attendee-number order.
    EXPECT_EQ(numbers(m.unseated()), QStringLiteral("5,6"));
}

TEST(SeatPlanModel, TableNamesAreTrimmedAndCutToSixBytes)
{
    struct Case
    {
        const char *what, *typed;
        bool changed;
        const char *names;
    } cases[] = {
        {"a new name", "竹", true, "1/1=松 1/2=竹"},
        {"blanks around it go", "　梅 ", true, "1/1=松 1/2=　梅"},
        {"cut at six bytes", "鶴亀松竹", true, "1/1=松 1/2=鶴亀松"},
        {"blank removes nothing that is not there", "  ", false, "1/1=松"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Model m;
        m.load(small());
        EXPECT_EQ(m.renameTable(1, 2, QString::fromUtf8(c.typed)), c.changed);
        QStringList names;
        for (const rec::TableName &n : m.namesToStore())
            names << QStringLiteral("%1/%2=%3").arg(n.tblRow).arg(n.tblCol).arg(n.tblNm);
        EXPECT_EQ(names.join(QLatin1Char(' ')), QString::fromUtf8(c.names));
    }
    Model m;
    m.load(small());
    // An empty name clears the stored one. That counts as a change, and it leaves nothing to
    // store.
    EXPECT_TRUE(m.renameTable(1, 1, QString()));
    EXPECT_TRUE(m.namesToStore().isEmpty());
    // Tier 2 does not exist in this layout, so renaming one of its tables is refused.
    EXPECT_FALSE(m.renameTable(2, 1, QStringLiteral("外")));
}

TEST(SeatPlanModel, NeighbourSidesRunAlongTheTier)
{
    Model m;
    m.load(small());
    struct Case
    {
        SideRef from;
        int dir;
        SideRef to;
    } cases[] = {
        {{1, 1, 0}, 1, {1, 1, 1}}, {{1, 1, 1}, 1, {1, 2, 0}}, {{1, 2, 0}, -1, {1, 1, 1}},
        {{1, 1, 0}, -1, {}},       {{1, 2, 1}, 1, {}},        {{1, 3, 0}, 1, {}},
    };
    for (const Case &c : cases) {
        const SideRef got = m.neighbour(c.from, c.dir);
        EXPECT_TRUE(got == c.to) << c.from.col << "/" << c.from.rl << " " << c.dir << " -> " << got.row << "/"
                                 << got.col << "/" << got.rl;
    }
}

TEST(SeatPlanModel, HeadCountAgainstSeatsOnEitherSide)
{
    Model m;
    m.load(small());
    // The capacity is per table: two sides of seatMax 3 each give 6.
    EXPECT_EQ(m.capacity(), 6);
    EXPECT_EQ(m.seatedAt(1, 1), 4);
    EXPECT_FALSE(m.overCapacity(1, 1));
    // Four on one side is over although the table has six seats.
    ASSERT_TRUE(m.moveGuests({4}, {1, 1, 0}, 3));
    EXPECT_EQ(m.seatedAt(1, 1), 4);
    EXPECT_TRUE(m.overCapacity(1, 1));
    EXPECT_FALSE(m.overCapacity(1, 2));
    // More seats per side take it back under; values out of range or the same are no step.
    for (int refused : {0, -1, Model::MaxSeatsPerSide + 1, 3})
        EXPECT_FALSE(m.setSeatMax(refused)) << refused;
    ASSERT_TRUE(m.setSeatMax(4));
    EXPECT_EQ(m.capacity(), 8);
    EXPECT_FALSE(m.overCapacity(1, 1));
    EXPECT_EQ(m.toStore().seatMax, 4);
}

TEST(SeatPlanModel, UndoGoesBackStepByStepToTheLoadedStateAndRedoReturns)
{
    Model m;
    m.load(small());
    // states[0] is the loaded state, and each step below adds the state it leaves.
    QStringList states{whole(m)};
    const std::function<bool(Model &)> steps[] = {
        [](Model &x) {
            return x.moveGuests({5, 6}, {1, 2, 0}, 0);
        },
        [](Model &x) {
            return x.moveGuests({3}, {1, 1, 0}, 0);
        },
        [](Model &x) { return x.moveTable(1, 2, 16); },
        [](Model &x) { return x.renameTable(1, 2, QStringLiteral("竹")); },
        [](Model &x) { return x.unseat({4}); },
        [](Model &x) { return x.setSeatMax(5); },
        [](Model &x) { return x.setSidesSwapped(true); },
        // A proposed seating is one step, however many guests it moves.
        [](Model &x) {
            // Several guests are moved and guest 5 is unseated, yet the call leaves a single undo
            // entry.
            return x.applySeats({{1, 1, 2, 1, 1}, {2, 1, 2, 1, 2}, {4, 1, 1, 1, 1}, {5, 0, 0, 0, 0}});
        },
    };
    for (const auto &step : steps) {
        ASSERT_TRUE(step(m));
        EXPECT_FALSE(m.isSaved());
        states << whole(m);
    }
    EXPECT_FALSE(m.canRedo());
    // The walk starts at size-2 because the last entry is the current state. Each undo must reach
    // the entry before it.
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        ASSERT_TRUE(m.undo());
        EXPECT_EQ(whole(m), states[i]) << "after undoing to step " << i;
    }
    EXPECT_FALSE(m.canUndo());
    EXPECT_FALSE(m.undo());
    // Undoing every step leads back to the loaded state, and the loaded state counts as saved.
    EXPECT_TRUE(m.isSaved());
    for (qsizetype i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(m.redo());
        EXPECT_EQ(whole(m), states[i]) << "after redoing step " << i;
    }
    EXPECT_FALSE(m.redo());

    // A new change after undoing drops what could have been redone.
    m.undo();
    m.undo();
    // Two undos left the model at states[size-3]. This new move then throws away both steps that
    // could have been redone.
    ASSERT_TRUE(m.moveGuests({6}, {1, 1, 1}, 0));
    EXPECT_FALSE(m.canRedo());
    m.undo();
    // Undoing the new move goes back exactly to where the two undos had left the model.
    EXPECT_EQ(whole(m), states[states.size() - 3]);

    // Saved is what was stored last, not what was loaded.
    m.markSaved();
    EXPECT_TRUE(m.isSaved());
    m.undo();
    EXPECT_FALSE(m.isSaved());
    m.redo();
    // Redo comes back to the marked state, so the model counts as saved again.
    EXPECT_TRUE(m.isSaved());
}
