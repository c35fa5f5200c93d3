// No guest left off a chart without a word: which guests a page cannot
// place, what the user is told, the print form's question and kivora-tool's
// stderr.
#include "chart/ChartPlacement.h"
#include "chart/DrawChart.h"
#include "forms/FrmPrintU.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QPushButton>

#include <functional>
#include <optional>

namespace {

using chart::Misplaced;

// Three tiers of 4, 3 and 4 tables (a left-over 2 for tier 4), every table
// of the layout placed two cells or more from the next.
rec::Reception layout()
{
    rec::Reception r;
    r.kanriNo = 1;
    r.sekiRow = 3;
    // sekiRow limits the layout to three tiers, so the fourth count, 2, is a left-over past the
    // last tier; the cases rely on tier 4 still counting as outside the layout despite its nonzero
    // table count, and the trailing 0 ends the list.
    r.sekiCol = {4, 3, 4, 2, 0};
    return r;
}

// Builds one stored position for each table of layout(): every table of tiers 1 to 3 gets a cell
// offset, and nothing exists for the left-over tier 4.
QList<rec::TablePosition> spreadPositions()
{
    QList<rec::TablePosition> p;
    const int counts[] = {4, 3, 4};
    // Table c of every tier starts at cell 2 + 5 × (c − 1), giving 2, 7, 12 and 17, so neighbours
    // are five cells apart; tiers reuse the same cells, which the "another tier on the same cells"
    // case shows is not an overlap.
    for (int t = 1; t <= 3; ++t)
        for (int c = 1; c <= counts[t - 1]; ++c)
            p << rec::TablePosition{t, c, 2 + (c - 1) * 5};
    return p;
}

// The heights of a run that drew guests' names only.
chart::DrawnHeights namesAt(int height)
{
    // Only guestNames is set, so the title and head-table heights keep their defaults;
    // notPrintedText is expected to say nothing about those and to warn only about the names.
    chart::DrawnHeights h;
    h.guestNames = height;
    return h;
}

// Attendee seated at tier row, table col and side (0 and 1 are the accepted sides, 2 is rejected
// below); the name embeds kjnNo so each guest is distinct, while sortNo is fixed at 1 and the kana
// fields are a blank space.
rec::Attendee seatedAt(int kjnNo, int row, int col, int side = 0)
{
    return {.kjnNo = kjnNo,
            .tblRow = row,
            .tblCol = col,
            .tblRl = side,
            .sortNo = 1,
            .kata1 = QStringLiteral(" "),
            .kata2 = QStringLiteral(" "),
            .name = QStringLiteral("出席者%1").arg(kjnNo),
            .keisho = QStringLiteral("様")};
}

// Rewrites the offset of every entry for that tier and table; the list is left unchanged when no
// entry matches.
void setPosition(QList<rec::TablePosition> &list, int row, int col, int pos)
{
    for (rec::TablePosition &p : list)
        if (p.tblRow == row && p.tblCol == col)
            p.tblPos = pos;
}

// Drops that table's stored position so the guest's table has no cell at all, which
// misplacedGuests reports as NoPosition.
void removePosition(QList<rec::TablePosition> &list, int row, int col)
{
    list.removeIf([&](const rec::TablePosition &p) { return p.tblRow == row && p.tblCol == col; });
}

// First message of every print run on the form: the plain confirmation asked before any placement
// question, scripted with a first answer of true.
const QString AskPrint = QStringLiteral("question: 印刷します。\r\nよろしいですか？");
// The lines for a guest at tier 4, table 1 that has no table name, so no quoted name follows the
// table; the guest's surrounding spaces are trimmed and a full-width space indents the name, with
// no trailing line break.
const QString OutsideLines = QStringLiteral("4段目1番テーブル：段・テーブルが配置にありません\r\n　山田 太郎");

} // namespace

