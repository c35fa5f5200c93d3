// The chart run over a reception whose stored values come from the fuzzer:
// every D_HED column (integers anywhere in 64 bits, reals, texts where
// numbers belong, NULL), a few seats, table names and positions, and the head
// table, written with plain SQL as a damaged or hand-edited database would
// hold them. The run must end with a status, never a crash or undefined
// behaviour, and its recording and a small image must follow.
#include "chart/DrawChart.h"
#include "fuzz/FuzzEnv.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/DbError.h"
#include "store/Installer.h"
#include "store/Records.h"
#include "store/Snapshot.h"
#include "store/UntDM.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <climits>
#include <cstdint>
#include <limits>

namespace {

QTemporaryDir *g_dir = nullptr;
TdmMAIN *g_dm = nullptr;
QStringList g_pictures; // paths a picture column may name

void exec(QSqlQuery &q)
{
    if (!q.exec()) { // the harness itself failed, not the code under test
        std::fprintf(stderr, "harness: %s\n", qPrintable(q.lastError().text()));
        std::abort();
    }
}

// A stored value for an integer column: mostly numbers near the limits that
// matter, sometimes what SQLite also lets a column hold.
QVariant storedNumber(FuzzedDataProvider &p)
{
    // A table, one row per kind of value.
    // clang-format off
    static const qint64 interesting[] = {0,          1,          2,          3,         5,         6,
                                         9,          19,         20,         -1,        -50,       50,
                                         INT_MAX,    INT_MIN,    4294967297, -4294967295,
                                         std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    // clang-format on
    switch (p.ConsumeIntegralInRange(0, 9)) {
    case 0:
    case 1:
    case 2:
        return p.ConsumeIntegralInRange<qint64>(-3, 25);
    case 3:
    case 4:
        return p.PickValueInArray(interesting);
    case 5:
        return p.ConsumeIntegral<qint64>();
    case 6:
        return p.ConsumeFloatingPoint<double>();
    case 7:
        return QString::fromUtf8(p.ConsumeRandomLengthString(12));
    case 8:
        return QVariant(); // NULL
    default:
        return p.ConsumeIntegralInRange<qint64>(-100, 100);
    }
}

// A stored text: any bytes as UTF-8 (control characters included), or NULL.
QVariant storedText(FuzzedDataProvider &p, size_t maxBytes = 40)
{
    if (p.ConsumeIntegralInRange(0, 15) == 0)
        return QVariant();
    return QString::fromUtf8(p.ConsumeRandomLengthString(maxBytes));
}

QVariant storedPath(FuzzedDataProvider &p)
{
    const int pick = p.ConsumeIntegralInRange(0, int(g_pictures.size()) + 1);
    if (pick < g_pictures.size())
        return g_pictures.at(pick);
    return pick == g_pictures.size() ? QVariant() : storedText(p, 20);
}

void writeReception(FuzzedDataProvider &p)
{
    QSqlDatabase db = g_dm->ADOCMDB();
    QSqlQuery q(db);
    for (const char *table : {"D_HED", "D_HINA", "D_TABLE", "D_TABNM", "D_TABPOS"}) {
        q.prepare(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        exec(q);
    }

    static const char *const textColumns[] = {"KANRINM", "SINROSEI", "SINPUSEI", "ENTITLE", "HDATE",
                                              "PLPATH",  "PRNFONT",  "ENDSTR",   "SIKIJO1", "SIKIJO2"};
    static const char *const numberColumns[] = {"SEKIROW", "SEKICOL1", "SEKICOL2", "SEKICOL3", "SEKICOL4", "SEKICOL5",
                                                "TLONG",   "TBLPTN",   "OPT1",     "OPT2",     "DATEOUT",  "ENSZ",
                                                "HINASZ",  "SEKISZ",   "KATASZ",   "LPOS",     "RPOS",     "ALLTPOS",
                                                "TBLSZ",   "TBLFSZ",   "KEISZ",    "SIKISZ"};
    QStringList columns{QStringLiteral("KANRINO"), QStringLiteral("BKPATH"), QStringLiteral("TBLPATH")};
    for (const char *c : textColumns)
        columns << QLatin1String(c);
    for (const char *c : numberColumns)
        columns << QLatin1String(c);
    q.prepare(QStringLiteral("INSERT INTO D_HED (%1) VALUES (:%2)")
                  .arg(columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :"))));
    q.bindValue(QStringLiteral(":KANRINO"), 1);
    q.bindValue(QStringLiteral(":BKPATH"), storedPath(p));
    q.bindValue(QStringLiteral(":TBLPATH"), storedPath(p));
    for (const char *c : textColumns)
        q.bindValue(QLatin1Char(':') + QLatin1String(c), storedText(p));
    for (const char *c : numberColumns)
        q.bindValue(QLatin1Char(':') + QLatin1String(c), storedNumber(p));
    exec(q);

    if (p.ConsumeBool()) {
        QStringList hina{QStringLiteral("SINRONM"), QStringLiteral("SINPUNM")};
        for (int n = 1; n <= 4; ++n)
            hina << QStringLiteral("KATA%1%2").arg(n).arg(1) << QStringLiteral("KATA%1%2").arg(n).arg(2)
                 << QStringLiteral("NAME%1").arg(n) << QStringLiteral("KEISHO%1").arg(n);
        q.prepare(QStringLiteral("INSERT INTO D_HINA (KANRINO, %1) VALUES (1, :%2)")
                      .arg(hina.join(QStringLiteral(", ")), hina.join(QStringLiteral(", :"))));
        for (const QString &c : hina)
            q.bindValue(QLatin1Char(':') + c, storedText(p, 20));
        exec(q);
    }

    const int seats = p.ConsumeIntegralInRange(0, 12);
    q.prepare(
        QStringLiteral("INSERT INTO D_TABLE (KANRINO, KJNNO, TBLROW, TBLCOL, TBLRL, SORTNO, KATA1, KATA2, NAME, KEISHO)"
                       " VALUES (1, :KJNNO, :TBLROW, :TBLCOL, :TBLRL, :SORTNO, :KATA1, :KATA2, :NAME, :KEISHO)"));
    for (int i = 0; i < seats; ++i) {
        q.bindValue(QStringLiteral(":KJNNO"), i + 1);
        for (const char *c : {":TBLROW", ":TBLCOL", ":TBLRL", ":SORTNO"})
            q.bindValue(QLatin1String(c), storedNumber(p));
        for (const char *c : {":KATA1", ":KATA2", ":NAME", ":KEISHO"})
            q.bindValue(QLatin1String(c), storedText(p, 30));
        exec(q);
    }

    const int names = p.ConsumeIntegralInRange(0, 6);
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO D_TABNM (KANRINO, TBLROW, TBLCOL, TBLNM)"
                             " VALUES (1, :TBLROW, :TBLCOL, :TBLNM)"));
    for (int i = 0; i < names; ++i) {
        q.bindValue(QStringLiteral(":TBLROW"), storedNumber(p));
        q.bindValue(QStringLiteral(":TBLCOL"), storedNumber(p));
        q.bindValue(QStringLiteral(":TBLNM"), storedText(p, 12));
        q.exec(); // a NULL tier or table is refused by the table, as it should be
    }

    const int positions = p.ConsumeIntegralInRange(0, 8);
    q.prepare(
        QStringLiteral("INSERT INTO D_TABPOS (KANRINO, TBLROW, TBLCOL, TBLPOS) VALUES (1, :TBLROW, :TBLCOL, :TBLPOS)"));
    for (int i = 0; i < positions; ++i) {
        for (const char *c : {":TBLROW", ":TBLCOL", ":TBLPOS"})
            q.bindValue(QLatin1String(c), storedNumber(p));
        q.exec(); // a clash with the primary key, or a NULL, is simply not stored
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzApplication(argc, argv);
    g_dir = new QTemporaryDir;
    const QString folder = g_dir->path() + QLatin1Char('/');
    QString message;
    if (installDataFolder(folder, &message) == InstallResult::Failed)
        std::abort();
    g_dm = new TdmMAIN;
    if (!g_dm->OpenDatabase(folder + QStringLiteral("kivora.mdb"), &message))
        std::abort();
    setDmMAIN(g_dm);
    QSqlQuery fast(g_dm->ADOCMDB());
    fast.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    fast.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));

    // Pictures a reception may name: a good one, a damaged one, a folder.
    QImage good(8, 6, QImage::Format_RGB32);
    good.fill(Qt::darkGreen);
    good.save(folder + QStringLiteral("good.png"));
    QFile bad(folder + QStringLiteral("bad.jpg"));
    if (bad.open(QIODevice::WriteOnly))
        bad.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(64, '\x11'));
    bad.close();
    QDir().mkpath(folder + QStringLiteral("folder.png"));
    g_pictures = {folder + QStringLiteral("good.png"), folder + QStringLiteral("bad.jpg"),
                  folder + QStringLiteral("folder.png"), folder + QStringLiteral("missing.png")};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider p(data, size);
    static const DeviceValues frames[] = {
        {600, 600, 7016, 4961, 6816, 4761, 100, 4861, 100, 6916},     // A4 landscape with margins
        {1200, 1200, 9921, 14032, 9921, 14032, 0, 14032, 0, 9921},    // A4 portrait, whole sheet
        {1200, 1200, 19843, 14032, 19843, 14032, 0, 14032, 0, 19843}, // A3 landscape
        {600, 300, 4960, 3507, 4800, 3400, 50, 3450, 80, 4880},       // unequal resolutions
    };
    const DeviceValues frame = p.PickValueInArray(frames);
    const bool kei = p.ConsumeBool();
    const bool ssPrint = p.ConsumeBool();
    const QString takasago = QString::fromUtf8(p.ConsumeRandomLengthString(12));
    writeReception(p);

    // Read as a print reads it; a read the database refuses ends the input
    // (the forms and kivora-tool report it), it is no fault of the run.
    std::optional<rec::ReceptionSnapshot> s;
    try {
        s = rec::loadSnapshot(1);
    } catch (const DbError &) {
        return 0;
    }
    FUZZ_CHECK(s.has_value());
    s->reception.print.keisz = kei ? 1 : 0; // the print form's check box
    ChartExtras extras;
    extras.takasago = takasago;
    extras.ssPrint = ssPrint;

    TplSetPrinter printer;
    loadChartPrinter(printer, 1, g_dir->path() + QLatin1Char('/'));
    printer.setDeviceValuesOverride(frame);
    TplPrev doc;
    const ChartResult result = DrawChart(*s, extras, doc, printer);
    FUZZ_CHECK(!doc.inDocument());
    FUZZ_CHECK(result.ok() == result.message.isEmpty());
    if (result.ok()) {
        FUZZ_CHECK(doc.pageCount() == 1);
        (void)doc.toJson();
        const QImage image = doc.renderImage(0, 5);
        FUZZ_CHECK(!image.isNull());
    }
    return 0;
}
