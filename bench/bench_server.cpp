// The same work on the data folder's file and on a PostgreSQL server over
// the loopback (KIVORA_BENCH_PG, a URL of a database the bench may create
// databases from, e.g. postgresql://kivora@127.0.0.1:5432/postgres): loading and
// saving 1,000 attendees, the chart of 1,000 guests to PDF, and two programs
// saving different receptions 100 times each at once. Argument 0 is the
// file, 1 the server; without KIVORA_BENCH_PG the server runs are skipped.
#include "bench/BenchEnv.h"
#include "bench/ChartSeed.h"
#include "chart/DrawChart.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/OwnConnection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

// Indexed by the benchmark argument. Index 1 stays empty when KIVORA_BENCH_PG is unset or the
// server database could not be made; every server run checks for that and skips.
QString g_locations[2]; // the file, the server database

// Opens the chosen location into dm and installs dm as the data module. It returns false after
// marking the run skipped, so the caller must return without touching the database. Each caller
// clears the module with setDmMAIN(nullptr) before its dm is destroyed.
bool use(TdmMAIN &dm, int engine, benchmark::State &state)
{
    if (g_locations[engine].isEmpty()) {
        state.SkipWithError("KIVORA_BENCH_PG is not set: no server to measure");
        return false;
    }
    QString error;
    if (!dm.OpenDatabase(g_locations[engine], &error)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    setDmMAIN(&dm);
    return true;
}

void BM_LoadAttendees(benchmark::State &state)
{
    TdmMAIN dm;
    if (!use(dm, int(state.range(0)), state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(rec::loadAttendees(1).size());
    setDmMAIN(nullptr);
}
BENCHMARK(BM_LoadAttendees)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveAttendees(benchmark::State &state)
{
    TdmMAIN dm;
    if (!use(dm, int(state.range(0)), state))
        return;
    // Loaded once, outside the timed loop, so each iteration times only writing the same list back
    // to reception 1.
    const QList<rec::Attendee> list = rec::loadAttendees(1);
    for (auto _ : state)
        rec::replaceAttendees(1, list);
    setDmMAIN(nullptr);
}
BENCHMARK(BM_SaveAttendees)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChartToPdf(benchmark::State &state)
{
    TdmMAIN dm;
    if (!use(dm, int(state.range(0)), state))
        return;
    TplSetPrinter printer;
    // The page values are given rather than read from an installed printer: a full A3 sheet,
    // landscape, at 600 dpi.
    printer.setDeviceValuesOverride(fullSheetDeviceValues(QPageSize(QPageSize::A3), QPageLayout::Landscape, 600));
    // One temporary folder serves the whole run; every iteration overwrites the same chart.pdf.
    QTemporaryDir dir;
    for (auto _ : state) {
        // A new document on each pass, so every iteration draws and saves one chart from scratch.
        TplPrev doc;
        const ChartResult r = DrawChart(bench::storedChart(1), bench::fullChartExtras(), doc, printer);
        QString error;
        if (!r.ok() || !doc.savePdf(dir.filePath(QStringLiteral("chart.pdf")), &error)) {
            // The message comes from whichever step failed: the chart result's message if drawing
            // failed, otherwise the save error.
            state.SkipWithError(qPrintable(r.ok() ? error : r.message));
            break;
        }
    }
    setDmMAIN(nullptr);
}
BENCHMARK(BM_ChartToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Two programs (this one started twice) saving receptions 2 and 3, 100
// times each, at once; a failed save fails the run.
void BM_TwoProgramsSaving(benchmark::State &state)
{
    const QString location = g_locations[state.range(0)];
    if (location.isEmpty()) {
        state.SkipWithError("KIVORA_BENCH_PG is not set: no server to measure");
        return;
    }
    for (auto _ : state) {
        // Both children are started before either is waited on, so their saves overlap.
        QProcess a, b;
        // The children are this same executable; main sends the arguments "--saver location n" to
        // saver().
        a.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--saver"), location, QStringLiteral("2")});
        b.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--saver"), location, QStringLiteral("3")});
        // Each wait allows up to 600000 ms, ten minutes per child. The exit codes are read only
        // after both children have finished.
        const bool ok =
            a.waitForFinished(600000) && b.waitForFinished(600000) && a.exitCode() == 0 && b.exitCode() == 0;
        if (!ok) {
            // The stderr of both children is joined, so the skip message carries whatever error
            // saver printed.
            state.SkipWithError(qPrintable(QString::fromUtf8(a.readAllStandardError() + b.readAllStandardError())));
            break;
        }
    }
}
// Real time is measured because the work runs in child processes, whose CPU time this process does
// not count.
BENCHMARK(BM_TwoProgramsSaving)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The child of BM_TwoProgramsSaving: 100 saves of reception n's 20 guests.
int saver(const QString &location, int n)
{
    // The child opens its own data module on the same location the parent seeded.
    TdmMAIN dm;
    QString error;
    if (!dm.OpenDatabase(location, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    setDmMAIN(&dm);
    QList<rec::Attendee> list;
    // Attendees 1 to 20 with only a number and a name set. Every save replaces the reception's
    // attendees with these same 20.
    for (int i = 1; i <= 20; ++i) {
        rec::Attendee a;
        a.kjnNo = i;
        a.name = QStringLiteral("出席者 %1").arg(i);
        list.append(a);
    }
    // A DbError in any of the 100 saves ends the child with exit code 1 and the message on stderr,
    // which the parent turns into a skipped run.
    try {
        for (int i = 0; i < 100; ++i)
            rec::replaceAttendees(n, list);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    setDmMAIN(nullptr);
    return 0;
}

// Fills reception 1 with the full chart data and adds receptions 2 and 3 for the saver children.
// All of it runs in one transaction, committed only after every step has returned.
void seed()
{
    TTransaction tx;
    bench::seedFullChart(1);
    // Receptions 2 and 3 need only their reception row; the children write their attendees.
    for (int n : {2, 3}) {
        rec::Reception r;
        r.kanriNo = n;
        r.kanriNm = QStringLiteral("披露宴%1").arg(n);
        rec::insertReceptionRow(r);
    }
    tx.Commit();
}

// A database of the bench's own on the server, dropped at the end.
QString makeServerDatabase(const QString &admin, QString *name)
{
    *name = QStringLiteral("kivora_bench_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // Connects with the admin URL only to create the database. The block closes that
        // connection before installServer works on the new database.
        const OwnConnection own(admin, OwnConnection::Access::ReadWrite);
        // Id128 gives 32 hex digits with no braces or hyphens, so the name can be used in SQL
        // unquoted. A failed connection or CREATE gives an empty result.
        if (!own.ok() || !QSqlQuery(own.db()).exec(QStringLiteral("CREATE DATABASE ") + *name))
            return QString();
    }
    const qsizetype query = admin.indexOf(QLatin1Char('?'));
    const qsizetype slash = admin.lastIndexOf(QLatin1Char('/'), query < 0 ? -1 : query);
    const QString url = admin.left(slash + 1) + *name + (query < 0 ? QString() : admin.mid(query));
    QString message;
    // Only a Created result counts; any other result gives an empty URL, which main treats as
    // failure.
    return installServer(url, &message) == InstallResult::Created ? url : QString();
}

} // namespace

int main(int argc, char **argv)
{
    // Child mode: exactly "--saver location n" runs saver under a plain QCoreApplication, with no
    // GUI and no benchmark flag parsing.
    if (argc == 4 && qstrcmp(argv[1], "--saver") == 0) {
        QCoreApplication app(argc, argv);
        return saver(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    bench::TempDataHome home;
    QGuiApplication app(argc, argv);
    QString message;
    // The data folder must be newly created; any other result ends the run with exit code 1.
    if (installDataFolder(DataFolder(), &message) != InstallResult::Created) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    g_locations[0] = DatabasePath();
    const QString admin = qEnvironmentVariable("KIVORA_BENCH_PG");
    QString name;
    if (!admin.isEmpty()) {
        // When the variable is set, failing to make the server database ends the whole run instead
        // of skipping the server cases.
        g_locations[1] = makeServerDatabase(admin, &name);
        if (g_locations[1].isEmpty()) {
            std::fprintf(stderr, "cannot make a database on %s\n", qPrintable(admin));
            return 1;
        }
    }
    // Both locations get the same seed, so the file and server runs measure the same data. An
    // empty server slot is skipped.
    for (const QString &location : g_locations) {
        if (location.isEmpty())
            continue;
        TdmMAIN dm;
        if (!dm.OpenDatabase(location, &message)) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            return 1;
        }
        setDmMAIN(&dm);
        seed();
        setDmMAIN(nullptr);
    }
    const int rc = bench::runBenchmarks(argc, argv);
    // name is set only when a server database was created. WITH (FORCE) makes PostgreSQL end other
    // sessions on it before dropping. The drop's result does not affect the returned code.
    if (!name.isEmpty()) {
        const OwnConnection own(admin, OwnConnection::Access::ReadWrite);
        QSqlQuery(own.db()).exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    }
    return rc;
}
