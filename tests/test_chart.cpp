// Chart geometry: the plain integer rules, checked against hand-computed values.
#include "chart/ChartGeometry.h"
#include "chart/DrawChart.h"
#include "store/Records.h"
#include "support/TestEnv.h"

#include <functional>
#include <vector>

using namespace chart;

namespace {

// A4 landscape at 600 dpi with 100-dot margins all round (see test_chart_run).
PageFrame a4Landscape()
{
    PageFrame f;
    f.PaperW = 2970;
    f.PaperH = 2100;
    // Printable width and height are 85 short of the paper, starting 42 in from the left and the
    // top; PrintR is OffX + PrintW, 42 + 2885 = 2927.
    f.PrintW = 2885;
    f.PrintH = 2015;
    f.MarginB = 42;
    f.OffX = 42;
    f.OffY = 42;
    f.PrintR = 2927;
    return f;
}

} // namespace

TEST(ChartGeometry, GridFromPaper)
{
    // The first 3 splits the height into tiers, 10 gives a table size of 100 (2 gives 20 below),
    // and the last 3 divides the band into pitches.
    const Grid g = makeGrid(a4Landscape(), 3, 10, 3);
    EXPECT_EQ(g.sideMargin, 287); // Trunc(2876 / 5 + 0.5) = 575, div 2
    // 2302 is 2876 less both side margins, 2876 - 2 * 287, and 2876 is PaperW less 94; the A3 case
    // works the same way, 4106 - 820 = 3286, div 20 = 164.
    EXPECT_EQ(g.colUnit, 115);    // Trunc(2302 / 20)
    EXPECT_EQ(g.tierH, 541);      // Trunc(1623 / 3)
    EXPECT_EQ(g.band, 476);       // Trunc(541 * 0.88)
    EXPECT_EQ(g.pitch, 158);      // Trunc(476 / 3)
    EXPECT_EQ(g.tableSize, 100);

    PageFrame a3 = a4Landscape();
    a3.PaperW = 4200;
    const Grid g3 = makeGrid(a3, 1, 2, 1);
    EXPECT_EQ(g3.sideMargin, 410); // Trunc(821.2 + 0.5) = 821, div 2
    EXPECT_EQ(g3.colUnit, 164);
    EXPECT_EQ(g3.tableSize, 20);

    // Centre x is pos * colUnit + 337 plus the last argument: 19 * 115 + 337 - 50 = 2472.
    EXPECT_EQ(tableCentreX(1, g, 0), 452);
    EXPECT_EQ(tableCentreX(19, g, -50), 2472);
    EXPECT_EQ(tableCentreY(1, g), 651); // 541 - 270 + 380
    // Each tier adds one tierH: 3 * 541 - 270 + 380 = 1733.
    EXPECT_EQ(tableCentreY(3, g), 1733);
}

TEST(ChartGeometry, TableNameBaseHeight)
{
    // Base heights step down with the name's byte count: up to 2 bytes 50, 3 or 4 bytes 40, 5 or 6
    // bytes 30, and 24 from 7 on, with 12 bytes showing no further step.
    const std::vector<std::pair<int, int>> cases = {{0, 50}, {1, 50}, {2, 50}, {3, 40}, {4, 40},
                                                    {5, 30}, {6, 30}, {7, 24}, {12, 24}};
    for (const auto &[bytes, height] : cases)
        EXPECT_EQ(tableNameBaseHeight(bytes), height) << bytes;
}

