#include "chart/DrawChart.h"

#include "chart/ChartGeometry.h"
#include "print/Picture.h"
#include "print/Prompter.h"
#include "store/Records.h"
#include "base/TextRules.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/DbError.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <array>

namespace {

using namespace chart;

// One table slot of the 5 x 5 array.
struct TTblRec
{
    int x = 0;
    int y = 0;
    int left = 0;
    int right = 0;
    QString name;
};

struct Person
{
    QString kata1, kata2, name, keisho;
};

struct HeadTable
{
    bool present = false;
    QString groom, bride;
    std::array<Person, 4> extra;
};

// Everything the page needs, read before the document begins.
struct ChartData
{
    QString sinroSei, sinpuSei, enTitle, hdate;
    QString font; // PRNFONT, empty when blank
    int sekiRow = 0;
    std::array<int, MaxTiers> tablesPerTier{};
    bool longTables = false;
    bool dateOut = false;
    int tblPtn = 0;
    QString tblPath;
    QString bkPath; // empty: no background
    int layout = 0;
    int pict = 0;
    QString endStr;
    TTblRec tbl[MaxTiers][MaxTables];
    // Stored positions of each tier in table order; a table number outside
    // 1..5 is left out.
    std::array<QList<rec::TablePosition>, MaxTiers> positions;
    // Attendees of each table side (tier, table, side 0/1) in seat order.
    std::array<std::array<std::array<QList<rec::Attendee>, 2>, MaxTables>, MaxTiers> seated;
    int maxSide = 1;
    QString tableNameSample = QStringLiteral(" ");
    QString nameSample;
    QString keishoSample;
    HeadTable head;
    QList<chart::MisplacedGuest> misplaced;
};

bool inSlotRange(int v) { return v >= 1 && v <= 5; }

// A picture path names a file unless it is blank, missing or a folder. A
// FIFO or a device counts as given, so that the picture reader refuses it
// with its path and reason rather than the picture silently going missing.
bool fileExists(const QString &path)
{
    if (text::isBlank(path))
        return false;
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

// A radio group clamps an item index to its items.
int itemIndex(int v) { return v >= 1 ? 1 : 0; }

class Stop
{
public:
    ChartStatus status;
    QString message;
};

// Reading (steps 3 to 7, and the head table): all before BeginDoc.
void readReception(const ChartInputs &in, ChartData &d, ChartWriteBack *wb)
{
    const std::optional<rec::Reception> stored = rec::loadReception(in.kanriNo);
    if (!stored)
        throw Stop{ChartStatus::NoReception, chartmsg::noReception()};
    const rec::Reception &r = *stored;

    d.sinroSei = r.sinroSei;
    d.sinpuSei = r.sinpuSei;
    d.enTitle = r.enTitle;
    d.hdate = r.hdate;
    if (!text::isBlank(r.prnFont))
        d.font = r.prnFont;
    d.sekiRow = r.sekiRow;
    d.longTables = r.tlong != 0;
    d.dateOut = r.dateOut != 0;
    d.tblPtn = r.tblPtn;
    d.tblPath = r.tblPath;
    d.layout = itemIndex(r.print.opt1);
    d.pict = itemIndex(r.print.opt2);
    d.endStr = r.print.endStr;
    if (wb) {
        wb->valid = true;
        wb->opt1 = d.layout;
        wb->opt2 = d.pict;
        wb->endStr = d.endStr;
    }
    if (d.sekiRow < 1 || d.sekiRow > MaxTiers)
        throw Stop{ChartStatus::Stopped,
                   QStringLiteral("席の段数が正しくありません（%1）。\r\n披露宴登録で段数（１～５）を確認してください。")
                       .arg(d.sekiRow)};
    for (int t = 1; t <= d.sekiRow; ++t)
        d.tablesPerTier[t - 1] = std::clamp(r.sekiCol[size_t(t - 1)], 0, MaxTables);
    if (d.tblPtn == 2 && !fileExists(d.tblPath))
        d.tblPtn = 0;
    if (fileExists(r.bkPath))
        d.bkPath = r.bkPath;

    // Attendees: in attendee-number order, which also decides the samples
    // below when two texts measure the same.
    const QList<rec::Attendee> attendees = rec::loadAttendees(in.kanriNo);
    for (const rec::Attendee &a : attendees) {
        // A side other than 0 or 1 is never drawn, so it must not size the chart.
        if (!inSlotRange(a.tblRow) || !inSlotRange(a.tblCol) || (a.tblRl != 0 && a.tblRl != 1))
            continue;
        d.seated[a.tblRow - 1][a.tblCol - 1][a.tblRl].append(a);
    }
    for (auto &tier : d.seated) {
        for (auto &table : tier) {
            for (int s = 0; s <= 1; ++s) {
                QList<rec::Attendee> &side = table[size_t(s)];
                std::stable_sort(side.begin(), side.end(),
                                 [](const rec::Attendee &x, const rec::Attendee &y) { return x.sortNo < y.sortNo; });
                d.maxSide = std::max(d.maxSide, int(side.size()));
            }
        }
    }
    for (int t = 0; t < MaxTiers; ++t) {
        for (int c = 0; c < MaxTables; ++c) {
            d.tbl[t][c].left = int(d.seated[t][c][0].size());
            d.tbl[t][c].right = int(d.seated[t][c][1].size());
        }
    }

    // Table names.
    int sampleBytes = text::sjisLength(d.tableNameSample);
    const QList<rec::TableName> names = rec::loadTableNames(in.kanriNo);
    for (const rec::TableName &n : names) {
        if (!inSlotRange(n.tblRow) || !inSlotRange(n.tblCol))
            continue;
        d.tbl[n.tblRow - 1][n.tblCol - 1].name = n.tblNm;
        const int bytes = text::sjisLength(n.tblNm);
        if (bytes > sampleBytes) {
            d.tableNameSample = n.tblNm;
            sampleBytes = bytes;
        }
    }

    // Table positions. A table covers cells p and p + 1 of the 20, so only
    // 1..19 is a position; any other stored value counts as none (and its
    // guests are reported as not printed), never as a place off the page.
    const QList<rec::TablePosition> positions = rec::loadTablePositions(in.kanriNo);
    for (const rec::TablePosition &p : positions) {
        if (inSlotRange(p.tblRow) && inSlotRange(p.tblCol) && p.tblPos >= 1 && p.tblPos <= 19)
            d.positions[p.tblRow - 1].append(p);
    }
    d.misplaced = chart::misplacedGuests(r, attendees, names, positions);

    // Name and honorific samples; only the order of widths matters here.
    QFont screen(d.font.isEmpty() ? TplPrev::DefaultFace : d.font);
    screen.setPixelSize(100);
    screen.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(screen);
    // Honorifics repeat on nearly every row: measure each text once.
    QHash<QString, qreal> widths;
    auto widthOf = [&](const QString &t) {
        auto it = widths.constFind(t);
        if (it == widths.constEnd())
            it = widths.insert(t, fm.horizontalAdvance(t));
        return *it;
    };
    QString widestName, widestKeisho;
    qreal nameW = 0, keishoW = 0;
    for (const rec::Attendee &a : attendees) {
        // Measured as they will be drawn: without control characters.
        const QString name = text::withoutControls(text::trim(a.name));
        const QString keisho = text::withoutControls(text::trim(a.keisho));
        const qreal nw = widthOf(name);
        if (nw > nameW) {
            nameW = nw;
            widestName = name;
        }
        const qreal kw = widthOf(keisho);
        if (kw > keishoW) {
            keishoW = kw;
            widestKeisho = keisho;
        }
    }
    d.nameSample = widestName + widestKeisho;
    d.keishoSample = widestKeisho;

    // Head table.
    if (const std::optional<rec::HeadTable> h = rec::loadHeadTable(in.kanriNo)) {
        d.head.present = true;
        d.head.groom = h->sinroNm;
        d.head.bride = h->sinpuNm;
        for (int n = 0; n < 4; ++n) {
            const rec::HeadPerson &from = h->persons[size_t(n)];
            Person &p = d.head.extra[size_t(n)];
            p.kata1 = from.kata1;
            p.kata2 = from.kata2;
            p.name = from.name;
            p.keisho = from.keisho;
        }
    }
}

class Painter
{
public:
    Painter(const ChartInputs &in, const ChartData &d, const Frame &f, TplPrev &doc)
        : in(in), d(d), f(f), doc(doc)
    {
    }

    void run()
    {
        background();
        if (!d.font.isEmpty())
            doc.SetFontName(d.font);
        const NameFonts nf = guestTables();
        titleBlock(nf);
        headTable(nf);
    }

    // The height guests' names were drawn at; 0 when nobody was drawn.
    int guestNameFont = 0;

private:
    void background()
    {
        if (d.bkPath.isEmpty())
            return;
        if (d.pict == 1)
            doc.DrawPicture(0, f.paperW, 0, f.paperH, true, d.bkPath);
        else
            doc.DrawPicture(f.offX, f.offX + f.printW, f.offY, f.offY + f.printH, true, d.bkPath);
    }

    NameFonts guestTables()
    {
        const Grid g = makeGrid(f, d.sekiRow, in.tblsz, d.maxSide);
        TTblRec tbl[MaxTiers][MaxTables];
        std::copy(&d.tbl[0][0], &d.tbl[0][0] + MaxTiers * MaxTables, &tbl[0][0]);

        // A. Tables.
        doc.SetFontHeight(tableNameBaseHeight(text::sjisLength(d.tableNameSample)) + in.tblfsz);
        const int h = g.tableSize / 2;
        for (int t = 1; t <= d.sekiRow; ++t) {
            if (d.tablesPerTier[t - 1] <= 0)
                continue;
            for (const rec::TablePosition &p : d.positions[t - 1]) {
                const int c = p.tblCol;
                const int x = tableCentreX(p.tblPos, g, in.alltpos);
                const int y = tableCentreY(t, g);
                if (d.longTables)
                    doc.DrawRect(x - h, x + h, LongTop, f.paperH - f.marginB - LongGap);
                else if (d.tblPtn == 0)
                    doc.DrawCircle(x, y, g.tableSize);
                else if (d.tblPtn == 1)
                    doc.DrawRect(x - h, x + h, y - h, y + h);
                else if (d.tblPtn == 2)
                    doc.DrawPicture(x - h, x + h, y - h, y + h, true, d.tblPath);
                doc.TextCenterMiddle(x, y, tbl[t - 1][c - 1].name);
                tbl[t - 1][c - 1].x = x;
                tbl[t - 1][c - 1].y = y;
            }
        }

        // B. NameSpace.
        std::array<TierCentres, MaxTiers> tiers{};
        for (int t = 0; t < d.sekiRow; ++t) {
            tiers[t].count = d.tablesPerTier[t];
            for (int c = 0; c < MaxTables; ++c)
                tiers[t].x[c] = tbl[t][c].x;
        }
        const int space = nameSpace(tiers, d.sekiRow, f, g.tableSize);

        // C. Font sizes.
        const NameFonts nf = fitNameFonts(
            g.pitch, space,
            [&](int height) {
                doc.SetFontHeight(height);
                return doc.TextWidth(d.nameSample);
            },
            in.sekisz, in.katasz);

        // D. Attendees.
        doc.SetFontHeight(nf.nameFont);
        const int nameW = doc.TextWidth(d.nameSample);
        const int keishoW = doc.TextWidth(d.keishoSample);
        for (int t = 1; t <= d.sekiRow; ++t) {
            for (int c = 1; c <= d.tablesPerTier[t - 1]; ++c) {
                const TTblRec &slot = tbl[t - 1][c - 1];
                for (int s = 0; s <= 1; ++s) {
                    const int k = s == 0 ? slot.left : slot.right;
                    if (k <= 0)
                        continue; // nobody to draw
                    guestNameFont = nf.nameFont;
                    const Span span = nameBlock(s, slot.x, nameW, g.tableSize, in.lpos, in.rpos);
                    int y = firstTop(d.longTables, d.layout, t, k, g);
                    for (const rec::Attendee &a : d.seated[t - 1][c - 1][size_t(s)]) {
                        const Block b = attendeeBlock(y, nf);
                        doc.SetFontHeight(nf.titleFont);
                        doc.TextInRectLeft(span.x1, span.x2, b.title1Top, b.title1Bottom, a.kata1);
                        doc.TextInRectLeft(span.x1, span.x2, b.title2Top, b.title2Bottom, a.kata2);
                        doc.SetFontHeight(nf.nameFont);
                        doc.TextInRectLeft(span.x1, span.x2, b.nameTop, b.nameBottom, a.name);
                        const Honorific hon = honorific(span.x1, nameW, keishoW, nf.nameFont, in.kei, a.keisho);
                        if (hon.height != nf.nameFont)
                            doc.SetFontHeight(hon.height);
                        doc.TextLeftTop(hon.x, b.nameTop + hon.dy, a.keisho);
                        y = nextTop(y, d.longTables, d.layout, nf, g);
                    }
                }
            }
        }
        return nf;
    }

    void titleBlock(const NameFonts &nf)
    {
        // A. Families and title.
        const int x0 = titleX(f);
        const int y0 = titleY(f);
        const QString ie = QStringLiteral("家");
        doc.SetFontHeight(titleFontHeight(nf.nameFont, in.ensz));
        const int hgt = doc.TextHeight(d.sinroSei);
        const int wf = std::max(doc.TextWidth(d.sinroSei), doc.TextWidth(d.sinpuSei));
        doc.TextLeftTop(x0, y0, d.sinroSei);
        const int ieX = sat(qint64(x0) + wf + 15);
        if (!text::isBlank(d.sinroSei))
            doc.TextLeftTop(ieX, y0, ie);
        const int y1 = sat(qint64(y0) + hgt + 6);
        doc.TextLeftTop(x0, y1, d.sinpuSei);
        if (!text::isBlank(d.sinpuSei))
            doc.TextLeftTop(ieX, y1, ie);
        doc.TextLeftMiddle(sat(qint64(x0) + wf + doc.TextWidth(ie) + 35), sat(qint64(y1) - 3), d.enTitle);

        // B. Date and venue lines.
        const int xr = dateRight(f);
        int y = titleY(f);
        doc.SetFontHeight(venueFontHeight(nf.nameFont, in.sikisz));
        if (!d.dateOut) {
            const QString s = chartDate(d.hdate);
            if (!s.isEmpty()) {
                doc.TextRightTop(xr, y, s);
                y = sat(qint64(y) + doc.TextHeight(s) + 5);
            }
        }
        if (!text::isBlank(in.sikijo1)) {
            doc.TextRightTop(xr, y, in.sikijo1);
            y = sat(qint64(y) + doc.TextHeight(in.sikijo1) + 5);
        }
        if (!text::isBlank(in.sikijo2))
            doc.TextRightTop(xr, y, in.sikijo2);
    }

    void headTable(const NameFonts &nf)
    {
        const Head hd = makeHead(f.paperW, nf, in.hinasz);
        if (!text::isBlank(in.takasago)) {
            doc.SetFontHeight(captionFontHeight(nf.nameFont));
            doc.TextInRectMiddle(hd.headL, hd.headR, HeadBandTop, HeadBandBottom, in.takasago);
        }
        if (d.head.present) {
            const Person &p1 = d.head.extra[0];
            const Person &p4 = d.head.extra[3];
            if (!text::isBlank(p1.name + p1.kata1 + p1.kata2) || !text::isBlank(p4.name + p4.kata1 + p4.kata2))
                doc.DrawRect(hd.headL, hd.headR, HeadBandTop, HeadBandBottom);
            else
                doc.DrawRect(hd.headL + hd.extraW, hd.headR - hd.extraW, HeadBandTop, HeadBandBottom);
            extraPerson(hd, 1, 0);
            extraPerson(hd, 2, 1);
            couple(hd, d.head.groom, QStringLiteral("新郎"), 2);
            couple(hd, d.head.bride, QStringLiteral("新婦"), 3);
            extraPerson(hd, 3, 4);
            extraPerson(hd, 4, 5);
        }

        // D. End text.
        doc.SetFontHeight(endTextFontHeight(hd.headName));
        doc.TextRightBottom(f.offX + f.printW - 5, f.paperH - f.marginB - 5, d.endStr);
    }

    void extraPerson(const Head &hd, int n, int col)
    {
        const Person &p = d.head.extra[n - 1];
        const QString label = text::isBlank(p.keisho) ? p.name : p.name + QLatin1Char(' ') + p.keisho;
        doc.SetFontHeight(hd.headName);
        // Person 1 is centred by the name alone, so the honorific reaches to the right.
        const int w = doc.TextWidth(n == 1 ? p.name : label);
        const int x = sat(hd.colX[col] + (qint64(hd.colW[col]) - w) / 2);
        doc.SetFontHeight(hd.headTitle);
        doc.TextLeftTop(x, hd.title1Y(), p.kata1);
        doc.TextLeftTop(x, hd.title2Y(), p.kata2);
        doc.SetFontHeight(hd.headName);
        doc.TextLeftTop(x, hd.nameY(), label);
    }

    void couple(const Head &hd, const QString &name, const QString &role, int col)
    {
        // Centred by the regular width although printed bold.
        doc.SetFontHeight(hd.headName);
        const int w = doc.TextWidth(name);
        const int x = sat(hd.colX[col] + (qint64(hd.colW[col]) - w) / 2);
        doc.SetFontHeight(hd.headTitle);
        if (!in.ssPrint)
            doc.TextLeftTop(x, hd.title2Y(), role);
        doc.SetFontHeight(hd.headName);
        doc.SetFontStyle(fsBold);
        doc.TextLeftTop(x, hd.nameY(), name);
        doc.SetFontStyle(0);
    }

    const ChartInputs &in;
    const ChartData &d;
    const Frame &f;
    TplPrev &doc;
};

Frame toFrame(const PageFrame &p)
{
    Frame f;
    f.paperW = p.PaperW;
    f.paperH = p.PaperH;
    f.printW = p.PrintW;
    f.printH = p.PrintH;
    f.marginB = p.MarginB;
    f.offX = p.OffX;
    f.offY = p.OffY;
    f.printR = p.PrintR;
    return f;
}

QString exceptionText(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace

namespace {
int clampTo(int v, chartrange::Range range) { return std::clamp(v, range.min, range.max); }

// The sizes and offsets held to their track bars' ranges, whoever filled them.
ChartInputs withinRanges(ChartInputs in)
{
    using namespace chartrange;
    for (int *v : {&in.ensz, &in.hinasz, &in.sekisz, &in.katasz})
        *v = clampTo(*v, Size);
    for (int *v : {&in.lpos, &in.rpos, &in.alltpos})
        *v = clampTo(*v, Offset);
    in.tblsz = clampTo(in.tblsz, TableSize);
    in.tblfsz = clampTo(in.tblfsz, FontAdjust);
    in.sikisz = clampTo(in.sikisz, FontAdjust);
    return in;
}
} // namespace

ChartInputs chartInputsFor(const rec::Reception &r)
{
    using namespace chartrange;
    const rec::PrintOptions &o = r.print;
    ChartInputs in;
    in.kanriNo = r.kanriNo;
    in.sikijo1 = text::trimRight(o.sikijo1);
    in.sikijo2 = text::trimRight(o.sikijo2);
    in.takasago = defaultTakasago();
    in.endStr = text::trimRight(o.endStr);
    // Read as the run reads them (1 and above is the second item).
    in.layout = std::clamp(o.opt1, 0, 1);
    in.pict = std::clamp(o.opt2, 0, 1);
    in.kei = o.keisz != 0;
    in.ssPrint = false;
    in.ensz = clampTo(o.ensz, Size);
    in.hinasz = clampTo(o.hinasz, Size);
    in.sekisz = clampTo(o.sekisz, Size);
    in.katasz = clampTo(o.katasz, Size);
    in.lpos = clampTo(o.lpos, Offset);
    in.rpos = clampTo(o.rpos, Offset);
    in.alltpos = clampTo(o.alltpos, Offset);
    in.tblsz = clampTo(o.tblsz, TableSize);
    in.tblfsz = clampTo(o.tblfsz, FontAdjust);
    in.sikisz = clampTo(o.sikisz, FontAdjust);
    return in;
}

ChartResult DrawChart(const ChartInputs &given, TplPrev &doc, TplSetPrinter &printer, ChartWriteBack *wb)
{
    const ChartInputs in = withinRanges(given);
    if (wb)
        *wb = ChartWriteBack{};
    installFontSubstitutes();

    // 1, 2. Printer settings and page frame. A missing file leaves the
    // defaults as they are; one that is there but unusable is said.
    QStringList warnings;
    const QString settings = rec::printerSettingsPath(in.kanriNo, in.dataFolder);
    QString why;
    if (printer.loadSettingsFile(settings, &why) == TplSetPrinter::Load::Unusable)
        warnings << TplSetPrinter::unusableSettingsMessage(settings, why);
    const PageFrame pf = computePageFrame(printer);
    if (printer.GetDeviceValue(1) <= 0 || printer.GetDeviceValue(2) <= 0 || !pf.valid())
        return {ChartStatus::Stopped,
                QStringLiteral("プリンタの情報が取得できません。\r\nプリンタの設定を確認してください。"), warnings};
    const Frame f = toFrame(pf);

    // 3..7. Reading, all before the document begins.
    ChartData data;
    try {
        readReception(in, data, wb);
    } catch (const Stop &s) {
        return {s.status, s.message, warnings};
    } catch (const DbError &e) {
        return {ChartStatus::Failed, e.message(), warnings};
    } catch (const std::exception &e) {
        return {ChartStatus::Failed, exceptionText(e), warnings};
    }

    // 8..13. The page; EndDoc runs however the drawing ends.
    // The document takes paper and frame from the same printer settings.
    doc.setPrinter(&printer);
    doc.setPageFrame(std::nullopt);
    doc.BeginDoc();
    ChartResult result{ChartStatus::Done, QString(), warnings};
    result.misplaced = data.misplaced;
    try {
        Painter painter(in, data, f, doc);
        painter.run();
        result.nameFont = painter.guestNameFont;
    } catch (const DbError &e) {
        result = {ChartStatus::Failed, e.message(), warnings};
    } catch (const PictureError &e) {
        result = {ChartStatus::Failed, e.message(), warnings};
    } catch (const std::exception &e) {
        result = {ChartStatus::Failed, exceptionText(e), warnings};
    }
    doc.EndDoc();
    return result;
}

QString chartPdfName(const QString &kanriNm)
{
    const QString name = text::fileNameSafe(kanriNm);
    return (name.isEmpty() ? QString() : name + QLatin1Char('_')) + QStringLiteral("席次表.pdf");
}

ChartResult PrintChart(const ChartInputs &in, TplPrev &doc, TplSetPrinter &printer, ChartWriteBack *wb)
{
    const ChartResult r = DrawChart(in, doc, printer, wb);
    switch (r.status) {
    case ChartStatus::Done: {
        // Nobody is left off a chart without a word.
        if (const QString left = r.notPrinted(40);
            !left.isEmpty() && !prompter().question(left + QStringLiteral("\r\n\r\nこのまま印刷しますか？")))
            break;
        doc.setTitle(QStringLiteral("席次表印刷"));
        QString kanriNm;
        try {
            kanriNm = rec::receptionName(in.kanriNo).value_or(QString());
        } catch (const DbError &) {
            // The chart is drawn; without its name the save proposes "席次表.pdf".
        }
        prompter().showPreviewAs(doc, doc.printer(), doc.title(), chartPdfName(kanriNm));
        break;
    }
    case ChartStatus::NoReception:
    case ChartStatus::Stopped:
        prompter().warning(r.message);
        break;
    case ChartStatus::Failed:
        prompter().error(r.message);
        break;
    }
    return r;
}
