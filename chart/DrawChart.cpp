#include "chart/DrawChart.h"

#include "base/TextRules.h"
#include "chart/ChartGeometry.h"
#include "chart/StaffMarks.h"
#include "chart/SeatMap.h"
#include "print/Picture.h"
#include "print/Prompter.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"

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

// Everything the page needs, worked out before the document begins.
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
    QString bkPath;        // empty: no background
    rec::PrintOptions opt; // within their ranges and radio items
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
    const rec::HeadTable *head = nullptr; // the reception's, when it has one
    QList<chart::MisplacedGuest> misplaced;
    staffmarks::Marks marks; // the staff copy's; empty on the couple's copy
};

// A tier or table number within the 5 x 5 array.
static_assert(MaxTiers == MaxTables);
bool inSlotRange(int v) { return v >= 1 && v <= MaxTables; }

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

int clampTo(int v, chartrange::Range range) { return std::clamp(v, range.min, range.max); }

// The options held to their track bars' ranges and radio items, whoever
// stored or set them.
rec::PrintOptions withinRanges(rec::PrintOptions o)
{
    using namespace chartrange;
    o.opt1 = itemIndex(o.opt1);
    o.opt2 = itemIndex(o.opt2);
    o.keisz = o.keisz != 0 ? 1 : 0;
    for (int *v : {&o.ensz, &o.hinasz, &o.sekisz, &o.katasz})
        *v = clampTo(*v, Size);
    for (int *v : {&o.lpos, &o.rpos, &o.alltpos})
        *v = clampTo(*v, Offset);
    o.tblsz = clampTo(o.tblsz, TableSize);
    o.tblfsz = clampTo(o.tblfsz, FontAdjust);
    o.sikisz = clampTo(o.sikisz, FontAdjust);
    return o;
}

class Stop
{
public:
    ChartStatus status;
    QString message;
};

