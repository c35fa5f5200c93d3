// kivora-tool list end to end, the list form against it, and the text that
// PDF files give back (chart and list).
#include "forms/FrmPrnMenberU.h"
#include "print/PdfTextMap.h"
#include "print/TplPrev.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

// poppler-utils, installed by scripts/setup.
QString popplerTool(const char *name)
{
    // QStandardPaths::findExecutable searches PATH and gives an empty string when the program is
    // absent. The EXPECT records a failure but still returns the empty path, so the test goes on
    // and the run of that path fails next.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " (poppler-utils) is missing: run scripts/setup";
    return path;
}

QString pdfText(const QString &pdf)
{
    // With "-enc UTF-8" and "-" as the output file, pdftotext writes the whole document's text to
    // standard output, so r.out holds every page's text for the callers to search.
    const ToolRun r = runProgram(popplerTool("pdftotext"),
                                 {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out;
}

// A missing or unreadable file gives an empty object, and so does bytes that are not JSON. A
// caller's value("pages") then yields an empty array, and its size checks fail without a crash.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// An unopenable file reads as an empty array, so a file that vanished compares equal to an empty
// one in the before-and-after checks.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Guests spread over 25 named tables, every seventh one unseated.
void writeGuests(int kanriNo, int count)
{
    // For guest n, slot = n % 50 fixes the seat: row slot/10+1, column (slot/2)%5+1, side slot%2,
    // and sortNo n/50+1 orders guests sharing a seat. For example, n=23 sits at row 3, column 2,
    // side 1, order 1, and n=73 takes the same seat with order 2. n=14 is a multiple of 7, so all
    // its seat fields are 0.
    ReceptionBuilder b(kanriNo);
    b.tiers({5, 5, 5, 5, 5});
    for (int t = 1; t <= 5; ++t)
        for (int c = 1; c <= 4; ++c) // table 5 of each tier has no name
            b.tableName(t, c, QStringLiteral("卓%1%2").arg(t).arg(c));
    for (int n = 1; n <= count; ++n) {
        const bool seated = n % 7 != 0;
        const int slot = n % 50;
        // kata2 is a single space unless n is a multiple of 3, which gives guests 3, 6, 9 and so
        // on a company line.
        b.guest(rec::Attendee{.kjnNo = n,
                              .tblRow = seated ? slot / 10 + 1 : 0,
                              .tblCol = seated ? (slot / 2) % 5 + 1 : 0,
                              .tblRl = seated ? slot % 2 : 0,
                              .sortNo = seated ? n / 50 + 1 : 0,
                              .kata1 = QStringLiteral("新郎友人"),
                              .kata2 = n % 3 ? QStringLiteral(" ") : QStringLiteral("株式会社キボラ"),
                              .name = QStringLiteral("出席者 %1").arg(n),
                              .keisho = QStringLiteral("様")});
    }
    b.write();
}

// Whether a rectangle of an image (in page units at `dpi`) holds any ink.
void writeText(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // An ASSERT inside a void helper only returns from the helper, so a file that cannot be opened
    // fails the test without stopping it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Positions are in units of 0.1 mm (254 per inch) and are converted to pixels with
// int(units*dpi/254). At 200 dpi, left 150 becomes pixel 118 and bottom 245 becomes pixel 192. The
// scan stops at the image edge and returns at the first pixel whose gray is below 200.
bool hasInk(const QImage &image, int dpi, int left, int top, int right, int bottom)
{
    const auto px = [dpi](int units) {
        return int(units * dpi / 254.0);
    };
    for (int y = px(top); y < px(bottom) && y < image.height(); ++y)
        for (int x = px(left); x < px(right) && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                return true;
    return false;
}

} // namespace

class ListTool : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so every test needs KIVORA_TOOL
        // set.
        ASSERT_FALSE(qEnvironmentVariable("KIVORA_TOOL").isEmpty());
        openFreshDatabase();
    }
    QString path(const QString &name) const { return home->path() + QLatin1Char('/') + name; }
    ToolRun list(const QStringList &args) const
    {
        // "--data-folder" always comes after the caller's arguments. A run against another folder
        // therefore calls tool() directly.
        return tool(QStringList{QStringLiteral("list")} + args
                    + QStringList{QStringLiteral("--data-folder"), dataFolder()});
    }
};

TEST_F(ListTool, ExitCodesAndRefusals)
{
    // Reception 3 exists with no attendees and feeds the "no attendees" case. Reception 9 is never
    // written, which gives "no reception".
    ReceptionBuilder(3).write(); // registered, no attendees
    ReceptionBuilder(4).guest(QStringLiteral("一人")).write();
    const QString pdf = path(QStringLiteral("l.pdf"));
    const struct
    {
        const char *name;
        QStringList args;
        int code;
        QString err;
    } cases[] = {
        {"no number", {}, 2, QStringLiteral("使い方: kivora-tool list")},
        {"bad number", {QStringLiteral("x"), QStringLiteral("--out"), pdf}, 2, QStringLiteral("使い方")},
        {"no output", {QStringLiteral("4")}, 2, QStringLiteral("使い方")},
        {"text output",
         {QStringLiteral("4"), QStringLiteral("--out"), path(QStringLiteral("l.txt"))},
         2,
         QStringLiteral("使い方")},
        {"recording not json",
         {QStringLiteral("4"), QStringLiteral("--out"), pdf, QStringLiteral("--ops"), path(QStringLiteral("o.pdf"))},
         2,
         QStringLiteral("使い方")},
        {"unknown option",
         {QStringLiteral("4"), QStringLiteral("--out"), pdf, QStringLiteral("--dpi"), QStringLiteral("50")},
         2,
         QStringLiteral("使い方")},
        {"no reception",
         {QStringLiteral("9"), QStringLiteral("--out"), pdf},
         1,
         QStringLiteral("登録されていない管理番号です。")},
        {"no attendees",
         {QStringLiteral("3"), QStringLiteral("--out"), pdf, QStringLiteral("--ops"), path(QStringLiteral("o.json"))},
         1,
         QStringLiteral("出席者が登録されていません。")},
    };
    // Usage errors exit with 2 and data errors with 1. Each failure prints its message on stderr
    // and nothing on stdout.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = list(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // No refused run creates its output, not even "no attendees", which named both a PDF and a
    // recording.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("o.json"))));

    // A data folder without a database.
    const ToolRun r = tool({QStringLiteral("list"), QStringLiteral("4"), QStringLiteral("--out"), pdf,
                            QStringLiteral("--data-folder"), path(QStringLiteral("nowhere"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());

    // Nothing is written over a folder or through a symbolic link.
    ASSERT_TRUE(QDir(home->path()).mkdir(QStringLiteral("folder.pdf")));
    QStringList refused{path(QStringLiteral("folder.pdf"))};
#ifdef Q_OS_UNIX
    QFile kept(path(QStringLiteral("kept.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();
    // The link points at a file holding "kept". After the refusal that file still holds "kept",
    // which shows the link was not followed.
    ASSERT_TRUE(QFile::link(kept.fileName(), path(QStringLiteral("link.pdf"))));
    refused << path(QStringLiteral("link.pdf"));
#endif
    for (const QString &target : refused) {
        const ToolRun r = list({QStringLiteral("4"), QStringLiteral("--out"), target});
        EXPECT_EQ(r.code, 1) << target.toStdString();
        EXPECT_TRUE(r.err.contains(target)) << r.err.toStdString();
    }
#ifdef Q_OS_UNIX
    EXPECT_EQ(readAll(kept.fileName()), QByteArray("kept"));
#endif

    const ToolRun ok = list({QStringLiteral("4"), QStringLiteral("--out"), pdf});
    EXPECT_EQ(ok.code, 0) << ok.err.toStdString();
    // A successful run prints only the path it wrote on stdout.
    EXPECT_EQ(ok.out.trimmed(), pdf);
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF-"));
}

TEST_F(ListTool, PngPagesAndARecordingOfOneArrayPerPage)
{
    // 60 guests fill 57 lines on page 1 and 3 on page 2. Unseated guests are listed too.
    writeGuests(2, 60); // 57 lines and 3
    const ToolRun r = list({QStringLiteral("2"), QStringLiteral("--out"), path(QStringLiteral("l.png")),
                            QStringLiteral("--ops"), path(QStringLiteral("l.json"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The pages are named from --out with -1, -2 inserted before ".png". They are printed before
    // the recording, and no file named exactly l.png is made.
    EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{path(QStringLiteral("l-1.png")), path(QStringLiteral("l-2.png")),
                           path(QStringLiteral("l.json"))}));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("l.png"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("l-3.png"))));
    for (const char *page : {"l-1.png", "l-2.png"}) {
        const QImage image(path(QString::fromLatin1(page)));
        ASSERT_FALSE(image.isNull()) << page;
        // A4 is 210 × 297 mm. At 200 dpi that is 210/25.4*200 ≈ 1653.5 by 297/25.4*200 ≈ 2338.6
        // pixels, hence the tolerance of 1.
        EXPECT_NEAR(image.width(), 1654, 1) << page; // A4 portrait at 200 dpi
        EXPECT_NEAR(image.height(), 2339, 1) << page;
        EXPECT_TRUE(hasInk(image, 200, 150, 130, 1950, 245)) << page; // title and headings on every page
    }

    const QJsonArray pages = readJson(path(QStringLiteral("l.json"))).value("pages").toArray();
    ASSERT_EQ(pages.size(), 2);
    // The sum counts one for each TextInRectLeft op drawn at Left 650, which is one name cell per
    // guest line.
    const auto cellsOf = [](const QJsonArray &ops) {
        int n = 0;
        for (const QJsonValue &v : ops)
            n += v.toObject().value("op").toString() == QLatin1String("TextInRectLeft")
                 && v.toObject().value("Left").toInt() == 650;
        return n;
    };
    EXPECT_EQ(cellsOf(pages[0].toArray()), 57);
    EXPECT_EQ(cellsOf(pages[1].toArray()), 3);
    // Page 2 opens with the reception's title line again.
    EXPECT_EQ(pages[1].toArray().first().toObject().value("text").toString(), QStringLiteral("[2] 披露宴2"));
}

// A run leaves exactly its own pages: a shorter list removes the later pages
// of an earlier one under the same name; a run that fails leaves none of its
// pages (the earlier ones stay as they were).
TEST_F(ListTool, PngPagesAreAllOrNoneAndOnlyTheRunsOwn)
{
    writeGuests(2, 60); // two pages
    writeGuests(3, 5);  // one page
    const auto run = [&](int kanriNo) {
        return list({QString::number(kanriNo), QStringLiteral("--out"), path(QStringLiteral("l.png")),
                     QStringLiteral("--ops"), path(QStringLiteral("l.json"))});
    };
    const auto files = [&] {
        // Sorting by name puts "l-1.png" before "l.json" because '-' (0x2D) sorts below '.'
        // (0x2E).
        return QDir(home->path()).entryList({QStringLiteral("l*")}, QDir::AllEntries | QDir::Hidden, QDir::Name);
    };
    // This stale third page is gone after the first run, so a run also clears later pages it did
    // not write itself.
    writeText(path(QStringLiteral("l-3.png")), "a page of a list run before");
    ASSERT_EQ(run(2).code, 0);
    EXPECT_EQ(files(), (QStringList{"l-1.png", "l-2.png", "l.json"}));

    const ToolRun shorter = run(3);
    ASSERT_EQ(shorter.code, 0) << shorter.err.toStdString();
    EXPECT_EQ(files(), (QStringList{"l-1.png", "l.json"}));

    // Page 2 cannot be written (a folder has its name): page 1 and the
    // recording keep the shorter list's bytes.
    const QByteArray page1 = readAll(path(QStringLiteral("l-1.png")));
    const QByteArray json = readAll(path(QStringLiteral("l.json")));
    // A folder named l-2.png makes the write of page 2 fail once page 1 has been produced.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("l-2.png"))));
    const ToolRun failed = run(2);
    EXPECT_EQ(failed.code, 1);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("フォルダです"))) << failed.err.toStdString();
    EXPECT_TRUE(failed.out.isEmpty()) << failed.out.toStdString();
    // The folder remains, and l-1.png and l.json keep the bytes of the shorter run.
    EXPECT_EQ(files(), (QStringList{"l-1.png", "l-2.png", "l.json"}));
    EXPECT_EQ(readAll(path(QStringLiteral("l-1.png"))), page1);
    EXPECT_EQ(readAll(path(QStringLiteral("l.json"))), json);
}

TEST_F(ListTool, TheFormAndTheToolAgreePageForPage)
{
    // 150 guests make (150+56)/57 = 3 pages. 10000 guests make 10056/57 = 176, since 57*175 = 9975
    // is too few.
    for (const int guests : {150, 10000}) {
        SCOPED_TRACE(guests);
        // The reception is deleted first, so the 150-guest rows do not mix with the 10000-guest
        // ones.
        rec::deleteReception(2);
        writeGuests(2, guests);
        const QString json = path(QStringLiteral("agree.json"));
        const ToolRun r = list({QStringLiteral("2"), QStringLiteral("--out"), path(QStringLiteral("agree.pdf")),
                                QStringLiteral("--ops"), json});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonObject fromTool = readJson(json);

        TFrmPrnMenber form;
        form.show();
        control<TNumberEdit>(&form, "nedtKanriNo")->setValue(2);
        QTest::mouseClick(control<QPushButton>(&form, "bbtnSet"), Qt::LeftButton);
        ASSERT_FALSE(form.isHeaderState());
        QJsonObject fromForm;
        // The preview hook captures the document as JSON instead of showing it. answers queues one
        // yes for the prompt that the execute click raises.
        scripted().onPreview = [&](TplPrev &doc, TplSetPrinter *, const QString &) {
            fromForm = doc.toJson();
        };
        scripted().answers = {true};
        QTest::mouseClick(control<QPushButton>(&form, "bbtnExecute"), Qt::LeftButton);

        const QJsonArray toolPages = fromTool.value("pages").toArray();
        const QJsonArray formPages = fromForm.value("pages").toArray();
        EXPECT_EQ(toolPages.size(), (guests + 56) / 57);
        ASSERT_EQ(formPages.size(), toolPages.size());
        EXPECT_EQ(fromForm.value("frame"), fromTool.value("frame"));
        // ASSERT stops at the first differing page, so a mismatch cannot flood the log with up to
        // 176 page failures.
        for (qsizetype p = 0; p < toolPages.size(); ++p)
            ASSERT_EQ(formPages[p], toolPages[p]) << "page " << p + 1;
    }
}

TEST_F(ListTool, ALongNameStopsAtItsCellInPdfAndPng)
{
    ReceptionBuilder(2)
        .guest(QStringLiteral("寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末"), 1, 1, 0, 1)
        .write(); // blank title lines: nothing belongs right of the name cell
    ASSERT_EQ(list({QStringLiteral("2"), QStringLiteral("--out"), path(QStringLiteral("cut.pdf"))}).code, 0);
    ASSERT_EQ(list({QStringLiteral("2"), QStringLiteral("--out"), path(QStringLiteral("cut.png"))}).code, 0);
    // "-singlefile" writes cut-pdf.png with no page-number suffix. The tool's own PNG for the same
    // list is cut-1.png at 200 dpi.
    const ToolRun raster =
        runProgram(popplerTool("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                    path(QStringLiteral("cut.pdf")), path(QStringLiteral("cut-pdf"))});
    ASSERT_EQ(raster.code, 0) << raster.err.toStdString();
    const struct
    {
        const char *file;
        int dpi;
    } images[] = {{"cut-pdf.png", 100}, {"cut-1.png", 200}};
    for (const auto &i : images) {
        SCOPED_TRACE(i.file);
        const QImage image(path(QString::fromLatin1(i.file)));
        ASSERT_FALSE(image.isNull());
        // The same unit rectangles serve both resolutions because hasInk converts by dpi. At 100
        // dpi, units 1050–1150 are pixels 413–452, and the empty band starts 0.2 mm after the
        // cell's end.
        EXPECT_TRUE(hasInk(image, i.dpi, 1050, 255, 1150, 300)) << "the name reaches the end of its cell";
        EXPECT_FALSE(hasInk(image, i.dpi, 1152, 255, 1950, 300)) << "and goes no further";
    }
}

class PdfText : public ListTool
{};

TEST_F(PdfText, StoredNamesComeBackFromTheChartAndTheList)
{
    const QString folder = path(QStringLiteral("demo"));
    // The demo command fills a new data folder whose reception 1 holds the names checked below.
    ASSERT_EQ(tool({QStringLiteral("demo"), QStringLiteral("--data-folder"), folder}).code, 0);
    for (const char *command : {"chart", "list"}) {
        SCOPED_TRACE(command);
        const QString pdf = path(QString::fromLatin1(command) + QStringLiteral(".pdf"));
        const ToolRun r = tool({QString::fromLatin1(command), QStringLiteral("1"), QStringLiteral("--out"), pdf,
                                QStringLiteral("--data-folder"), folder});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString text = pdfText(pdf);
        // 𠮷 lies outside the Basic Multilingual Plane, and 髙 and 﨑 are variant forms. Each must
        // come back from the extracted text unchanged.
        for (const char *name : {"𠮷田 健一", "髙橋 正和", "﨑田 優子", "John O'Brien", "株式会社キボラ 営業部長"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;

        // The completed maps read no glyph as a tab (Qt's map gives the space glyph U+0009).
        const QByteArray bytes = readAll(pdf);
        // Everything after the first "%%EOF" is the part appended to the file as Qt wrote it,
        // where the completed maps are expected.
        const QByteArray update = bytes.mid(bytes.indexOf("%%EOF"));
        EXPECT_TRUE(update.contains("beginbfchar"));
        EXPECT_FALSE(update.contains("> <0009>\n"));
    }
}

TEST_F(PdfText, AMapIsCompletedOnlyFromTheGlyphsTheFileWasWrittenWith)
{
    // Each text is drawn 200 units further down, starting at y = 400 because y += 200 is evaluated
    // before the call. Each glyph run is logged with its text, and the page is then rendered into
    // an in-memory A4 PDF at 1200 dpi with no margins.
    const auto write = [](const QStringList &texts, PdfGlyphLog *log) {
        TplPrev doc;
        doc.setPageFrame(
            computePageFrame(fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Portrait, 1200)));
        doc.BeginDoc();
        doc.SetFontHeight(80);
        int y = 200;
        for (const QString &t : texts)
            doc.TextLeftTop(200, y += 200, t);
        doc.EndDoc();
        // The glyphs as the document hands them to the writer: text by text.
        for (const PrevOp &op : doc.page(0))
            for (const QGlyphRun &run : op.glyphs)
                log->add(run, op.text);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        EXPECT_TRUE(doc.renderTo(writer));
        return buffer.data();
    };
    PdfGlyphLog log, otherLog;
    const QByteArray qtPdf = write({QStringLiteral("𠮷田 健一"), QStringLiteral("山田 太郎")}, &log);
    // Only the log of this second document is kept; its PDF is discarded.
    write({QStringLiteral("別の 文書"), QStringLiteral("山田")}, &otherLog);

    // Completion takes the bytes together with the glyph log of the same rendering.
    const PdfTextMapResult done = completePdfTextMaps(qtPdf, log);
    EXPECT_EQ(done.codesAdded, 1); // 𠮷
    QFile out(path(QStringLiteral("done.pdf")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(done.pdf);
    out.close();
    EXPECT_TRUE(pdfText(out.fileName()).contains(QStringLiteral("𠮷田 健一")));

    // Glyphs of another file do not fit this one: it stays as Qt wrote it.
    const PdfTextMapResult untouched = completePdfTextMaps(qtPdf, otherLog);
    // Given a log from a different document, no font changes and the bytes compare equal to the
    // input.
    EXPECT_EQ(untouched.fontsChanged, 0);
    EXPECT_TRUE(untouched.pdf == qtPdf);
}