// The room is the smallest gap in the first sekiRow tiers, each gap less half the table and 20.
// Between neighbours: (2000 - 1000 - 100) div 2 - 20 = 430. Before the first table it is x - OffX
// 42 - 70, so 200 gives 88. After the last it is PrintR 2927 - x - 70, so 2800 gives 57.
// Non-positive outer gaps and negative half gaps are skipped. A tier of one table takes PaperW div
// 2 - 70 instead: 1485 - 70 = 1415, or 1485 - 1520 = -35 for size 3000, which is kept although
// negative.
TEST(ChartGeometry, NameSpace)
{
    const PageFrame f = a4Landscape();
    struct Case
    {
        const char *what;
        std::vector<std::vector<int>> tiers; // centres of each tier's tables
        int sekiRow;
        int tableSize;
        int expected;
    } cases[] = {
        {"one table: half the paper beside it", {{1372}}, 1, 100, 1415},
        {"one table wider than the paper: taken although negative", {{1372}}, 1, 3000, -35},
        {"two tables: half gap beats both outer gaps", {{1000, 2000}}, 1, 100, 430},
        {"right gap limits the last table", {{500, 1000, 2800}}, 1, 100, 57},
        {"left gap limits", {{200, 1500, 2500}}, 1, 100, 88},
        {"overlapping neighbours: negative half gap ignored", {{1000, 1050}}, 1, 100, 888},
        {"left gap not positive: ignored", {{60, 1000}}, 1, 100, 400},
        {"narrowest tier decides", {{1372}, {1000, 2000}}, 2, 100, 430},
        {"tiers above the tier count are not looked at", {{1372}, {1000, 1050}}, 1, 100, 1415},
    };
    for (const Case &c : cases) {
        // Value-initialised: tiers a case leaves out have count 0, and only sekiRow decides how
        // many tiers nameSpace reads.
        std::array<TierCentres, MaxTiers> tiers{};
        for (std::size_t t = 0; t < c.tiers.size(); ++t) {
            tiers[t].count = int(c.tiers[t].size());
            for (std::size_t k = 0; k < c.tiers[t].size(); ++k)
                tiers[t].x[k] = c.tiers[t][k];
        }
        EXPECT_EQ(nameSpace(tiers, c.sekiRow, f, c.tableSize), c.expected) << c.what;
    }
}

// The name height starts at pitch * 0.4 capped at 50 (100 → 40, 20 → 8). It drops one at a time
// while the sample width plus 10 exceeds the space, and ends when it fits or goes below 10. So 6 *
// 40 + 10 = 250 fits a space of 250, while a space of 200 needs 6h + 10 ≤ 200, giving 31. A shrunk
// height sets title and gap anew (31 → 18 and 3). sekisz and katasz are added last, taking the
// name to -1 in one case.
TEST(ChartGeometry, NameFontsShrinkAndAdjust)
{
    struct Case
    {
        const char *what;
        int pitch, space, sekisz, katasz;
        int perHeight; // sample width = perHeight * h
        int name, title, gap;
        bool shrunk;
    } cases[] = {
        {"fits", 100, 1000, 0, 0, 6, 40, 23, 6, false},
        {"large pitch is capped", 300, 1000, 0, 0, 6, 50, 25, 6, false},
        {"exactly fitting does not shrink", 100, 250, 0, 0, 6, 40, 23, 6, false},
        {"shrinks until it fits", 100, 200, 0, 0, 6, 31, 18, 3, true},
        {"capped start shrinks too", 300, 200, 0, 0, 6, 31, 18, 3, true},
        {"stops below 10", 100, 5, 0, 0, 6, 9, 5, 0, true},
        {"started below 10: one step only", 20, 5, 0, 0, 6, 7, 4, 0, true},
        {"adjustments after shrinking, down to -1", 100, 5, -10, 3, 6, -1, 8, 0, true},
        {"adjustments without shrinking", 300, 1000, 4, -5, 6, 54, 20, 6, false},
        {"empty sample does not shrink", 100, 1415, 0, 0, 0, 40, 23, 6, false},
    };
    for (const Case &c : cases) {
        std::vector<int> measured;
        const NameFonts nf = fitNameFonts(
            c.pitch, c.space,
            [&](int h) {
                measured.push_back(h);
                return c.perHeight * h;
            },
            c.sekisz, c.katasz);
        EXPECT_EQ(nf.nameFont, c.name) << c.what;
        EXPECT_EQ(nf.titleFont, c.title) << c.what;
        EXPECT_EQ(nf.lineGap, c.gap) << c.what;
        EXPECT_EQ(nf.shrunk, c.shrunk) << c.what;
        // Every step measures one height lower than the one before.
        for (std::size_t i = 1; i < measured.size(); ++i)
            EXPECT_EQ(measured[i], measured[i - 1] - 1) << c.what;
    }
}

