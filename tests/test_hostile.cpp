// Hostile and damaged input: stored integers beyond their columns, texts with
// control characters, damaged pictures, printer settings files and picture
// paths that are not files, and outputs that cannot be written. Every path
// here lives in the test's temporary folder: FIFOs and links are made there,
// and a full disk is a write limit, never a real device.
#include "base/FileIo.h"
#include "base/TextRules.h"
#include "chart/ChartGeometry.h"
#include "chart/DrawChart.h"
#include "forms/FrmMntRoomU.h"
#include "forms/FrmPrintU.h"
#include "chart/TablePositionRules.h"
#include "import/CsvImport.h"
#include "print/Picture.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "print/ui/TplPrevForm.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

// Fixed device values replace the real printer's, so chart coordinates and the cx() expectations
// do not depend on whatever printer the machine has.
const DeviceValues kA4Land600 = {600, 600, 7016, 4961, 6816, 4761, 100, 4861, 100, 6916};
// For position 9 this gives 9 × 115 + 337 = 1372, and for 19 it gives 2522, the values the circle
// checks compare against.
int cx(int pos) { return pos * 115 + 337; } // table centre on that frame

class Hostile : public KivoraTest
{
public: // the case tables below reach these through a reference
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        // Each draw() uses this printer, so every chart here is laid out on the same fixed device.
        printer.setDeviceValuesOverride(kA4Land600);
    }
    void TearDown() override
    {
        // The write limit is cleared here as well, so a case that fails between setting and
        // clearing the limit cannot carry it into the next test.
        fileio::setWriteLimitForTesting(-1);
        KivoraTest::TearDown();
    }

    // Reception 1 as stored, drawn with its stored options.
    ChartResult draw()
    {
        // A new document for each drawing, so ops() only sees the chart just drawn.
        doc = std::make_unique<TplPrev>();
        const std::optional<rec::ReceptionSnapshot> s = rec::loadSnapshot(1);
        if (!s) {
            ADD_FAILURE() << "reception 1 is not stored";
            // A missing reception is a recorded failure, but the caller still gets a default
            // ChartResult and goes on.
            return {};
        }
        return DrawChart(*s, ChartExtras{}, *doc, printer);
    }
    QList<PrevOp> ops(const QString &name) const
    {
        // Only page 0 is searched. The result is empty when nothing has been drawn yet or the
        // document has no pages.
        QList<PrevOp> r;
        if (doc && doc->pageCount() > 0)
            for (const PrevOp &op : doc->page(0))
                if (op.op == name)
                    r << op;
        return r;
    }

    // A folder of its own inside the test's temporary home.
    QString folder(const QString &name) const
    {
        const QString d = home->path() + QLatin1Char('/') + name;
        // The mkpath result is not checked. Later file creation in the folder fails visibly if it
        // was not made.
        QDir().mkpath(d);
        return d;
    }

    std::unique_ptr<TplPrev> doc;
    TplSetPrinter printer;
};

#if defined(Q_OS_UNIX)
// Mode 0600. The call fails, for example, when something already exists at the path.
bool makeFifo(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
// A character device node in a temporary folder (the null device's numbers,
// so nothing could be harmed even if it were read); false when not allowed.
bool makeDevice(const QString &path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}
// lstat does not follow links, so a symbolic link to a FIFO is not itself reported as a FIFO. The
// output test relies on this to check the link and its target separately.
bool isFifo(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}
#endif

// Runs `call` with a time bound kept here, in the test, not in the code under
// test. A call still blocked when the time is up (on a FIFO, a device) would
// hold the test for ever: the process ends at once, saying which call hung.
void finishesWithin(int seconds, const std::function<void()> &call, const char *what)
{
    // The call runs on its own thread. The lambdas passed in capture the caller's locals by
    // reference, so they must not outlive the test, which the wait or the process exit below
    // ensures.
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready) {
        // get() passes on anything the call threw.
        done.get();
        return;
    }
    std::fprintf(stderr, "HUNG for more than %d s: %s\n", seconds, what);
    std::fflush(stderr);
    // _Exit skips destructors on purpose: the future's destructor would itself wait for the hung
    // thread.
    std::_Exit(1);
}

QString readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as "", so content comparisons fail rather than throw.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeText(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // The ASSERT only returns from this helper. The caller carries on, with the failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

} // namespace

// ---------------------------------------------------------------- stored integers

