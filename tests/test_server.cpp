// Choosing the database (a file or a PostgreSQL server), and what works
// between the two: init, copy, the main menu naming the database open.
#include "app/FrmMenuU.h"
#include "store/BackupReader.h"
#include "store/DataFolder.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/DbLocation.h"
#include "store/Installer.h"
#include "store/OwnConnection.h"
#include "store/Snapshot.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Every row of every table of ours, one line each, in a fixed order.
QStringList rowsOf(const QString &location)
{
    // Each row is read through its own read-only connection to the location, which may be a file
    // path or a server URL. A failed open is only a nonfatal expectation, so the queries below
    // still run and fail as well.
    const OwnConnection own(location, OwnConnection::Access::ReadOnly);
    EXPECT_TRUE(own.ok()) << own.error().toStdString();
    QStringList lines;
    QSqlQuery q(own.db());
    for (const backupfile::Table &t : backupfile::tables()) {
        const QString columns = t.columnNames().join(QStringLiteral(", "));
        // The column list fills both the SELECT and the ORDER BY, so rows come back sorted by
        // every column. The lines then depend only on the stored values, not on insertion order or
        // engine, and a file and a server holding the same rows give equal lists.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(columns, t.name)))
            << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < t.columns.size(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            // Each line is the table name, a colon, then the values joined by '|', with a null
            // written as NULL. For example, a row of table T holding 1 and a null becomes
            // "T:1|NULL".
            lines << t.name + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// Two receptions with every kind of row: guests seated and not, table names,
// positions, the head table, attributes, texts with quotes and NULLs.
void twoReceptions()
{
    // Reception 1 carries the guests, the table names, the position and the head table. A guest
    // name containing single quotes checks that texts survive quoting on both engines.
    rec::HeadTable head;
    head.sinroNm = QStringLiteral("山田 太郎");
    head.sinpuNm = QStringLiteral("佐藤 花子");
    ReceptionBuilder(1)
        .tiers({2, 1})
        .guest(QStringLiteral("青木 'いちろう'"), 1, 1, 0, 1)
        .guest(QStringLiteral("井上 花子"), 1, 2, 1, 1)
        .guest(QStringLiteral("未定 一郎"))
        .tableName(1, 1, QStringLiteral("松"))
        .position(1, 2, 13)
        .headTable(head)
        .write();
    // Reception 2 is written bare, so the copy also has to carry a reception with no guests. The
    // copy test then expects two receptions in its report.
    ReceptionBuilder(2).bare().write();
    // Only guest number 2 of reception 1 gets stored attributes, mixing a text and a number. The
    // round trip later compares exactly this guest through attributesOf(2).
    rec::GuestAttributes a;
    a.kjnNo = 2;
    a.side = 2;
    a.allergy = QStringLiteral("えび");
    a.carfare = 10000;
    rec::saveAttributes(1, {a});
}

class ChoosingTheDatabase : public KivoraTest
{
protected:
    // Both the environment variable and the user-scope database settings key are cleared after
    // each test. The settings persist outside the process, so a choice made in one test would
    // otherwise decide the next. The base teardown runs last.
    void TearDown() override
    {
        qunsetenv(dbloc::EnvName);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kivora"), QStringLiteral("Kivora"))
            .remove(QStringLiteral("database"));
        KivoraTest::TearDown();
    }
};

} // namespace

TEST_F(ChoosingTheDatabase, TheOptionWinsOverTheEnvironmentWhichWinsOverTheSettings)
{
    const QString file = QStringLiteral("/data/kivora.mdb");
    // Each case gives an option, an environment value, a settings value and the expected winner.
    // With all three empty, the file passed to chosen() is used. With only settings given,
    // settings win; the environment beats settings, and the option beats both.
    const struct
    {
        const char *option, *env, *settings, *chosen;
    } cases[] = {
        {"", "", "", "/data/kivora.mdb"},
        {"", "", "postgresql://venue@db/kivora", "postgresql://venue@db/kivora"},
        {"", "/env.mdb", "postgresql://venue@db/kivora", "/env.mdb"},
        {"postgresql://me@/k?host=/s", "/env.mdb", "postgresql://venue@db/kivora", "postgresql://me@/k?host=/s"},
        {"/option.mdb", "", "", "/option.mdb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        // qputenv with an empty value sets the variable to empty rather than removing it. The
        // first two cases therefore show that chosen() treats an empty variable like an absent
        // one.
        qputenv(dbloc::EnvName, c.env);
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kivora"),
                           QStringLiteral("Kivora"));
        settings.setValue(QLatin1String(dbloc::SettingsKey), QString::fromUtf8(c.settings));
        // The value is written to storage before chosen() reads the settings.
        settings.sync();
        EXPECT_EQ(dbloc::chosen(QString::fromUtf8(c.option), file), QString::fromUtf8(c.chosen));
    }
}

TEST_F(ChoosingTheDatabase, AToolCommandTakesItsOptionOverTheEnvironment)
{
    // The database is written and closed first, so the tool command can open it.
    openFreshDatabase();
    ReceptionBuilder(1).guest(QStringLiteral("山田 太郎")).write();
    dm.Close();
    const QString out = home->filePath(QStringLiteral("guests.csv"));
    // The environment names a file in the home folder that is never created. The first export,
    // which has no --database option, fails with exit code 1 and names that file. The second
    // export passes the real path and succeeds, so the option wins.
    qputenv(dbloc::EnvName, home->filePath(QStringLiteral("elsewhere.mdb")).toUtf8());
    ToolRun r = tool({QStringLiteral("export"), QStringLiteral("1"), QStringLiteral("--out"), out});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("elsewhere.mdb"))) << r.err.toStdString();
    r = tool({QStringLiteral("export"), QStringLiteral("1"), QStringLiteral("--out"), out, QStringLiteral("--database"),
              DatabasePath()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
}

TEST(ServerUrl, TakenApartOrRefused)
{
    // Each good URL lists its expected user, host, port, database name, options and shown
    // description. A port of -1 means none was given. Case 3 shows that a host= query parameter
    // becomes the host and leaves the options empty. Case 4 shows a percent-encoded socket folder
    // and a UTF-8 database name being decoded.
    const struct
    {
        const char *url;
        const char *user, *host;
        int port;
        const char *dbname, *options, *shown;
    } good[] = {
        {"postgresql://venue@db.example:5433/kivora?sslmode=require", "venue", "db.example", 5433, "kivora",
         "sslmode=require", "db.example:5433/kivora"},
        {"postgres://db/kivora", "", "db", -1, "kivora", "", "db/kivora"},
        {"postgresql://me@/kivora?host=/run/postgresql", "me", "/run/postgresql", -1, "kivora", "",
         "/run/postgresql/kivora"},
        {"postgresql://%2Ftmp%2Fsock/k%C3%A9", "", "/tmp/sock", -1, "ké", "", "/tmp/sock/ké"},
        {"postgresql://[::1]:6000/k?application_name=kivora&connect_timeout=3", "", "::1", 6000, "k",
         "application_name=kivora&connect_timeout=3", "::1:6000/k"},
    };
    for (const auto &g : good) {
        SCOPED_TRACE(g.url);
        QString why;
        const std::optional<dbloc::ServerUrl> u = dbloc::parseServerUrl(QString::fromUtf8(g.url), &why);
        ASSERT_TRUE(u) << why.toStdString();
        EXPECT_EQ(u->user, QString::fromUtf8(g.user));
        EXPECT_EQ(u->host, QString::fromUtf8(g.host));
        EXPECT_EQ(u->port, g.port);
        EXPECT_EQ(u->dbname, QString::fromUtf8(g.dbname));
        QStringList options;
        // The options are joined back with '&' in the order they are stored. Case 5 shows two
        // options keeping their order from the URL.
        for (const auto &[key, value] : u->options)
            options << key + QLatin1Char('=') + value;
        EXPECT_EQ(options.join(QLatin1Char('&')), QString::fromUtf8(g.options));
        // describe() gives the host, then :port only when a port was given, then / and the
        // database name, for example "db.example:5433/kivora". The user and the options never
        // appear in it.
        EXPECT_EQ(u->describe(), QString::fromUtf8(g.shown));
    }
    // A password in the user part or in the query is refused, as are port 99999, an empty database
    // name and a plain file path. Each refusal is checked by a fragment of its message.
    const struct
    {
        const char *url, *says;
    } bad[] = {
        {"postgresql://venue:secret@db/kivora", "パスワード"}, {"postgresql://db/kivora?password=secret", "パスワード"},
        {"postgresql://db:99999/kivora", "ポート番号"},        {"postgresql://db/", "データベース名"},
        {"/home/venue/kivora.mdb", "URL ではありません"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.url);
        QString why;
        EXPECT_FALSE(dbloc::parseServerUrl(QString::fromUtf8(b.url), &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(b.says))) << why.toStdString();
    }
}

class OnServer : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        // When testServer() is empty, every test in this fixture is skipped before its body runs.
        // The base SetUp has already run by then.
        if (testServer().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server to test against: KIVORA_TEST_PG is not set (scripts/test sets it)";
    }
};

// The copy goes from the file to the server and back to a new file. rowsOf compares every column
// of every table at each step.
TEST_F(OnServer, CopyToTheServerAndBackKeepsEveryRow)
{
    openFreshDatabase();
    twoReceptions();
    dm.Close();
    const QStringList original = rowsOf(DatabasePath());
    const QString server = freshServerDatabase();
    const QString back = home->filePath(QStringLiteral("back.mdb"));

    ToolRun r =
        tool({QStringLiteral("copy"), QStringLiteral("--from"), DatabasePath(), QStringLiteral("--to"), server});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The report starts with the number of receptions copied, which is 2 here.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("2 件の披露宴"))) << r.out.toStdString();
    EXPECT_EQ(rowsOf(server), original);
    r = tool({QStringLiteral("copy"), QStringLiteral("--from"), server, QStringLiteral("--to"), back});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(rowsOf(back), original);

    // What the program reads from the server is what it reads from the file.
    QString error;
    // Each loadSnapshot call follows the OpenDatabase for its source. The server snapshot is taken
    // before the back file is opened.
    ASSERT_TRUE(dm.OpenDatabase(server, &error)) << error.toStdString();
    const std::optional<rec::ReceptionSnapshot> there = rec::loadSnapshot(1);
    ASSERT_TRUE(dm.OpenDatabase(back, &error)) << error.toStdString();
    const std::optional<rec::ReceptionSnapshot> here = rec::loadSnapshot(1);
    ASSERT_TRUE(there && here);
    const auto guests = [](const rec::ReceptionSnapshot &s) {
        QStringList out;
        for (const rec::Attendee &a : s.attendees)
            out << QStringLiteral("%1 %2 %3-%4-%5 %6")
                       .arg(a.kjnNo)
                       .arg(a.name)
                       .arg(a.tblRow)
                       .arg(a.tblCol)
                       .arg(a.tblRl)
                       .arg(a.sortNo);
        return out;
    };
    EXPECT_EQ(guests(*there), guests(*here));
    // The count of 3 includes the guest without a seat, so unseated guests are carried too.
    EXPECT_EQ(guests(*there).size(), 3);
    EXPECT_EQ(there->attributesOf(2), here->attributesOf(2));
    EXPECT_EQ(there->reception.kanriNm, here->reception.kanriNm);
}

