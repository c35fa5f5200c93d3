/*
 * Implements the chart's integer layout rules. makeGrid turns paper size and tier count into tier
 * height, column unit and attendee pitch. The table-centre, name-space, font-fitting and block
 * functions then use that Grid and a PageFrame to place each table, name block and attendee row.
 * Arithmetic that can grow goes through sat or truncd, so extreme stored sizes are clamped. The
 * date helpers read HDATE in two formats and give either the printed date or the reason none
 * prints.
 */
#include "chart/ChartGeometry.h"

#include "base/TextRules.h"

#include <algorithm>

namespace chart {

Grid makeGrid(const PageFrame &f, int sekiRow, int tblsz, int maxSide)
{
    Grid g;
    // Height below TierTop, less the bottom margin and gap, is shared evenly among sekiRow tiers.
    // For a PaperW of 2100, sideMargin = trunc(2006 / 5 + 0.5) / 2 = 200 and colUnit = trunc((2006
    // - 400) / 20) = 80. band is 88% of a tier, and pitch divides it by the longest side, taken as
    // at least 1.
    g.tierH = truncd(double(f.PaperH - TierTop - f.MarginB - TierBottomGap) / sekiRow);
    g.sideMargin = truncd(double(f.PaperW - 94) / 5 + 0.5) / 2;
    g.colUnit = truncd(double(f.PaperW - 94 - 2 * g.sideMargin) / 20);
    g.tableSize = sat(qint64(tblsz) * 10);
    g.band = truncd(g.tierH * 0.88);
    g.pitch = truncd(double(g.band) / std::max(1, maxSide));
    return g;
}

bool frameFits(const PageFrame &f, int sekiRow)
{
    // tblsz 0 and maxSide 1 are passed because only tierH and colUnit are tested.
    const Grid g = makeGrid(f, sekiRow, 0, 1);
    return g.tierH > 0 && g.colUnit > 0;
}

int tableCentreX(int tblpos, const Grid &g, int alltpos)
{
    // Cell tblpos is counted in colUnits from sideMargin, then shifted by 50 and by the shared
    // offset alltpos.
    return sat(qint64(tblpos) * g.colUnit + g.sideMargin + 50 + alltpos);
}

// Middle of tier `tier`, counted from 1: tier 1 is centred at TierTop + tierH / 2.
int tableCentreY(int tier, const Grid &g) { return sat(qint64(tier) * g.tierH - g.tierH / 2 + TierTop); }

// Longer names get a smaller base: 0–2 bytes give 50, 3–4 give 40, 5–6 give 30, and anything
// longer gives 24.
int tableNameBaseHeight(int sampleBytes)
{
    if (sampleBytes < 3)
        return 50;
    if (sampleBytes < 5)
        return 40;
    if (sampleBytes < 7)
        return 30;
    return 24;
}

// Keeps the smallest room over the first sekiRow tiers. With several tables it considers the gap
// from OffX to the first table, half of each gap between neighbours, and for the last table the
// smaller of that half-gap and its room to PrintR. Only positive values count, except a lone
// table's half-paper room, which is held above INT_MIN + 20 so the final subtraction cannot
// overflow. With no value at all the result is 99979.
int nameSpace(const std::array<TierCentres, MaxTiers> &tiers, int sekiRow, const PageFrame &f, int tableSize)
{
    int space = 99999;
    const int rows = std::clamp(sekiRow, 0, MaxTiers);
    for (int t = 0; t < rows; ++t) {
        const TierCentres &tier = tiers[t];
        const int n = std::clamp(tier.count, 0, MaxTables);
        if (n == 1) {
            // A lone table: half the paper beside it, even when not positive.
            const qint64 d = (qint64(f.PaperW) - tableSize) / 2;
            if (d < space)
                space = int(std::max<qint64>(d, INT_MIN + 20));
            continue;
        }
        if (n < 2)
            continue;
        auto consider = [&](qint64 d) {
            if (d > 0 && d < space)
                space = int(d);
        };
        consider(qint64(tier.x[0]) - f.OffX - tableSize / 2);
        for (int k = 1; k <= n - 1; ++k) {
            qint64 d = (qint64(tier.x[k]) - tier.x[k - 1] - tableSize) / 2;
            if (k == n - 1)
                d = std::min(d, qint64(f.PrintR) - tier.x[n - 1] - tableSize / 2);
            consider(d);
        }
    }
    return space - 20;
}

// Starts at 40% of pitch, capped at 50 with title 25 and gap 6; below the cap, pitch 100 gives
// name 40, title 23 and gap 6. If the sample plus 10 is wider than nameSpace, the name shrinks one
// unit at a time until it fits or drops below 10, so it can end at 9. Title and gap are then 60%
// and 10% of the name, and the user offsets are added last.
NameFonts fitNameFonts(int pitch, int nameSpace, const std::function<int(int)> &widthAt, int sekisz, int katasz)
{
    NameFonts nf;
    nf.nameFont = truncd(pitch * 0.4);
    if (nf.nameFont > 50) {
        nf.nameFont = 50;
        nf.titleFont = 25;
        nf.lineGap = 6;
    } else {
        nf.titleFont = truncd(pitch * 0.23);
        nf.lineGap = truncd(pitch * 0.06);
    }
    if (widthAt(nf.nameFont) + 10 > nameSpace) {
        int w = 0;
        do {
            --nf.nameFont;
            w = widthAt(nf.nameFont) + 10;
        } while (!(nf.nameFont < 10 || w <= nameSpace));
        nf.titleFont = truncd(nf.nameFont * 0.6);
        nf.lineGap = truncd(nf.nameFont * 0.1);
        nf.shrunk = true;
    }
    nf.nameFont = sat(qint64(nf.nameFont) + sekisz);
    nf.titleFont = sat(qint64(nf.titleFont) + katasz);
    return nf;
}

// Side 0 is left of the table: it ends at the table's left edge and starts w plus BlockGap further
// left, moved by lpos. Side 1 starts BlockGap past the right edge, moved by rpos, and spans w plus
// BlockGap.
Span nameBlock(int side, int centreX, int w, int tableSize, int lpos, int rpos)
{
    Span s;
    if (side == 0) {
        s.x1 = sat(qint64(centreX) - w - tableSize / 2 - BlockGap + lpos);
        s.x2 = sat(qint64(centreX) - tableSize / 2);
    } else {
        s.x1 = sat(qint64(centreX) + tableSize / 2 + BlockGap + rpos);
        s.x2 = sat(qint64(s.x1) + w + BlockGap);
    }
    return s;
}

int firstTop(bool longTables, int layout, int tier, int k, const Grid &g)
{
    // Long tables start at LongTop; otherwise the band is centred vertically in the given tier.
    // Layout 1 then moves the first attendee down: a single attendee by (tierH - pitch) / 2, and k
    // attendees by (tierH - k × pitch) / k.
    qint64 y = longTables ? LongTop : truncd((double(g.tierH) - g.band) / 2) + qint64(tier - 1) * g.tierH + TierTop;
    if (layout == 1) {
        if (k == 1)
            y += truncd((double(g.tierH) - g.pitch) / 2);
        else if (k >= 2)
            y += truncd((double(g.tierH) - double(k) * g.pitch) / k);
    }
    return sat(y);
}

int nextTop(int y, bool longTables, int layout, const NameFonts &nf, const Grid &g)
{
    // Only long tables in layout 0 step by a block's own height plus LongGap; every other case
    // steps by pitch.
    if (longTables && layout == 0)
        return sat(qint64(y) + nf.nameFont + 2 * qint64(nf.titleFont) + 2 * qint64(nf.lineGap) + LongGap);
    return sat(qint64(y) + g.pitch);
}

// Two title rows, each followed by lineGap, then the name. With y 0, title 23 and gap 6, the
// titles span 0–23 and 29–52 and the name starts at 58.
Block attendeeBlock(int y, const NameFonts &nf)
{
    Block b;
    const qint64 t = nf.titleFont, gap = nf.lineGap;
    b.title1Top = y;
    b.title1Bottom = sat(y + t);
    b.title2Top = sat(y + t + gap);
    b.title2Bottom = sat(y + 2 * t + gap);
    b.nameTop = sat(y + 2 * (t + gap));
    b.nameBottom = sat(qint64(b.nameTop) + nf.nameFont);
    return b;
}

Honorific honorific(int x1, int nameSampleW, int keishoSampleW, int nameFont, bool kei, const QString &keisho)
{
    Honorific h;
    // Ends the honorific sample at the end of the name sample, 3 units further right. When kei is
    // set and text::sjisLength exceeds 2, it is drawn at half height and dropped by a rounded
    // quarter of nameFont.
    h.x = sat(qint64(x1) + nameSampleW - keishoSampleW + 3);
    h.height = nameFont;
    if (kei && text::sjisLength(keisho) > 2) {
        h.height = nameFont / 2;
        h.dy = truncd(nameFont / 4.0 + 0.5);
    }
    return h;
}

// The head table spans the middle 60% of the paper, and the four extra columns take 18.5% of it
// each while the two couple columns take 12.5% each, 99% in all. headTop is HeadBandTop less the
// name, two titles and five gaps, so the name ends three gaps above HeadBandTop.
Head makeHead(int paperW, const NameFonts &nf, int hinasz)
{
    Head h;
    h.headL = truncd(paperW * 0.2);
    h.headR = paperW - truncd(paperW * 0.2);
    h.extraW = truncd((h.headR - h.headL) * 0.185);
    h.coupleW = truncd((h.headR - h.headL) * 0.125);
    h.headName = sat(qint64(nf.nameFont) + hinasz);
    h.headTitle = sat(qint64(nf.titleFont) + hinasz);
    h.headGap = sat(2 * qint64(nf.lineGap));
    h.headTop = sat(HeadBandTop - qint64(h.headName) - 2 * qint64(h.headTitle) - 5 * qint64(h.headGap));
    const int l = h.headL, e = h.extraW, c = h.coupleW;
    h.colX = {l, l + e, l + 2 * e, l + 2 * e + c, l + 2 * e + 2 * c, l + 3 * e + 2 * c};
    h.colW = {e, e, c, c, e, e};
    return h;
}

// The title corner sits 5 inside the printable offset but never nearer than 100 across or 75 down
// from the paper's edge.
int titleX(const PageFrame &f) { return f.OffX > 100 ? f.OffX + 5 : 100; }
int titleY(const PageFrame &f) { return f.OffY > 75 ? f.OffY + 5 : 75; }
// If the unprintable right strip is at least 100 wide, the date ends 5 inside the printable width;
// otherwise it ends 100 from the paper's right edge.
int dateRight(const PageFrame &f) { return f.PaperW - f.PrintW >= 100 ? f.PrintW - 5 : f.PaperW - 100; }

int titleFontHeight(int nameFont, int ensz) { return sat(qint64(truncd(nameFont * 1.17)) + ensz); }
int venueFontHeight(int nameFont, int sikisz) { return sat(qint64(truncd(nameFont * 0.85)) + sikisz); }
int captionFontHeight(int nameFont) { return std::min(nameFont, 35); }
// Eighty-five percent of the head name height, capped at 30.
int endTextFontHeight(int headName) { return headName * 0.85 >= 30 ? 30 : truncd(headName * 0.85); }

QDate storedDate(const QString &hdate)
{
    // Keeps the first 10 characters, which drops any time part, then tries the ISO form before the
    // slash form.
    const QString t = text::trim(hdate).left(10);
    const QDate iso = QDate::fromString(t, Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
}

QString dateNotPrintedText(const QString &hdate)
{
    // Blank and unreadable dates get different messages; an unreadable value is shown with control
    // characters removed and cut to 40 characters.
    if (text::isBlank(hdate))
        return QStringLiteral("披露宴の日付が登録されていないため、日付は印刷されません。");
    if (!storedDate(hdate).isValid())
        return QStringLiteral("披露宴の日付「%1」が日付として読めないため、日付は印刷されません。"
                              "披露宴登録で日付を確認してください。")
            .arg(text::withoutControls(text::trim(hdate)).left(40));
    return QString();
}

QString chartDate(const QString &hdate)
{
    const QDate d = storedDate(hdate);
    if (!d.isValid())
        return QString();
    // The year is zero-padded to four digits, while the month and day are not padded.
    return QStringLiteral("%1年%2月%3日").arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month()).arg(d.day());
}

} // namespace chart