TEST_F(Hostile, StoredIntegersBeyondTheirColumnsMeetTheirLimits)
{
    const QString stopped = QStringLiteral("席の段数が正しくありません");
    const struct Case
    {
        const char *what;
        const char *sql; // run on reception 1 (one tier, one table at position 9)
        // The check gets the reloaded reception, the chart result and the fixture, so it can look
        // at drawn operations through ops().
        std::function<void(const rec::Reception &, const ChartResult &, Hostile &)> check;
    } cases[] = {
        {"a tier count past 32 bits does not wrap to 1", "UPDATE D_HED SET SEKIROW = 4294967297",
         [&](const rec::Reception &r, const ChartResult &c, Hostile &) {
             // 4294967297 is 2^32 + 1. Cut to 32 bits it would be a valid 1, so the load clamps it
             // to INT_MAX instead, and the chart stops with the tier message.
             EXPECT_EQ(r.sekiRow, INT_MAX);
             EXPECT_EQ(c.status, ChartStatus::Stopped);
             EXPECT_TRUE(c.message.contains(stopped)) << c.message.toStdString();
         }},
        {"nor a negative one to 1", "UPDATE D_HED SET SEKIROW = -4294967295",
         [&](const rec::Reception &r, const ChartResult &c, Hostile &) {
             // -4294967295 would also become 1 when cut to 32 bits. It is held at INT_MIN instead.
             EXPECT_EQ(r.sekiRow, INT_MIN);
             EXPECT_EQ(c.status, ChartStatus::Stopped);
         }},
        {"a real far out of range", "UPDATE D_HED SET SEKIROW = 1e300",
         [&](const rec::Reception &r, const ChartResult &c, Hostile &) {
             EXPECT_EQ(r.sekiRow, INT_MAX);
             EXPECT_EQ(c.status, ChartStatus::Stopped);
         }},
        {"a text that is no number reads 0", "UPDATE D_HED SET SEKIROW = 'abc'",
         [&](const rec::Reception &r, const ChartResult &c, Hostile &) {
             // Text in an integer column loads as 0, which is not a valid tier count either.
             EXPECT_EQ(r.sekiRow, 0);
             EXPECT_EQ(c.status, ChartStatus::Stopped);
         }},
        {"offsets at the 64-bit ends are held at their track bars",
         "UPDATE D_HED SET LPOS = 9223372036854775807, RPOS = -9223372036854775808, ALLTPOS = 9223372036854775807",
         [&](const rec::Reception &r, const ChartResult &c, Hostile &t) {
             // The stored offset loads clamped to INT_MAX, but shownPrintOptions holds each offset
             // at its track bar, ±50. The one circle is then drawn 50 to the right of cx(9), at
             // 1422.
             EXPECT_EQ(r.print.lpos, INT_MAX);
             const rec::PrintOptions shown = shownPrintOptions(r.print);
             EXPECT_EQ(shown.lpos, 50);
             EXPECT_EQ(shown.rpos, -50);
             EXPECT_EQ(shown.alltpos, 50);
             ASSERT_TRUE(c.ok());
             ASSERT_EQ(t.ops(QStringLiteral("DrawCircle")).size(), 1);
             EXPECT_EQ(t.ops(QStringLiteral("DrawCircle"))[0].arg("CX"), cx(9) + 50);
         }},
        {"a table size past 32 bits is the largest, not the smallest", "UPDATE D_HED SET TBLSZ = 4294967297",
         [&](const rec::Reception &r, const ChartResult &, Hostile &) {
             // Clamped high rather than cut to 1, so the shown size is the largest the options
             // give, 20.
             EXPECT_EQ(shownPrintOptions(r.print).tblsz, 20);
         }},
        // A position outside the cells 1..19 is no position: the table is
        // not drawn anywhere (no overflow on the way) and its guests are said.
        {"a position at the top of int", "UPDATE D_TABPOS SET TBLPOS = 2147483647",
         [&](const rec::Reception &, const ChartResult &c, Hostile &t) {
             ASSERT_TRUE(c.ok());
             EXPECT_TRUE(t.ops(QStringLiteral("DrawCircle")).isEmpty());
             ASSERT_EQ(c.misplaced.size(), 1);
             EXPECT_EQ(c.misplaced[0].why, chart::Misplaced::NoPosition);
         }},
        {"a position at the bottom of int", "UPDATE D_TABPOS SET TBLPOS = -2147483648",
         [&](const rec::Reception &, const ChartResult &c, Hostile &t) {
             ASSERT_TRUE(c.ok());
             EXPECT_TRUE(t.ops(QStringLiteral("DrawCircle")).isEmpty());
             EXPECT_EQ(c.misplaced.size(), 1);
         }},
        {"a position past 32 bits", "UPDATE D_TABPOS SET TBLPOS = 4294967305", // 9 + 2^32
         [&](const rec::Reception &, const ChartResult &c, Hostile &t) {
             ASSERT_TRUE(c.ok());
             EXPECT_TRUE(t.ops(QStringLiteral("DrawCircle")).isEmpty());
             EXPECT_EQ(c.misplaced.size(), 1);
             EXPECT_EQ(rec::loadTablePositions(1).value(0).tblPos, INT_MAX);
         }},
        {"the last cell still stands", "UPDATE D_TABPOS SET TBLPOS = 19",
         [&](const rec::Reception &, const ChartResult &c, Hostile &t) {
             ASSERT_TRUE(c.ok());
             EXPECT_EQ(t.ops(QStringLiteral("DrawCircle")).value(0).arg("CX"), cx(19));
             EXPECT_TRUE(c.misplaced.isEmpty());
         }},
        {"a seat whose tier wraps to 1 is not seated", "UPDATE D_TABLE SET TBLROW = 4294967297",
         [&](const rec::Reception &, const ChartResult &c, Hostile &t) {
             ASSERT_TRUE(c.ok());
             EXPECT_TRUE(t.ops(QStringLiteral("TextInRectLeft")).isEmpty());
             EXPECT_EQ(rec::loadAttendees(1).value(0).tblRow, INT_MAX);
         }},
    };
    // Each case starts from the same reception: one tier, one table at position 9 and one guest.
    // Only its SQL differs, and that is applied to reception 1 alone. An ASSERT inside a check
    // ends the whole test, not only that case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec::deleteReception(1);
        ReceptionBuilder(1).position(1, 1, 9).guest(QStringLiteral("山田 太郎"), 1, 1, 0, 1).write();
        exec(QString::fromLatin1(c.sql) + QStringLiteral(" WHERE KANRINO = 1"));
        const std::optional<rec::Reception> r = rec::loadReception(1);
        ASSERT_TRUE(r);
        const ChartResult result = draw();
        c.check(*r, result, *this);
    }
}

