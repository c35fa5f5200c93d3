// The reception snapshot: every part of one reception read together, and the
// read leaving the shared connection as it found it.
#include "store/DbError.h"
#include "store/Snapshot.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <functional>

namespace {

// Each case runs on the file and on the test server.
class Snapshot : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        openFreshDatabase();
    }

    static rec::Attendee guest(int no, const QString &name, int row = 0, int col = 0, int rl = 0, int sort = 0)
    {
        rec::Attendee a;
        a.kjnNo = no;
        a.tblRow = row;
        a.tblCol = col;
        a.tblRl = rl;
        a.sortNo = sort;
        a.name = name;
        return a;
    }

    static QList<int> numbers(const QList<rec::Attendee> &list)
    {
        QList<int> n;
        for (const rec::Attendee &a : list)
            n << a.kjnNo;
        return n;
    }
};

} // namespace

TEST_P(Snapshot, HoldsEveryPartOfItsReceptionAndNothingOfAnother)
{
    rec::HeadTable head;
    head.sinroNm = QStringLiteral("山田 太郎");
    head.sinpuNm = QStringLiteral("佐藤 花子");
    head.persons[0].name = QStringLiteral("高木 正人");
    ReceptionBuilder(1)
        .tiers({2})
        .with([](rec::Reception &r) {
            r.print.opt1 = 1;
            r.print.endStr = QStringLiteral("末尾の文");
            r.print.lpos = -7;
        })
        // Stored out of number order.
        .guest(guest(3, QStringLiteral("三番"), 1, 2, 1, 1))
        .guest(guest(1, QStringLiteral("一番"), 1, 1, 0, 2))
        .guest(guest(2, QStringLiteral("二番")))
        .tableName(1, 2, QStringLiteral("竹"))
        .position(1, 1, 3)
        .position(1, 2, 13)
        .headTable(head)
        .write();
    ReceptionBuilder(2)
        .guest(QStringLiteral("他人"), 1, 1, 0, 1)
        .tableName(1, 1, QStringLiteral("他"))
        .position(1, 1, 9)
        .write();

    const std::optional<rec::ReceptionSnapshot> one = rec::loadSnapshot(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->reception.kanriNo, 1);
    EXPECT_EQ(one->reception.kanriNm, QStringLiteral("披露宴1"));
    EXPECT_EQ(one->reception.sekiCol[0], 2);
    EXPECT_EQ(one->reception.print.opt1, 1);
    EXPECT_EQ(one->reception.print.endStr, QStringLiteral("末尾の文"));
    EXPECT_EQ(one->reception.print.lpos, -7);
    EXPECT_EQ(numbers(one->attendees), (QList<int>{1, 2, 3}));
    EXPECT_EQ(one->attendees[0].name, QStringLiteral("一番"));
    EXPECT_EQ(one->attendees[0].sortNo, 2);
    EXPECT_EQ(one->attendees[2].tblCol, 2);
    EXPECT_EQ(one->attendees[2].tblRl, 1);
    ASSERT_EQ(one->tableNames.size(), 1);
    EXPECT_EQ(one->tableNames[0].tblNm, QStringLiteral("竹"));
    ASSERT_EQ(one->positions.size(), 2);
    EXPECT_EQ(one->positions[1].tblCol, 2);
    EXPECT_EQ(one->positions[1].tblPos, 13);
    ASSERT_TRUE(one->headTable);
    EXPECT_EQ(one->headTable->sinpuNm, QStringLiteral("佐藤 花子"));
    EXPECT_EQ(one->headTable->persons[0].name, QStringLiteral("高木 正人"));

    const std::optional<rec::ReceptionSnapshot> two = rec::loadSnapshot(2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->attendees.size(), 1);
    EXPECT_EQ(two->tableNames.value(0).tblNm, QStringLiteral("他"));
    EXPECT_EQ(two->positions.size(), 1);
    EXPECT_FALSE(two->headTable); // no D_HINA row

    EXPECT_FALSE(rec::loadSnapshot(3).has_value());
    // Rows of a number without its D_HED row make no reception.
    exec(QStringLiteral("DELETE FROM D_HED WHERE KANRINO = 2"));
    EXPECT_FALSE(rec::loadSnapshot(2).has_value());
}

// A read that stayed open would hold its lock against every later write
// sequence, here and in other programs sharing the file.
TEST_P(Snapshot, ReadingLeavesNoTransactionOpen)
{
    ReceptionBuilder(1).guest(QStringLiteral("山田 太郎"), 1, 1, 0, 1).write();
    const struct
    {
        const char *what;
        std::function<void()> read;
    } cases[] = {
        {"a reception",
         [] {
             EXPECT_TRUE(rec::loadSnapshot(1));
         }},
        {"no such reception",
         [] {
             EXPECT_FALSE(rec::loadSnapshot(9));
         }},
        {"a read that fails",
         [this] {
             exec(QStringLiteral("DROP TABLE D_HINA"));
             EXPECT_THROW(rec::loadSnapshot(1), DbError);
         }},
    };
    int name = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.read();
        // A write sequence begins and ends as if nothing had been read.
        TTransaction tx;
        exec(QStringLiteral("UPDATE D_HED SET KANRINM = 'n%1' WHERE KANRINO = 1").arg(++name));
        tx.Commit();
        EXPECT_EQ(scalar(QStringLiteral("SELECT KANRINM FROM D_HED WHERE KANRINO = 1")).toString(),
                  QStringLiteral("n%1").arg(name));
    }
}

// Inside a write sequence the snapshot sees that sequence's rows, and the
// sequence goes on to its own end.
TEST_P(Snapshot, InsideAWriteSequenceItReadsTheSequencesRowsAndLeavesItOpen)
{
    ReceptionBuilder(1).guest(QStringLiteral("山田 太郎"), 1, 1, 0, 1).write();
    {
        TTransaction tx;
        rec::insertAttendeeRows(1, {guest(2, QStringLiteral("佐藤 花子"))});
        const std::optional<rec::ReceptionSnapshot> s = rec::loadSnapshot(1);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->attendees.size(), 2);
        EXPECT_TRUE(TTransaction::active(dm.ADOCMDB()));
        tx.Commit();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_TABLE WHERE KANRINO = 1")).toInt(), 2);

    {
        TTransaction tx;
        rec::insertAttendeeRows(1, {guest(3, QStringLiteral("鈴木 一郎"))});
        EXPECT_EQ(rec::loadSnapshot(1)->attendees.size(), 3);
        // Rolled back: the snapshot's read did not commit it on the way.
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_TABLE WHERE KANRINO = 1")).toInt(), 2);
}

KIVORA_ON_BOTH_ENGINES(Snapshot);