TEST(Placement, WhichGuestsAPageCannotPlace)
{
    // One guest per case: change edits the positions before the check (nullptr leaves
    // spreadPositions as built), and an empty expected means the guest must not be reported at
    // all.
    struct Case
    {
        const char *what;
        int row, col, side;
        std::function<void(QList<rec::TablePosition> &)> change;
        std::optional<Misplaced> expected;
    } cases[] = {
        {"a seat of the layout", 1, 1, 0, nullptr, std::nullopt},
        {"the right side", 3, 4, 1, nullptr, std::nullopt},
        {"not seated", 0, 0, 0, nullptr, std::nullopt},
        {"tier 4 of a three-tier layout (a left-over table count)", 4, 1, 0, nullptr, Misplaced::OutsideLayout},
        {"a tier beyond any layout", 6, 1, 0, nullptr, Misplaced::OutsideLayout},
        {"table 4 of a three-table tier", 2, 4, 0, nullptr, Misplaced::OutsideLayout},
        {"a side that is neither left nor right", 1, 1, 2, nullptr, Misplaced::OutsideLayout},
        {"a table without a stored position", 3, 2, 0, [](auto &p) { removePosition(p, 3, 2); }, Misplaced::NoPosition},
        {"a position past the last cell", 3, 3, 0, [](auto &p) { setPosition(p, 3, 3, 20); }, Misplaced::NoPosition},
        {"a neighbour one cell away", 1, 1, 1, [](auto &p) { setPosition(p, 1, 2, 3); }, Misplaced::Overlap},
        {"a neighbour on the same cells", 1, 2, 0, [](auto &p) { setPosition(p, 1, 3, 7); }, Misplaced::Overlap},
        {"a neighbour two cells away", 1, 2, 0, [](auto &p) { setPosition(p, 1, 2, 4); }, std::nullopt},
        {"another tier on the same cells", 2, 1, 0, [](auto &p) { setPosition(p, 2, 1, 2); }, std::nullopt},
        {"a stale position outside the layout", 2, 3, 0,
         [](auto &p) {
             // Adds a position for table 4 of the three-table tier 2, on the same cell 12 as table
             // 3, the guest's table; it must be ignored rather than counted as an overlap, because
             // that table is not in the layout.
             p << rec::TablePosition{2, 4, 12};
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case, so one case's edited or removed positions never leak into the
        // next.
        QList<rec::TablePosition> positions = spreadPositions();
        if (c.change)
            c.change(positions);
        const rec::Attendee guest = seatedAt(7, c.row, c.col, c.side);
        // Names only the guest's own table, so a reported guest must carry exactly this name back
        // in tableName.
        const QList<rec::TableName> names = {{c.row, c.col, QStringLiteral("松")}};
        const QList<chart::MisplacedGuest> found = chart::misplacedGuests(layout(), {guest}, names, positions);
        if (!c.expected) {
            EXPECT_TRUE(found.isEmpty());
            continue;
        }
        // ASSERT rather than EXPECT, so an empty or longer result stops this case before found[0]
        // is read.
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].why, *c.expected);
        EXPECT_EQ(found[0].guest.kjnNo, 7);
        EXPECT_EQ(found[0].tableName, QStringLiteral("松"));
    }
}