TEST(HostileRules, PositionRulesAndGeometryAtTheEndsOfInt)
{
    using namespace tblpos;
    // Tables at 3, 9 and 15. Every n below is outside 1..19, or is 0, so no rule may accept it or
    // return a cell for it.
    const Cells cells = cellsOf({3, 9, 15});
    for (int n : {INT_MIN, INT_MIN + 1, -1, 0, 21, INT_MAX - 1, INT_MAX}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(state(cells, n), Empty);
        EXPECT_EQ(landingCell(cells, 4, n), 0); // a right half dropped outside the row
        EXPECT_FALSE(acceptDrop(cells, 3, n));
        EXPECT_FALSE(acceptDrop(cells, n, 5));
        Cells moved = cells;
        EXPECT_FALSE(drop(moved, 4, n));
        if (n != 0) { // 0 asks for the table at the end of the row
            EXPECT_EQ(neighbourTable(cells, n, 1), 0);
            EXPECT_EQ(neighbourTable(cells, n, -1), 0);
        }
        EXPECT_EQ(keyMoveTarget(cells, n, 1), 0);
        EXPECT_EQ(defaultPosition(n, 1), 0);
        EXPECT_EQ(defaultPosition(3, n), 0);
    }
    // However far out of range the inputs are, the spread positions stay inside 1..19 and two
    // cells apart: 17 and 19, or 1, 3 and 19.
    EXPECT_EQ(bringApart({INT_MAX, INT_MIN}), (QList<int>{17, 19}));
    EXPECT_EQ(bringApart({INT_MIN, INT_MIN, INT_MAX}), (QList<int>{1, 3, 19}));

    // Chart geometry holds its results within int instead of overflowing.
    chart::Grid g;
    // The inputs below are at the ends of int, so any addition to these grid sizes would overflow.
    // Each result must saturate at INT_MAX or INT_MIN instead.
    g.colUnit = 115;
    g.sideMargin = 237;
    g.tierH = 1623;
    g.pitch = 1428;
    EXPECT_EQ(chart::tableCentreX(INT_MAX, g, 50), INT_MAX);
    EXPECT_EQ(chart::tableCentreX(INT_MIN, g, -50), INT_MIN);
    EXPECT_EQ(chart::nameBlock(0, INT_MIN, INT_MAX, 100, -50, 0).x1, INT_MIN);
    EXPECT_EQ(chart::nameBlock(1, INT_MAX, INT_MAX, 100, 0, 50).x2, INT_MAX);
    EXPECT_EQ(chart::honorific(INT_MAX, INT_MAX, 0, 50, false, QString()).x, INT_MAX);
    EXPECT_EQ(chart::truncd(1e300), INT_MAX);
    EXPECT_EQ(chart::truncd(-1e300), INT_MIN);
    // NaN has no integer value and is taken as 0.
    EXPECT_EQ(chart::truncd(std::nan("")), 0);
    chart::NameFonts nf;
    nf.nameFont = 50;
    nf.titleFont = INT_MAX;
    nf.lineGap = INT_MAX;
    // The 50-high name sits at INT_MAX - 10 with an INT_MAX gap, so each sum past INT_MAX stops
    // there.
    EXPECT_EQ(chart::attendeeBlock(INT_MAX - 10, nf).nameBottom, INT_MAX);
    EXPECT_EQ(chart::nextTop(INT_MAX - 1, true, 0, nf, g), INT_MAX);
}

// ---------------------------------------------------------------- control characters