// The server gets one extra reception, number 9. A copy without --replace must exit with 1, report
// that one reception already exists, and leave the server rows unchanged. With --replace, the
// server ends up with exactly the source's rows, so reception 9 is gone.
TEST_F(OnServer, CopyRefusesATargetWithReceptionsUnlessToldToReplace)
{
    openFreshDatabase();
    twoReceptions();
    dm.Close();
    const QString server = freshServerDatabase();
    {
        OwnConnection own(server, OwnConnection::Access::ReadWrite);
        QSqlQuery(own.db()).exec(QStringLiteral("INSERT INTO D_HED (KANRINO, KANRINM) VALUES (9, '別の会場')"));
    }
    const QStringList before = rowsOf(server);
    ToolRun r =
        tool({QStringLiteral("copy"), QStringLiteral("--from"), DatabasePath(), QStringLiteral("--to"), server});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("既に披露宴が 1 件"))) << r.err.toStdString();
    EXPECT_EQ(rowsOf(server), before);

    r = tool({QStringLiteral("copy"), QStringLiteral("--from"), DatabasePath(), QStringLiteral("--to"), server,
              QStringLiteral("--replace")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(rowsOf(server), rowsOf(DatabasePath()));
}

TEST_F(OnServer, InitMakesTheTablesOnceAndAServerWithoutThemIsRefused)
{
    const QString server = freshServerDatabase(); // made with init's tables
    // The fresh server database already has the tables, so a second init reports that they exist
    // and still exits 0.
    ToolRun r = tool({QStringLiteral("init"), QStringLiteral("--database"), server});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("既にあります"))) << r.out.toStdString();
    {
        OwnConnection own(server, OwnConnection::Access::ReadWrite);
        // Dropping M_SYSTEM leaves a database that the program refuses as NotOurs. The error
        // message points the user to the init command.
        QSqlQuery(own.db()).exec(QStringLiteral("DROP TABLE M_SYSTEM"));
    }
    QString error;
    EXPECT_FALSE(dm.OpenDatabase(server, &error));
    EXPECT_EQ(dm.openFailure(), TdmMAIN::OpenFailure::NotOurs);
    EXPECT_TRUE(error.contains(QStringLiteral("kivora-tool init --database"))) << error.toStdString();
}

