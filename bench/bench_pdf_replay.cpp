// What writing a recorded page to PDF costs against what Qt's PDF writer
// needs to draw the same texts, lines, rectangles and circles directly with
// plain QPainter calls at the recorded places.
//
//   bench_pdf_replay                                 in-process, 1,000-guest chart
//   bench_pdf_replay --seed-folder DIR               a data folder holding that
//                                                    chart as reception 1 (A3 landscape)
//   bench_pdf_replay --replay REC.json OUT.pdf       the baseline as a whole run,
//                                                    to set against `kivora-tool chart`
#include "bench/BenchEnv.h"
#include "bench/ChartSeed.h"
#include "chart/DrawChart.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/Installer.h"
#include "store/Records.h"
#include "store/UntDM.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

// Point size (for a painter in page units) whose cell height is `cell` page
// units, per face and weight: the recording gives cell heights.
struct FontKey
{
    QString face;
    int height;
    bool bold;
    // The integer fields are compared before the face string.
    bool operator==(const FontKey &o) const { return height == o.height && bold == o.bold && face == o.face; }
    // Lets FontKey be the key of the QHash cache in plainFont.
    friend size_t qHash(const FontKey &k, size_t seed = 0) { return qHashMulti(seed, k.face, k.height, k.bold); }
};

struct PlainFont
{
    QFont font;
    // Used to move a text's recorded top down to the baseline that drawText expects.
    double ascent = 0; // page units
};

// Fonts are sized for a painter in page units on a 1200 dpi writer: a
// point is 1200 / 72 logical units there.
PlainFont plainFont(const QJsonObject &f)
{
    // The cache lives for the whole process, so each face, height and weight is measured only once
    // across every replay.
    static QHash<FontKey, PlainFont> fonts;
    const FontKey key{f.value("face").toString(), f.value("height").toInt(), f.value("bold").toBool()};
    const auto it = fonts.constFind(key);
    if (it != fonts.constEnd())
        return *it;
    QFont font;
    // The recorded face comes first, then its substitutes, with IPAmjMincho as the last fallback.
    font.setFamilies(QStringList{key.face} + QFont::substitutes(key.face) << QStringLiteral("IPAmjMincho"));
    font.setBold(key.bold);
    // Measuring at 1000 px gives a precise ratio of cell height to pixel size.
    font.setPixelSize(1000);
    const QFontMetricsF fm(font);
    // For example, an ascent of 900 and a descent of 300 at 1000 px give 1.2 cell units per pixel.
    const double cellPerPx = (fm.ascent() + fm.descent()) / 1000.0;
    // A positive height is a cell height, so it is divided by the ratio (40 → 33.3 px at 1.2). A
    // negative height is taken directly as the pixel size, so −37 gives 37 px.
    const double px = key.height > 0 ? key.height / cellPerPx : -key.height;
    // Converts pixels at the writer's resolution to points: px × 72 / dpi.
    font.setPointSizeF(px * 72.0 / TplSetPrinter::PdfPrinterDpi);
    // The ascent is scaled from the 1000 px measurement down to the chosen size before the pair is
    // cached and returned.
    return *fonts.insert(key, PlainFont{font, fm.ascent() * px / 1000.0});
}

// One recorded operation, read out of the JSON before drawing starts.
struct PlainOp
{
    enum Kind { Line, Rect, Circle, Picture, Text } kind = Line;
    QRectF rect;    // line ends, rectangle, circle bounds, picture target, clip
    QPointF origin; // text: left end on the baseline
    QString text;   // text, or the picture's file
    PlainFont font;
    // Set for TextInRect operations, whose text is clipped to rect.
    bool cut = false;
};

struct PlainDoc
{
    // Paper size in tenths of a millimetre, as plainReplay divides it by 10.
    int paperW = 0, paperH = 0;
    QList<QList<PlainOp>> pages;
};

// A missing key yields 0.
int intOf(const QJsonObject &o, const char *name) { return o.value(QLatin1String(name)).toInt(); }