// Side 0 ends half the table, 50, before the centre and starts sample + 20 further out, and only
// this start moves with LPOS: 1322 - 300 - 20 = 1002. Side 1 starts 50 + 20 past the centre and is
// sample + 20 wide, and RPOS moves both of its ends.
TEST(ChartGeometry, NameBlocksBothSides)
{
    // Table at 1372, size 100, sample width 300.
    struct Case
    {
        int side, lpos, rpos, x1, x2;
    } cases[] = {
        {0, 0, 0, 1002, 1322},   // 1372 - 300 - 50 - 20
        {0, 30, 0, 1032, 1322},  // LPOS moves only the left end
        {0, -50, 99, 952, 1322}, // RPOS does not touch the left side
        {1, 0, 0, 1442, 1762},   // 1372 + 50 + 20, then + 300 + 20
        {1, 0, -10, 1432, 1752}, // RPOS shifts the whole block
        {1, 40, 0, 1442, 1762},
    };
    for (const Case &c : cases) {
        const Span s = nameBlock(c.side, 1372, 300, 100, c.lpos, c.rpos);
        EXPECT_EQ(s.x1, c.x1) << c.side << " " << c.lpos << " " << c.rpos;
        EXPECT_EQ(s.x2, c.x2) << c.side << " " << c.lpos << " " << c.rpos;
    }
}

// Ordinary tables centre the band in the tier: tier 1 starts at (541 - 476) div 2 + 380 = 412, and
// each further tier one tierH lower. Spread adds a share of what the attendees' pitches leave of
// tierH: for one, (541 - 158) div 2 = 191; for three, (541 - 474) div 3 = 22; for five, -249 / 5 →
// -49. Long tables start at 430, and spread two adds (541 - 316) div 2 = 112.
TEST(ChartGeometry, AttendeeTops)
{
    const Grid g = makeGrid(a4Landscape(), 3, 10, 3); // tierH 541, band 476, pitch 158
    struct Case
    {
        const char *what;
        bool longTables;
        int layout, tier, k, expected;
    } cases[] = {
        {"top aligned, tier 1", false, 0, 1, 3, 412}, // Trunc(65 / 2) + 380
        {"top aligned, tier 2", false, 0, 2, 1, 953},
        {"spread, one attendee", false, 1, 1, 1, 603},    // + Trunc(383 / 2)
        {"spread, three attendees", false, 1, 1, 3, 434}, // + Trunc(67 / 3)
        {"spread, nobody", false, 1, 1, 0, 412},
        {"spread, overfull side cuts toward zero", false, 1, 1, 5, 363}, // + Trunc(-49.8)
        {"long tables", true, 0, 1, 3, 430},
        {"long tables, spread", true, 1, 1, 2, 542},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstTop(c.longTables, c.layout, c.tier, c.k, g), c.expected) << c.what;

    const NameFonts nf{50, 25, 6, false};
    // Top-aligned long tables step by the whole block plus 50, 25 + 6 + 25 + 6 + 50 + 50 = 162;
    // the other two cases step by the pitch, 158.
    EXPECT_EQ(nextTop(430, true, 0, nf, g), 430 + 50 + 50 + 12 + 50);
    EXPECT_EQ(nextTop(430, true, 1, nf, g), 430 + 158);
    EXPECT_EQ(nextTop(412, false, 0, nf, g), 412 + 158);

    // Title, title and name, each followed by lineGap 6: 412 + 31 = 443, 443 + 31 = 474, 474 + 50
    // = 524. The 62 to the name is the offset the run tests add to each top.
    const Block b = attendeeBlock(412, nf);
    EXPECT_EQ(b.title1Top, 412);
    EXPECT_EQ(b.title1Bottom, 437);
    EXPECT_EQ(b.title2Top, 443);
    EXPECT_EQ(b.title2Bottom, 468);
    EXPECT_EQ(b.nameTop, 474);
    EXPECT_EQ(b.nameBottom, 524);
}