TEST_F(Hostile, ControlCharactersAreLeftOutOfWhatIsDrawnNotOutOfWhatIsStored)
{
    // The stored text holds a NUL, a tab and the 0x1f unit separator. All three are dropped when
    // drawing. The ideographic space and the character outside the Basic Multilingual Plane on the
    // next line are kept.
    const QString stored = QStringLiteral("山田") + QChar(0) + QStringLiteral("\t太郎\x1f");
    const QString drawn = QStringLiteral("山田太郎");
    EXPECT_EQ(text::withoutControls(stored), drawn);
    EXPECT_EQ(text::withoutControls(QStringLiteral("　全角 and 𠮷")), QStringLiteral("　全角 and 𠮷"));

    // Every text entry point of the document draws and measures the same.
    TplPrev d;
    d.setPageFrame(PageFrame{2000, 1000, 2000, 1000, 0, 0, 0, 2000});
    d.BeginDoc();
    d.SetFontHeight(50);
    // The width is measured on the text as drawn, so the controls add no width.
    EXPECT_EQ(d.TextWidth(stored), d.TextWidth(drawn));
    d.TextLeftTop(10, 10, stored);
    d.TextLeftMiddle(10, 100, stored);
    d.TextLeftBottom(10, 200, stored);
    d.TextCenterMiddle(500, 300, stored);
    d.TextRightTop(1900, 400, stored);
    d.TextRightBottom(1900, 500, stored);
    d.TextInRectLeft(10, 900, 600, 700, stored);
    d.TextInRectMiddle(10, 900, 700, 800, stored);
    d.EndDoc();
    // Eight text calls, one operation each, and each must carry the text without controls.
    ASSERT_EQ(d.page(0).size(), 8);
    for (const PrevOp &op : d.page(0)) {
        EXPECT_EQ(op.text, drawn) << op.op.toStdString();
        // Each operation's box is as wide as the cleaned text, within one unit, whatever its
        // anchor.
        EXPECT_NEAR(op.box.right - op.box.left, d.textWidthF(drawn), 1.0) << op.op.toStdString();
    }

    // Through the chart: drawn without, stored as it was.
    ReceptionBuilder(1).position(1, 1, 9).guest(stored, 1, 1, 0, 1).write();
    ASSERT_TRUE(draw().ok());
    QStringList names;
    for (const PrevOp &op : ops(QStringLiteral("TextInRectLeft")))
        names << op.text;
    EXPECT_TRUE(names.contains(drawn));
    // The database keeps the text with its control characters. Only the drawing leaves them out.
    EXPECT_EQ(rec::loadAttendees(1).value(0).name, stored);
}

// ---------------------------------------------------------------- damaged pictures

