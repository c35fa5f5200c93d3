// Table assignment rules on their own: slot contents, drops, moves within a
// side, the table index on a tier change and what the update stores.
#include "forms/SeatRules.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// kjnNo, row, col, side, sortNo.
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

// Every record as "kjn:row/col/rl/sort", in seat-list order.
QStringList seats(const seat::Board &b)
{
    QStringList out;
    for (const rec::Attendee &r : b.seats)
        out << QStringLiteral("%1:%2/%3/%4/%5").arg(r.kjnNo).arg(r.tblRow).arg(r.tblCol).arg(r.tblRl).arg(r.sortNo);
    return out;
}

// The three lists as "M[..] L[..] R[..]" of attendee numbers.
QString lists(const seat::Board &b)
{
    QStringList parts;
    const char *tags[] = {"M", "L", "R"};
    for (int i = 0; i < seat::ListCount; ++i) {
        QStringList nos;
        for (int k : b.lists[size_t(i)])
            nos << QString::number(k);
        parts << QLatin1String(tags[i]) + QLatin1Char('[') + nos.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(SeatRules, ShowSlotSortsSidesAndListsUnseatedInSeatListOrder)
{
    // Seat-list order is the load order; the sides come out by SORTNO, the
    // exchange sort leaving equal numbers as it happens to meet them.
    seat::Board b = seat::makeBoard({at(9, 0, 0, 0, 0), at(1, 1, 2, 0, 7), at(2, 1, 2, 0, 3), at(3, 1, 2, 1, 2),
                                     at(4, 0, 0, 0, 0), at(5, 1, 2, 0, 3), at(6, 1, 2, 1, 1), at(7, 2, 1, 0, 1),
                                     at(8, 0, 2, 0, 1), at(10, 6, 1, 0, 1), at(11, 1, 2, 0, 1)});
    seat::showSlot(b, 1, 2);
    // 8 (tier 0, table 2) and 10 (tier 6) belong to no list at all.
    EXPECT_EQ(lists(b), QStringLiteral("M[9,4] L[11,5,2,1] R[6,3]"));
    seat::showSlot(b, 2, 1);
    EXPECT_EQ(lists(b), QStringLiteral("M[9,4] L[7] R[]"));
    // No slot: nothing on the sides, not even the unseated.
    seat::showSlot(b, 0, 0);
    EXPECT_EQ(lists(b), QStringLiteral("M[9,4] L[] R[]"));
    const QStringList before = seats(b);

    // A drop onto a side while no slot is on show is refused.
    EXPECT_FALSE(seat::drop(b, seat::Left, seat::Menber, {0}));
    EXPECT_EQ(seats(b), before);
}

TEST(SeatRules, Drops)
{
    // One case a row.
    // clang-format off
    struct Case {
        const char *what;
        int row, col;
        seat::ListId target, source;
        QList<int> selected;
        bool done;
        QString listsAfter;
        QStringList seatsAfter;
    } cases[] = {
        {"three unassigned rows onto a left side with two land as 3, 4, 5 in list order", 1, 1, seat::Left,
         seat::Menber, {3, 0, 2}, true, "M[4] L[1,2,3,5,6] R[7]",
         {"1:1/1/0/1", "2:1/1/0/2", "7:1/1/1/4", "3:1/1/0/3", "4:0/0/0/0", "5:1/1/0/4", "6:1/1/0/5"}},
        {"left to right renumbers both sides without gaps", 1, 1, seat::Right, seat::Left, {0}, true,
         "M[3,4,5,6] L[2] R[7,1]",
         {"1:1/1/1/2", "2:1/1/0/1", "7:1/1/1/1", "3:0/0/0/0", "4:0/0/0/0", "5:0/0/1/9", "6:0/0/0/0"}},
        {"onto the unassigned list every row of it gets a zero seat", 1, 1, seat::Menber, seat::Right, {0}, true,
         "M[3,4,5,6,7] L[1,2] R[]",
         {"1:1/1/0/1", "2:1/1/0/2", "7:0/0/0/0", "3:0/0/0/0", "4:0/0/0/0", "5:0/0/0/0", "6:0/0/0/0"}},
        {"onto the list the rows came from nothing changes", 1, 1, seat::Left, seat::Left, {0, 1}, false,
         "M[3,4,5,6] L[1,2] R[7]",
         {"1:1/1/0/1", "2:1/1/0/2", "7:1/1/1/4", "3:0/0/0/0", "4:0/0/0/0", "5:0/0/1/9", "6:0/0/0/0"}},
        {"nothing selected still renumbers both lists", 1, 1, seat::Right, seat::Menber, {}, true,
         "M[3,4,5,6] L[1,2] R[7]",
         {"1:1/1/0/1", "2:1/1/0/2", "7:1/1/1/1", "3:0/0/0/0", "4:0/0/0/0", "5:0/0/0/0", "6:0/0/0/0"}},
        {"at another slot the moved rows take that slot", 2, 3, seat::Right, seat::Menber, {1, 7, -1}, true,
         "M[3,5,6] L[] R[4]",
         {"1:1/1/0/1", "2:1/1/0/2", "7:1/1/1/4", "3:0/0/0/0", "4:2/3/1/1", "5:0/0/0/0", "6:0/0/0/0"}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // 5 is unseated (tier and table 0) but carries leftovers in the other fields.
        seat::Board b = seat::makeBoard({at(1, 1, 1, 0, 1), at(2, 1, 1, 0, 2), at(7, 1, 1, 1, 4), at(3, 0, 0, 0, 0),
                                         at(4, 0, 0, 0, 0), at(5, 0, 0, 1, 9), at(6, 0, 0, 0, 0)});
        seat::showSlot(b, c.row, c.col);
        EXPECT_EQ(seat::drop(b, c.target, c.source, c.selected), c.done);
        EXPECT_EQ(lists(b), c.listsAfter);
        EXPECT_EQ(seats(b), c.seatsAfter);
    }
}

TEST(SeatRules, UnassignedListReturnsToSeatListOrderAfterASwitch)
{
    seat::Board b = seat::makeBoard({at(1, 0, 0, 0, 0), at(2, 1, 1, 0, 1), at(3, 0, 0, 0, 0), at(4, 1, 1, 0, 2)});
    seat::showSlot(b, 1, 1);
    ASSERT_TRUE(seat::drop(b, seat::Menber, seat::Left, {1, 0}));
    EXPECT_EQ(lists(b), QStringLiteral("M[1,3,2,4] L[] R[]"));
    seat::showSlot(b, 1, 2);
    EXPECT_EQ(lists(b), QStringLiteral("M[1,2,3,4] L[] R[]"));
}

TEST(SeatRules, MovesWithinASide)
{
    struct Case
    {
        const char *what;
        QList<int> sorts; // SORTNO of attendees 1, 2, 3 on the left side
        int position, delta, result;
        QString order; // left side afterwards
        QList<int> sortsAfter;
    } cases[] = {
        {"up on the first row", {1, 2, 3}, 0, -1, -1, "M[] L[1,2,3] R[]", {1, 2, 3}},
        {"down on the last row", {1, 2, 3}, 2, +1, -1, "M[] L[1,2,3] R[]", {1, 2, 3}},
        {"no row", {1, 2, 3}, -1, +1, -1, "M[] L[1,2,3] R[]", {1, 2, 3}},
        {"up exchanges the numbers", {2, 5, 9}, 2, -1, 1, "M[] L[1,3,2] R[]", {2, 9, 5}},
        {"down exchanges the numbers", {2, 5, 9}, 0, +1, 1, "M[] L[2,1,3] R[]", {5, 2, 9}},
        // Equal numbers cannot carry the new order: the side is numbered afresh.
        {"down between equal numbers", {4, 4, 6}, 0, +1, 1, "M[] L[2,1,3] R[]", {2, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        seat::Board b =
            seat::makeBoard({at(1, 1, 1, 0, c.sorts[0]), at(2, 1, 1, 0, c.sorts[1]), at(3, 1, 1, 0, c.sorts[2])});
        seat::showSlot(b, 1, 1);
        EXPECT_EQ(seat::moveInSide(b, seat::Left, c.position, c.delta), c.result);
        EXPECT_EQ(lists(b), c.order);
        EXPECT_EQ(QList<int>({b.seats[0].sortNo, b.seats[1].sortNo, b.seats[2].sortNo}), c.sortsAfter);
        // The shown order and the stored numbers agree.
        seat::showSlot(b, 1, 1);
        EXPECT_EQ(lists(b), c.order);
    }
    // The unassigned list has no order of its own.
    seat::Board b = seat::makeBoard({at(1, 0, 0, 0, 0), at(2, 0, 0, 0, 0)});
    seat::showSlot(b, 1, 1);
    EXPECT_EQ(seat::moveInSide(b, seat::Menber, 1, -1), -1);
}

TEST(SeatRules, TableIndexOnATierChange)
{
    struct Case
    {
        int remembered, tables, expected;
    } cases[] = {
        {4, 3, 2},              // table 5 of 5, to a tier of 3: table 3
        {1, 4, 1},              // table 2, to a tier of 4: kept
        {2, 3, 2},              // the last table, to a tier of as many: kept
        {0, 1, 0},  {-1, 3, 0}, // nothing selected: the first table
        {2, 0, -1},             // a tier without tables
    };
    for (const Case &c : cases)
        EXPECT_EQ(seat::tableIndexAfterTierChange(c.remembered, c.tables), c.expected)
            << c.remembered << "/" << c.tables;
    EXPECT_EQ(seat::tierItems(3), QStringList({"1 段", "2 段", "3 段"}));
    EXPECT_EQ(seat::tableItems(2), QStringList({"1 列", "2 列"}));
    EXPECT_TRUE(seat::tableItems(0).isEmpty());
}

TEST(SeatRules, WhatTheUpdateStores)
{
    rec::Reception r;
    r.sekiRow = 2;
    r.sekiCol = {3, 1, 5, 5, 5}; // tiers 3..5 are leftovers
    const seat::Layout layout = seat::layoutOf(r);
    EXPECT_EQ(layout.tiers, 2);
    EXPECT_EQ(layout.tablesOfTier(1), 3);
    EXPECT_EQ(layout.tablesOfTier(3), 0);
    EXPECT_TRUE(layout.contains(2, 1));
    EXPECT_FALSE(layout.contains(2, 2));
    EXPECT_FALSE(layout.contains(0, 1));

    r.sekiRow = 9;
    r.sekiCol = {7, -1, 2, 0, 1};
    const seat::Layout odd = seat::layoutOf(r);
    EXPECT_EQ(odd.tiers, 5);
    EXPECT_EQ(odd.tables, (std::array<int, 5>{5, 0, 2, 0, 1}));

    seat::NameGrid names = seat::nameGrid(
        {{1, 1, "松"}, {1, 3, "  竹 "}, {2, 1, "   "}, {2, 2, "外"}, {3, 1, "段外"}, {6, 1, "枠外"}, {1, 0, "枠外"}});
    EXPECT_EQ(names[0][0], QStringLiteral("松"));
    EXPECT_EQ(names[0][2], QStringLiteral("  竹 "));
    EXPECT_EQ(names[2][0], QStringLiteral("段外"));
    names[0][1] = QStringLiteral("　梅"); // a full-width space is not a blank
    QStringList stored;
    for (const rec::TableName &n : seat::namesToStore(names, layout))
        stored << QStringLiteral("%1/%2/%3").arg(n.tblRow).arg(n.tblCol).arg(n.tblNm);
    EXPECT_EQ(stored, QStringList({"1/1/松", "1/2/　梅", "1/3/竹"}));

    // Every record, in seat-list order, moved or not.
    seat::Board b = seat::makeBoard({at(5, 3, 1, 1, 2), at(2, 0, 0, 0, 0), at(9, 1, 1, 0, 1)});
    QStringList seatsOut;
    for (const rec::Seat &s : seat::seatsToStore(b.seats))
        seatsOut
            << QStringLiteral("%1:%2/%3/%4/%5").arg(s.kjnNo).arg(s.tblRow).arg(s.tblCol).arg(s.tblRl).arg(s.sortNo);
    EXPECT_EQ(seatsOut, QStringList({"5:3/1/1/2", "2:0/0/0/0", "9:1/1/0/1"}));
}

TEST(SeatRules, LoadedTextsAreCutToThirtyBytes)
{
    struct Case
    {
        QString stored, shown;
    } cases[] = {
        {QString(16, QChar(0x3042)), QString(15, QChar(0x3042))}, // 32 bytes
        {QStringLiteral("a") + QString(15, QChar(0x5C71)), QStringLiteral("a") + QString(14, QChar(0x5C71))},
        {QString(30, QLatin1Char('x')) + QStringLiteral("y"), QString(30, QLatin1Char('x'))},
        {QString(QStringLiteral("𠮷")).repeated(16), QString(QStringLiteral("𠮷")).repeated(15)}, // never half a pair
        {QStringLiteral("ｶﾀｶﾅ山田 "), QStringLiteral("ｶﾀｶﾅ山田 ")},
    };
    for (const Case &c : cases) {
        rec::Attendee a;
        a.kjnNo = 4;
        a.tblRow = 2;
        a.sortNo = 3;
        a.name = a.kata1 = a.kata2 = c.stored;
        const rec::Attendee r = seat::cutForList(a);
        EXPECT_EQ(r.name, c.shown);
        EXPECT_EQ(r.kata1, c.shown);
        EXPECT_EQ(r.kata2, c.shown);
        EXPECT_EQ(r.kjnNo, 4);
        EXPECT_EQ(r.tblRow, 2);
        EXPECT_EQ(r.sortNo, 3);
    }

    // Load order: tier, table, side, SORTNO; ties keep the attendee numbers' order.
    QList<rec::Attendee> loaded;
    for (const auto &[kjn, row, col, rl, sort] : std::initializer_list<std::array<int, 5>>{{1, 2, 1, 0, 1},
                                                                                           {2, 0, 0, 0, 0},
                                                                                           {3, 1, 2, 1, 1},
                                                                                           {4, 1, 2, 0, 2},
                                                                                           {5, 0, 0, 0, 0},
                                                                                           {6, 1, 2, 0, 2},
                                                                                           {7, 1, 2, 0, 1}}) {
        rec::Attendee a;
        a.kjnNo = kjn;
        a.tblRow = row;
        a.tblCol = col;
        a.tblRl = rl;
        a.sortNo = sort;
        loaded << a;
    }
    QList<int> order;
    for (const rec::Attendee &r : seat::seatList(loaded))
        order << r.kjnNo;
    EXPECT_EQ(order, QList<int>({2, 5, 7, 4, 6, 3, 1}));

    EXPECT_EQ(seat::columnWidths(401), (std::array<int, 4>{200, 100, 100, 0}));
    EXPECT_EQ(seat::columnWidths(-5), (std::array<int, 4>{0, 0, 0, 0}));
}