TEST_F(OnServer, TheDemoOnAServerMakesTheDataFolderForItsPrinterSettings)
{
    const QString server = freshServerDatabase();
    // The data folder does not exist yet. The demo must create it to write PlPrint1.plv, without
    // any printer-settings complaint on stderr.
    const QString folder = home->path() + QStringLiteral("/not-yet/");
    const ToolRun r =
        tool({QStringLiteral("demo"), QStringLiteral("--database"), server, QStringLiteral("--data-folder"), folder});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("プリンタ設定"))) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("PlPrint1.plv")));
}

TEST_F(OnServer, ALaterVersionOnTheServerIsRefusedAndLeftAlone)
{
    const QString server = freshServerDatabase();
    {
        OwnConnection own(server, OwnConnection::Access::ReadWrite);
        // Version 99 is set beyond what the program accepts. The open fails as TooNew and names
        // the version, and the read afterwards shows the row still at 99, so nothing was
        // rewritten.
        QSqlQuery(own.db()).exec(QStringLiteral("UPDATE M_VERSION SET VERSION = 99"));
    }
    QString error;
    EXPECT_FALSE(dm.OpenDatabase(server, &error));
    EXPECT_EQ(dm.openFailure(), TdmMAIN::OpenFailure::TooNew);
    EXPECT_TRUE(error.contains(QStringLiteral("データベースの版 99"))) << error.toStdString();
    const OwnConnection own(server, OwnConnection::Access::ReadOnly);
    QSqlQuery q(own.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT VERSION FROM M_VERSION")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 99);
}

TEST_F(OnServer, TheMenuNamesTheServerOpenAndAnUnreachableOneIsSaidWithItsHost)
{
    const QString server = freshServerDatabase();
    qputenv(dbloc::EnvName, server.toUtf8());
    {
        TFrmMenu menu;
        ASSERT_TRUE(menu.OpenDatabase());
        EXPECT_EQ(control<QLabel>(&menu, "stbDatabase")->toolTip(), dbloc::describe(server));
        EXPECT_TRUE(scripted().all().isEmpty()) << scripted().all().join(QLatin1Char('\n')).toStdString();
    }
    dm.Close();
    // Nothing listens on this socket folder: asked to try again, then given up.
    qputenv(dbloc::EnvName, QStringLiteral("postgresql://kivora@/kivora?host=%1").arg(home->path()).toUtf8());
    // The scripted answers are taken in order. The first question is answered yes, so the
    // connection is tried again. The second is answered no, which gives up and leads to the error,
    // making three log entries in all.
    scripted().answers = {true, false};
    TFrmMenu menu;
    EXPECT_FALSE(menu.OpenDatabase());
    const QStringList log = scripted().all();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("question: データベースサーバーに接続できません。")));
    EXPECT_TRUE(log[0].contains(home->path())) << log[0].toStdString();
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("もう一度接続しますか？")));
    EXPECT_EQ(log[1], log[0]);
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("error: データベースサーバーに接続できません。")));
}

