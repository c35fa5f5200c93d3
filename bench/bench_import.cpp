// Guest CSV import of 10,000 lines with four mapped columns: `kivora-tool
// import` as a whole run (process start-up included) next to sqlite3's
// `.import` of the same file into a table of the same shape, also a whole
// run; and the import run alone inside this process, for where the time goes.
#include "bench/BenchEnv.h"
#include "import/CsvImport.h"
#include "store/Records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Lines = 10000;

struct Files
{
    QTemporaryDir dir;
    QString folder;      // the data folder kivora-tool imports into
    QString csv;         // the guest list, Shift_JIS
    QString kivoraEmpty; // kivora.mdb with reception 1 and no guests
    QString sqliteDb;    // the database sqlite3 imports into
    QString sqliteEmpty; // and its empty starting state
};
Files *g_files = nullptr;

// Guests as a spreadsheet exports them: repeating titles, a company on every
// third line, names with a space quoted, mostly 様.
QByteArray guestList()
{
    static const char *const titles[] = {"新郎友人", "新婦友人", "新郎上司", "新婦上司",
                                         "新郎親族", "新婦親族", "新郎恩師", "新婦同僚"};
    static const char *const families[] = {"山田", "佐藤", "鈴木", "高橋", "田中",
                                           "渡辺", "伊藤", "中村", "小林", "加藤"};
    QString text;
    for (int i = 0; i < Lines; ++i) {
        const QString company = i % 3 == 0 ? QStringLiteral("株式会社キボラ 第%1営業部").arg(i % 17 + 1) : QString();
        text += QStringLiteral("%1,\"%2\",\"%3 %4\",%5\r\n")
                    .arg(QString::fromUtf8(titles[i % 8]), company, QString::fromUtf8(families[i % 10]))
                    .arg(QStringLiteral("太郎%1").arg(i))
                    .arg(i % 10 == 9 ? QStringLiteral("くん") : QStringLiteral("様"));
    }
    QStringEncoder sjis("windows-31j");
    return sjis.encode(text);
}

bool prepare(Files &f)
{
    if (!f.dir.isValid())
        return false;
    f.folder = f.dir.path() + QStringLiteral("/Kivora/");
    QString message;
    if (installDataFolder(f.folder, &message) != InstallResult::Created) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return false;
    }
    {
        TdmMAIN dm;
        if (!dm.OpenDatabase(f.folder + QStringLiteral("kivora.mdb"), &message)) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            return false;
        }
        setDmMAIN(&dm);
        rec::Reception r;
        r.kanriNo = 1;
        r.kanriNm = QStringLiteral("大披露宴");
        r.sekiRow = 1;
        r.sekiCol = {1, 0, 0, 0, 0};
        r.prnFont = QStringLiteral("ＭＳ Ｐ明朝");
        rec::insertReceptionRow(r);
        setDmMAIN(nullptr);
    }
    f.kivoraEmpty = f.dir.path() + QStringLiteral("/kivora-empty.mdb");
    f.csv = f.dir.path() + QStringLiteral("/guests.csv");
    f.sqliteDb = f.dir.path() + QStringLiteral("/sqlite.db");
    f.sqliteEmpty = f.dir.path() + QStringLiteral("/sqlite-empty.db");
    QFile csv(f.csv);
    if (!QFile::copy(f.folder + QStringLiteral("kivora.mdb"), f.kivoraEmpty) || !csv.open(QIODevice::WriteOnly)
        || csv.write(guestList()) < 0)
        return false;
    csv.close();

    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!sqlite3.isEmpty()) {
        // The same shape as the file: four text columns.
        QProcess p;
        p.start(sqlite3,
                {f.sqliteEmpty, QStringLiteral("CREATE TABLE IMP (KATA1 TEXT, KATA2 TEXT, NAME TEXT, KEISHO TEXT)")});
        if (!p.waitForFinished() || p.exitCode() != 0)
            return false;
    }
    return true;
}

// Puts a file back in its starting state, outside the timing.
bool restore(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-journal"));
    return QFile::copy(from, to);
}

void BM_KivoraToolImport(benchmark::State &state)
{
    const QString tool = bench::toolPath();
    const QStringList args = {
        QStringLiteral("import"), QStringLiteral("1"),        g_files->csv,        QStringLiteral("--kata1"),
        QStringLiteral("1"),      QStringLiteral("--kata2"),  QStringLiteral("2"), QStringLiteral("--name"),
        QStringLiteral("3"),      QStringLiteral("--keisho"), QStringLiteral("4"), QStringLiteral("--data-folder"),
        g_files->folder};
    for (auto _ : state) {
        state.PauseTiming();
        const bool fresh = restore(g_files->kivoraEmpty, g_files->folder + QStringLiteral("kivora.mdb"));
        state.ResumeTiming();
        QString error;
        if (!fresh || !bench::runProcess(tool, args, &error)) {
            state.SkipWithError(qPrintable(QStringLiteral("kivora-tool import failed: ") + error));
            break;
        }
    }
}

void BM_Sqlite3Import(benchmark::State &state)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    const QStringList args = {g_files->sqliteDb, QStringLiteral(".import --csv %1 IMP").arg(g_files->csv)};
    for (auto _ : state) {
        state.PauseTiming();
        const bool fresh = restore(g_files->sqliteEmpty, g_files->sqliteDb);
        state.ResumeTiming();
        QString error;
        if (!fresh || !bench::runProcess(sqlite3, args, &error)) {
            state.SkipWithError(qPrintable(QStringLiteral("sqlite3 .import failed: ") + error));
            break;
        }
    }
}

// The same import without starting a process: reading, decoding, splitting
// and storing (the reception's guests cleared first each time).
void BM_ImportRunInProcess(benchmark::State &state)
{
    QString message;
    TdmMAIN dm;
    if (!restore(g_files->kivoraEmpty, g_files->folder + QStringLiteral("kivora.mdb"))
        || !dm.OpenDatabase(g_files->folder + QStringLiteral("kivora.mdb"), &message)) {
        state.SkipWithError(qPrintable(message));
        return;
    }
    setDmMAIN(&dm);
    csv::ImportRequest request;
    request.kanriNo = 1;
    request.mapping = {1, 2, 3, 4, QString()};
    for (auto _ : state) {
        const std::optional<csv::Text> text = csv::readFile(g_files->csv, &message);
        if (!text || csv::importAttendees(request, *text).imported != Lines) {
            state.SkipWithError("import failed");
            break;
        }
    }
    setDmMAIN(nullptr);
}

BENCHMARK(BM_KivoraToolImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_Sqlite3Import)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ImportRunInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Files files;
    if (!prepare(files)) {
        std::fprintf(stderr, "could not prepare the benchmark files\n");
        return 1;
    }
    g_files = &files;
    const int rc = bench::runBenchmarks(argc, argv);
    g_files = nullptr;
    return rc;
}