TEST_F(Hostile, DamagedJpegsAreRefusedNotDrawnGrey)
{
    const struct
    {
        const char *file;
        const char *reason;
    } cases[] = {
        // Cut in half with an end marker appended: corrupt data, not grey rows.
        {"jpeg-cut-half.jpg", "Corrupt JPEG data"},
        // A 64 x 48 file whose header claims 10000 x 10000: refused before
        // 400 MB are set aside for it.
        {"jpeg-claims-10000.jpg", "10000 × 10000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = fixture(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFileInfo(path).isFile());
        // A load must throw PictureError whose message names both the file and the reason. A load
        // that returns counts as a failure.
        try {
            picture::load(path);
            ADD_FAILURE() << "drawn";
        } catch (const PictureError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
        }

        // As a table picture the chart fails with that message, no grey picture.
        rec::deleteReception(1);
        ReceptionBuilder(1)
            .position(1, 1, 9)
            .with([&](rec::Reception &r) {
                r.tblPtn = 2;
                r.tblPath = path;
            })
            .write();
        const ChartResult r = draw();
        // The chart reports Failed and names the picture, rather than drawing with a grey picture.
        EXPECT_EQ(r.status, ChartStatus::Failed);
        EXPECT_TRUE(r.message.contains(path)) << r.message.toStdString();
    }
    // The undamaged original still loads.
    EXPECT_EQ(picture::load(fixture(QStringLiteral("gradient-64x48.jpg"))).size(), QSize(64, 48));
}

// ---------------------------------------------------------------- paths that must not hang

#if defined(Q_OS_UNIX)
TEST_F(Hostile, SettingsPicturesAndCsvPathsThatAreNotFilesNeverHang)
{
    const QString dir = folder(QStringLiteral("paths"));
    const QString fifo = dir + QStringLiteral("/fifo");
    ASSERT_TRUE(makeFifo(fifo));
    const QString linkToFifo = dir + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString device = dir + QStringLiteral("/device");
    // Making a device node needs privileges the test may lack. Without one, the device case is
    // left out instead of failing.
    const bool haveDevice = makeDevice(device);
    const QString empty = dir + QStringLiteral("/empty"); // as /proc files claim to be
    writeText(empty, QByteArray());

    struct Case
    {
        const char *what;
        QString path;
        QString reason;
    };
    std::vector<Case> cases = {
        {"FIFO", fifo, QStringLiteral("FIFO")},
        {"link to a FIFO", linkToFifo, QStringLiteral("FIFO")},
        {"folder", dir, QStringLiteral("フォルダです")},
        {"empty file", empty, QStringLiteral("空です")},
    };
    if (haveDevice)
        cases.push_back({"device", device, QStringLiteral("デバイスです")});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TplSetPrinter p;
        // Started at Loaded, so the expectation below only passes if the call actually reported
        // Unusable.
        TplSetPrinter::Load load = TplSetPrinter::Load::Loaded;
        QString why;
        finishesWithin(
            10, [&] { load = p.loadSettingsFile(c.path, &why); }, c.what);
        EXPECT_EQ(load, TplSetPrinter::Load::Unusable);
        EXPECT_TRUE(why.contains(c.reason)) << why.toStdString();

        QString pictureMessage;
        finishesWithin(
            10,
            [&] {
                try {
                    picture::load(c.path);
                } catch (const PictureError &e) {
                    pictureMessage = e.message();
                }
            },
            c.what);
        EXPECT_TRUE(pictureMessage.contains(c.path)) << pictureMessage.toStdString();
        EXPECT_TRUE(pictureMessage.contains(c.reason)) << pictureMessage.toStdString();

        QString csvError;
        finishesWithin(
            10, [&] { csv::readFile(c.path, &csvError); }, c.what);
        // An empty file is not required to give a CSV error naming its path; every other case is.
        if (QString::fromLatin1(c.what) != QLatin1String("empty file")) {
            EXPECT_TRUE(csvError.contains(c.path)) << csvError.toStdString();
        }
    }

    // A chart's printer with a FIFO for its settings file: the warning that
    // names the file, and the chart drawn on the defaults.
    ReceptionBuilder(1).position(1, 1, 9).write();
    // The trailing slash makes the folder usable as a prefix. printerSettingsPath then names
    // reception 1's settings file inside it, which is made a FIFO.
    const QString settingsFolder = dir + QLatin1Char('/');
    const QString plv = rec::printerSettingsPath(1, settingsFolder);
    ASSERT_TRUE(makeFifo(plv));
    QString warning;
    finishesWithin(
        10, [&] { warning = loadChartPrinter(printer, 1, settingsFolder); }, "chart printer");
    // The warning names the unusable file, and the draw that follows must still succeed on the
    // default settings.
    EXPECT_TRUE(warning.contains(plv)) << warning.toStdString();
    const ChartResult r = draw();
    EXPECT_TRUE(r.ok()) << r.message.toStdString();

    // A FIFO as the background or the table picture stops the chart with its
    // path and reason; it is not taken for a missing picture.
    const std::function<void(rec::Reception &)> pictures[] = {
        [&](rec::Reception &rc) { rc.bkPath = fifo; },
        [&](rec::Reception &rc) {
            rc.tblPtn = 2;
            rc.tblPath = fifo;
        },
    };
    // Each picture variant gets a fresh reception 1, so only one picture path is a FIFO at a time.
    for (const auto &picture : pictures) {
        rec::deleteReception(1);
        ReceptionBuilder(1).position(1, 1, 9).with(picture).write();
        const ChartResult p = draw();
        EXPECT_FALSE(p.ok());
        EXPECT_TRUE(p.message.contains(fifo) && p.message.contains(QStringLiteral("FIFO"))) << p.message.toStdString();
    }
}
#endif

// ---------------------------------------------------------------- settings that cannot be used

TEST_F(Hostile, UnusableSettingsFilesAreSaidWithTheirReason)
{
    const QString dir = folder(QStringLiteral("plv"));
    const QString path = dir + QStringLiteral("/PlPrint1.plv");
    TplSetPrinter saved;
    saved.setPaperName(QStringLiteral("A3"));
    saved.SetLandscape(true);
    // A file saved by a real printer object, read back as bytes, serves as the good base for the
    // damaged variants.
    ASSERT_TRUE(saved.SaveSettings(path));
    const QByteArray good = readAll(path).toUtf8();

    const struct
    {
        const char *what;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty", QByteArray(), "空です"},
        {"garbage", QByteArray("garbage\n"), "プリンタ設定ファイルではありません"},
        {"10 MB", QByteArray(10 * 1024 * 1024, 'x'), "大きすぎます"},
        {"sideways", QByteArray(good).replace("landscape", "sideways"), "用紙の向き「sideways」"},
        {"unknown paper",
         QByteArray(good)
             .replace("paper=A3", "paper=Z9")
             .replace("paperName=A3", "paperName=Z9")
             .replace("paperSizeMm=", "x="),
         "用紙「Z9」"},
        {"not UTF-8", QByteArray(good).append("printer=\xff\xfe\n"), "文字コード"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeText(path, c.bytes);
        TplSetPrinter p;
        const QString before = p.GetPaperName();
        QString why;
        EXPECT_EQ(p.loadSettingsFile(path, &why), TplSetPrinter::Load::Unusable);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        // A failed load leaves the printer's paper as it was before the call.
        EXPECT_EQ(p.GetPaperName(), before); // nothing changed
        const QString message = TplSetPrinter::unusableSettingsMessage(path, why);
        // The message shows the path with native separators.
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path)));
    }
    // A missing file is no news: the defaults apply without a word.
    TplSetPrinter p;
    QString why;
    // No file at all is Missing, not Unusable, and gives no reason text.
    EXPECT_EQ(p.loadSettingsFile(dir + QStringLiteral("/PlPrint2.plv"), &why), TplSetPrinter::Load::Missing);
    EXPECT_TRUE(why.isEmpty());
    writeText(path, good);
    // The same path with the good bytes loads again and restores landscape.
    EXPECT_EQ(p.loadSettingsFile(path, &why), TplSetPrinter::Load::Loaded);
    EXPECT_TRUE(p.IsLandscape());
}

