// End to end: kivora-tool seat proposes a seating, stores it in one
// transaction and says what it did.
#include "store/Records.h"
#include "store/Snapshot.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

namespace {

// Builds one guest's attributes from kjn, side, kankei and locked; fields not set keep
// GuestAttributes' defaults. A locked value of 1 marks a guest the tool leaves in place.
rec::GuestAttributes attributes(int kjn, int side, int kankei, int locked = 0)
{
    rec::GuestAttributes a;
    a.kjnNo = kjn;
    a.side = side;
    a.kankei = kankei;
    a.locked = locked;
    return a;
}

} // namespace

class SeatTool : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        // The tests run the tool named by KIVORA_TOOL, so SetUp stops before opening the database
        // when it is unset.
        ASSERT_FALSE(qEnvironmentVariable("KIVORA_TOOL").isEmpty());
        openFreshDatabase();
    }

    QStringList seat(const QStringList &more = {}) const
    {
        // Base arguments for seating reception 5 in this test's data folder, with extra options
        // appended; for example, seat({"--reseat-all"}) gives seat 5 --data-folder <folder>
        // --reseat-all.
        return QStringList{QStringLiteral("seat"), QStringLiteral("5"), QStringLiteral("--data-folder"), dataFolder()}
               + more;
    }

    // Every stored seat as "kjn:row/col/rl/sort".
    static QString seats()
    {
        // Builds a single string so a whole seating compares in one expectation; for example,
        // "1:1/1/1/1 4:0/0/0/0" means guest 1 at row 1, column 1, right side, sort 1, and guest 4
        // unseated.
        QStringList out;
        for (const rec::Attendee &a : rec::loadAttendees(5))
            out << QStringLiteral("%1:%2/%3/%4/%5").arg(a.kjnNo).arg(a.tblRow).arg(a.tblCol).arg(a.tblRl).arg(a.sortNo);
        return out.join(QLatin1Char(' '));
    }

    // One tier of two tables (松 in the left half, the other in the right),
    // two seats a side: a 新郎側 主賓 and a 新婦側 parent without seats, a
    // 新郎側 friend seated on the 新婦側 table, a locked friend without one.
    void seedFour()
    {
        // Guests get kjn numbers 1 to 4 in the order added, which the attributes below and the
        // expected seat strings depend on. Only the third gets a seat: row 1, column 2, left side,
        // sort 3.
        ReceptionBuilder b(5);
        b.tiers({2})
            .tableName(1, 1, QStringLiteral("松"))
            .guest(QStringLiteral("新郎主賓"))
            .guest(QStringLiteral("新婦両親"))
            .guest(QStringLiteral("新郎友人"), 1, 2, 0, 3)
            .guest(QStringLiteral("固定の友人"));
        b.write();
        // Stores 2 seats a side with no swap, the "2/0" read back from D_HED when a run passes no
        // options.
        rec::updateSeatingOptions(5, 2, 0);
        // Guest 4 is the only locked one, so no run gives him a seat.
        rec::saveAttributes(5,
                            {attributes(1, 1, 1), attributes(2, 2, 10), attributes(3, 1, 6), attributes(4, 1, 6, 1)});
    }
};

TEST_F(SeatTool, SeatsTheUnseatedOrEveryoneNotLocked)
{
    struct Case
    {
        const char *what;
        QStringList more;
        QString stored;
        QStringList lines;
    } cases[] = {
        // The parent sits after the friend: the last seat of the table.
        {"the seated friend stays, on the other family's half, renumbered",
         {},
         QStringLiteral("1:1/1/1/1 2:1/2/0/2 3:1/2/0/1 4:0/0/0/0"),
         {QStringLiteral("1段 1列 松 1/4"), QStringLiteral("1段 2列 2/4"),
          QStringLiteral("席が決まっていない出席者1名：固定の友人"),
          QStringLiteral("新郎側の出席者1名が新婦側の席にいます：新郎友人")}},
        {"--reseat-all brings him to his family's half",
         {QStringLiteral("--reseat-all")},
         QStringLiteral("1:1/1/1/1 2:1/2/1/1 3:1/1/0/1 4:0/0/0/0"),
         {QStringLiteral("1段 1列 松 2/4"), QStringLiteral("1段 2列 1/4"),
          QStringLiteral("席が決まっていない出席者1名：固定の友人")}},
        {"sides swapped and three seats a side: the groom's guests on the right half, stored with the seats",
         {QStringLiteral("--reseat-all"), QStringLiteral("--swap-sides"), QStringLiteral("--seats-per-side"),
          QStringLiteral("3")},
         QStringLiteral("1:1/2/0/1 2:1/1/0/1 3:1/2/1/1 4:0/0/0/0"),
         {QStringLiteral("1段 1列 松 1/6"), QStringLiteral("1段 2列 2/6"),
          QStringLiteral("席が決まっていない出席者1名：固定の友人")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All four tables are emptied so that seedFour starts each case from the same state.
        // D_ATTR is included so attributes from the previous case do not remain.
        exec(QStringLiteral("DELETE FROM D_HED"));
        exec(QStringLiteral("DELETE FROM D_TABLE"));
        exec(QStringLiteral("DELETE FROM D_TABNM"));
        exec(QStringLiteral("DELETE FROM D_ATTR"));
        seedFour();
        const ToolRun r = tool(seat(c.more));
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // Empty lines are dropped before comparing, so a trailing newline in the output does not
        // matter.
        EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), c.lines);
        EXPECT_EQ(seats(), c.stored);
        // Only the case that swaps sides also sets 3 seats a side, so one flag decides whether
        // "3/1" or "2/0" is expected.
        const bool options = c.more.contains(QStringLiteral("--swap-sides"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT SEATMAX || '/' || MUKO FROM D_HED")).toString(),
                  options ? QStringLiteral("3/1") : QStringLiteral("2/0"));
        // The table names go back as they were.
        ASSERT_EQ(rec::loadTableNames(5).size(), 1);
        // Seating must not lose or add table names: 松 is still the only one after the run.
        EXPECT_EQ(rec::loadTableNames(5).first().tblNm, QStringLiteral("松"));
    }
}

TEST_F(SeatTool, GuestsLeftWithoutSeatsAreListedWithExitThree)
{
    // One table of one seat a side, three guests: the third has no seat.
    ReceptionBuilder b(5);
    // With no tiers given, the builder's default layout here holds one seat a side, so with three
    // guests the third is left without a seat.
    b.guest(QStringLiteral("一郎")).guest(QStringLiteral("二郎")).guest(QStringLiteral("三郎"));
    b.write();
    rec::updateSeatingOptions(5, 1, 0);
    const ToolRun r = tool(seat());
    // Exit code 3 reports guests left without seats, yet the seats that were found are still
    // stored, as the check below shows.
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("1段 1列 2/2"), QStringLiteral("席が決まっていない出席者1名：三郎")}));
    EXPECT_TRUE(r.err.contains(QStringLiteral("席が足りず割り付けられなかった出席者：\n3 三郎")))
        << r.err.toStdString();
    EXPECT_EQ(seats(), QStringLiteral("1:1/1/1/1 2:1/1/0/1 3:0/0/0/0"));
}