// Turns the JSON into plain operations ahead of time, so the replay benchmark times only the
// painting.
PlainDoc readPlain(const QJsonObject &recording)
{
    PlainDoc doc;
    const QJsonObject frame = recording.value("frame").toObject();
    doc.paperW = frame.value("PaperW").toInt();
    doc.paperH = frame.value("PaperH").toInt();
    for (const QJsonValue &page : recording.value("pages").toArray()) {
        QList<PlainOp> ops;
        for (const QJsonValue &v : page.toArray()) {
            const QJsonObject o = v.toObject();
            const QString op = o.value("op").toString();
            // Built for every operation, even those that do not use it; absent keys give 0.
            const QRectF ltrb(QPointF(intOf(o, "Left"), intOf(o, "Top")),
                              QPointF(intOf(o, "Right"), intOf(o, "Bottom")));
            PlainOp p;
            if (op == QLatin1String("DrawLine")) {
                p.kind = PlainOp::Line;
                // A QRectF made from two points is not normalised, so topLeft and bottomRight give
                // back both ends even when a line runs up or to the left.
                p.rect = QRectF(QPointF(intOf(o, "X1"), intOf(o, "Y1")), QPointF(intOf(o, "X2"), intOf(o, "Y2")));
            } else if (op == QLatin1String("DrawRect")) {
                p.kind = PlainOp::Rect;
                p.rect = ltrb;
            } else if (op == QLatin1String("DrawCircle")) {
                p.kind = PlainOp::Circle;
                // The division is on integers: a D of 9 gives r = 5, and a D of 8 gives r = 4.
                const double r = (std::abs(intOf(o, "D")) + 1) / 2;
                p.rect = QRectF(intOf(o, "CX") - r, intOf(o, "CY") - r, 2 * r, 2 * r);
            } else if (op == QLatin1String("DrawPicture")) {
                p.kind = PlainOp::Picture;
                p.rect = ltrb;
                p.text = o.value("file").toString();
            } else if (o.contains("text")) {
                p.kind = PlainOp::Text;
                p.text = o.value("text").toString();
                p.font = plainFont(o.value("font").toObject());
                const QJsonObject box = o.value("box").toObject();
                // The box's top plus the font's ascent gives the baseline y.
                p.origin = QPointF(box.value("left").toDouble(), box.value("top").toDouble() + p.font.ascent);
                p.cut = op.startsWith(QLatin1String("TextInRect"));
                p.rect = ltrb;
            } else {
                // Operations of any other kind are dropped.
                continue;
            }
            ops.append(p);
        }
        // A page is appended even when it is empty, so the page count stays the same.
        doc.pages.append(ops);
    }
    return doc;
}