TEST_F(Hostile, TheFormsSayAnUnusableSettingsFile)
{
    const QString plv = rec::printerSettingsPath(5);
    QDir().mkpath(dataFolder());
    // Reception 5's settings file holds an orientation word the loader cannot read.
    writeText(plv, "orientation=sideways\n");
    ReceptionBuilder(5).tiers({2}).position(1, 1, 3).position(1, 2, 13).write();
    QString why;
    TplSetPrinter probe;
    // A probe load gives the exact reason, so both forms can be held to the identical warning
    // text.
    ASSERT_EQ(probe.loadSettingsFile(plv, &why), TplSetPrinter::Load::Unusable);
    const QString message = TplSetPrinter::unusableSettingsMessage(plv, why);

    {
        // Registration: the fallback (landscape) still applies, and is said.
        TFrmMntRoom form;
        form.show();
        control<TNumberEdit>(&form, "nedtKanriNo")->setValue(5);
        // The number field's exit handler is called directly, as leaving the field would, before
        // clicking Set.
        form.nedtKanriNoExit();
        QTest::mouseClick(control<QPushButton>(&form, "bbtnSet"), Qt::LeftButton);
        // Exactly one warning, and it is that message.
        EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList{message});
        EXPECT_TRUE(form.printerSettings().IsLandscape());
    }
    scripted().clear();
    {
        TFrmPrint form;
        form.plSetPrinter.setDeviceValuesOverride(kA4Land600);
        form.show();
        control<TNumberEdit>(&form, "nedtKanriNo")->setValue(5);
        QTest::mouseClick(control<QPushButton>(&form, "bbtnSet"), Qt::LeftButton);
        EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList{message});
        // The print form also warns once, yet still leaves the header state.
        EXPECT_FALSE(form.isHeaderState());
    }
}

// ---------------------------------------------------------------- outputs

