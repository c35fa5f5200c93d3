/*
 * main sets the process environment (offscreen platform, program and fixture paths, throw-away XDG
 * folders) before it builds the one application, then runs gtest. KivoraTest::SetUp gives each
 * test a new XDG_DATA_HOME folder, an emptied scripted prompter and its own TdmMAIN as the shared
 * data module; TearDown closes that module and drops every server database the test made. The
 * database helpers work on either engine: a file installed in the data folder, or a uniquely named
 * database on the PostgreSQL server given by KIVORA_TEST_PG. That database is created and dropped
 * through a separate connection.
 */
#include "support/TestEnv.h"

#include "app/KivoraApplication.h"
#include "forms/FrmSrcKanriU.h"
#include "store/DataFolder.h"
#include "store/Installer.h"
#include "store/OwnConnection.h"

#include <QApplication>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <ostream>
#include <string_view>
#include <utility>

namespace {
// One prompter serves the whole process: main installs it, and every SetUp clears it and installs
// it again.
ScriptedPrompter g_scripted;
}

ScriptedPrompter &scripted() { return g_scripted; }

void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

void commitText(QLineEdit *e, const QString &s)
{
    // The event carries only a commit string and no preedit, so the edit inserts s at the cursor
    // as finished input.
    QInputMethodEvent ev;
    ev.setCommitString(s);
    QApplication::sendEvent(e, &ev);
}

void type(QLineEdit *e, const QString &s)
{
    // Clearing first makes this a replacement, and an empty s leaves the edit empty without
    // sending any event.
    e->clear();
    if (!s.isEmpty())
        commitText(e, s);
}

// This is only for an editable combo box, since a non-editable one has no line edit.
void type(QComboBox *c, const QString &s) { type(c->lineEdit(), s); }

QString fixture(const QString &name) { return qEnvironmentVariable("KIVORA_TEST_FIXTURES") + QLatin1Char('/') + name; }

void KivoraTest::SetUp()
{
    // XDG_DATA_HOME points at a new folder per test, so the data folder and database of one test
    // never meet the next's; the folder goes with `home`.
    home = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(home->isValid());
    qputenv("XDG_DATA_HOME", home->path().toUtf8());
    g_scripted.clear();
    setPrompter(&g_scripted);
    // The hook is cleared here and again in TearDown, so a hook set by one test never reaches the
    // next.
    setDmMAIN(&dm);
    TFrmSrcKanri::execHook = nullptr;
}

QString testServer() { return qEnvironmentVariable("KIVORA_TEST_PG"); }

void PrintTo(TestEngine engine, std::ostream *os) { *os << (engine == TestEngine::File ? "File" : "Server"); }

std::string engineName(const ::testing::TestParamInfo<TestEngine> &info)
{
    return info.param == TestEngine::File ? "File" : "Server";
}

namespace {
// The test server's URL with another database name.
QString withDatabase(const QString &url, const QString &name)
{
    // The database name is the segment after the last slash before any query: …/postgres?x=1 with
    // name kivora_N becomes …/kivora_N?x=1, and without a query the last slash of the whole URL is
    // used.
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'), query < 0 ? -1 : query);
    return url.left(slash + 1) + name + (query < 0 ? QString() : url.mid(query));
}

bool onServer(const QString &sql, QString *why)
{
    // This uses its own connection to the maintenance database rather than the shared one, which
    // may be on the very database being created or dropped.
    const OwnConnection own(testServer(), OwnConnection::Access::ReadWrite);
    QSqlQuery q(own.db());
    const bool ok = own.ok() && q.exec(sql);
    if (!ok)
        *why = own.ok() ? q.lastError().text() : own.error();
    return ok;
}

void dropServerDatabase(const QString &name)
{
    QString why;
    // WITH (FORCE) ends any other session still on that database before it is dropped; a failure
    // is recorded but does not stop TearDown.
    if (!onServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name), &why))
        ADD_FAILURE() << why.toStdString();
}
} // namespace

QString KivoraTest::freshServerDatabase()
{
    // Id128 gives hex digits with no braces or dashes, so the name is a valid unquoted identifier
    // and is unique per call.
    const QString name = QStringLiteral("kivora_") + QUuid::createUuid().toString(QUuid::Id128);
    QString why;
    if (!onServer(QStringLiteral("CREATE DATABASE ") + name, &why)) {
        ADD_FAILURE() << "cannot make a database on the test server: " << why.toStdString();
        return QString();
    }
    // The name is recorded before installing, so TearDown drops it even if installServer then
    // fails.
    m_serverDatabases << name;
    const QString url = withDatabase(testServer(), name);
    QString message;
    if (installServer(url, &message) != InstallResult::Created) {
        ADD_FAILURE() << message.toStdString();
        return QString();
    }
    return url;
}

QString KivoraTest::databaseLocation() const { return m_location; }

