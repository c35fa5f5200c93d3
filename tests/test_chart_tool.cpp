// End to end: kivora-tool builds the demo reception and renders it without a window.
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRectF>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The visible extent of a text: TextInRect* is cut at its rectangle.
QRectF textRect(const QJsonObject &o)
{
    const QJsonObject b = o.value("box").toObject();
    double l = b.value("left").toDouble(), r = b.value("right").toDouble();
    // For TextInRect ops the horizontal edges are narrowed to the op's own Left and Right fields.
    // A box from 100 to 400 inside a rect from 150 to 300 gives 150 to 300. Top and bottom come
    // from the box in both cases.
    if (o.value("op").toString().startsWith(QLatin1String("TextInRect"))) {
        l = std::max(l, o.value("Left").toDouble());
        r = std::min(r, o.value("Right").toDouble());
    }
    return QRectF(QPointF(l, b.value("top").toDouble()), QPointF(r, b.value("bottom").toDouble()));
}

} // namespace

// Adds nothing to KivoraTest. The tests below use its home folder, its tool runner and its fixture
// lookup.
class ChartTool : public KivoraTest
{};

TEST_F(ChartTool, DemoThenChartAsPngPdfAndJson)
{
    // An empty KIVORA_TOOL stops this test at once, before any tool run is tried.
    ASSERT_FALSE(qEnvironmentVariable("KIVORA_TOOL").isEmpty());
    const QString folder = home->path() + QStringLiteral("/demo");

    // demo creates kivora.mdb under the given data folder. The chart runs below read reception 1
    // from it.
    ToolRun r = tool({QStringLiteral("demo"), QStringLiteral("--data-folder"), folder});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/kivora.mdb")));

    // A second demo must not overwrite reception 1 unless asked to.
    r = tool({QStringLiteral("demo"), QStringLiteral("--data-folder"), folder});
    // Refusing to overwrite gives exit code 1, and the message names --replace as the way out. The
    // run with --replace must then succeed.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--replace"))) << r.err.toStdString();
    r = tool({QStringLiteral("demo"), QStringLiteral("--data-folder"), folder, QStringLiteral("--replace")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    const QString png = home->path() + QStringLiteral("/x.png");
    // The format follows the --out extension. This test uses .png, .pdf and .json in turn, all
    // from the same reception.
    r = tool({QStringLiteral("chart"), QStringLiteral("1"), QStringLiteral("--out"), png,
              QStringLiteral("--data-folder"), folder});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), image.height()); // landscape
    // 420 mm / 25.4 × 200 dpi is about 3307.1 px. The tolerance of 2 allows for rounding of the
    // page size.
    EXPECT_NEAR(image.width(), 3307, 2);      // A3 at 200 dpi

    const QString pdf = home->path() + QStringLiteral("/x.pdf");
    r = tool({QStringLiteral("chart"), QStringLiteral("1"), QStringLiteral("--out"), pdf,
              QStringLiteral("--data-folder"), folder});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    // Only the PDF header is checked, not its content.
    EXPECT_TRUE(pdfFile.read(5).startsWith("%PDF-"));

    // Venue lines are used as the print form loads them: trailing blanks removed.
    {
        // A named connection keeps this check apart from the default connection. It is removed
        // only after the block, once the QSqlDatabase handle is out of scope.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("chart_tool_check"));
        db.setDatabaseName(folder + QStringLiteral("/kivora.mdb"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Appends three spaces to SIKIJO1 of KANRINO 1. The exact venue strings expected below
        // then match only if the chart trims trailing blanks as the print form does.
        EXPECT_TRUE(q.exec(QStringLiteral("UPDATE D_HED SET SIKIJO1 = SIKIJO1 || '   ' WHERE KANRINO = 1")));
        // Releases the query's hold on the connection so that close and removeDatabase find it
        // unused.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("chart_tool_check"));

    const QString json = home->path() + QStringLiteral("/x.json");
    r = tool({QStringLiteral("chart"), QStringLiteral("1"), QStringLiteral("--out"), json,
              QStringLiteral("--data-folder"), folder});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile jf(json);
    ASSERT_TRUE(jf.open(QIODevice::ReadOnly));
    const QJsonObject dump = QJsonDocument::fromJson(jf.readAll()).object();
    const QJsonObject frame = dump.value("frame").toObject();
    // The paper rect is built from PaperW and PaperH in the recording's own units. Every non-blank
    // text box must lie inside it.
    const QRectF paper(0, 0, frame.value("PaperW").toInt(), frame.value("PaperH").toInt());
    const QJsonArray pages = dump.value("pages").toArray();
    ASSERT_EQ(pages.size(), 1);

    // Ops are counted by name over the whole page. texts gathers every text, blank ones included,
    // while boxes holds only non-blank texts for the bounds and overlap checks.
    int circles = 0, nameRects = 0;
    QStringList texts;
    QList<QPair<QString, QRectF>> boxes;
    for (const QJsonValue &v : pages[0].toArray()) {
        const QJsonObject o = v.toObject();
        const QString op = o.value("op").toString();
        if (op == QLatin1String("DrawCircle"))
            ++circles;
        if (op == QLatin1String("TextInRectLeft"))
            ++nameRects;
        if (!o.contains("text"))
            continue;
        const QString t = o.value("text").toString();
        texts << t;
        // Blank texts are kept for the contains checks but are exempt from the bounds and overlap
        // checks.
        if (t.trimmed().isEmpty())
            continue;
        const QRectF box = textRect(o);
        EXPECT_TRUE(paper.contains(box)) << t.toStdString();
        boxes.append({t, box});
    }
    EXPECT_EQ(circles, 11);
    EXPECT_EQ(nameRects, 60 * 3); // two title lines and the name of every attendee
    for (const char *must : {"𠮷田 健一", "John O'Brien", "髙橋 正和", "山田 太郎", "佐藤 花子", "高　　砂",
                             "2027年4月10日", "ホテル・キボラ東京", "鳳凰の間", "御結婚披露宴", "新郎", "新婦"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(must))) << must;

    // Nothing written over anything else.
    for (qsizetype i = 0; i < boxes.size(); ++i)
        for (qsizetype j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second))
                << boxes[i].first.toStdString() << " / " << boxes[j].first.toStdString();

    // A reception that does not exist: said as the forms say it.
    r = tool({QStringLiteral("chart"), QStringLiteral("2"), QStringLiteral("--out"), json,
              QStringLiteral("--data-folder"), folder});
    // A reception number that is not stored gives exit code 1, the same as the refused demo. The
    // message must be the forms' wording.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("登録されていない管理番号です。"))) << r.err.toStdString();
}

namespace {
// Returns the ops of the first page. The result is empty if the file cannot be opened, and also if
// it has no pages, because at(0) past the end gives an undefined value whose toArray is empty.
QJsonArray firstPage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value("pages").toArray().at(0).toArray();
}

// Collects the text of every op that has one, in page order, blank texts included.
QStringList textsOf(const QJsonArray &ops)
{
    QStringList texts;
    for (const QJsonValue &v : ops)
        if (v.toObject().contains("text"))
            texts << v.toObject().value("text").toString();
    return texts;
}
} // namespace

// The recording of the demo chart is a contract: anything that changes how a
// stored reception reaches the page shows up here byte for byte.
TEST_F(ChartTool, DemoRecordingIsByteForByteTheKnownOne)
{
    const QString folder = home->path() + QStringLiteral("/demo");
    // Each test builds a fresh demo in its own home folder before charting.
    ASSERT_EQ(tool({QStringLiteral("demo"), QStringLiteral("--data-folder"), folder}).code, 0);
    const QString json = home->path() + QStringLiteral("/demo.json");
    const ToolRun r = tool({QStringLiteral("chart"), QStringLiteral("1"), QStringLiteral("--out"), json,
                            QStringLiteral("--data-folder"), folder});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The comparison is byte for byte, so key order, number formatting and whitespace in the
    // recording all count, not just the drawn content.
    QFile made(json), known(fixture(QStringLiteral("demo-chart.json")));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    ASSERT_TRUE(known.open(QIODevice::ReadOnly));
    // Comparing with == inside EXPECT_TRUE reports only that the files differ, without printing
    // both recordings.
    EXPECT_TRUE(made.readAll() == known.readAll());
}

TEST_F(ChartTool, OneRunWritesThePdfAndItsRecordingWithTheFormsOptions)
{
    const QString folder = home->path() + QStringLiteral("/demo");
    ASSERT_EQ(tool({QStringLiteral("demo"), QStringLiteral("--data-folder"), folder}).code, 0);
    const QString pdf = home->path() + QStringLiteral("/c.pdf");
    const QString ops = home->path() + QStringLiteral("/c.json");
    ToolRun r = tool({QStringLiteral("chart"), QStringLiteral("1"), QStringLiteral("--out"), pdf,
                      QStringLiteral("--ops"), ops, QStringLiteral("--takasago"), QStringLiteral("高砂"),
                      QStringLiteral("--no-couple-titles"), QStringLiteral("--data-folder"), folder});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.read(5).startsWith("%PDF-"));
    const QStringList texts = textsOf(firstPage(ops));
    EXPECT_TRUE(texts.contains(QStringLiteral("高砂")));
    EXPECT_FALSE(texts.contains(QStringLiteral("高　　砂")));
    EXPECT_FALSE(texts.contains(QStringLiteral("新郎")));
    EXPECT_FALSE(texts.contains(QStringLiteral("新婦")));
    EXPECT_TRUE(texts.contains(QStringLiteral("山田 太郎"))); // the couple still printed

    // A PNG with its recording; the recording of a PNG run is the same page.
    const QString png = home->path() + QStringLiteral("/c.png");
    const QString ops2 = home->path() + QStringLiteral("/c2.json");
    // This run passes neither option, so 新郎 must be back. Options from the earlier run do not
    // carry over. A dpi of 50 keeps the PNG small.
    r = tool({QStringLiteral("chart"), QStringLiteral("1"), QStringLiteral("--out"), png, QStringLiteral("--ops"), ops2,
              QStringLiteral("--dpi"), QStringLiteral("50"), QStringLiteral("--data-folder"), folder});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
    EXPECT_TRUE(textsOf(firstPage(ops2)).contains(QStringLiteral("新郎")));

    // A recording that cannot be written (a folder has its name) leaves no image either.
    const QString png3 = home->path() + QStringLiteral("/c3.png");
    const QString opsFolder = home->path() + QStringLiteral("/c3.json");
    // A directory at the --ops path makes the recording unwritable. The run must fail with exit
    // code 1, and no PNG may be left behind.
    ASSERT_TRUE(QDir().mkpath(opsFolder));
    r = tool({QStringLiteral("chart"), QStringLiteral("1"), QStringLiteral("--out"), png3, QStringLiteral("--ops"),
              opsFolder, QStringLiteral("--dpi"), QStringLiteral("50"), QStringLiteral("--data-folder"), folder});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("フォルダです"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(png3));

    // Wrong options are refused with the usage line and nothing written.
    for (const QStringList &bad :
         {QStringList{QStringLiteral("--out"), home->path() + QStringLiteral("/c.txt")},
          QStringList{QStringLiteral("--out"), pdf, QStringLiteral("--ops"), home->path() + QStringLiteral("/o.pdf")},
          QStringList{QStringLiteral("--out"), pdf, QStringLiteral("--takasago")},
          QStringList{QStringLiteral("--out"), pdf, QStringLiteral("--couple")}}) {
        // The bad sets are a .txt output, an --ops path ending in .pdf, --takasago with no value,
        // and the unknown --couple. Each must give exit code 2 and the usage text naming
        // --no-couple-titles.
        r = tool(QStringList{QStringLiteral("chart"), QStringLiteral("1")} + bad
                 + QStringList{QStringLiteral("--data-folder"), folder});
        EXPECT_EQ(r.code, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("--no-couple-titles"))) << r.err.toStdString();
    }
    // The .pdf given as --ops in the refused run must not have been created.
    EXPECT_FALSE(QFile::exists(home->path() + QStringLiteral("/o.pdf")));
}