TEST(Placement, WhatTheUserIsTold)
{
    // Same seating as seatedAt but with a chosen name, including a blank and a space-padded one.
    auto guest = [](int no, const QString &name, int row, int col) {
        rec::Attendee a = seatedAt(no, row, col);
        a.name = name;
        return a;
    };
    // Given out of table order and with tables interleaved; the expected text regroups them per
    // table in tier then table order, each reason once, with guests in attendee number order (12
    // before 15, 9 before 14). A blank name prints as a placeholder carrying the guest's number.
    const QList<chart::MisplacedGuest> guests = {
        {guest(3, QStringLiteral(" 山田 太郎 "), 4, 1), QString(), Misplaced::OutsideLayout},
        {guest(9, QStringLiteral(" "), 2, 2), QStringLiteral("竹"), Misplaced::NoPosition},
        {guest(12, QStringLiteral("佐藤 花子"), 1, 3), QStringLiteral("梅"), Misplaced::Overlap},
        {guest(14, QStringLiteral("鈴木 一郎"), 2, 2), QStringLiteral("竹"), Misplaced::NoPosition},
        {guest(15, QStringLiteral("高橋 次郎"), 1, 3), QStringLiteral("梅"), Misplaced::Overlap},
    };
    // By table, each with its reason once and its guests in attendee order.
    EXPECT_EQ(chart::notPrintedText(guests, namesAt(25)),
              QStringLiteral(
                  "次の出席者は印刷されません：\r\n"
                  "1段目3番テーブル「梅」：テーブル位置がほかのテーブルと重なっています\r\n　佐藤 花子、高橋 次郎\r\n"
                  "2段目2番テーブル「竹」：テーブル位置が登録されていません\r\n　（名前なし・番号9）、鈴木 一郎\r\n")
                  + OutsideLines);
    // A long list is cut for a message box; names below 2 mm are said too.
    EXPECT_EQ(chart::notPrintedText(guests, namesAt(15), 3),
              QStringLiteral(
                  "次の出席者は印刷されません：\r\n"
                  "1段目3番テーブル「梅」：テーブル位置がほかのテーブルと重なっています\r\n　佐藤 花子、高橋 次郎\r\n"
                  "2段目2番テーブル「竹」：テーブル位置が登録されていません\r\n　（名前なし・番号9）\r\n"
                  "ほか 2 名\r\n出席者名の文字の高さが2mm未満（1.5mm）になり、読めない大きさで印刷されます。"));
    // Heights are in tenths of a millimetre: 19 reads as 1.9mm and 15 above as 1.5mm; with no
    // guests listed, only the height warning is said, with no header line.
    EXPECT_EQ(chart::notPrintedText({}, namesAt(19)),
              QStringLiteral("出席者名の文字の高さが2mm未満（1.9mm）になり、読めない大きさで印刷されます。"));
    // Exactly MinNameHeight is not too small, so the boundary value gives an empty text.
    EXPECT_TRUE(chart::notPrintedText({}, namesAt(chart::MinNameHeight)).isEmpty());
    // Default heights record nothing drawn, so there is nothing to warn about.
    EXPECT_TRUE(chart::notPrintedText({}, {}).isEmpty()); // nobody drawn
}

// Every kind of text drawn too small is said; at or below zero it is not
// printed at all.
TEST(Placement, HeightsTooSmallAreSaid)
{
    // The text for guest names whose height came out zero or negative; zero is treated like
    // negative values, not as "below 2mm".
    const QString names0 = QStringLiteral("出席者名の文字の高さが0mm以下になり、印刷されません。");
    // DrawnHeights are listed in order as guest names, title and family names, then head-table
    // names; std::nullopt means that text was not drawn. In "all at once", -1 and -5 give the
    // not-printed text, 1 gives the 0.1mm warning, and the lines are joined by CRLF in that order.
    const struct
    {
        const char *name;
        chart::DrawnHeights heights;
        QString expected;
    } cases[] = {
        {"names zero", {0, 40, 40}, names0},
        {"names negative", {-9, 40, 40}, names0},
        {"title small",
         {25, 12, 30},
         QStringLiteral("タイトル・両家名の文字の高さが2mm未満（1.2mm）になり、読めない大きさで印刷されます。")},
        {"all at once",
         {-1, 1, -5},
         names0
             + QStringLiteral("\r\nタイトル・両家名の文字の高さが2mm未満（0.1mm）になり、読めない大きさで印刷されます。"
                              "\r\n高砂席の名前の文字の高さが0mm以下になり、印刷されません。")},
        {"no head table, no title", {20, std::nullopt, std::nullopt}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // No misplaced guests, so the result is the height lines alone.
        EXPECT_EQ(chart::notPrintedText({}, c.heights), c.expected);
    }
}

// Each test starts from a freshly opened database, so receptions written by one test never reach
// another.
class PlacementRun : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
    }

    // Reception 1 of three tiers, every table placed; one guest at tier 4.
    static ReceptionBuilder strayGuest()
    {
        // Same shape as layout(): three tiers with a left-over count of 2 for tier 4, all tables
        // placed by spreadPositions, one guest at tier 1 who prints and one at tier 4 who cannot,
        // matching OutsideLines.
        ReceptionBuilder b(1);
        b.tiers({4, 3, 4}).with([](rec::Reception &r) { r.sekiCol[3] = 2; });
        for (const rec::TablePosition &p : spreadPositions())
            b.position(p.tblRow, p.tblCol, p.tblPos);
        b.guest(QStringLiteral("青木 一郎"), 1, 1, 0, 1);
        b.guest(QStringLiteral("山田 太郎"), 4, 1, 0, 1);
        return b;
    }
};