// What the page needs from the reception, all before BeginDoc.
void prepare(const rec::ReceptionSnapshot &s, ChartData &d)
{
    const rec::Reception &r = s.reception;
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
    d.opt = withinRanges(r.print);
    if (d.sekiRow < 1 || d.sekiRow > MaxTiers)
        throw Stop{
            ChartStatus::Stopped,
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
    const QList<rec::Attendee> &attendees = s.attendees;
    for (const rec::Attendee &a : attendees) {
        // A side other than 0 or 1 is never drawn, so it must not size the chart.
        if (!inSlotRange(a.tblRow) || !inSlotRange(a.tblCol) || (a.tblRl != 0 && a.tblRl != 1))
            continue;
        d.seated[a.tblRow - 1][a.tblCol - 1][a.tblRl].append(a);
    }
    for (auto &tier : d.seated) {
        for (auto &table : tier) {
            for (int rl = 0; rl <= 1; ++rl) {
                QList<rec::Attendee> &side = table[size_t(rl)];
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
    for (const rec::TableName &n : s.tableNames) {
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
    for (const rec::TablePosition &p : s.positions) {
        if (inSlotRange(p.tblRow) && inSlotRange(p.tblCol) && p.tblPos >= 1 && p.tblPos <= 19)
            d.positions[p.tblRow - 1].append(p);
    }
    // In table order also when the reception was put together in memory.
    for (QList<rec::TablePosition> &tier : d.positions)
        std::stable_sort(tier.begin(), tier.end(),
                         [](const rec::TablePosition &a, const rec::TablePosition &b) { return a.tblCol < b.tblCol; });
    d.misplaced = chart::misplacedGuests(s);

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

    if (s.headTable)
        d.head = &*s.headTable;
}

class Painter
{
public:
    Painter(const ChartExtras &extras, const ChartData &d, const PageFrame &f, TplPrev &doc, SeatMap *map)
        : extras(extras), o(d.opt), d(d), f(f), doc(doc), map(map)
    {}

    void run()
    {
        background();
        if (!d.font.isEmpty())
            doc.SetFontName(d.font);
        const NameFonts nf = guestTables();
        titleBlock(nf);
        headTable(nf);
        if (extras.staff)
            staffLegend(nf);
    }

    // The heights the people's texts came out at.
    chart::DrawnHeights heights;

private:
    // The page font's height. A height the layout pushed to zero or below
    // (hundreds of guests at a side, size options turned down) is recorded
    // as the smallest one: a negative height would mean a character height
    // and draw the text large. The run reports such heights as unprintable.
    void setHeight(int h) { doc.SetFontHeight(std::max(1, h)); }

    void background()
    {
        if (d.bkPath.isEmpty())
            return;
        if (o.opt2 == 1)
            doc.DrawPicture(0, f.PaperW, 0, f.PaperH, true, d.bkPath);
        else
            doc.DrawPicture(f.OffX, f.OffX + f.PrintW, f.OffY, f.OffY + f.PrintH, true, d.bkPath);
    }

    NameFonts guestTables()
    {
        const Grid g = makeGrid(f, d.sekiRow, o.tblsz, d.maxSide);
        mapCells(g);
        TTblRec tbl[MaxTiers][MaxTables];
        std::copy(&d.tbl[0][0], &d.tbl[0][0] + MaxTiers * MaxTables, &tbl[0][0]);

        // A. Tables.
        setHeight(tableNameBaseHeight(text::sjisLength(d.tableNameSample)) + o.tblfsz);
        const int h = g.tableSize / 2;
        for (int t = 1; t <= d.sekiRow; ++t) {
            if (d.tablesPerTier[t - 1] <= 0)
                continue;
            for (const rec::TablePosition &p : d.positions[t - 1]) {
                const int c = p.tblCol;
                const int x = tableCentreX(p.tblPos, g, o.alltpos);
                const int y = tableCentreY(t, g);
                if (d.longTables)
                    doc.DrawRect(x - h, x + h, LongTop, f.PaperH - f.MarginB - LongGap);
                else if (d.tblPtn == 0)
                    doc.DrawCircle(x, y, g.tableSize);
                else if (d.tblPtn == 1)
                    doc.DrawRect(x - h, x + h, y - h, y + h);
                else if (d.tblPtn == 2)
                    doc.DrawPicture(x - h, x + h, y - h, y + h, true, d.tblPath);
                doc.TextCenterMiddle(x, y, tbl[t - 1][c - 1].name);
                tbl[t - 1][c - 1].x = x;
                tbl[t - 1][c - 1].y = y;
                mapTable(t, c, p.tblPos, x, y, h);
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
                setHeight(height);
                return doc.TextWidth(d.nameSample) + marksWidth(height);
            },
            o.sekisz, o.katasz);

        // D. Attendees.
        setHeight(nf.nameFont);
        const int nameW = doc.TextWidth(d.nameSample);
        const int keishoW = doc.TextWidth(d.keishoSample);
        const int marksW = marksWidth(nf.nameFont);
        for (int t = 1; t <= d.sekiRow; ++t) {
            for (int c = 1; c <= d.tablesPerTier[t - 1]; ++c) {
                const TTblRec &slot = tbl[t - 1][c - 1];
                for (int s = 0; s <= 1; ++s) {
                    const int k = s == 0 ? slot.left : slot.right;
                    if (k <= 0)
                        continue; // nobody to draw
                    heights.guestNames = nf.nameFont;
                    const Span span = nameBlock(s, slot.x, nameW + marksW, g.tableSize, o.lpos, o.rpos);
                    int y = firstTop(d.longTables, o.opt1, t, k, g);
                    for (const rec::Attendee &a : d.seated[t - 1][c - 1][size_t(s)]) {
                        const Block b = attendeeBlock(y, nf);
                        setHeight(nf.titleFont);
                        doc.TextInRectLeft(span.x1, span.x2, b.title1Top, b.title1Bottom, a.kata1);
                        doc.TextInRectLeft(span.x1, span.x2, b.title2Top, b.title2Bottom, a.kata2);
                        setHeight(nf.nameFont);
                        doc.TextInRectLeft(span.x1, span.x2, b.nameTop, b.nameBottom, a.name);
                        const Honorific hon = honorific(span.x1, nameW, keishoW, nf.nameFont, o.keisz != 0, a.keisho);
                        if (hon.height != nf.nameFont)
                            setHeight(hon.height);
                        doc.TextLeftTop(hon.x, b.nameTop + hon.dy, a.keisho);
                        if (!d.marks.byGuest.isEmpty())
                            staffMarks(a, span.x1, hon.x, sat(qint64(span.x1) + nameW + 3 + marksW), b, nf.nameFont);
                        y = nextTop(y, d.longTables, o.opt1, nf, g);
                    }
                }
            }
        }
        mapSides(g, nf, nameW);
        return nf;
    }

    // The staff copy's room for the marks after a name of height h, the font
    // left at h; 0 (and nothing recorded) when no guest has a mark.
    int marksWidth(int h)
    {
        if (d.marks.widest.isEmpty())
            return 0;
        setHeight(staffmarks::height(h));
        const int w = staffmarks::Gap + doc.TextWidth(d.marks.widest);
        setHeight(h);
        return w;
    }

    // A guest's marks right after his own honorific, or after his name when
    // he has none, within the room the layout made up to `right`. The font
    // is still the honorific's.
    void staffMarks(const rec::Attendee &a, int nameX, int honX, int right, const Block &b, int nameFont)
    {
        const QString m = d.marks.byGuest.value(a.kjnNo);
        if (m.isEmpty())
            return;
        const qint64 after =
            text::isBlank(a.keisho) ? qint64(nameX) + doc.TextWidth(a.name) : qint64(honX) + doc.TextWidth(a.keisho);
        setHeight(staffmarks::height(nameFont));
        doc.TextInRectLeft(sat(after + staffmarks::Gap), right, b.nameTop, b.nameBottom, m);
    }

    // One line in the bottom-left corner; on a paper too narrow for it
    // beside the end text, the line above.
    void staffLegend(const NameFonts &nf)
    {
        setHeight(endTextFontHeight(makeHead(f.PaperW, nf, o.hinasz).headName));
        const qint64 endLeft = qint64(f.OffX) + f.PrintW - 5 - doc.TextWidth(o.endStr);
        setHeight(staffmarks::LegendHeight);
        const qint64 x = qint64(f.OffX) + staffmarks::LegendInset;
        qint64 y = qint64(f.PaperH) - f.MarginB - staffmarks::LegendInset;
        if (!text::isBlank(o.endStr) && x + doc.TextWidth(staffmarks::legend()) + staffmarks::LegendInset > endLeft)
            y -= doc.TextHeight(staffmarks::legend()) + staffmarks::LegendInset;
        doc.TextLeftBottom(sat(x), sat(y), staffmarks::legend());
    }

    // The seat map, from the values the page was drawn with.
    void mapCells(const Grid &g)
    {
        if (!map)
            return;
        map->paperW = f.PaperW;
        map->paperH = f.PaperH;
        for (int p = 1; p <= int(map->cellCentreX.size()); ++p)
            map->cellCentreX[size_t(p - 1)] = tableCentreX(p, g, o.alltpos);
    }

    void mapTable(int t, int c, int pos, int x, int y, int h)
    {
        if (!map)
            return;
        TableMap &m = map->table(t, c);
        m.drawn = true;
        m.pos = pos;
        m.centre = QPoint(x, y);
        m.rect = d.longTables ? QRect(QPoint(x - h, LongTop), QPoint(x + h, f.PaperH - f.MarginB - LongGap))
                              : QRect(QPoint(x - h, y - h), QPoint(x + h, y + h));
    }

    // Every drawn table's sides, the empty ones too (where a first guest
    // would go), and each guest's block.
    void mapSides(const Grid &g, const NameFonts &nf, int nameW)
    {
        if (!map)
            return;
        const int blockH = attendeeBlock(0, nf).nameBottom;
        const int step = nextTop(0, d.longTables, o.opt1, nf, g);
        for (int t = 1; t <= d.sekiRow; ++t) {
            for (int c = 1; c <= d.tablesPerTier[t - 1]; ++c) {
                TableMap &m = map->table(t, c);
                if (!m.drawn)
                    continue;
                for (int s = 0; s <= 1; ++s) {
                    const QList<rec::Attendee> &people = d.seated[t - 1][c - 1][size_t(s)];
                    const Span span = nameBlock(s, m.centre.x(), nameW, g.tableSize, o.lpos, o.rpos);
                    SideMap &side = m.sides[size_t(s)];
                    side = {
                        span.x1, span.x2, firstTop(d.longTables, o.opt1, t, std::max<int>(1, int(people.size())), g),
                        step,    blockH,  {}};
                    for (const rec::Attendee &a : people) {
                        map->guests.insert(a.kjnNo, side.block(int(side.guests.size())));
                        side.guests.append(a.kjnNo);
                    }
                }
            }
        }
    }

    void titleBlock(const NameFonts &nf)
    {
        // A. Families and title.
        const int x0 = titleX(f);
        const int y0 = titleY(f);
        const QString ie = QStringLiteral("家");
        setHeight(titleFontHeight(nf.nameFont, o.ensz));
        if (!text::isBlank(d.sinroSei + d.sinpuSei + d.enTitle))
            heights.title = titleFontHeight(nf.nameFont, o.ensz);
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
        setHeight(venueFontHeight(nf.nameFont, o.sikisz));
        if (!d.dateOut) {
            const QString s = chartDate(d.hdate);
            if (!s.isEmpty()) {
                doc.TextRightTop(xr, y, s);
                y = sat(qint64(y) + doc.TextHeight(s) + 5);
            }
        }
        if (!text::isBlank(o.sikijo1)) {
            doc.TextRightTop(xr, y, o.sikijo1);
            y = sat(qint64(y) + doc.TextHeight(o.sikijo1) + 5);
        }
        if (!text::isBlank(o.sikijo2))
            doc.TextRightTop(xr, y, o.sikijo2);
    }

    void headTable(const NameFonts &nf)
    {
        const Head hd = makeHead(f.PaperW, nf, o.hinasz);
        if (!text::isBlank(extras.takasago)) {
            setHeight(captionFontHeight(nf.nameFont));
            doc.TextInRectMiddle(hd.headL, hd.headR, HeadBandTop, HeadBandBottom, extras.takasago);
        }
        if (d.head) {
            heights.headNames = hd.headName;
            const rec::HeadPerson &p1 = d.head->persons[0];
            const rec::HeadPerson &p4 = d.head->persons[3];
            if (!text::isBlank(p1.name + p1.kata1 + p1.kata2) || !text::isBlank(p4.name + p4.kata1 + p4.kata2))
                doc.DrawRect(hd.headL, hd.headR, HeadBandTop, HeadBandBottom);
            else
                doc.DrawRect(hd.headL + hd.extraW, hd.headR - hd.extraW, HeadBandTop, HeadBandBottom);
            extraPerson(hd, 1, 0);
            extraPerson(hd, 2, 1);
            couple(hd, d.head->sinroNm, QStringLiteral("新郎"), 2);
            couple(hd, d.head->sinpuNm, QStringLiteral("新婦"), 3);
            extraPerson(hd, 3, 4);
            extraPerson(hd, 4, 5);
        }

        // D. End text.
        setHeight(endTextFontHeight(hd.headName));
        doc.TextRightBottom(f.OffX + f.PrintW - 5, f.PaperH - f.MarginB - 5, o.endStr);
    }

    void extraPerson(const Head &hd, int n, int col)
    {
        const rec::HeadPerson &p = d.head->persons[size_t(n - 1)];
        const QString label = text::isBlank(p.keisho) ? p.name : p.name + QLatin1Char(' ') + p.keisho;
        setHeight(hd.headName);
        // Person 1 is centred by the name alone, so the honorific reaches to the right.
        const int w = doc.TextWidth(n == 1 ? p.name : label);
        const int x = sat(hd.colX[col] + (qint64(hd.colW[col]) - w) / 2);
        setHeight(hd.headTitle);
        doc.TextLeftTop(x, hd.title1Y(), p.kata1);
        doc.TextLeftTop(x, hd.title2Y(), p.kata2);
        setHeight(hd.headName);
        doc.TextLeftTop(x, hd.nameY(), label);
    }

    void couple(const Head &hd, const QString &name, const QString &role, int col)
    {
        // Centred by the regular width although printed bold.
        setHeight(hd.headName);
        const int w = doc.TextWidth(name);
        const int x = sat(hd.colX[col] + (qint64(hd.colW[col]) - w) / 2);
        setHeight(hd.headTitle);
        if (!extras.ssPrint)
            doc.TextLeftTop(x, hd.title2Y(), role);
        setHeight(hd.headName);
        doc.SetFontStyle(fsBold);
        doc.TextLeftTop(x, hd.nameY(), name);
        doc.SetFontStyle(0);
    }

    const ChartExtras &extras;
    const rec::PrintOptions &o;
    const ChartData &d;
    const PageFrame &f;
    TplPrev &doc;
    SeatMap *map;
};

QString exceptionText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Page units as whole millimetres, rounded half up.
QString mmText(int units) { return QString::number((qint64(units) + 5) / 10); }

} // namespace

rec::PrintOptions shownPrintOptions(const rec::PrintOptions &stored)
{
    rec::PrintOptions o = withinRanges(stored);
    o.sikijo1 = text::trimRight(o.sikijo1);
    o.sikijo2 = text::trimRight(o.sikijo2);
    o.endStr = text::trimRight(o.endStr);
    return o;
}

QString loadChartPrinter(TplSetPrinter &printer, int kanriNo, const QString &dataFolder)
{
    const QString settings = rec::printerSettingsPath(kanriNo, dataFolder);
    QString why;
    if (printer.loadSettingsFile(settings, &why) == TplSetPrinter::Load::Unusable)
        return TplSetPrinter::unusableSettingsMessage(settings, why);
    return QString();
}

ChartResult DrawChart(const rec::ReceptionSnapshot &s, const ChartExtras &x, TplPrev &doc, TplSetPrinter &printer)
{
    return DrawChart(s, x, doc, printer, nullptr);
}

ChartResult DrawChart(const rec::ReceptionSnapshot &s, const ChartExtras &x, TplPrev &doc, TplSetPrinter &printer,
                      chart::SeatMap *map)
{
    if (map)
        *map = chart::SeatMap{};
    installFontSubstitutes();

    const PageFrame f = computePageFrame(printer);
    if (printer.GetDeviceValue(1) <= 0 || printer.GetDeviceValue(2) <= 0 || !f.valid())
        return {ChartStatus::Stopped,
                QStringLiteral("プリンタの情報が取得できません。\r\nプリンタの設定を確認してください。")};

    ChartData data;
    try {
        prepare(s, data);
    } catch (const Stop &stop) {
        return {stop.status, stop.message};
    } catch (const std::exception &e) {
        return {ChartStatus::Failed, exceptionText(e)};
    }
    if (x.staff)
        data.marks = staffmarks::collect(s);
    if (!frameFits(f, data.sekiRow))
        return {ChartStatus::Stopped,
                QStringLiteral("用紙（%1×%2mm）が小さすぎて、席次表が収まりません。\r\n用紙サイズを確認してください。")
                    .arg(mmText(f.PaperW), mmText(f.PaperH))};

    // The page; EndDoc runs however the drawing ends.
    // The document takes paper and frame from the same printer settings.
    doc.setPrinter(&printer);
    doc.setPageFrame(std::nullopt);
    doc.BeginDoc();
    ChartResult result{ChartStatus::Done, QString()};
    result.misplaced = data.misplaced;
    if (!data.dateOut)
        result.dateNote = dateNotPrintedText(data.hdate);
    try {
        Painter painter(x, data, f, doc, map);
        painter.run();
        result.heights = painter.heights;
    } catch (const PictureError &e) {
        result = {ChartStatus::Failed, e.message()};
    } catch (const std::exception &e) {
        result = {ChartStatus::Failed, exceptionText(e)};
    }
    doc.EndDoc();
    return result;
}

QString ChartResult::notPrinted(int maxNames) const
{
    QStringList lines{chart::notPrintedText(misplaced, heights, maxNames), dateNote};
    lines.removeIf([](const QString &l) { return l.isEmpty(); });
    return lines.join(QStringLiteral("\r\n"));
}

QString chartPdfName(const QString &kanriNm)
{
    const QString name = text::fileNameSafe(kanriNm);
    return (name.isEmpty() ? QString() : name + QLatin1Char('_')) + QStringLiteral("席次表.pdf");
}

ChartResult PrintChart(const rec::ReceptionSnapshot &s, const ChartExtras &x, TplPrev &doc, TplSetPrinter &printer)
{
    const ChartResult r = DrawChart(s, x, doc, printer);
    switch (r.status) {
    case ChartStatus::Done:
        // Nobody is left off a chart without a word.
        if (const QString left = r.notPrinted(40);
            !left.isEmpty() && !prompter().question(left + QStringLiteral("\r\n\r\nこのまま印刷しますか？")))
            break;
        doc.setTitle(QStringLiteral("席次表印刷"));
        prompter().showPreviewAs(doc, doc.printer(), doc.title(), chartPdfName(s.reception.kanriNm));
        break;
    case ChartStatus::Stopped:
        prompter().warning(r.message);
        break;
    case ChartStatus::Failed:
        prompter().error(r.message);
        break;
    }
    return r;
}
