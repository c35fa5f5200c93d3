#pragma once
// Set-up shared by the benchmark programs: the offscreen platform, a data
// folder of their own, and the installed database on the shared connection.
#include "store/DataFolder.h"
#include "store/Installer.h"
#include "store/UntDM.h"

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace bench {

// A control of a form by its design name (the name tests find it by).
template <class T>
T *control(const QObject &form, const char *name)
{
    return form.findChild<T *>(QLatin1String(name));
}

// Windows would otherwise open on the developer's screen.
inline void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A temporary XDG_DATA_HOME, so a run never touches the real data folder.
// Create it before the application object, which reads the variable.
class TempDataHome
{
public:
    TempDataHome()
    {
        useOffscreenPlatform();
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
    }

private:
    QTemporaryDir home;
};

// kivora-tool of the same build (KIVORA_TOOL overrides it).
inline QString toolPath()
{
    QString tool = qEnvironmentVariable("KIVORA_TOOL");
    if (tool.isEmpty())
        tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/kivora-tool");
    return tool;
}

// Runs a program to its end; false, with its error output, when it failed.
inline bool runProcess(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// Runs the registered benchmarks; 1 when the command line has options
// Google Benchmark does not know.
inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    int rc = 0;
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        rc = 1;
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return rc;
}

// Installs the data folder, opens the database as the shared connection,
// lets seed fill it through the stored records, then runs the benchmarks
// against it. A seed that fails stops the run: timing an empty reception
// would say nothing.
template <typename Seed>
int runWithFreshDatabase(int &argc, char **argv, Seed seed)
{
    QString message;
    if (installDataFolder(DataFolder(), &message) != InstallResult::Created) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    TdmMAIN dm;
    setDmMAIN(&dm);
    if (!dm.OpenDatabase(DatabasePath(), &message)) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        setDmMAIN(nullptr);
        return 1;
    }
    try {
        // One transaction for the whole seed: thousands of rows, one commit.
        TTransaction tx;
        seed();
        tx.Commit();
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        dm.Close();
        setDmMAIN(nullptr);
        return 1;
    }
    const int rc = runBenchmarks(argc, argv);
    dm.Close();
    setDmMAIN(nullptr);
    return rc;
}

} // namespace bench
