// Automatic seating and the seating check as plain functions over receptions
// built in memory: where the customs put guests, what the check says, and
// the hard rules on random receptions.
#include "chart/AutoSeat.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// A guest as a test writes him: number, side, relation, party, age, chair,
// lock and the seat he has (tier 0: none).
struct G
{
    // A side of 0 belongs to neither family. A row of 0 means no seat, and the rl of 0 or 1 picks
    // one of the table's two sides.
    int kjn = 0;
    int side = 0;
    int kankei = 0;
    int party = 0;
    int age = 0;
    int chair = 0;
    int locked = 0;
    int row = 0, col = 0, rl = 0, sort = 0;
};

// A reception of the given tables per tier; positions given replace the
// defaults of their slots.
rec::ReceptionSnapshot reception(const QList<int> &tiers, int seatMax, const QList<G> &guests,
                                 const QList<rec::TablePosition> &positions = {}, int muko = 0)
{
    // sekiRow is the number of tiers, and sekiCol holds each tier's table count. Names are 出席者
    // plus the number, which is how the findings name guests.
    rec::ReceptionSnapshot s;
    s.reception.kanriNo = 1;
    s.reception.sekiRow = int(tiers.size());
    for (int t = 0; t < tiers.size(); ++t)
        s.reception.sekiCol[size_t(t)] = tiers[t];
    s.reception.seatMax = seatMax;
    s.reception.muko = muko;
    s.positions = positions;
    for (const G &g : guests) {
        rec::Attendee a;
        a.kjnNo = g.kjn;
        a.tblRow = g.row;
        a.tblCol = g.col;
        a.tblRl = g.rl;
        a.sortNo = g.sort;
        a.name = QStringLiteral("出席者%1").arg(g.kjn);
        s.attendees << a;
        rec::GuestAttributes at;
        at.kjnNo = g.kjn;
        at.side = g.side;
        at.kankei = g.kankei;
        at.party = g.party;
        at.age = g.age;
        at.chair = g.chair;
        at.locked = g.locked;
        // Default attributes are left out, as the store leaves them out.
        if (!at.isDefault())
            s.attributes << at;
    }
    return s;
}

// Every seat as "kjn:row/col/rl/sort", in attendee-number order.
QString seats(const QList<rec::Seat> &list)
{
    QStringList out;
    for (const rec::Seat &s : list)
        out << QStringLiteral("%1:%2/%3/%4/%5").arg(s.kjnNo).arg(s.tblRow).arg(s.tblCol).arg(s.tblRl).arg(s.sortNo);
    return out.join(QLatin1Char(' '));
}

// Every finding as "text [guests]".
QStringList findings(const rec::ReceptionSnapshot &s)
{
    QStringList out;
    // Each finding is joined with its guest numbers, in the order check gives them.
    for (const autoseat::Finding &f : autoseat::check(s)) {
        QStringList nos;
        for (int k : f.guests)
            nos << QString::number(k);
        out << f.text + QStringLiteral(" [") + nos.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return out;
}

// Values of the side and relation fields used by the cases below.
constexpr int Groom = 1, Bride = 2;
constexpr int Shuhin = 1, Joshi = 2, Yujin = 6, Shinzoku = 8, Kazoku = 9, Ryoshin = 10;

} // namespace

