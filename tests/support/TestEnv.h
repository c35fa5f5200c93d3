#pragma once
// Shared test environment: one application object for the process, a fresh
// data folder (XDG_DATA_HOME) per test, a scripted prompter, and helpers to
// create and open a database.
#include "store/UntDM.h"
#include "support/ScriptedPrompter.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class QComboBox;
class QLineEdit;

// Prints QStrings readably in assertion failures.
void PrintTo(const QString &s, std::ostream *os);

// The two engines a database can be on: the data folder's file, or a
// PostgreSQL server (the test server scripts/test starts, KIVORA_TEST_PG).
enum class TestEngine { File, Server };
// The test server's maintenance database as a URL; empty when there is none.
QString testServer();
// Prints the engine in the names and messages of parametrised cases.
void PrintTo(TestEngine engine, std::ostream *os);
// "File" / "Server", for the names of parametrised cases.
std::string engineName(const ::testing::TestParamInfo<TestEngine> &info);

class KivoraTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The data folder of this test ("…/Kivora/"), created on demand.
    QString dataFolder() const;
    // Installs kivora.mdb in the data folder (or, with `engine` Server, an
    // empty database of this test's own on the test server) and opens the
    // shared connection on it. Skips the test when the server is asked for
    // and there is none.
    void openFreshDatabase();
    // A new empty database on the test server, with our tables as init makes
    // them, dropped when the test ends; its URL (empty, the test failed,
    // when it cannot be made).
    QString freshServerDatabase();
    // Where openFreshDatabase opened: the file's path or the server URL.
    QString databaseLocation() const;
    // Closes the shared connection and removes what openFreshDatabase made
    // (the file and its journal, or the database on the test server), so the
    // next openFreshDatabase starts from nothing.
    void dropDatabase();
    // The database refuses `event` (INSERT, UPDATE or DELETE) on `table` for
    // the rows `when` holds (a condition on NEW or OLD; empty: every row),
    // by a trigger named `name`, on either engine; allow() drops it.
    void refuse(const QString &name, const QString &event, const QString &table, const QString &when = QString());
    void allow(const QString &name, const QString &table);
    // Runs a statement on the shared connection, failing the test on error.
    void exec(const QString &sql);
    // First column of the first row, or an invalid variant when none.
    QVariant scalar(const QString &sql);

    std::unique_ptr<QTemporaryDir> home;
    TdmMAIN dm;
    TestEngine engine = TestEngine::File;

private:
    QStringList m_serverDatabases; // dropped at TearDown
    QString m_location;
    QString m_serverDatabase; // the one openFreshDatabase made on the server
};

// A test run once on each engine: the fixture derives from this, its cases
// are TEST_P, and KIVORA_ON_BOTH_ENGINES(Fixture) runs them. Without a test
// server the Server cases are skipped, saying why.
class EngineTest : public KivoraTest, public ::testing::WithParamInterface<TestEngine>
{
protected:
    void SetUp() override
    {
        engine = GetParam();
        KivoraTest::SetUp();
    }
};
// The same on a fixture made for the file alone, whose cases that are about
// widgets stay TEST_F there: `using XOnEngines = OnEngines<X>;`, the cases
// to run on both as TEST_P(XOnEngines, …), and KIVORA_ON_BOTH_ENGINES(XOnEngines).
// The fixture's SetUp opens with openFreshDatabase and returns when it skips.
template <class Fixture>
class OnEngines : public Fixture, public ::testing::WithParamInterface<TestEngine>
{
protected:
    void SetUp() override
    {
        this->engine = this->GetParam();
        Fixture::SetUp();
    }
};
#define KIVORA_ON_BOTH_ENGINES(Fixture)                                                                                \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, ::testing::Values(TestEngine::File, TestEngine::Server), engineName)

// One run of a program to its end.
struct ToolRun
{
    int code = -1; // -1: it crashed or did not finish in time
    QString out, err;
};
ToolRun runProgram(const QString &program, const QStringList &args, int timeoutMs = 300000);
// kivora-tool as built (KIVORA_TOOL).
ToolRun tool(const QStringList &args);

ScriptedPrompter &scripted();
QString fixture(const QString &name);

// Delivers text the way an input method commits it (QTest::keyClicks is
// ASCII only), at the cursor, keeping what the edit already holds.
void commitText(QLineEdit *e, const QString &s);
// Replaces the edit's text by typing: clears it, then commits s.
void type(QLineEdit *e, const QString &s);
void type(QComboBox *c, const QString &s);