#if defined(Q_OS_UNIX)
TEST_F(Hostile, OutputsNeverReplaceWhatTheyShouldNotAndNeverLeaveAPartialFile)
{
    // Something to write: a one-page chart.
    ReceptionBuilder(1).position(1, 1, 9).guest(QStringLiteral("山田 太郎"), 1, 1, 0, 1).write();
    ASSERT_TRUE(draw().ok());
    TplSetPrinter settings;

    // Each format writes the same one-page chart and reports failure through its bool and error
    // text. The settings writer builds its message with writeFailedMessage from the reason.
    const struct Format
    {
        const char *name;
        const char *ext;
        std::function<bool(const QString &, QString *)> write;
    } formats[] = {
        {"PDF", "pdf",
         [&](const QString &p, QString *e) {
             return doc->savePdf(p, e);
         }},
        {"PNG", "png",
         [&](const QString &p, QString *e) {
             return doc->savePng(p, 0, 50, e);
         }},
        {"JSON", "json",
         [&](const QString &p, QString *e) {
             return doc->saveJson(p, e);
         }},
        {"settings", "plv",
         [&](const QString &p, QString *e) {
             QString why;
             const bool ok = settings.SaveSettings(p, &why);
             *e = fileio::writeFailedMessage(p, why);
             return ok;
         }},
    };

    enum Target { LinkToFifo, LinkToFile, Fifo, Folder, MissingFolder, FullDisk, EmptyName };
    const struct
    {
        const char *what;
        Target target;
        const char *reason;
    } targets[] = {
        {"symbolic link to a FIFO", LinkToFifo, "シンボリックリンク"},
        {"symbolic link to a regular file", LinkToFile, "シンボリックリンク"},
        {"FIFO", Fifo, "FIFO"},
        {"folder", Folder, "フォルダです"},
        {"missing folder", MissingFolder, "フォルダがありません"},
        {"full disk", FullDisk, "空き容量が足りません"},
        {"empty name", EmptyName, "ファイル名が空です"},
    };

    int n = 0;
    for (const Format &f : formats) {
        for (const auto &t : targets) {
            SCOPED_TRACE(std::string(f.name) + ": " + t.what);
            // A new numbered folder for every format and target pair, so each before/after listing
            // covers only that case.
            const QString dir = folder(QStringLiteral("out%1").arg(++n));
            const QString path = dir + QStringLiteral("/x.") + QLatin1String(f.ext);
            const QString other = dir + QStringLiteral("/other");
            // The written path is the same as the prepared one, except for the missing-folder and
            // empty-name targets.
            QString target = path;
            switch (t.target) {
            case LinkToFifo:
                ASSERT_TRUE(makeFifo(other));
                ASSERT_TRUE(QFile::link(other, path));
                break;
            case LinkToFile:
                writeText(other, "keep me");
                ASSERT_TRUE(QFile::link(other, path));
                break;
            case Fifo:
                ASSERT_TRUE(makeFifo(path));
                break;
            case Folder:
                ASSERT_TRUE(QDir().mkpath(path));
                break;
            case MissingFolder:
                target = dir + QStringLiteral("/no/such/x.") + QLatin1String(f.ext);
                break;
            case FullDisk:
                writeText(path, "the old file");
                // A 40-byte limit: with "the old file" already there, the write must fail for lack
                // of space and leave the old content.
                fileio::setWriteLimitForTesting(40);
                break;
            case EmptyName:
                target = QString();
                break;
            }
            // The listing includes hidden and system entries, so a leftover temporary file would
            // also show up.
            const QStringList before =
                QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

            QString error;
            // Started at true, so only a real false return from the writer passes.
            bool written = true;
            // A write that opened the FIFO would wait for a reader for ever.
            finishesWithin(
                30, [&] { written = f.write(target, &error); }, t.what);
            // Cleared as soon as the write returns, so the checks and later writes run without a
            // limit.
            fileio::setWriteLimitForTesting(-1);

            EXPECT_FALSE(written);
            EXPECT_TRUE(error.contains(QString::fromUtf8(t.reason))) << error.toStdString();
            // An empty name has no path to quote in the message.
            if (!target.isEmpty()) {
                EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target))) << error.toStdString();
            }
            // Nothing left behind, nothing replaced.
            EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      before);
            switch (t.target) {
            case LinkToFifo:
                EXPECT_TRUE(QFileInfo(path).isSymLink());
                EXPECT_TRUE(isFifo(other));
                break;
            case LinkToFile:
                EXPECT_TRUE(QFileInfo(path).isSymLink());
                EXPECT_EQ(readAll(other), QStringLiteral("keep me"));
                break;
            case Fifo:
                EXPECT_TRUE(isFifo(path));
                break;
            case Folder:
                EXPECT_TRUE(QFileInfo(path).isDir());
                break;
            case FullDisk:
                EXPECT_EQ(readAll(path), QStringLiteral("the old file"));
                break;
            case MissingFolder:
            case EmptyName:
                break;
            }
        }

        // The control case: a regular file is replaced whole, keeping its mode.
        const QString dir = folder(QStringLiteral("ok%1").arg(++n));
        const QString path = dir + QStringLiteral("/x.") + QLatin1String(f.ext);
        writeText(path, "old");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        QString error;
        EXPECT_TRUE(f.write(path, &error)) << f.name << error.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 3) << f.name;
        const QFileDevice::Permissions mode = QFile::permissions(path);
        EXPECT_TRUE(mode.testFlag(QFileDevice::ReadGroup)) << f.name;
        EXPECT_FALSE(mode.testFlag(QFileDevice::ReadOther)) << f.name;
        // Only the written file remains, with no temporary file beside it.
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"x." + QString::fromLatin1(f.ext)});
    }
}
#endif