// x is the sample's start plus its width, less the widest honorific's width, plus 3: 1000 + 300 -
// 120 + 3 = 1183 in every case. Only くん and ちゃん with kei set shrink, to half the name height, with
// a downward dy. With kei off, and for 様, 殿 and Mr, the name height stays and dy is 0.
TEST(ChartGeometry, HonorificSizes)
{
    struct Case
    {
        QString keisho;
        bool kei;
        int nameFont, height, dy;
    } cases[] = {
        {QStringLiteral("様"), true, 50, 50, 0},      {QStringLiteral("くん"), true, 50, 25, 13},
        {QStringLiteral("ちゃん"), true, 41, 20, 10}, {QStringLiteral("ちゃん"), false, 50, 50, 0},
        {QStringLiteral("殿"), true, 50, 50, 0},      {QStringLiteral("Mr"), true, 50, 50, 0}, // two bytes
    };
    for (const Case &c : cases) {
        const Honorific h = honorific(1000, 300, 120, c.nameFont, c.kei, c.keisho);
        EXPECT_EQ(h.x, 1183) << c.keisho.toStdString();
        EXPECT_EQ(h.height, c.height) << c.keisho.toStdString();
        EXPECT_EQ(h.dy, c.dy) << c.keisho.toStdString();
    }
}

// The head spans the middle three fifths of the paper, from 2970 div 5 = 594 to 2376. Couple
// columns are 222 wide, and each colX is the previous one plus the previous width. headGap is
// twice lineGap, 12. Five gaps lie between headTop and the band, two after the titles and three
// after the name, so 290 - 50 - 2 * 25 - 5 * 12 = 130; each further row is 25 + 12 lower.
TEST(ChartGeometry, HeadTableColumns)
{
    const Head h = makeHead(2970, NameFonts{50, 25, 6, false}, 0);
    EXPECT_EQ(h.headL, 594);
    EXPECT_EQ(h.headR, 2376);
    EXPECT_EQ(h.extraW, 329); // Trunc(1782 * 0.185)
    EXPECT_EQ(h.coupleW, 222);
    EXPECT_EQ(h.headTop, 130); // 290 - 50 - 50 - 60
    EXPECT_EQ(h.title2Y(), 167);
    EXPECT_EQ(h.nameY(), 204);
    EXPECT_EQ(h.colX, (std::array<int, 6>{594, 923, 1252, 1474, 1696, 2025}));
    EXPECT_EQ(h.colW, (std::array<int, 6>{329, 329, 222, 222, 329, 329}));
    // The names end three head gaps above the band.
    EXPECT_EQ(h.nameY() + h.headName + 3 * h.headGap, HeadBandTop);

    // The last argument, -5, is added to both heights, 45 → 40 and 27 → 22, and the gap doubles
    // lineGap, 4 to 8.
    const Head small = makeHead(2970, NameFonts{45, 27, 4, false}, -5);
    EXPECT_EQ(small.headName, 40);
    EXPECT_EQ(small.headTitle, 22);
    EXPECT_EQ(small.headGap, 8);
    EXPECT_EQ(small.headTop, 290 - 40 - 44 - 40);
}