// The print form names the guest before printing and asks; No prints nothing.
TEST_F(PlacementRun, PrintFormAsksBeforePrinting)
{
    // The stray guest is written to the database because the form loads reception 1 from it
    // through the number box and bbtnSet.
    strayGuest().write();
    TFrmPrint form;
    // A fixed A4 landscape 600 dpi device, so the run does not depend on any installed printer.
    form.plSetPrinter.setDeviceValuesOverride(
        fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Landscape, 600));
    form.show();
    control<TNumberEdit>(&form, "nedtKanriNo")->setValue(1);
    control<QPushButton>(&form, "bbtnSet")->click();
    // The placement question: the not-printed text, a blank line, then asking whether to print
    // anyway.
    const QString ask = QStringLiteral("question: 次の出席者は印刷されません：\r\n") + OutsideLines
                        + QStringLiteral("\r\n\r\nこのまま印刷しますか？");
    // false answers No to the placement question, so nothing follows it; true goes on to the
    // preview. The form stays open either way.
    for (const bool anyway : {false, true}) {
        SCOPED_TRACE(anyway);
        // Cleared each round so the second round's messages are compared alone.
        scripted().clear();
        // The first answer confirms AskPrint; the second answers the placement question.
        scripted().answers = {true, anyway};
        control<QPushButton>(&form, "bbtnExecute")->click();
        QStringList expected = {AskPrint, ask};
        if (anyway)
            expected << QStringLiteral("preview: 席次表印刷");
        EXPECT_EQ(scripted().all(), expected);
        EXPECT_TRUE(form.isVisible());
    }
}

// kivora-tool chart lists the guest on stderr and still draws the chart.
TEST_F(PlacementRun, ToolSaysItOnStderrAndStillDraws)
{
    strayGuest().write();
    // The output file sits in the test's home folder; its size is checked below to show the chart
    // was still written.
    const QString out = home->path() + QStringLiteral("/chart.json");
    const ToolRun r = tool({QStringLiteral("chart"), QStringLiteral("1"), QStringLiteral("--out"), out,
                            QStringLiteral("--data-folder"), dataFolder()});
    EXPECT_EQ(r.code, 0);
    // stderr carries the same text as the dialog but with plain LF line ends and a final newline;
    // contains() leaves room for other output.
    EXPECT_TRUE(r.err.contains(QStringLiteral("次の出席者は印刷されません：\n")
                               + QString(OutsideLines).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                               + QLatin1Char('\n')));
    EXPECT_TRUE(QFileInfo(out).size() > 0);
}

// Hundreds of guests at one table side make names too small to read.
TEST_F(PlacementRun, NamesBelowTwoMillimetresAreSaid)
{
    // Shared page for both rounds, so only the guest count changes the name height.
    const DeviceValues a4Landscape = fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Landscape, 600);
    // 12 guests fit at a readable size; 300 on one side of one table shrink names below
    // MinNameHeight.
    for (const int guests : {12, 300}) {
        SCOPED_TRACE(guests);
        ReceptionBuilder b(1);
        b.position(1, 1, 9);
        for (int i = 1; i <= guests; ++i)
            b.guest(QStringLiteral("出席者 %1").arg(i), 1, 1, 0, i);
        // Reception 1 is rewritten each round, so the previous round's record is deleted first.
        rec::deleteReception(1);
        b.write();
        // Loaded back from the database, so the drawing uses the stored form of the reception.
        const std::optional<rec::ReceptionSnapshot> stored = rec::loadSnapshot(1);
        ASSERT_TRUE(stored);
        TplPrev doc;
        TplSetPrinter printer;
        printer.setDeviceValuesOverride(a4Landscape);
        // DrawChart draws into doc without going through the preview, so no scripted answers are
        // needed.
        const ChartResult r = DrawChart(*stored, ChartExtras{}, doc, printer);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        // The single table at cell 9 is a valid placement, so only the height can be reported.
        EXPECT_TRUE(r.misplaced.isEmpty());
        if (guests == 12) {
            EXPECT_GE(r.heights.guestNames.value_or(0), chart::MinNameHeight);
            EXPECT_TRUE(r.notPrinted().isEmpty());
        } else {
            EXPECT_LT(r.heights.guestNames.value_or(0), chart::MinNameHeight);
            EXPECT_TRUE(r.notPrinted().startsWith(QStringLiteral("出席者名の文字の高さが2mm未満")))
                << r.notPrinted().toStdString();
        }
    }
}