// Files that belong together appear together or not at all: whichever of
// them cannot be made, none is left and the old ones stay as they were.
TEST_F(Hostile, ASetOfFilesIsWrittenWholeOrNotAtAll)
{
    const auto bytes = [](qsizetype n) -> fileio::Producer {
        // Writes n 'x' bytes and succeeds only if all n were written.
        return [n](QIODevice &out, QString *) {
            return out.write(QByteArray(n, 'x')) == n;
        };
    };
    const struct
    {
        const char *what;
        qint64 limit; // bytes a file may take (-1: no limit)
        int folderAt; // index of a file whose name is a folder (-1: none)
        const char *reason;
    } cases[] = {
        {"the last file meets a full disk", 100, -1, "空き容量が足りません"},
        {"the last name is a folder", -1, 2, "フォルダです"},
        {"all written", -1, -1, nullptr},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = folder(QStringLiteral("set%1").arg(++n));
        const QStringList names = {QStringLiteral("p-1.png"), QStringLiteral("p-2.png"), QStringLiteral("p-3.png")};
        // An older p-1.png must survive any failed set unchanged.
        writeText(dir + QStringLiteral("/p-1.png"), "old page");
        if (c.folderAt >= 0) {
            ASSERT_TRUE(QDir().mkpath(dir + QLatin1Char('/') + names[c.folderAt]));
        }
        const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QList<fileio::FileToWrite> files;
        for (qsizetype i = 0; i < names.size(); ++i)
            files.append({dir + QLatin1Char('/') + names[i], bytes(i == names.size() - 1 ? 500 : 50)});
        fileio::setWriteLimitForTesting(c.limit);
        QString error;
        const bool written = fileio::writeFiles(files, &error);
        fileio::setWriteLimitForTesting(-1);
        const QStringList after = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (!c.reason) {
            EXPECT_TRUE(written) << error.toStdString();
            EXPECT_EQ(after, names);
            // When all three are written, p-1.png is replaced by the new 50 bytes.
            EXPECT_EQ(QFileInfo(dir + QStringLiteral("/p-1.png")).size(), 50);
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        // In both failing cases the error names p-3.png, the one file that could not be made.
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(dir + QStringLiteral("/p-3.png")))) << error.toStdString();
        EXPECT_EQ(after, before);
        // p-1.png still holds its old content, although its new version would have fit.
        EXPECT_EQ(readAll(dir + QStringLiteral("/p-1.png")), QStringLiteral("old page"));
    }
}

#if defined(Q_OS_UNIX)
TEST_F(Hostile, ThePreviewsPdfSaveSaysWhyAndReplacesNothing)
{
    ReceptionBuilder(1).position(1, 1, 9).write();
    ASSERT_TRUE(draw().ok());
    TplPrevForm form(*doc, &printer, QStringLiteral("席辞表印刷"));
    const QString dir = folder(QStringLiteral("preview"));
    const QString fifo = dir + QStringLiteral("/chart.pdf");
    ASSERT_TRUE(makeFifo(fifo));
    // The scripted file dialog answers the save with the FIFO path.
    scripted().files = {fifo};
    bool saved = true;
    finishesWithin(
        30, [&] { saved = form.savePdfFile(); }, "the preview's PDF save onto a FIFO");
    EXPECT_FALSE(saved);
    const QStringList errors = scripted().texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(fifo)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("FIFO"))) << errors[0].toStdString();
    // The FIFO is still there and still a FIFO, not replaced by a regular file.
    EXPECT_TRUE(isFifo(fifo));

    // A full disk: the old file stays as it was, nothing else is left.
    const QString pdf = dir + QStringLiteral("/old.pdf");
    writeText(pdf, "old");
    // A 1000-byte limit, checked below to be too small for this PDF.
    fileio::setWriteLimitForTesting(1000);
    scripted().clear();
    scripted().files = {pdf};
    EXPECT_FALSE(form.savePdfFile());
    fileio::setWriteLimitForTesting(-1);
    EXPECT_TRUE(scripted().texts(QStringLiteral("error")).value(0).contains(QStringLiteral("空き容量が足りません")));
    EXPECT_EQ(readAll(pdf), QStringLiteral("old"));
    // Only the two names made in this test are left: no temporary PDF.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System), (QStringList{"chart.pdf", "old.pdf"}));
}
#endif

// ---------------------------------------------------------------- findings of the fuzzers

// fuzz_chart: a venue line with a Syriac letter under a font name of NULs and
// noise. The letter comes from a fallback font whose engine has no family
// name, and asking the glyph run's raw font for it crashed inside Qt.
TEST(HostileFindings, TextFromAFallbackFontWithoutAFamilyName)
{
    // The font name and venue text are built from fixed bytes read as UTF-8, so the exact input is
    // repeated.
    const QString face = QString::fromUtf8(QByteArray::fromHex(
        "0000000000000000000000000000000000160000000000efbfbdefbfbd48efbfbdefbfbdefbfbd5befbfbd40efbfbd444648534d696e"));
    const QString venue = QString::fromUtf8(QByteArray::fromHex(
        "efbfbdefbfbd2476427c7220efbfbdefbfbd610defbfbd1b41efbfbd5eefbfbd6c6b2071381725ceb92c2504efbfbdefbfbd38efbfbdefbfbddca8efbfbd5aefbfbd"));
    // Both the unusual face and the default face must draw both lines without crashing.
    for (const QString &f : {face, TplPrev::DefaultFace}) {
        TplPrev d;
        d.setPageFrame(PageFrame{2970, 2100, 2970, 2100, 0, 0, 0, 2970});
        d.BeginDoc();
        d.SetFontName(f);
        d.SetFontHeight(40);
        d.TextRightTop(2900, 100, venue);
        d.TextRightTop(2900, 200, QStringLiteral("ܨ"));
        d.EndDoc();
        // Two text calls give two operations, and the venue still measures a positive width.
        ASSERT_EQ(d.page(0).size(), 2);
        EXPECT_GT(d.TextWidth(venue), 0);
    }
}