// The baseline: one painter, plain calls, no state kept per operation
// other than the clip of a cut text.
bool plainReplay(const PlainDoc &doc, QIODevice *out)
{
    QPdfWriter writer(out);
    writer.setResolution(TplSetPrinter::PdfPrinterDpi);
    // Tenths of a millimetre become millimetres, so 4200 × 2970 becomes 420 × 297 mm. ExactMatch
    // keeps the custom size from snapping to a standard size.
    QPageLayout layout(QPageSize(QSizeF(doc.paperW / 10.0, doc.paperH / 10.0), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    // Setting the minimum margins to zero lets the zero margins stand.
    layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageLayout(layout);
    QPainter p;
    if (!p.begin(&writer))
        return false;
    // Page units are tenths of a millimetre, 254 to the inch, so s is the number of logical units
    // per page unit (about 4.72 at 1200 dpi).
    const double s = writer.logicalDpiX() / 254.0;
    for (qsizetype i = 0; i < doc.pages.size(); ++i) {
        // begin() has already opened the first page, so a new page is started only for the pages
        // after it.
        if (i > 0)
            writer.newPage();
        p.resetTransform();
        p.scale(s, s);
        QPen pen(Qt::black);
        pen.setWidth(0);
        // A cosmetic pen of width 0 stays as thin as possible whatever the scale.
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const PlainOp &o : doc.pages.at(i)) {
            switch (o.kind) {
            case PlainOp::Line:
                p.drawLine(o.rect.topLeft(), o.rect.bottomRight());
                break;
            case PlainOp::Rect:
                p.drawRect(o.rect);
                break;
            case PlainOp::Circle:
                p.drawEllipse(o.rect);
                break;
            case PlainOp::Picture:
                // The image is loaded from its file at every draw, inside the timing.
                p.drawImage(o.rect, QImage(o.text));
                break;
            case PlainOp::Text:
                p.setFont(o.font.font);
                // The clip is set and then cleared around each cut text only, so no clip carries
                // over to the next operation.
                if (o.cut)
                    p.setClipRect(o.rect);
                p.drawText(o.origin, o.text);
                if (o.cut)
                    p.setClipping(false);
                break;
            }
        }
    }
    // end() finishes the PDF, and its result is the result of the replay.
    return p.end();
}

// An unreadable file or invalid JSON gives an empty object, which main checks for.
QJsonObject readRecording(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The recorded chart, made once.
const TplPrev &chart()
{
    // The first call comes from inside a benchmark, after runWithFreshDatabase has seeded
    // reception 1; both benchmarks then share this one recording.
    static TplPrev doc;
    static bool made = false;
    if (!made) {
        static TplSetPrinter printer;
        // An A3 landscape full sheet at 600 is used in place of the printer's own device values.
        printer.setDeviceValuesOverride(fullSheetDeviceValues(QPageSize(QPageSize::A3), QPageLayout::Landscape, 600));
        DrawChart(bench::storedChart(1), bench::fullChartExtras(), doc, printer);
        made = true;
    }
    return doc;
}

// Times only the writing of the PDF from the recording, overwriting one file on each pass.
void BM_RecordingToPdf(benchmark::State &state)
{
    const TplPrev &doc = chart();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    for (auto _ : state) {
        QString error;
        if (!doc.savePdf(path, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_RecordingToPdf)->Unit(benchmark::kMillisecond);

void BM_PlainReplayToPdf(benchmark::State &state)
{
    // Built from the same recording, outside the timing.
    const PlainDoc plain = readPlain(chart().toJson());
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new buffer on each pass makes bytes the size of a single PDF.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!plainReplay(plain, &buffer)) {
            state.SkipWithError("painter");
            return;
        }
        bytes = buffer.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PlainReplayToPdf)->Unit(benchmark::kMillisecond);

// Returns 0 when the folder holds the full chart as reception 1 together with its A3 landscape PDF
// printer settings, and 1 on any failure.
int seedFolder(const QString &folder)
{
    QString message;
    // Only Failed stops the run, so an existing folder is reused and its reception 1 is replaced.
    if (installDataFolder(folder, &message) == InstallResult::Failed) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    TdmMAIN dm;
    if (!dm.OpenDatabase(folder + QStringLiteral("/kivora.mdb"), &message)) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    setDmMAIN(&dm);
    int rc = 0;
    try {
        // Commit is reached only if the delete and the seeding do not throw; a DbError goes to the
        // catch below.
        TTransaction tx;
        rec::deleteReceptionRows(1);
        bench::seedFullChart(1);
        tx.Commit();
        TplSetPrinter printer;
        printer.setPrinterName(TplSetPrinter::PdfPrinterName);
        printer.setPaperName(QStringLiteral("A3"));
        printer.SetLandscape(true);
        // The folder is passed with a trailing slash here.
        if (!printer.SaveSettings(rec::printerSettingsPath(1, folder + QLatin1Char('/'))))
            rc = 1;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        rc = 1;
    }
    dm.Close();
    setDmMAIN(nullptr);
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    // The baseline as a whole run: the exit code is 1 if the recording is empty, the output cannot
    // be opened or the painter fails.
    if (argc == 4 && std::strcmp(argv[1], "--replay") == 0) {
        bench::useOffscreenPlatform();
        QGuiApplication app(argc, argv);
        QFile out(QString::fromLocal8Bit(argv[3]));
        const QJsonObject recording = readRecording(QString::fromLocal8Bit(argv[2]));
        if (recording.isEmpty() || !out.open(QIODevice::WriteOnly) || !plainReplay(readPlain(recording), &out))
            return 1;
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--seed-folder") == 0) {
        bench::useOffscreenPlatform();
        QGuiApplication app(argc, argv);
        return seedFolder(QString::fromLocal8Bit(argv[2]));
    }
    // With no mode argument, the benchmarks run on a fresh database seeded with the full chart.
    bench::TempDataHome home;
    QGuiApplication app(argc, argv);
    return bench::runWithFreshDatabase(argc, argv, [] { bench::seedFullChart(1); });
}