void KivoraTest::TearDown()
{
    // The connection is closed before any drop, so it is not a session on a database being
    // removed.
    dm.Close();
    for (const QString &name : std::as_const(m_serverDatabases))
        dropServerDatabase(name);
    m_serverDatabases.clear();
    setDmMAIN(nullptr);
    TFrmSrcKanri::execHook = nullptr;
}

QString KivoraTest::dataFolder() const { return DataFolder(); }

void KivoraTest::openFreshDatabase()
{
    if (engine == TestEngine::Server) {
        // GTEST_SKIP returns from this function only; the calling SetUp must return too.
        if (testServer().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server to test against: KIVORA_TEST_PG is not set (scripts/test sets it)";
        m_location = freshServerDatabase();
        ASSERT_FALSE(m_location.isEmpty());
        // This is the name freshServerDatabase has just appended.
        m_serverDatabase = m_serverDatabases.constLast();
    } else {
        QString message;
        ASSERT_EQ(installDataFolder(dataFolder(), &message), InstallResult::Created) << message.toStdString();
        m_location = DatabasePath();
    }
    QString error;
    ASSERT_TRUE(dm.OpenDatabase(m_location, &error)) << error.toStdString();
}

void KivoraTest::dropDatabase()
{
    dm.Close();
    if (!m_serverDatabase.isEmpty()) {
        dropServerDatabase(m_serverDatabase);
        m_serverDatabases.removeAll(m_serverDatabase);
        m_serverDatabase.clear();
    } else if (!m_location.isEmpty()) {
        // This removes the file itself (the empty suffix) and its rollback journal.
        for (const char *suffix : {"", "-journal"})
            QFile::remove(m_location + QLatin1String(suffix));
    }
    m_location.clear();
}

void KivoraTest::refuse(const QString &name, const QString &event, const QString &table, const QString &when)
{
    if (engine == TestEngine::File) {
        const QString condition = when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when;
        // A TEMP trigger exists only on this connection and goes with it; RAISE(ABORT) fails the
        // statement that fired it.
        exec(QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(name, event, table, condition));
        return;
    }
    // A server's trigger runs a function of its own; the refusal is a
    // constraint's, as SQLite's RAISE(ABORT) is.
    const QString condition = when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when);
    // The function takes the trigger's name, which allow() relies on to drop both.
    exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql"
                        " AS $$ BEGIN RAISE EXCEPTION 'refused' USING ERRCODE = 'check_violation'; END $$")
             .arg(name));
    // FOR EACH ROW makes NEW and OLD usable in `when`, which PostgreSQL's WHEN needs in
    // parentheses.
    exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1()")
             .arg(name, event, table, condition));
}

void KivoraTest::allow(const QString &name, const QString &table)
{
    if (engine == TestEngine::File) {
        // SQLite names a trigger alone; PostgreSQL also needs its table, and then the function.
        exec(QStringLiteral("DROP TRIGGER %1").arg(name));
        return;
    }
    exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    exec(QStringLiteral("DROP FUNCTION %1()").arg(name));
}

void KivoraTest::exec(const QString &sql)
{
    QSqlQuery q(dm.ADOCMDB());
    // A failed ASSERT returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QVariant KivoraTest::scalar(const QString &sql)
{
    QSqlQuery q(dm.ADOCMDB());
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    // No row gives the same invalid variant as an error.
    return q.next() ? q.value(0) : QVariant();
}

int main(int argc, char **argv)
{
    // ctest asks every program for its test list before it runs them: that
    // needs no application, no fonts and no data folder.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--gtest_list_tests") {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The programs under test and the fixtures of this build, unless told otherwise.
    for (const auto &[name, path] :
         {std::pair{"KIVORA_TOOL", KIVORA_TOOL_PATH}, std::pair{"KIVORA_APP", KIVORA_APP_PATH},
          std::pair{"KIVORA_TEST_FIXTURES", KIVORA_TEST_FIXTURES_DIR}}) {
        // Only empty variables are filled, so values from the environment override the build's
        // paths.
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, path);
    }
    // Point the data location at a throw-away folder before the application exists.
    QTemporaryDir startHome;
    // This folder lives until main returns and covers whatever runs before the first SetUp; each
    // test then replaces it with its own.
    qputenv("XDG_DATA_HOME", startHome.path().toUtf8());
    // User settings (the last PDF folder) too: never the real home's.
    QTemporaryDir startConfig;
    qputenv("XDG_CONFIG_HOME", startConfig.path().toUtf8());
    KivoraApplication app(argc, argv);
    // The prompter is installed before any test, so nothing reaches a real dialog even before the
    // first SetUp.
    setPrompter(&g_scripted);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

ToolRun runProgram(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    // On a timeout the process is killed and waited for, and the result keeps code -1 and empty
    // output.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash also gives -1; both streams are read whole only after the process has ended.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// This runs with runProgram's default timeout of 300000 ms.
ToolRun tool(const QStringList &args) { return runProgram(qEnvironmentVariable("KIVORA_TOOL"), args); }