TEST_F(SeatTool, RefusalsAndAFailedWriteChangeNothing)
{
    seedFour();
    const QString before = seats();
    // The update of the second guest's seat is refused: the first one's, and
    // the table names written before it, are undone with it.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON D_TABLE WHEN NEW.KJNNO = 2"
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    struct Case
    {
        const char *what;
        QStringList args;
        int code;
        QString err;
    } cases[] = {
        {"no number", {QStringLiteral("seat")}, 2, QStringLiteral("使い方: kivora-tool seat")},
        {"not a number", {QStringLiteral("seat"), QStringLiteral("x")}, 2, QStringLiteral("使い方: kivora-tool seat")},
        {"unknown option", seat({QStringLiteral("--all")}), 2, QStringLiteral("使い方: kivora-tool seat")},
        {"reception missing",
         {QStringLiteral("seat"), QStringLiteral("9"), QStringLiteral("--data-folder"), dataFolder()},
         1,
         QStringLiteral("登録されていない管理番号です。（管理番号 9）")},
        {"seats per side out of range", seat({QStringLiteral("--seats-per-side"), QStringLiteral("21")}), 2,
         QStringLiteral("使い方: kivora-tool seat")},
        {"seats per side not a number", seat({QStringLiteral("--seats-per-side"), QStringLiteral("x")}), 2,
         QStringLiteral("使い方: kivora-tool seat")},
        {"swapped and not", seat({QStringLiteral("--swap-sides"), QStringLiteral("--no-swap-sides")}), 2,
         QStringLiteral("使い方: kivora-tool seat")},
        {"the write refused", seat(), 1, QStringLiteral("データベースに書き込めません。")},
        {"the write refused, new options too",
         seat({QStringLiteral("--seats-per-side"), QStringLiteral("3"), QStringLiteral("--swap-sides")}), 1,
         QStringLiteral("データベースに書き込めません。")},
    };
    // The trigger stays in place for every case. Each case must leave stdout empty and the seats,
    // table names and D_HED options as seeded, including the cases that passed new options.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(seats(), before);
        ASSERT_EQ(rec::loadTableNames(5).size(), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT SEATMAX || '/' || MUKO FROM D_HED")).toString(), QStringLiteral("2/0"));
    }
}

TEST_F(SeatTool, TheDemoReceptionIsSeatedByTheCustoms)
{
    // The demo reception is written as reception 1, replacing any existing one, before it is
    // seated.
    ASSERT_EQ(
        tool({QStringLiteral("demo"), QStringLiteral("--data-folder"), dataFolder(), QStringLiteral("--replace")}).code,
        0);
    // The demo's attributes come from its title lines, its parties and its wheelchair.
    const std::optional<rec::ReceptionSnapshot> s = rec::loadSnapshot(1);
    ASSERT_TRUE(s);
    int groom = 0, bride = 0, parties = 0;
    for (const rec::GuestAttributes &a : s->attributes) {
        groom += a.side == 1;
        bride += a.side == 2;
        parties += a.party > 0;
    }
    // In the demo, 60 guests have a family side and 10 belong to a party.
    EXPECT_EQ(groom + bride, 60);
    EXPECT_EQ(parties, 10);

    const ToolRun r = tool({QStringLiteral("seat"), QStringLiteral("1"), QStringLiteral("--reseat-all"),
                            QStringLiteral("--data-folder"), dataFolder()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Everyone seated, every family on its half, every party at its table.
    for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        EXPECT_FALSE(line.contains(QStringLiteral("席が決まっていない"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("側の席にいます"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("グループ"))) << line.toStdString();
    }
    // The wheelchair and the children sit in the last tier.
    for (const rec::Attendee &a : rec::loadAttendees(1)) {
        const rec::GuestAttributes at = s->attributesOf(a.kjnNo);
        EXPECT_NE(a.tblRow, 0) << a.kjnNo;
        // A guest with a wheelchair (chair 1) or with an age set must end up in tier 3.
        if (at.chair == 1 || at.age > 0) {
            EXPECT_EQ(a.tblRow, 3) << a.name.toStdString();
        }
    }
}