TEST_F(OnServer, AConnectionCutInTheMiddleOfASaveSavesNothingAndTheNextActionReconnects)
{
    // The engine is set before openFreshDatabase, so the fresh database is made on the server.
    engine = TestEngine::Server;
    openFreshDatabase();
    ReceptionBuilder(1)
        .guest(QStringLiteral("青木 一郎"))
        .guest(QStringLiteral("井上 花子"))
        .guest(QStringLiteral("上田 三郎"))
        .write();
    const QStringList before = rowsOf(databaseLocation());
    QList<rec::Attendee> changed = rec::loadAttendees(1);
    // The changed list has one guest fewer and a renamed first guest. A save that went through
    // would therefore show in both the count and the name.
    changed.removeLast();
    changed[0].name = QStringLiteral("変更 一郎");
    // The server ends this program's connection just before statement k of
    // the save: its begin, its first delete, an insert, its commit.
    for (const int k : {1, 3, 5, 7}) {
        SCOPED_TRACE(k);
        // The backend pid is read again in each round, because each cut forces a new connection
        // with a new pid.
        const qint64 pid = scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        TQuery::BeforeStatement(k, [pid] {
            // The kill runs from a separate admin connection and waits up to 5000 ms for the
            // backend to end.
            const OwnConnection admin(testServer(), OwnConnection::Access::ReadWrite);
            QSqlQuery q(admin.db());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid)))
                << q.lastError().text().toStdString();
        });
        try {
            rec::replaceAttendees(1, changed);
            ADD_FAILURE() << "the save went through a cut connection";
        } catch (const DbError &e) {
            EXPECT_EQ(dbfail::primary(e.code()), dbfail::ConnectionLost) << e.message().toStdString();
        }
        TQuery::FailStatement(-1);
        // The rows are unchanged even when the cut comes just before the commit, so a cut save
        // leaves no partial write.
        EXPECT_EQ(rowsOf(databaseLocation()), before);
        // The next action opens the connection again.
        EXPECT_EQ(rec::loadAttendees(1).size(), 3);
    }
    // With no cut, the same save goes through and the rename is stored.
    rec::replaceAttendees(1, changed);
    EXPECT_EQ(rec::loadAttendees(1).first().name, QStringLiteral("変更 一郎"));
}