// The title starts at 100 across and 75 down unless the offset passes them, then 5 beyond the
// offset: OffX 150 gives 155, OffY 76 gives 81, and OffY 75 stays 75. The date ends 100 from the
// paper's right edge while the paper exceeds the printable width by less than 100 (85 here). At an
// excess of 170 it ends at 2970 - 170 - 5 = 2795.
TEST(ChartGeometry, TitleDateAndCaps)
{
    PageFrame f = a4Landscape();
    EXPECT_EQ(titleX(f), 100);
    EXPECT_EQ(titleY(f), 75);
    EXPECT_EQ(dateRight(f), 2870); // paper - printable = 85 < 100
    f.OffX = 150;
    f.OffY = 75;
    f.PrintW = 2800;
    EXPECT_EQ(titleX(f), 155);
    EXPECT_EQ(titleY(f), 75); // only above 75 moves it
    f.OffY = 76;
    EXPECT_EQ(titleY(f), 81);
    EXPECT_EQ(dateRight(f), 2795);

    // Title: Trunc(name * 1.17) plus its adjustment, 58 or 48. Venue: 66 = 42 + 24 at name 50.
    // Caption: the name height capped at 35. End text: Trunc(name * 0.85) capped at 30, with
    // truncation taking -0.85 to 0.
    EXPECT_EQ(titleFontHeight(50, 0), 58);
    EXPECT_EQ(titleFontHeight(50, -10), 48);
    EXPECT_EQ(venueFontHeight(50, 24), 66);
    EXPECT_EQ(captionFontHeight(50), 35);
    EXPECT_EQ(captionFontHeight(20), 20);
    EXPECT_EQ(endTextFontHeight(50), 30);
    EXPECT_EQ(endTextFontHeight(36), 30); // 30.6
    EXPECT_EQ(endTextFontHeight(35), 29); // 29.75
    EXPECT_EQ(endTextFontHeight(-1), 0);

    // Year, month and day are printed without leading zeros; a time after the day is dropped, and
    // an empty or impossible date gives an empty string.
    EXPECT_EQ(chartDate(QStringLiteral("2008-04-05")), QStringLiteral("2008年4月5日"));
    EXPECT_EQ(chartDate(QStringLiteral("2027-12-31")), QStringLiteral("2027年12月31日"));
    EXPECT_EQ(chartDate(QStringLiteral("2008-04-05T10:00:00")), QStringLiteral("2008年4月5日"));
    EXPECT_EQ(chartDate(QString()), QString());
    EXPECT_EQ(chartDate(QStringLiteral("2008-02-30")), QString());
    // Older rows hold the date as the registration form shows it.
    EXPECT_EQ(chartDate(QStringLiteral("2008/04/05")), QStringLiteral("2008年4月5日"));
}