// Texts pushed to zero height or below are said and never recorded with a
// height the preview would read as a character height (a negative one).
TEST_F(PlacementRun, HeightsAtOrBelowZeroAreSaidNotRecorded)
{
    ReceptionBuilder b(1);
    // Every size setting is set to -10 together with 300 guests, pushing guest-name and head-table
    // text to zero or below; the family name gives the title something to draw.
    b.position(1, 1, 9).with([](rec::Reception &r) {
        r.sinroSei = QStringLiteral("山田");
        r.print.sekisz = r.print.katasz = r.print.ensz = r.print.hinasz = -10;
    });
    b.headTable(rec::HeadTable{.sinroNm = QStringLiteral("太郎"), .sinpuNm = QStringLiteral("花子"), .persons = {}});
    for (int i = 1; i <= 300; ++i)
        b.guest(QStringLiteral("出席者 %1").arg(i), 1, 1, 0, i);
    // Built straight from the builder without touching the database; the last field is left empty.
    const rec::ReceptionSnapshot s{b.reception, b.attendees, b.names, b.positions, b.head, {}};
    TplPrev doc;
    TplSetPrinter printer;
    printer.setDeviceValuesOverride(fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Landscape, 600));
    const ChartResult r = DrawChart(s, ChartExtras{}, doc, printer);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // value_or(1) makes a missing guest-name height fail the check instead of passing it.
    EXPECT_LE(r.heights.guestNames.value_or(1), 0);
    // The messages are split on CRLF so each line can be matched whole, whatever else is said.
    const QStringList said = r.notPrinted().split(QStringLiteral("\r\n"));
    EXPECT_TRUE(said.contains(QStringLiteral("出席者名の文字の高さが0mm以下になり、印刷されません。")))
        << r.notPrinted().toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("高砂席の名前の文字の高さが0mm以下になり、印刷されません。")))
        << r.notPrinted().toStdString();
    // Every text drawn on the page must carry a positive height; a zero or negative one is
    // expected to be left out of the page rather than recorded.
    ASSERT_EQ(doc.pageCount(), 1);
    for (const PrevOp &op : doc.page(0)) {
        if (op.kind == PrevOp::Kind::Text || op.kind == PrevOp::Kind::TextInRect) {
            ASSERT_GT(op.font.height, 0) << op.op.toStdString() << " " << op.text.toStdString();
        }
    }
}

// A paper on which the chart's frame does not fit is refused before anything
// is drawn, by the print run and so by the form and the tool alike.
TEST_F(PlacementRun, PaperTooSmallForTheFrameIsRefused)
{
    ReceptionBuilder b(1);
    b.position(1, 1, 9).guest(QStringLiteral("青木 一郎"), 1, 1, 0, 1);
    const rec::ReceptionSnapshot s{b.reception, b.attendees, b.names, b.positions, b.head, {}};
    // The refusal names the paper as width × height in whole millimetres, in the orientation used,
    // so A10 landscape reads 37×26.
    const auto refusal = [](const char *size) {
        return QStringLiteral("用紙（%1mm）が小さすぎて、席次表が収まりません。\r\n用紙サイズを確認してください。")
            .arg(QString::fromUtf8(size));
    };
    const struct
    {
        const char *name;
        QPageSize paper;
        QPageLayout::Orientation orientation;
        // An empty refusal means the paper must be drawn on and r.ok() must hold.
        QString refused; // empty: drawn
    } cases[] = {
        {"A10", QPageSize(QPageSize::A10), QPageLayout::Portrait, refusal("26×37")},
        {"A10 landscape", QPageSize(QPageSize::A10), QPageLayout::Landscape, refusal("37×26")},
        {"10 x 10 mm", QPageSize(QSizeF(10, 10), QPageSize::Millimeter), QPageLayout::Portrait, refusal("10×10")},
        {"A6 landscape", QPageSize(QPageSize::A6), QPageLayout::Landscape, QString()},
        {"A4", QPageSize(QPageSize::A4), QPageLayout::Portrait, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TplPrev doc;
        TplSetPrinter printer;
        printer.setDeviceValuesOverride(fullSheetDeviceValues(c.paper, c.orientation, 600));
        const ChartResult r = DrawChart(s, ChartExtras{}, doc, printer);
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(r.ok()) << r.message.toStdString();
        } else {
            // A refused paper stops the run with its message and leaves doc with no page at all.
            EXPECT_EQ(r.status, ChartStatus::Stopped);
            EXPECT_EQ(r.message, c.refused);
            EXPECT_EQ(doc.pageCount(), 0);
        }
    }
}

