// Two planners at once: the lease an editing form holds on its reception,
// and the save refused when the reception was saved elsewhere since it was
// loaded. Every case on the file and on the test server.
#include "forms/FrmSetHinadanU.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/Lease.h"
#include "store/Records.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <functional>

namespace {

const lease::Claimant Other{QStringLiteral("other-program"), QStringLiteral("hanako"), QStringLiteral("PC-2")};

class Lease : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        openFreshDatabase();
        if (IsSkipped() || HasFatalFailure())
            return;
        ReceptionBuilder(1).tiers({2}).guest(QStringLiteral("青木 一郎"), 1, 1, 0, 1).write();
        ReceptionBuilder(2).write();
    }

    void TearDown() override
    {
        rec::forgetRevision(1);
        EngineTest::TearDown();
    }

    // Who holds reception n's lease, by token; empty when nobody.
    QString holderToken(int n)
    {
        return scalar(QStringLiteral("SELECT TOKEN FROM D_LEASE WHERE KANRINO = %1").arg(n)).toString();
    }

    // Every row of reception 1 that a save could touch, one line each.
    QStringList receptionOne()
    {
        QStringList out;
        for (const char *table : {"D_HED", "D_TABLE", "D_TABNM", "D_TABPOS", "D_HINA", "D_ATTR"}) {
            QSqlQuery q(dm.ADOCMDB());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 WHERE KANRINO = 1").arg(QLatin1String(table))));
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i).toString();
                out << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
        return out;
    }
};

} // namespace

TEST_P(Lease, TakenRefusedLapsedAndReleased)
{
    const lease::Claimant &me = lease::Claimant::self();
    EXPECT_FALSE(lease::take(1, me));
    EXPECT_EQ(holderToken(1), me.token);

    // Another program is told who holds it; taking it again renews it.
    std::optional<lease::Holder> held = lease::take(1, Other);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->user, me.user);
    EXPECT_EQ(held->machine, me.machine);
    EXPECT_LT(qAbs(held->since.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_FALSE(lease::take(1, me));
    EXPECT_TRUE(lease::renew(1, me));
    // Another reception never waits for this one.
    EXPECT_FALSE(lease::take(2, Other));

    // Not renewed for two minutes: it lapses and is taken over.
    exec(QStringLiteral("UPDATE D_LEASE SET RENEWED = '2000-01-01 00:00:00' WHERE KANRINO = 1"));
    EXPECT_FALSE(lease::take(1, Other));
    EXPECT_EQ(holderToken(1), Other.token);
    EXPECT_FALSE(lease::renew(1, me));
    held = lease::take(1, me);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->user, QStringLiteral("hanako"));

    // Released only by its holder.
    lease::release(1, me);
    EXPECT_EQ(holderToken(1), Other.token);
    lease::release(1, Other);
    EXPECT_TRUE(holderToken(1).isEmpty());
    EXPECT_FALSE(lease::take(1, me));
}

TEST(LeaseText, SaysWhoWhereAndSinceWhen)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(14, 30));
    const struct
    {
        QDateTime since;
        const char *text;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(9, 5)), "この披露宴は hanako（PC-2）が 9:05 から編集中です。"},
        {QDateTime(QDate(2026, 12, 1), QTime(18, 0)), "この披露宴は hanako（PC-2）が 12月1日 18:00 から編集中です。"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lease::heldText({QStringLiteral("hanako"), QStringLiteral("PC-2"), c.since}, now),
                  QString::fromUtf8(c.text));
}