TEST(AutoSeat, CustomsOnSmallHalls)
{
    // One tier of two tables stands at cells 6 and 14: table 1 in the left
    // half, table 2 in the right. The side of a table nearer the centre
    // line ranks first at the same order.
    const QList<G> twoFamilies = {
        {.kjn = 1, .side = Groom, .kankei = Yujin},   {.kjn = 2, .side = Groom, .kankei = Shuhin},
        {.kjn = 3, .side = Groom, .kankei = Ryoshin}, {.kjn = 4, .side = Bride, .kankei = 5},
        {.kjn = 5, .side = Bride, .kankei = Shuhin},  {.kjn = 6, .side = Bride, .kankei = Ryoshin},
    };
    // clang-format off
    struct Case {
        const char *what;
        rec::ReceptionSnapshot s;
        QString expected;
    } cases[] = {
        {"新郎側 on the left, 主賓 at the top seats, 両親 at the last seat of the table",
         reception({2}, 2, twoFamilies),
         "1:1/1/0/1 2:1/1/1/1 3:1/1/0/2 4:1/2/1/1 5:1/2/0/1 6:1/2/1/2"},
        {"婿養子 swaps the halves",
         reception({2}, 2, twoFamilies, {}, 1),
         "1:1/2/1/1 2:1/2/0/1 3:1/2/1/2 4:1/1/0/1 5:1/1/1/1 6:1/1/0/2"},
        {"a table on the centre line is shared side by side; a guest of neither family takes what is left",
         reception({1}, 3, {{.kjn = 1, .side = Bride, .kankei = Yujin}, {.kjn = 2, .side = Groom, .kankei = Yujin},
                            {.kjn = 3, .side = Bride, .kankei = Shuhin}, {.kjn = 4, .side = Groom, .kankei = Shuhin},
                            {.kjn = 5}},
                   {{1, 1, 10}}),
         "1:1/1/1/2 2:1/1/0/2 3:1/1/1/1 4:1/1/0/1 5:1/1/0/3"},
        {"the front tier before the back, the table nearer the centre line before the outer one",
         reception({3, 1}, 1, {{.kjn = 1, .side = Groom, .kankei = Ryoshin}, {.kjn = 2, .side = Groom, .kankei = Yujin},
                               {.kjn = 3, .side = Groom, .kankei = Joshi}, {.kjn = 4, .side = Groom, .kankei = Shuhin}}),
         "1:2/1/0/1 2:1/1/0/1 3:1/1/1/1 4:1/2/0/1"},
        {"a party of three that fits no side sits across both sides of one table",
         reception({2}, 2, {{.kjn = 1, .side = Groom, .kankei = Joshi}, {.kjn = 2, .side = Groom, .kankei = Yujin, .party = 1},
                            {.kjn = 3, .side = Groom, .kankei = Yujin, .party = 1},
                            {.kjn = 4, .side = Groom, .kankei = Yujin, .party = 1}}),
         "1:1/1/1/1 2:1/1/1/2 3:1/1/0/1 4:1/1/0/2"},
        {"a family with a small child sits at the back, together",
         reception({1, 1}, 2, {{.kjn = 1, .side = Groom, .kankei = Yujin}, {.kjn = 2, .side = Groom, .kankei = Kazoku, .party = 1},
                               {.kjn = 3, .side = Groom, .kankei = Kazoku, .party = 1, .age = 2}}),
         "1:1/1/1/1 2:2/1/1/1 3:2/1/1/2"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const autoseat::Outcome o = autoseat::seat(c.s, autoseat::Scope::AllNotLocked);
        EXPECT_EQ(seats(o.seats), c.expected);
        // Each attendee gets a seat in these halls.
        EXPECT_TRUE(o.notSeated.isEmpty());
        // Each of these halls lets every wish be met: the check finds nothing.
        rec::ReceptionSnapshot after = c.s;
        autoseat::applySeats(after, o.seats);
        EXPECT_EQ(findings(after), QStringList());
    }
}

TEST(AutoSeat, CheckSaysWhatASeatingDoesNotMeet)
{
    // One tier: table 1 (松) in the left half at cell 6, table 2 in the right
    // at cell 14. Two tiers of one table: both at cell 9, the left half.
    const auto named = [](rec::ReceptionSnapshot s) {
        // Naming table 1 makes the finding read 1段 1列（松）.
        s.tableNames << rec::TableName{1, 1, QStringLiteral("松")};
        return s;
    };
    // clang-format off
    struct Case {
        const char *what;
        rec::ReceptionSnapshot s;
        QStringList expected;
    } cases[] = {
        {"a side over its seats",
         named(reception({2}, 2, {{.kjn = 1, .side = Groom, .kankei = Yujin, .row = 1, .col = 1, .rl = 0, .sort = 1},
                                  {.kjn = 2, .side = Groom, .kankei = Yujin, .row = 1, .col = 1, .rl = 0, .sort = 2},
                                  {.kjn = 3, .side = Groom, .kankei = Yujin, .row = 1, .col = 1, .rl = 0, .sort = 3}})),
         {"1段 1列（松）の左側は3名で、席数2を超えています [1,2,3]"}},
        {"not seated, and seated at a table the layout does not have",
         reception({2}, 2, {{.kjn = 1, .side = Groom, .kankei = Yujin, .row = 1, .col = 1, .rl = 0, .sort = 1},
                            {.kjn = 2, .side = Groom, .kankei = Yujin},
                            {.kjn = 3, .side = Groom, .kankei = Yujin, .row = 2, .col = 1, .rl = 0, .sort = 1}}),
         {"席が決まっていない出席者1名：出席者2 [2]", "配置にないテーブルの席にいる出席者1名：出席者3 [3]"}},
        {"each family on the other's half",
         reception({2}, 2, {{.kjn = 1, .side = Bride, .kankei = Yujin, .row = 1, .col = 1, .rl = 0, .sort = 1},
                            {.kjn = 2, .side = Groom, .kankei = Yujin, .row = 1, .col = 2, .rl = 0, .sort = 1}}),
         {"新郎側の出席者1名が新婦側の席にいます：出席者2 [2]", "新婦側の出席者1名が新郎側の席にいます：出席者1 [1]"}},
        {"the same seats are right when the halves are swapped",
         reception({2}, 2, {{.kjn = 1, .side = Bride, .kankei = Yujin, .row = 1, .col = 1, .rl = 0, .sort = 1},
                            {.kjn = 2, .side = Groom, .kankei = Yujin, .row = 1, .col = 2, .rl = 0, .sort = 1}}, {}, 1),
         {}},
        {"a party that fits a table at two tables",
         reception({1, 1}, 2, {{.kjn = 1, .side = Groom, .kankei = Yujin, .party = 3, .row = 1, .col = 1, .rl = 0, .sort = 1},
                               {.kjn = 2, .side = Groom, .kankei = Yujin, .party = 3, .row = 1, .col = 1, .rl = 0, .sort = 2},
                               {.kjn = 3, .side = Groom, .kankei = Yujin, .party = 3, .row = 2, .col = 1, .rl = 0, .sort = 1}}),
         {"新郎友人グループ3（3名）は2卓に分かれています [1,2,3]",
          "新郎友人（3名）は2卓に分かれています（1卓に収まります） [1,2,3]"}},
        {"a party larger than a table",
         reception({1, 1}, 1, {{.kjn = 1, .side = Groom, .kankei = Yujin, .party = 3, .row = 1, .col = 1, .rl = 0, .sort = 1},
                               {.kjn = 2, .side = Groom, .kankei = Yujin, .party = 3, .row = 1, .col = 1, .rl = 1, .sort = 1},
                               {.kjn = 3, .side = Groom, .kankei = Yujin, .party = 3, .row = 2, .col = 1, .rl = 0, .sort = 1}}),
         {"新郎友人グループ3（3名）は席数を超えるため2卓に分かれています [1,2,3]"}},
        {"a party that fits one side on both sides of its table",
         reception({1, 1}, 2, {{.kjn = 1, .side = Groom, .kankei = Yujin, .party = 3, .row = 1, .col = 1, .rl = 0, .sort = 1},
                               {.kjn = 2, .side = Groom, .kankei = Yujin, .party = 3, .row = 1, .col = 1, .rl = 1, .sort = 1}}),
         {"新郎友人グループ3（2名）は同じ卓の左右に分かれています [1,2]"}},
        {"a party on one side with a stranger between them",
         reception({1, 1}, 3, {{.kjn = 1, .side = Groom, .kankei = Yujin, .party = 3, .row = 1, .col = 1, .rl = 0, .sort = 1},
                               {.kjn = 2, .side = Groom, .kankei = Yujin, .party = 3, .row = 1, .col = 1, .rl = 0, .sort = 5},
                               {.kjn = 4, .row = 1, .col = 1, .rl = 0, .sort = 2}}),
         {"新郎友人グループ3（2名）は同じ卓ですが並んでいません [1,2]"}},
        {"a relation at more tables than it needs",
         reception({1, 1}, 2, {{.kjn = 1, .side = Groom, .kankei = Yujin, .row = 1, .col = 1, .rl = 0, .sort = 1},
                               {.kjn = 2, .side = Groom, .kankei = Yujin, .row = 2, .col = 1, .rl = 0, .sort = 1}}),
         {"新郎友人（2名）は2卓に分かれています（1卓に収まります） [1,2]"}},
        {"rank out of order: the side nearer the centre line ranks first",
         reception({1}, 2, {{.kjn = 1, .side = Groom, .kankei = Yujin, .row = 1, .col = 1, .rl = 1, .sort = 1},
                            {.kjn = 2, .side = Groom, .kankei = Shuhin, .row = 1, .col = 1, .rl = 0, .sort = 1},
                            {.kjn = 3, .side = Groom, .kankei = Shinzoku, .row = 1, .col = 1, .rl = 0, .sort = 2},
                            {.kjn = 4, .side = Groom, .kankei = Ryoshin, .row = 1, .col = 1, .rl = 1, .sort = 2}}),
         {"新郎友人が新郎主賓より上座にいます：出席者1 [1]", "新郎両親が新郎親族より上座にいます：出席者4 [4]"}},
        {"five without seats: three named, the rest counted",
         reception({1}, 2, {{.kjn = 1}, {.kjn = 2}, {.kjn = 3}, {.kjn = 4}, {.kjn = 5}}),
         {"席が決まっていない出席者5名：出席者1、出席者2、出席者3ほか2名 [1,2,3,4,5]"}},
        {"a small child in front of the last tier; a chair at the back is right",
         reception({1, 1}, 2, {{.kjn = 1, .side = Groom, .kankei = Kazoku, .age = 2, .row = 1, .col = 1, .rl = 0, .sort = 1},
                               {.kjn = 2, .chair = 1, .row = 2, .col = 1, .rl = 0, .sort = 1}}),
         {"出口に近い後ろの段にいない子ども・車椅子の出席者1名：出席者1 [1]"}},
        {"a friend's family with a child at the back is not out of rank",
         reception({1, 1}, 2, {{.kjn = 1, .side = Groom, .kankei = Shinzoku, .row = 1, .col = 1, .rl = 0, .sort = 1},
                               {.kjn = 2, .side = Groom, .kankei = Yujin, .party = 4, .row = 2, .col = 1, .rl = 0, .sort = 1},
                               {.kjn = 3, .side = Groom, .kankei = Yujin, .party = 4, .age = 1, .row = 2, .col = 1, .rl = 0, .sort = 2}}),
         {}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(findings(c.s), c.expected);
    }
}

namespace {

// A reception of random layout, seats, locks and attributes, some seats
// outside the layout and some sides over their seats.
rec::ReceptionSnapshot randomReception(std::mt19937 &rng)
{
    // Returns a number from lo to hi, both ends included.
    const auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    QList<int> tiers;
    for (int t = pick(1, 5); t > 0; --t)
        tiers << pick(1, 5);
    QList<G> guests;
    const int n = pick(0, 60);
    for (int k = 1; k <= n; ++k) {
        // Numbers 2k or 2k+1 are unique and rising but leave gaps. About a quarter of the guests
        // have a party, a seventh an age, a ninth a chair, and a fifth a lock.
        G g{.kjn = k * 2 + pick(0, 1),
            .side = pick(0, 2),
            .kankei = pick(0, 10),
            .party = pick(0, 3) == 0 ? pick(1, 6) : 0,
            .age = pick(0, 6) == 0 ? pick(1, 3) : 0,
            .chair = pick(0, 8) == 0 ? pick(1, 2) : 0,
            .locked = pick(0, 4) == 0 ? 1 : 0};
        // Half of the guests get a seat. Rows up to 6 and columns up to 5 can fall outside a
        // layout of up to 5 tiers of 5 tables, and seat numbers up to 9 can overfill a side.
        if (pick(0, 1) == 1) {
            g.row = pick(1, 6);
            g.col = pick(1, 5);
            g.rl = pick(0, 1);
            g.sort = pick(1, 9);
        }
        guests << g;
    }
    QList<rec::TablePosition> positions;
    for (int t = 1; t <= tiers.size(); ++t)
        for (int j = 1; j <= tiers[t - 1]; ++j)
            if (pick(0, 2) == 0)
                positions << rec::TablePosition{t, j, pick(1, 19)};
    // SEATMAX may be 0, so that no side has room.
    return reception(tiers, pick(0, 6), guests, positions, pick(0, 1));
}

using Place = std::tuple<int, int, int>;

bool inLayout(const rec::ReceptionSnapshot &s, int row, int col, int rl)
{
    return row >= 1 && row <= s.reception.sekiRow && col >= 1 && col <= s.reception.tablesOfTier(row) && rl >= 0
           && rl <= 1;
}

} // namespace

TEST(AutoSeat, HardRulesHoldOnRandomReceptions)
{
    // The fixed seed makes every run see the same 120 receptions.
    std::mt19937 rng(2025);
    for (int round = 0; round < 120; ++round) {
        const rec::ReceptionSnapshot s = randomReception(rng);
        for (const autoseat::Scope scope : {autoseat::Scope::Unseated, autoseat::Scope::AllNotLocked}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " scope " << int(scope));
            const autoseat::Outcome o = autoseat::seat(s, scope);
            // Each attendee appears in the outcome, including those left without a seat.
            ASSERT_EQ(o.seats.size(), s.attendees.size());

            // Who keeps his seat, and the seats the others may take.
            std::map<Place, QList<int>> kept;       // place -> kept guests in stored order
            std::map<int, const rec::Seat *> after; // kjn -> seat
            for (const rec::Seat &seat : o.seats)
                after[seat.kjnNo] = &seat;
            QList<rec::Attendee> stored = s.attendees;
            // Stable by seat number, so the guests kept on a side are listed in their stored
            // order.
            std::stable_sort(stored.begin(), stored.end(),
                             [](const rec::Attendee &a, const rec::Attendee &b) { return a.sortNo < b.sortNo; });
            int movable = 0;
            for (const rec::Attendee &a : stored) {
                const bool locked = s.attributesOf(a.kjnNo).locked == 1;
                // A seat outside the layout counts as no seat. Under Unseated, such a guest may be
                // moved.
                const bool seated = a.tblRow != 0 && a.tblCol != 0 && inLayout(s, a.tblRow, a.tblCol, a.tblRl);
                const rec::Seat &seat = *after.at(a.kjnNo);
                // A locked guest keeps his place even outside the layout. Only places in the
                // layout enter kept.
                if (locked || (scope == autoseat::Scope::Unseated && seated)) {
                    // Keeps tier, table and side (a locked guest also his lack of a seat).
                    EXPECT_EQ(Place(seat.tblRow, seat.tblCol, seat.tblRl), Place(a.tblRow, a.tblCol, a.tblRl))
                        << "guest " << a.kjnNo;
                    if (seated)
                        kept[Place(a.tblRow, a.tblCol, a.tblRl)] << a.kjnNo;
                } else {
                    ++movable;
                    // Each movable guest ends either seated or listed in notSeated, never both.
                    EXPECT_EQ(seat.tblRow == 0, o.notSeated.contains(a.kjnNo)) << "guest " << a.kjnNo;
                }
            }

            // Every side: its seats numbered 1..n, those kept in their order,
            // no more than SEATMAX unless those kept alone are more.
            std::map<Place, QList<std::pair<int, int>>> sides; // place -> (sortNo, kjn)
            for (const rec::Seat &seat : o.seats)
                if (seat.tblRow != 0 && inLayout(s, seat.tblRow, seat.tblCol, seat.tblRl))
                    sides[Place(seat.tblRow, seat.tblCol, seat.tblRl)] << std::pair(seat.sortNo, seat.kjnNo);
            // Free seats are counted per side, never below zero. For example, with SEATMAX 2 and
            // three guests kept on a side, it adds 0, not −1.
            int freeSeats = 0;
            for (int t = 1; t <= s.reception.sekiRow; ++t)
                for (int j = 1; j <= s.reception.tablesOfTier(t); ++j)
                    for (int rl = 0; rl < 2; ++rl)
                        freeSeats += std::max(0, s.reception.seatMax - int(kept[Place(t, j, rl)].size()));
            for (auto &[place, list] : sides) {
                std::sort(list.begin(), list.end());
                QList<int> keptOrder;
                for (int k = 0; k < list.size(); ++k) {
                    // After sorting, the seat numbers of a side must run 1, 2, 3 and so on with no
                    // gap.
                    EXPECT_EQ(list[k].first, k + 1);
                    if (kept[place].contains(list[k].second))
                        keptOrder << list[k].second;
                }
                EXPECT_EQ(keptOrder, kept[place]);
                // Guests kept on a side may outnumber SEATMAX. When they do, or when they fill it
                // exactly, no one is added there.
                EXPECT_LE(list.size(), std::max<qsizetype>(s.reception.seatMax, kept[place].size()));
                if (kept[place].size() >= s.reception.seatMax) {
                    EXPECT_EQ(list.size(), kept[place].size());
                }
            }
            // All seated when there are seats enough; else every seat taken.
            EXPECT_EQ(o.notSeated.size(), std::max(0, movable - freeSeats));
            // The small margin allows for floating-point rounding in the costs.
            EXPECT_LE(o.cost, o.startCost + 1e-6);

            // Deterministic, also when the rows come in another order.
            rec::ReceptionSnapshot shuffled = s;
            // Shuffling both lists must not change a single seat.
            std::shuffle(shuffled.attendees.begin(), shuffled.attendees.end(), rng);
            std::shuffle(shuffled.attributes.begin(), shuffled.attributes.end(), rng);
            EXPECT_EQ(seats(autoseat::seat(shuffled, scope).seats), seats(o.seats));
        }
    }
}

TEST(AutoSeat, HalfOfATableSide)
{
    // Tier 1: tables at cells 1, 10 (on the centre line) and 19; tier 2 has
    // one table at its stored cell 11 (the right half); tier 3 is not laid out.
    const rec::ReceptionSnapshot s = reception({3, 1}, 4, {}, {{2, 1, 11}});
    rec::ReceptionSnapshot swapped = s;
    swapped.reception.muko = 1;
    // clang-format off
    struct Case { int tier, table, rl, half, swappedHalf; } cases[] = {
        {1, 1, 0, 1, 2}, {1, 1, 1, 1, 2}, {1, 2, 0, 1, 2}, {1, 2, 1, 2, 1}, {1, 3, 0, 2, 1},
        {2, 1, 0, 2, 1}, {2, 2, 0, 0, 0}, {3, 1, 0, 0, 0}, {1, 1, 2, 0, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tier << "-" << c.table << "-" << c.rl);
        EXPECT_EQ(autoseat::halfOf(s, c.tier, c.table, c.rl), c.half);
        // muko swaps halves 1 and 2, while a 0 stays 0.
        EXPECT_EQ(autoseat::halfOf(swapped, c.tier, c.table, c.rl), c.swappedHalf);
    }
}