// A date that is to be printed but cannot be is said, never silently left off.
TEST(ChartGeometry, DatesThatCannotPrintAreSaid)
{
    // Each unreadable value is quoted in 「」 before this shared sentence. Readable forms, a
    // trailing time included, give no text, and empty or spaces-only values get the not-registered
    // sentence.
    const QString unreadable =
        QStringLiteral("が日付として読めないため、日付は印刷されません。披露宴登録で日付を確認してください。");
    const struct
    {
        const char *stored;
        QString said;
    } cases[] = {
        {"2027-04-10", QString()},
        {"2027/04/10", QString()},
        {"2027-04-10 11:00:00", QString()},
        {"", QStringLiteral("披露宴の日付が登録されていないため、日付は印刷されません。")},
        {"  ", QStringLiteral("披露宴の日付が登録されていないため、日付は印刷されません。")},
        {"2027-02-30", QStringLiteral("披露宴の日付「2027-02-30」") + unreadable},
        {"令和9年4月10日", QStringLiteral("披露宴の日付「令和9年4月10日」") + unreadable},
        {"10/04/2027", QStringLiteral("披露宴の日付「10/04/2027」") + unreadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(dateNotPrintedText(QString::fromUtf8(c.stored)), c.said);
    }
}

// The print form shows a reception's stored options through one function:
// the track bars' ranges, the radio items, trimmed texts.
TEST(ShownPrintOptions, ClampsAndTrimsTheStoredOptionsAsTheFormShowsThem)
{
    struct Case
    {
        const char *what;
        std::function<void(rec::PrintOptions &)> stored;
        std::function<void(const rec::PrintOptions &)> check;
    };
    // Each case fills a default PrintOptions and checks the shown copy. ensz and hinasz are held
    // to ±10 (99 → 10, -11 → -10), tblsz goes 21 → 20 and 0 → 2, tblfsz -25 → -24, and lpos and
    // rpos ±51 → ±50. sekisz, katasz, sikisz and alltpos at 10, -10, 24 and 50 are kept. Radio
    // values past 0..1 move to the nearer end, and keisz 2 becomes 1.
    const Case cases[] = {
        {"defaults of a new reception", [](rec::PrintOptions &o) { o.tblsz = 10; },
         [](const rec::PrintOptions &in) {
             EXPECT_EQ(in.tblsz, 10);
             EXPECT_EQ(in.opt1, 0);
             EXPECT_EQ(in.keisz, 0);
         }},
        {"TBLSZ 0 shows as 2", [](rec::PrintOptions &o) { o.tblsz = 0; },
         [](const rec::PrintOptions &in) {
             EXPECT_EQ(in.tblsz, 2);
         }},
        {"sizes beyond their bars",
         [](rec::PrintOptions &o) {
             o.ensz = 99;
             o.hinasz = -11;
             o.sekisz = 10;
             o.katasz = -10;
             o.tblsz = 21;
             o.tblfsz = -25;
             o.sikisz = 24;
             o.lpos = 51;
             o.rpos = -51;
             o.alltpos = 50;
         },
         [](const rec::PrintOptions &in) {
             EXPECT_EQ(in.ensz, 10);
             EXPECT_EQ(in.hinasz, -10);
             EXPECT_EQ(in.sekisz, 10);
             EXPECT_EQ(in.katasz, -10);
             EXPECT_EQ(in.tblsz, 20);
             EXPECT_EQ(in.tblfsz, -24);
             EXPECT_EQ(in.sikisz, 24);
             EXPECT_EQ(in.lpos, 50);
             EXPECT_EQ(in.rpos, -50);
             EXPECT_EQ(in.alltpos, 50);
         }},
        {"odd radio values and the honorific flag",
         [](rec::PrintOptions &o) {
             o.opt1 = 5;
             o.opt2 = -1;
             o.keisz = 2;
         },
         [](const rec::PrintOptions &in) {
             EXPECT_EQ(in.opt1, 1);
             EXPECT_EQ(in.opt2, 0);
             EXPECT_EQ(in.keisz, 1);
         }},
        {"trailing blanks of the venue lines and end text",
         [](rec::PrintOptions &o) {
             // Only trailing half-width spaces go: the leading space stays, a lone space becomes
             // empty, and the full-width space before the last blank is kept.
             o.sikijo1 = QStringLiteral(" ホテル  ");
             o.sikijo2 = QStringLiteral(" ");
             o.endStr = QStringLiteral("ありがとう　 ");
         },
         [](const rec::PrintOptions &in) {
             EXPECT_EQ(in.sikijo1, QStringLiteral(" ホテル"));
             EXPECT_EQ(in.sikijo2, QString());
             EXPECT_EQ(in.endStr, QStringLiteral("ありがとう　"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec::PrintOptions stored;
        c.stored(stored);
        c.check(shownPrintOptions(stored));
    }

    // What the form adds: the head-table caption and the couple titles printed.
    const ChartExtras extras;
    // ssPrint off means 新郎 and 新婦 are printed, as HeadTable in test_chart_run checks.
    EXPECT_EQ(extras.takasago, QStringLiteral("高　　砂"));
    EXPECT_FALSE(extras.ssPrint);
}