// kivora-tool refuses the tiny paper with exit 1 and writes nothing; names
// that cannot print are said on stderr while the chart is still written.
TEST_F(PlacementRun, ToolRefusesTinyPaperAndSaysUnprintableNames)
{
    ReceptionBuilder b(1);
    // sekisz -10 with 300 guests pushes names to zero or below, so the first run has something to
    // say on stderr while still succeeding.
    b.position(1, 1, 9).with([](rec::Reception &r) { r.print.sekisz = -10; });
    for (int i = 1; i <= 300; ++i)
        b.guest(QStringLiteral("出席者 %1").arg(i), 1, 1, 0, i);
    b.write();
    const QString out = home->path() + QStringLiteral("/chart.json");
    const QStringList args = {QStringLiteral("chart"),         QStringLiteral("1"), QStringLiteral("--out"), out,
                              QStringLiteral("--data-folder"), dataFolder()};
    // First run on the default paper: exit 0 with the names message, and the chart file is
    // written.
    ToolRun r = tool(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("出席者名の文字の高さが0mm以下になり、印刷されません。")))
        << r.err.toStdString();
    // Removing the file here makes the final exists() check show that the refused run wrote
    // nothing.
    EXPECT_TRUE(QFile::remove(out));

    // A printer setting with A10 paper is saved into the data folder; the second run of the tool
    // is expected to pick it up and refuse the paper.
    TplSetPrinter tiny;
    ASSERT_TRUE(tiny.setPaperName(QPageSize::name(QPageSize::A10)));
    ASSERT_TRUE(tiny.SaveSettings(dataFolder() + QStringLiteral("PlPrint1.plv")));
    r = tool(args);
    // The refusal makes the tool exit with 1.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("が小さすぎて、席次表が収まりません。"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A stored date that cannot be read is said by the print form before the
// preview and by kivora-tool on stderr; with the date turned off, nothing.
TEST_F(PlacementRun, AnUnreadableDateIsSaid)
{
    // The stored date text is not a date the program can read; the warning quotes it and says the
    // date will be left off.
    const QString said = QStringLiteral(
        "披露宴の日付「令和9年4月10日」が日付として読めないため、日付は印刷されません。披露宴登録で日付を確認してください。");
    // dateOut 0 prints the date and so gets the warning; 1 turns the date off, and nothing is
    // said.
    for (const int dateOut : {0, 1}) {
        SCOPED_TRACE(dateOut);
        // Reception 1 is rewritten each round.
        rec::deleteReception(1);
        ReceptionBuilder(1)
            .position(1, 1, 9)
            .guest(QStringLiteral("青木 一郎"), 1, 1, 0, 1)
            .with([dateOut](rec::Reception &r) {
                r.hdate = QStringLiteral("令和9年4月10日");
                r.dateOut = dateOut;
            })
            .write();
        const QString out = home->path() + QStringLiteral("/chart.json");
        const ToolRun r = tool({QStringLiteral("chart"), QStringLiteral("1"), QStringLiteral("--out"), out,
                                QStringLiteral("--data-folder"), dataFolder()});
        EXPECT_EQ(r.code, 0);
        // Checked both ways: present when the date would print, absent when it is turned off.
        EXPECT_EQ(r.err.contains(said), dateOut == 0) << r.err.toStdString();

        TFrmPrint form;
        form.plSetPrinter.setDeviceValuesOverride(
            fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Landscape, 600));
        form.show();
        control<TNumberEdit>(&form, "nedtKanriNo")->setValue(1);
        control<QPushButton>(&form, "bbtnSet")->click();
        scripted().clear();
        // Yes to the print question, No to the date question; with the date off the second answer
        // is never used and the preview follows directly.
        scripted().answers = {true, false};
        control<QPushButton>(&form, "bbtnExecute")->click();
        QStringList expected = {AskPrint};
        expected << (dateOut == 0
                         ? QStringLiteral("question: ") + said + QStringLiteral("\r\n\r\nこのまま印刷しますか？")
                         : QStringLiteral("preview: 席次表印刷"));
        EXPECT_EQ(scripted().all(), expected);
    }
}
