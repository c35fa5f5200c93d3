// The attendee list of a large reception: 10,000 attendees (a tenth of them
// unseated, the rest at 25 named tables, every one with both title lines),
// from the database to the recorded pages (176 A4 pages), and on to a PDF.
#include "bench/BenchEnv.h"
#include "chart/AttendeeList.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/Records.h"
#include "store/Snapshot.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Every tenth of these attendees is left unseated, so 1,000 have no table and 9,000 are spread
// over the 25 tables.
constexpr int kGuests = 10000;

// Twenty family names, some in variant forms; 𠮷 lies outside the Basic Multilingual Plane and so
// takes a surrogate pair in a QString.
const char *const kFamily[] = {"山田", "佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "中村", "小林", "𠮷田",
                               "﨑山", "髙橋", "斎藤", "松本", "井上", "木村", "林",   "清水", "山崎", "森"};
// A name takes its family from n % 20, its given name from (n / 20) % 20 and a number n / 400 + 1,
// so no two of the 10,000 names are the same.
const char *const kGiven[] = {"太郎", "花子", "一郎", "美咲", "健一", "由美子", "翔",   "さくら", "大輔", "恵",
                              "誠",   "礼子", "正人", "恵子", "陽菜", "蓮",     "結衣", "湊",     "葵",   "悠真"};

// Reception 1 with 25 named tables and all attendees inserted.
void seed()
{
    rec::Reception r;
    r.kanriNo = 1;
    r.kanriNm = QStringLiteral("大披露宴");
    // sekiRow 5 and five sekiCol entries of 5 match the 5 × 5 grid of table names below.
    r.sekiRow = 5;
    r.sekiCol = {5, 5, 5, 5, 5};
    rec::insertReceptionRow(r);

    QList<rec::TableName> names;
    for (int t = 1; t <= 5; ++t)
        for (int c = 1; c <= 5; ++c)
            names.append({t, c, QStringLiteral("卓%1%2").arg(t).arg(c)});
    rec::replaceTableNameRows(1, names);

    QList<rec::Attendee> attendees;
    attendees.reserve(kGuests);
    for (int n = 1; n <= kGuests; ++n) {
        // n % 10 == 0 gives 1,000 unseated attendees with table, side and order all 0.
        const bool seated = n % 10 != 0;
        // Fifty slots cover 25 tables times 2 sides: for n = 37, slot 37 gives tblRow 4, tblCol 18
        // % 5 + 1 = 4, side 1 and sortNo 1. The unseated n always fall on slots 0, 10, 20, 30 and
        // 40, which are side 0 of column 1 in each row.
        const int slot = n % 50; // tier, table and side
        attendees.append({.kjnNo = n,
                          .tblRow = seated ? slot / 10 + 1 : 0,
                          .tblCol = seated ? (slot / 2) % 5 + 1 : 0,
                          .tblRl = seated ? slot % 2 : 0,
                          .sortNo = seated ? n / 50 + 1 : 0,
                          .kata1 = n % 2 ? QStringLiteral("新郎友人") : QStringLiteral("新婦友人"),
                          .kata2 = QStringLiteral("株式会社キボラ 第%1営業部").arg(n % 97 + 1),
                          .name = QString::fromUtf8(kFamily[n % 20]) + QLatin1Char(' ')
                                  + QString::fromUtf8(kGiven[(n / 20) % 20]) + QString::number(n / 400 + 1),
                          .keisho = QStringLiteral("様")});
    }
    rec::insertAttendeeRows(1, attendees);
}

// Reception 1 read from the database, as the list form reads it for a print.
rec::ReceptionSnapshot storedList() { return rec::loadSnapshot(1).value_or(rec::ReceptionSnapshot{}); }

void usePdfPrinter(TplSetPrinter &printer)
{
    printer.setPrinterName(TplSetPrinter::PdfPrinterName);
    printer.setPaperName(QStringLiteral("A4"));
    printer.SetLandscape(false);
}

// storedList() runs inside the loop, so the database read is timed together with the drawing.
void BM_ListToRecording(benchmark::State &state)
{
    TplSetPrinter printer;
    usePdfPrinter(printer);
    int pages = 0;
    for (auto _ : state) {
        // A new document on each pass keeps pages from piling up across iterations.
        TplPrev doc;
        doc.setPrinter(&printer);
        const attendeelist::Result r = attendeelist::draw(storedList(), doc, printer.deviceValues());
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.message));
            return;
        }
        // The page count reported is the count from the last pass.
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ListToRecording)->Unit(benchmark::kMillisecond);

// Times the same read and drawing plus writing the PDF, which overwrites the same file each pass;
// the size of the last file is reported.
void BM_ListToPdf(benchmark::State &state)
{
    TplSetPrinter printer;
    usePdfPrinter(printer);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state) {
        TplPrev doc;
        doc.setPrinter(&printer);
        const attendeelist::Result r = attendeelist::draw(storedList(), doc, printer.deviceValues());
        QString error;
        if (!r.ok() || !doc.savePdf(path, &error)) {
            // Reports the drawing's message when the drawing failed, and otherwise the error from
            // savePdf.
            state.SkipWithError(qPrintable(r.ok() ? error : r.message));
            return;
        }
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_ListToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::TempDataHome home;
    // The drawing measures fonts, which needs a QGuiApplication; seed runs inside
    // runWithFreshDatabase, not here.
    QGuiApplication app(argc, argv);
    return bench::runWithFreshDatabase(argc, argv, seed);
}