TEST_P(Lease, ASaveOfAReceptionSavedElsewhereSinceItWasLoadedIsRefusedAndChangesNothing)
{
    rec::LayoutTrim keepAll;
    keepAll.tiers = 1;
    keepAll.seatKeep[0] = keepAll.posKeep[0] = 2;
    const struct
    {
        const char *what;
        std::function<void()> save;
    } saves[] = {
        {"attendees",
         [] {
             rec::replaceAttendees(1, {});
         }},
        {"seating",
         [] {
             rec::saveSeating(1, {{1, 1, QStringLiteral("松")}}, {{1, 0, 0, 0, 0}});
         }},
        {"attributes",
         [] {
             rec::GuestAttributes a;
             a.kjnNo = 1;
             a.side = 2;
             rec::saveAttributes(1, {a});
         }},
        {"head table",
         [] {
             rec::HeadTable h;
             h.sinroNm = QStringLiteral("新郎");
             rec::saveHeadTable(1, h);
         }},
        {"table positions",
         [] {
             rec::replaceTablePositions(1, {{1, 1, 7}});
         }},
        {"registration",
         [&keepAll] {
             rec::ReceptionSetup s = *rec::loadReception(1);
             s.kanriNm = QStringLiteral("変えた名前");
             int code = 0;
             if (rec::saveReceptionSetup(s, false, keepAll, &code) != rec::SetupSaveResult::Ok)
                 throw DbError(QStringLiteral("refused"), code);
         }},
    };
    for (const auto &s : saves) {
        SCOPED_TRACE(s.what);
        rec::rememberRevision(1, rec::receptionRevision(1));
        // Another program saves reception 1 meanwhile.
        exec(QStringLiteral("UPDATE D_HED SET REV = REV + 1 WHERE KANRINO = 1"));
        const QStringList before = receptionOne();
        try {
            s.save();
            ADD_FAILURE() << "saved over another program's save";
        } catch (const DbError &e) {
            EXPECT_EQ(e.code(), dbfail::Stale);
            EXPECT_TRUE(dbfail::causeText(e.code()).contains(QStringLiteral("上書きはしていません")));
        }
        EXPECT_EQ(receptionOne(), before);
        // Loaded again, it saves, and saves again: the revision it remembers follows its own saves.
        rec::rememberRevision(1, rec::receptionRevision(1));
        EXPECT_NO_THROW(s.save());
        EXPECT_NO_THROW(s.save());
        EXPECT_NE(receptionOne(), before);
    }
}

TEST_P(Lease, AnEditingFormHoldsItsReceptionAndAnotherProgramMayLookButNotSave)
{
    auto form = std::make_unique<TFrmSetHinadan>();
    form->show();
    const auto set = [&form](int n) {
        control<TNumberEdit>(form.get(), "nedtKanriNo")->setValue(n);
        control<QPushButton>(form.get(), "bbtnSet")->click();
        ASSERT_FALSE(form->isHeaderState());
    };
    auto *save = control<QPushButton>(form.get(), "bbtnExecute");

    // Loaded: this program holds it until the form goes back to the header.
    set(1);
    EXPECT_EQ(holderToken(1), lease::Claimant::self().token);
    scripted().answers = {true};
    control<QPushButton>(form.get(), "bbtnCancel")->click();
    EXPECT_TRUE(holderToken(1).isEmpty());

    // Held by another: said on loading; shown, but the save refused.
    ASSERT_FALSE(lease::take(1, Other));
    scripted().clear();
    set(1);
    ASSERT_EQ(scripted().texts(QStringLiteral("warning")).size(), 1);
    EXPECT_TRUE(
        scripted().texts(QStringLiteral("warning"))[0].startsWith(QStringLiteral("この披露宴は hanako（PC-2）が ")));
    EXPECT_TRUE(scripted().texts(QStringLiteral("warning"))[0].endsWith(QStringLiteral(" から編集中です。")));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(holderToken(1), Other.token);

    // Another reception is edited meanwhile as usual.
    scripted().answers = {true};
    control<QPushButton>(form.get(), "bbtnCancel")->click();
    EXPECT_TRUE(save->isEnabled());
    scripted().clear();
    set(2);
    EXPECT_TRUE(scripted().all().isEmpty());
    EXPECT_EQ(holderToken(2), lease::Claimant::self().token);
    EXPECT_EQ(holderToken(1), Other.token); // the other program's lease untouched

    // Closing the form lets its lease go.
    form.reset();
    EXPECT_TRUE(holderToken(2).isEmpty());
}

KIVORA_ON_BOTH_ENGINES(Lease);

// The holder's name comes from the first of USER, USERNAME and LOGNAME that
// has one, then from the account, so a program started without them (a
// service, env -i) is still named.
TEST(LeaseHolderName, TakenFromTheEnvironmentThenTheAccount)
{
    struct Case
    {
        const char *what;
        QStringList env; // NAME=value
        QString account, expected;
    };
    const QList<Case> cases = {
        {"USER first", {"USER=taro", "USERNAME=hanako", "LOGNAME=jiro"}, "kivora", "taro"},
        {"USERNAME without USER", {"USERNAME=hanako", "LOGNAME=jiro"}, "kivora", "hanako"},
        {"LOGNAME alone", {"LOGNAME=jiro"}, "kivora", "jiro"},
        {"empty values are no names", {"USER=", "USERNAME=", "LOGNAME=saburo"}, "kivora", "saburo"},
        {"no variables: the account", {"HOME=/nowhere"}, "kivora", "kivora"},
        {"nothing at all", {}, "", "?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env;
        for (const QString &pair : c.env)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        EXPECT_EQ(lease::userName(env, c.account), c.expected);
    }
#ifdef Q_OS_UNIX
    EXPECT_FALSE(lease::accountName().isEmpty()); // every account running the tests has a name
#endif
}
