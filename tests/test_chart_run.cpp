// The chart run from a stored reception to the recorded page, on a fixed page frame:
// A4 landscape at 600 dpi with 100-dot margins (PaperW 2970, PaperH 2100,
// PrintW 2885, PrintH 2015, MarginB 42, OffX 42, OffY 42, PrintR 2927).
// Widths that depend on the font are measured with the font of the recorded
// operation, never taken from a constant.
#include "chart/DrawChart.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/DbError.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QSqlDatabase>

#include <algorithm>
#include <functional>

namespace {

// A4 landscape in dots at 600 dpi: 7016 × 4961 paper, 6816 × 4761 printable, offsets of 100, and
// 4861 and 6916, each an offset plus a printable size. The frame checked below matches dots × 254
// / 600 truncated, so 6816 gives 2885 and 6916 gives 2927.
const DeviceValues kA4Land600 = {600, 600, 7016, 4961, 6816, 4761, 100, 4861, 100, 6916};

// Centres on the fixed frame: x = p * 115 + 337, y of a single tier 1192.
int cx(int pos) { return pos * 115 + 337; }
// 1623 - 1623 div 2 + 380, the centre of one tier of height 1623.
constexpr int kY1 = 1192;

// Each test gets an empty database, a printer that reports kA4Land600, and the caption set. draw()
// reads reception 1 from the database, so a test must write it first.
class ChartRun : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        // Every draw rests on these fixed device values, so the frame is the one in this file's
        // header.
        printer.setDeviceValuesOverride(kA4Land600);
        extras.takasago = QStringLiteral("高　　砂");
    }

    // Reception 1 with one tier of one table unless told otherwise.
    static ReceptionBuilder reception()
    {
        // The date and end text give every page a date line and an end text, which several tests
        // look for.
        return ReceptionBuilder(1).named(QStringLiteral("テスト")).with([](rec::Reception &r) {
            r.hdate = QStringLiteral("2027-04-05");
            r.print.endStr = QStringLiteral("末尾の文");
        });
    }

    // An attendee numbered on from the last one of this test.
    rec::Attendee attendee(int row, int col, int rl, int sort, const QString &kata1, const QString &kata2,
                           const QString &name, const QString &keisho)
    {
        // kjnNo comes from nextKjn, so the attendees of one test never share a number.
        return {.kjnNo = nextKjn++,
                .tblRow = row,
                .tblCol = col,
                .tblRl = rl,
                .sortNo = sort,
                .kata1 = kata1,
                .kata2 = kata2,
                .name = name,
                .keisho = keisho};
    }

    // The couple and four persons; person 4 has a blank honorific.
    static rec::HeadTable headTable()
    {
        // Each person holds kata1, kata2, name and honorific; blank values are single spaces.
        rec::HeadTable h;
        h.sinroNm = QStringLiteral("山田 太郎");
        h.sinpuNm = QStringLiteral("佐藤 花子");
        h.persons = {
            {{QStringLiteral("媒酌人"), QStringLiteral("会社 社長"), QStringLiteral("高木 正人"), QStringLiteral("様")},
             {QStringLiteral("媒酌人夫人"), QStringLiteral(" "), QStringLiteral("高木 礼子"), QStringLiteral("様")},
             {QStringLiteral("主賓"), QStringLiteral("病院 院長"), QStringLiteral("﨑山 誠"), QStringLiteral("様")},
             {QStringLiteral("主賓夫人"), QStringLiteral(" "), QStringLiteral("﨑山 恵子"), QStringLiteral(" ")}}};
        return h;
    }

    // Reception 1 as stored, with the options a test sets over the stored ones.
    ChartResult draw()
    {
        // Once set, options applies to every later draw() of the test, and it edits only this
        // loaded copy, never the stored row.
        std::optional<rec::ReceptionSnapshot> s = rec::loadSnapshot(1);
        if (!s) {
            ADD_FAILURE() << "reception 1 is not stored";
            return {};
        }
        if (options)
            options(s->reception.print);
        return DrawChart(*s, extras, doc, printer);
    }

    // An empty list when no page was recorded, so the helpers below never index a missing page.
    QList<PrevOp> page() const { return doc.pageCount() > 0 ? doc.page(0) : QList<PrevOp>(); }

    QList<PrevOp> ops(const QString &name) const
    {
        QList<PrevOp> r;
        for (const PrevOp &op : page())
            if (op.op == name)
                r << op;
        return r;
    }

    QList<PrevOp> withText(const QString &text) const
    {
        QList<PrevOp> r;
        for (const PrevOp &op : page())
            if ((op.kind == PrevOp::Kind::Text || op.kind == PrevOp::Kind::TextInRect) && op.text == text)
                r << op;
        return r;
    }

    // The only text operation with this text.
    PrevOp one(const QString &text) const
    {
        // Returns a default PrevOp when there is no match, so the caller's checks fail on its zero
        // values.
        const QList<PrevOp> r = withText(text);
        EXPECT_EQ(r.size(), 1) << text.toStdString();
        return r.isEmpty() ? PrevOp() : r.first();
    }

    static int width(const PrevFont &font, const QString &text, int style = -1)
    {
        // A fresh TplPrev with the recorded font's face and height. Style -1 keeps the recorded
        // style, and HeadTable passes 0 to get the regular width of a bold name.
        TplPrev m;
        m.SetFontName(font.face);
        m.SetFontHeight(font.height);
        m.SetFontStyle(style < 0 ? font.style : style);
        return m.TextWidth(text);
    }

    static int height(const PrevFont &font, const QString &text = QStringLiteral("Hg"))
    {
        // The default sample Hg gives the line height the title test uses; the venue test measures
        // each line's own text.
        TplPrev m;
        m.SetFontName(font.face);
        m.SetFontHeight(font.height);
        return m.TextHeight(text);
    }

    TplPrev doc;
    TplSetPrinter printer;
    ChartExtras extras;
    // Empty means the stored print options are drawn unchanged.
    std::function<void(rec::PrintOptions &)> options;
    int nextKjn = 1;
};

} // namespace

TEST_F(ChartRun, PageFrameFromDeviceValues)
{
    // Table 1 of tier 1 at column 9, centred at cx(9) = 1372.
    reception().position(1, 1, 9).write();
    ASSERT_TRUE(draw().ok());
    // The frame the run recorded in doc.
    const PageFrame f = doc.frame();
    EXPECT_EQ(f.PaperW, 2970);
    EXPECT_EQ(f.PaperH, 2100);
    EXPECT_EQ(f.PrintW, 2885);
    EXPECT_EQ(f.PrintH, 2015);
    EXPECT_EQ(f.MarginB, 42);
    EXPECT_EQ(f.OffX, 42);
    EXPECT_EQ(f.OffY, 42);
    EXPECT_EQ(f.PrintR, 2927);

    // Printable area larger than the paper and negative offsets are clamped.
    printer.setDeviceValuesOverride(DeviceValues{600, 600, 7016, 4961, 8000, 6000, -60, 5000, -120, 9000});
    ASSERT_TRUE(draw().ok());
    const PageFrame c = doc.frame();
    EXPECT_EQ(c.PrintW, 2970);
    EXPECT_EQ(c.PrintH, 2100);
    EXPECT_EQ(c.MarginB, 0);
    EXPECT_EQ(c.OffX, 0);
    EXPECT_EQ(c.OffY, 0);
    EXPECT_EQ(c.PrintR, 2970);
}

TEST_F(ChartRun, TablesOfEveryTierCount)
{
    // Tier t holds t tables at the columns in positions, each named by its tier and table digits,
    // a two-byte text.
    ReceptionBuilder b = reception().tiers({1, 2, 3, 4, 5});
    const std::vector<std::vector<int>> positions = {{9}, {6, 14}, {1, 10, 19}, {1, 7, 13, 19}, {1, 5, 10, 15, 19}};
    for (int t = 1; t <= 5; ++t)
        for (int c = 1; c <= t; ++c)
            b.position(t, c, positions[t - 1][c - 1]).tableName(t, c, QStringLiteral("%1%2").arg(t).arg(c));
    b.write();
    ASSERT_TRUE(draw().ok());

    // Recorded tier by tier and table by table, the order the running index i relies on.
    const QList<PrevOp> circles = ops(QStringLiteral("DrawCircle"));
    ASSERT_EQ(circles.size(), 15);
    int i = 0;
    for (int t = 1; t <= 5; ++t) {
        // Tier t's centre is t * 324 - 324 div 2 + 380; tier 3 gives 1190.
        const int y = 324 * t - 162 + 380; // TierH = Trunc(1623 / 5)
        for (int c = 1; c <= t; ++c, ++i) {
            const int x = cx(positions[t - 1][c - 1]);
            EXPECT_EQ(circles[i].arg("CX"), x) << t << "," << c;
            EXPECT_EQ(circles[i].arg("CY"), y) << t << "," << c;
            // D equals the table size, 100.
            EXPECT_EQ(circles[i].arg("D"), 100);
            const PrevOp name = one(QStringLiteral("%1%2").arg(t).arg(c));
            // Table names are centred on the table's centre in both directions.
            EXPECT_EQ(name.op, QStringLiteral("TextCenterMiddle"));
            EXPECT_EQ(name.arg("X"), x);
            EXPECT_EQ(name.arg("Y"), y);
            EXPECT_EQ(name.font.height, 50); // two-byte names
        }
    }
}

TEST_F(ChartRun, TableShapes)
{
    const QString pic = dataFolder() + QStringLiteral("table.png");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    struct Case
    {
        const char *what;
        int tblptn, tlong, alltpos;
        QString path;
        QString op;
        std::vector<int> args; // in recorded order
    } cases[] = {
        {"circle", 0, 0, 0, {}, "DrawCircle", {cx(9), kY1, 100}},
        {"square", 1, 0, 0, {}, "DrawRect", {1322, 1422, 1142, 1242}},
        {"picture", 2, 0, 0, pic, "DrawPicture", {1322, 1422, 1142, 1242}},
        {"missing picture draws a circle", 2, 0, 0, pic + QStringLiteral(".gone"), "DrawCircle", {cx(9), kY1, 100}},
        {"no shape", 3, 0, 0, {}, "", {}},
        {"long table: a tall strip", 1, 1, 0, {}, "DrawRect", {1322, 1422, 430, 2008}},
        {"whole layout shifted", 0, 0, -20, {}, "DrawCircle", {cx(9) - 20, kY1, 100}},
    };
    // Square and picture record two x values and then two y values, 1372 ± 50 and 1192 ± 50. The
    // long strip keeps its x but runs from 430 to 2008, and alltpos -20 moves both the shape and
    // the name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds reception 1 and saves the picture again, so no setting of the
        // previous case carries over.
        rec::deleteReception(1);
        ASSERT_TRUE(img.save(pic));
        reception()
            .with([&](rec::Reception &r) {
                r.tblPtn = c.tblptn;
                r.tlong = c.tlong;
                r.tblPath = c.path;
            })
            .position(1, 1, 9)
            .tableName(1, 1, QStringLiteral("松"))
            .write();
        options = [&](rec::PrintOptions &o) {
            o.alltpos = c.alltpos;
        };
        ASSERT_TRUE(draw().ok());
        int shapes = 0;
        for (const PrevOp &op : page()) {
            // Text operations are passed over, leaving the one shape, or none for pattern 3.
            if (op.kind == PrevOp::Kind::Text || op.kind == PrevOp::Kind::TextInRect)
                continue;
            ++shapes;
            EXPECT_EQ(op.op, c.op);
            std::vector<int> got;
            for (const auto &a : op.args)
                got.push_back(a.second);
            EXPECT_EQ(got, c.args);
            // A picture is stretched into the table's square and records its file path as its
            // text.
            if (op.kind == PrevOp::Kind::Picture) {
                EXPECT_TRUE(op.stretch);
                EXPECT_EQ(op.text, pic);
            }
        }
        EXPECT_EQ(shapes, c.op.isEmpty() ? 0 : 1);
        const PrevOp name = one(QStringLiteral("松"));
        // The table name moves with alltpos, as the shape does.
        EXPECT_EQ(name.arg("X"), cx(9) + c.alltpos);
        EXPECT_EQ(name.arg("Y"), kY1);
    }
}

TEST_F(ChartRun, NameBlocksAlignmentAndHonorifics)
{
    struct Case
    {
        int lpos, rpos, layout;
        bool kei;
        int leftTop, leftNext, rightTop;
    } cases[] = {
        // MaxSide 2: TierH 1623, Band 1428, Pitch 714; the band starts at 97 + 380.
        {0, 0, 0, false, 477, 1191, 477},
        {30, -10, 1, true, 574, 1288, 931}, // spread: + 97 for two, + 454 for one
    };
    // Two attendees on the left make MaxSide 2 and the pitch 1428 div 2 = 714, so the top-aligned
    // tops are 477 and 1191. Spread adds (1623 - 2 * 714) div 2 = 97 for two and (1623 - 714) div
    // 2 = 454 for one, giving 574, 1288 and 931.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        rec::deleteReception(1);
        // Yamada (sort 1) and Sato (sort 5) are on side 0 and Suzuki on side 1; sort numbers order
        // a side without leaving slots for the gap between them.
        reception()
            .with([&](rec::Reception &r) { r.print.opt1 = c.layout; })
            .position(1, 1, 9)
            .guest(attendee(1, 1, 0, 1, QStringLiteral("部長"), QStringLiteral("株式会社キボラ"),
                            QStringLiteral("山田 太郎"), QStringLiteral("様")))
            .guest(attendee(1, 1, 0, 5, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("佐藤 一"),
                            QStringLiteral("くん")))
            .guest(attendee(1, 1, 1, 1, QStringLiteral("友人"), QStringLiteral(" "), QStringLiteral("鈴木 花子"),
                            QStringLiteral("ちゃん")))
            .write();
        options = [&](rec::PrintOptions &o) {
            o.lpos = c.lpos;
            o.rpos = c.rpos;
            // keisz 1 turns on the smaller kana honorifics.
            o.keisz = c.kei ? 1 : 0;
        };
        ASSERT_TRUE(draw().ok());

        const PrevOp yamada = one(QStringLiteral("山田 太郎"));
        const PrevOp sato = one(QStringLiteral("佐藤 一"));
        const PrevOp suzuki = one(QStringLiteral("鈴木 花子"));
        // The widths below are measured at this height.
        ASSERT_EQ(yamada.font.height, 50);
        // The widest name followed by the widest honorific.
        const int w = width(yamada.font, QStringLiteral("山田 太郎ちゃん"));
        const int wk = width(yamada.font, QStringLiteral("ちゃん"));

        // Left block: from the sample's room left of the table to the table's edge.
        for (const PrevOp &op : {yamada, sato}) {
            EXPECT_EQ(op.op, QStringLiteral("TextInRectLeft"));
            // The same arithmetic as nameBlock in test_chart: cx(9) - w - 50 - 20 + LPOS, ending
            // 50 before the centre.
            EXPECT_EQ(op.arg("Left"), cx(9) - w - 70 + c.lpos);
            EXPECT_EQ(op.arg("Right"), cx(9) - 50);
        }
        // The right block starts 50 + 20 past the centre, moved by RPOS, and is w + 20 wide.
        EXPECT_EQ(suzuki.arg("Left"), cx(9) + 70 + c.rpos);
        EXPECT_EQ(suzuki.arg("Right"), cx(9) + 70 + c.rpos + w + 20);

        // Two title lines, then the name; empty titles keep their place.
        EXPECT_EQ(yamada.arg("Top"), c.leftTop + 62);
        EXPECT_EQ(yamada.arg("Bottom"), c.leftTop + 112);
        EXPECT_EQ(sato.arg("Top"), c.leftNext + 62);
        EXPECT_EQ(suzuki.arg("Top"), c.rightTop + 62);
        const PrevOp bucho = one(QStringLiteral("部長"));
        EXPECT_EQ(bucho.arg("Top"), c.leftTop);
        EXPECT_EQ(bucho.arg("Bottom"), c.leftTop + 25);
        EXPECT_EQ(bucho.font.height, 25);
        const PrevOp company = one(QStringLiteral("株式会社キボラ"));
        // The second title starts 25 + 6 below the first.
        EXPECT_EQ(company.arg("Top"), c.leftTop + 31);
        EXPECT_EQ(company.arg("Bottom"), c.leftTop + 56);
        EXPECT_EQ(withText(QStringLiteral(" ")).size(), 3); // sato's two titles, suzuki's second

        // Honorifics start 0.3 mm after the widest name's room.
        const int x1Left = cx(9) - w - 70 + c.lpos;
        const PrevOp sama = one(QStringLiteral("様"));
        EXPECT_EQ(sama.op, QStringLiteral("TextLeftTop"));
        // x1Left + w - wk + 3 puts every honorific of a side at the same x, whatever the width of
        // the name before it.
        EXPECT_EQ(sama.arg("X"), x1Left + w - wk + 3);
        EXPECT_EQ(sama.arg("Y"), c.leftTop + 62);
        EXPECT_EQ(sama.font.height, 50);
        const PrevOp kun = one(QStringLiteral("くん"));
        EXPECT_EQ(kun.arg("X"), x1Left + w - wk + 3);
        // With keisz the kana honorific is 25 high and moves down 13, as honorific() in test_chart
        // gives.
        EXPECT_EQ(kun.arg("Y"), c.leftNext + 62 + (c.kei ? 13 : 0));
        EXPECT_EQ(kun.font.height, c.kei ? 25 : 50);
        const PrevOp chan = one(QStringLiteral("ちゃん"));
        EXPECT_EQ(chan.arg("X"), cx(9) + 70 + c.rpos + w - wk + 3);
        EXPECT_EQ(chan.arg("Y"), c.rightTop + 62 + (c.kei ? 13 : 0));
        EXPECT_EQ(chan.font.height, c.kei ? 25 : 50);
    }
}

TEST_F(ChartRun, LongTablesStackAttendees)
{
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        rec::deleteReception(1);
        // Both tables are long; only table 1 has guests, both on its left side.
        reception()
            .tiers({2})
            .with([&](rec::Reception &r) {
                r.tlong = 1;
                r.print.opt1 = layout;
            })
            .position(1, 1, 5)
            .position(1, 2, 14)
            .guest(attendee(1, 1, 0, 1, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("山田 太郎"),
                            QStringLiteral("様")))
            .guest(attendee(1, 1, 0, 2, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("佐藤 一"),
                            QStringLiteral("様")))
            .write();
        ASSERT_TRUE(draw().ok());
        // One strip per table, in table order.
        const QList<PrevOp> rects = ops(QStringLiteral("DrawRect"));
        ASSERT_EQ(rects.size(), 2);
        // The second strip: left edge at cx(14) - 50, running from 430 down to 2008 as in
        // TableShapes.
        EXPECT_EQ(rects[1].arg("Left"), cx(14) - 50);
        EXPECT_EQ(rects[1].arg("Top"), 430);
        EXPECT_EQ(rects[1].arg("Bottom"), 2008);
        const PrevOp first = one(QStringLiteral("山田 太郎"));
        const PrevOp second = one(QStringLiteral("佐藤 一"));
        ASSERT_EQ(first.font.height, 50);
        if (layout == 0) {
            EXPECT_EQ(first.arg("Top"), 430 + 62);
            EXPECT_EQ(second.arg("Top"), 430 + 162 + 62); // block height + 50
        } else {
            EXPECT_EQ(first.arg("Top"), 527 + 62); // + Trunc((1623 - 2 * 714) / 2)
            // Spread long tables step by the pitch, 714 with two on a side.
            EXPECT_EQ(second.arg("Top"), 527 + 714 + 62);
        }
    }
}

TEST_F(ChartRun, NamesShrinkToTheNarrowestRoomAndSizeTheHeadTable)
{
    // Five tables four cells apart: half gap (460 - 100) div 2 = 180, NameSpace 160.
    ReceptionBuilder b = reception().tiers({5});
    // The outer gaps are wider, 452 - 42 - 70 = 340 and 2927 - 2292 - 70 = 565, so the half gap
    // decides.
    const int pos[] = {1, 5, 9, 13, 17};
    for (int c = 1; c <= 5; ++c)
        b.position(1, c, pos[c - 1]);
    // The only guest sits right of the middle table, so the sample is this name followed by 様.
    b.guest(attendee(1, 3, 1, 1, QStringLiteral("友人"), QStringLiteral(" "), QStringLiteral("長谷川 健太郎"),
                     QStringLiteral("様")));
    b.write();
    // sekisz -2 and katasz 1 change the drawn name and title heights only after the fit.
    options = [](rec::PrintOptions &o) {
        o.sekisz = -2;
        o.katasz = 1;
        o.hinasz = 0;
    };
    ASSERT_TRUE(draw().ok());

    const PrevOp name = one(QStringLiteral("長谷川 健太郎"));
    const PrevOp title = one(QStringLiteral("友人"));
    const int shrunk = name.font.height + 2; // before SEKISZ
    PrevFont f = name.font;
    f.height = shrunk;
    const QString sample = QStringLiteral("長谷川 健太郎様");
    // The fit keeps the largest height at which the sample plus 10 fits in 160; one more does not
    // fit.
    EXPECT_LE(width(f, sample) + 10, 160);
    f.height = shrunk + 1;
    EXPECT_GT(width(f, sample) + 10, 160);
    EXPECT_LT(shrunk, 50);
    // Trunc(h * 0.6) of the fitted height, plus katasz 1.
    EXPECT_EQ(title.font.height, int(shrunk * 0.6) + 1);
    const int gap = int(shrunk * 0.1);
    // Two titles and two gaps of Trunc(h * 0.1) lie between the first title's top and the name's
    // top.
    EXPECT_EQ(name.arg("Top") - title.arg("Top"), 2 * (title.font.height + gap));

    // Caption and end text follow the small names below their caps.
    EXPECT_EQ(one(QStringLiteral("高　　砂")).font.height, std::min(name.font.height, 35));
    EXPECT_EQ(one(QStringLiteral("末尾の文")).font.height, int(name.font.height * 0.85));
}

TEST_F(ChartRun, TitleBlockWithBlankFamilyName)
{
    struct Case
    {
        QString sinro, sinpu;
    } cases[] = {{QStringLiteral("山田"), QStringLiteral("佐藤")}, {QStringLiteral(" "), QStringLiteral("佐藤")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sinro.toStdString());
        rec::deleteReception(1);
        reception()
            .with([&](rec::Reception &r) {
                r.sinroSei = c.sinro;
                r.sinpuSei = c.sinpu;
            })
            .position(1, 1, 9)
            .write();
        options = [](rec::PrintOptions &o) {
            o.ensz = -3;
        };
        ASSERT_TRUE(draw().ok());

        // The bride's family-name line is one text height plus 6 below the groom's line at 75, and
        // both start at the title x, 100.
        const PrevOp sinpu = one(c.sinpu);
        EXPECT_EQ(sinpu.font.height, 58 - 3); // Trunc(50 * 1.17) + ENSZ
        const int h = height(sinpu.font);
        const int wf = std::max(width(sinpu.font, c.sinro), width(sinpu.font, c.sinpu));
        const int y1 = 75 + h + 6;
        EXPECT_EQ(sinpu.arg("X"), 100);
        EXPECT_EQ(sinpu.arg("Y"), y1);

        // 家 follows each non-blank family name, 15 after the wider of the two names, so both line
        // up. A blank groom's name drops his 家 but not the bride's line position.
        const QList<PrevOp> ie = withText(QStringLiteral("家"));
        const bool blank = c.sinro.trimmed().isEmpty();
        ASSERT_EQ(ie.size(), blank ? 1 : 2);
        EXPECT_EQ(ie.last().arg("X"), 100 + wf + 15);
        EXPECT_EQ(ie.last().arg("Y"), y1);
        if (!blank) {
            EXPECT_EQ(ie.first().arg("X"), 100 + wf + 15);
            EXPECT_EQ(ie.first().arg("Y"), 75);
        }

        const PrevOp title = one(QStringLiteral("御結婚披露宴"));
        EXPECT_EQ(title.op, QStringLiteral("TextLeftMiddle"));
        // The title follows the wider name, 家 and 35 more, anchored left-middle 3 above the second
        // line's top.
        EXPECT_EQ(title.arg("X"), 100 + wf + width(sinpu.font, QStringLiteral("家")) + 35);
        EXPECT_EQ(title.arg("Y"), y1 - 3);
    }
}

TEST_F(ChartRun, DateAndVenueLines)
{
    struct Case
    {
        const char *what;
        int dateOut;
        QString v1, v2;
        std::vector<QString> lines; // expected, top to bottom
    } cases[] = {
        {"date and both lines",
         0,
         QStringLiteral("ホテル"),
         QStringLiteral("鳳凰の間"),
         {QStringLiteral("2027年4月5日"), QStringLiteral("ホテル"), QStringLiteral("鳳凰の間")}},
        {"no date: the first line takes its place",
         1,
         QStringLiteral("ホテル"),
         QStringLiteral("鳳凰の間"),
         {QStringLiteral("ホテル"), QStringLiteral("鳳凰の間")}},
        {"stored blank line leaves no gap",
         0,
         QStringLiteral(" "),
         QStringLiteral("鳳凰の間"),
         {QStringLiteral("2027年4月5日"), QStringLiteral("鳳凰の間")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec::deleteReception(1);
        // dateOut 1 leaves the date line out; the stored 2027-04-05 prints as 2027年4月5日.
        reception().with([&](rec::Reception &r) { r.dateOut = c.dateOut; }).position(1, 1, 9).write();
        options = [&](rec::PrintOptions &o) {
            o.sikijo1 = c.v1;
            o.sikijo2 = c.v2;
            // sikisz 4 raises the venue lines from 42 to 46 at name height 50.
            o.sikisz = 4;
        };
        ASSERT_TRUE(draw().ok());
        const QList<PrevOp> right = ops(QStringLiteral("TextRightTop"));
        // Only the date and venue lines are drawn right-top, so their count equals the expected
        // lines.
        ASSERT_EQ(right.size(), int(c.lines.size()));
        // Lines stack from titleY 75 at dateRight 2870, each its own text height plus 5 below the
        // last; a blank first venue line takes no room.
        int y = 75;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(right[i].text, c.lines[i]);
            EXPECT_EQ(right[i].arg("X"), 2870);
            EXPECT_EQ(right[i].arg("Y"), y);
            EXPECT_EQ(right[i].font.height, 42 + 4);
            y += height(right[i].font, c.lines[i]) + 5;
        }
    }
}

TEST_F(ChartRun, HeadTable)
{
    struct Case
    {
        const char *what;
        bool outerEmpty;
        bool ssPrint;
        int rectL, rectR;
    } cases[] = {
        {"wide outline with 新郎 and 新婦", false, false, 594, 2376},
        {"narrow outline when persons 1 and 4 are empty", true, false, 923, 2047},
        {"no 新郎 / 新婦", false, true, 594, 2376},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec::deleteReception(1);
        rec::HeadTable head = headTable();
        if (c.outerEmpty) {
            // Blanking the outer persons narrows the outline by one outer column on each side: 594
            // + 329 = 923 and 2376 - 329 = 2047.
            for (rec::HeadPerson *p : {&head.persons[0], &head.persons[3]})
                p->kata1 = p->kata2 = p->name = QStringLiteral(" ");
        }
        reception().position(1, 1, 9).headTable(head).write();
        // ssPrint leaves out the 新郎 and 新婦 lines.
        extras.ssPrint = c.ssPrint;
        ASSERT_TRUE(draw().ok());

        QList<PrevOp> band;
        // The head band is the only rectangle running from 290 to 340.
        for (const PrevOp &op : ops(QStringLiteral("DrawRect")))
            if (op.arg("Top") == 290 && op.arg("Bottom") == 340)
                band << op;
        ASSERT_EQ(band.size(), 1);
        EXPECT_EQ(band[0].arg("Left"), c.rectL);
        EXPECT_EQ(band[0].arg("Right"), c.rectR);

        const PrevOp caption = one(QStringLiteral("高　　砂"));
        EXPECT_EQ(caption.op, QStringLiteral("TextInRectMiddle"));
        // The caption spans the full head width, 594 to 2376, even when the outline is narrow.
        EXPECT_EQ(caption.arg("Left"), 594);
        EXPECT_EQ(caption.arg("Right"), 2376);
        EXPECT_EQ(caption.font.height, 35); // NameFont 50, capped

        // The couple: bold, centred by their regular width; 新郎/新婦 on the second title line.
        const struct
        {
            QString name, role;
            int col;
        } couple[] = {{QStringLiteral("山田 太郎"), QStringLiteral("新郎"), 1252},
                      {QStringLiteral("佐藤 花子"), QStringLiteral("新婦"), 1474}};
        for (const auto &p : couple) {
            const PrevOp n = one(p.name);
            EXPECT_TRUE(n.font.bold());
            EXPECT_EQ(n.font.height, 50);
            // Centred by the regular width, though drawn bold, in the 222-wide couple columns at
            // colX[2] 1252 and colX[3] 1474.
            const int x = p.col + (222 - width(n.font, p.name, 0)) / 2;
            EXPECT_EQ(n.arg("X"), x);
            EXPECT_EQ(n.arg("Y"), 204);
            const QList<PrevOp> role = withText(p.role);
            if (c.ssPrint) {
                EXPECT_TRUE(role.isEmpty());
            } else {
                ASSERT_EQ(role.size(), 1);
                EXPECT_EQ(role[0].arg("X"), x);
                // 167 and 204 are makeHead's title2Y and nameY for this paper.
                EXPECT_EQ(role[0].arg("Y"), 167);
                EXPECT_EQ(role[0].font.height, 25);
                EXPECT_FALSE(role[0].font.bold());
            }
        }
        // The narrow case has no outer persons to check.
        if (c.outerEmpty)
            continue;
        // Person 1 is centred by the name alone, person 2 with the honorific.
        const PrevOp p1 = one(QStringLiteral("高木 正人 様"));
        // One text joins the name, a space and 様, while the 329-wide column at colX[0] 594 centres
        // only the name part.
        EXPECT_EQ(p1.arg("X"), 594 + (329 - width(p1.font, QStringLiteral("高木 正人"))) / 2);
        EXPECT_EQ(p1.arg("Y"), 204);
        EXPECT_FALSE(p1.font.bold());
        const PrevOp kata11 = one(QStringLiteral("媒酌人"));
        EXPECT_EQ(kata11.arg("X"), p1.arg("X"));
        // kata1 shares the name's x and sits at headTop, 130.
        EXPECT_EQ(kata11.arg("Y"), 130);
        const PrevOp p2 = one(QStringLiteral("高木 礼子 様"));
        EXPECT_EQ(p2.arg("X"), 923 + (329 - width(p2.font, p2.text)) / 2);
        // A blank honorific adds nothing.
        const PrevOp p4 = one(QStringLiteral("﨑山 恵子"));
        EXPECT_EQ(p4.arg("X"), 2025 + (329 - width(p4.font, p4.text)) / 2);

        const PrevOp end = one(QStringLiteral("末尾の文"));
        EXPECT_EQ(end.op, QStringLiteral("TextRightBottom"));
        // Anchored bottom right, 5 inside the printable right edge and the bottom margin: 42 +
        // 2885 - 5 = 2922 and 2100 - 42 - 5 = 2053. The height is Trunc(50 * 0.85) = 42, cut to
        // 30.
        EXPECT_EQ(end.arg("X"), 42 + 2885 - 5);
        EXPECT_EQ(end.arg("Y"), 2100 - 42 - 5);
        EXPECT_EQ(end.font.height, 30);
    }
}

TEST_F(ChartRun, WithoutHeadTableRowOrCaption)
{
    reception().position(1, 1, 9).write();
    ASSERT_TRUE(draw().ok());
    // With no head table stored, the caption still prints once, but no band and no 新郎 appear, and
    // the end text is unaffected.
    EXPECT_EQ(withText(QStringLiteral("高　　砂")).size(), 1);
    for (const PrevOp &op : ops(QStringLiteral("DrawRect")))
        EXPECT_NE(op.arg("Top"), 290);
    EXPECT_TRUE(withText(QStringLiteral("新郎")).isEmpty());
    EXPECT_EQ(withText(QStringLiteral("末尾の文")).size(), 1);

    // A caption of spaces only is not drawn at all.
    extras.takasago = QStringLiteral("  ");
    ASSERT_TRUE(draw().ok());
    EXPECT_TRUE(ops(QStringLiteral("TextInRectMiddle")).isEmpty());
}

TEST_F(ChartRun, StopsBeforeTheDocument)
{
    // No reception: nothing to draw from (the print form says so, see test_printform).
    EXPECT_FALSE(rec::loadSnapshot(1).has_value());
    ChartResult r;

    // Tier counts outside 1..5.
    for (int rows : {0, 6, -1}) {
        rec::deleteReception(1);
        // This r is the Reception, hiding the ChartResult r outside.
        reception().with([&](rec::Reception &r) { r.sekiRow = rows; }).write();
        r = draw();
        EXPECT_EQ(r.status, ChartStatus::Stopped) << rows;
        EXPECT_TRUE(r.message.contains(QStringLiteral("段数"))) << r.message.toStdString();
        EXPECT_EQ(doc.pageCount(), 0);
    }

    // A printer without device values.
    rec::deleteReception(1);
    reception().write();
    // Empty device values stop the run with a message naming プリンタ, again before any page is
    // recorded.
    printer.setDeviceValuesOverride(DeviceValues{});
    r = draw();
    EXPECT_EQ(r.status, ChartStatus::Stopped);
    EXPECT_TRUE(r.message.contains(QStringLiteral("プリンタ")));
    EXPECT_EQ(doc.pageCount(), 0);

    // A database that cannot be read: no reception to draw, and the reason.
    printer.setDeviceValuesOverride(kA4Land600);
    dm.Close();
    try {
        // After Close the load throws DbError with a message instead of returning no reception.
        rec::loadSnapshot(1);
        ADD_FAILURE() << "read a closed database";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(doc.pageCount(), 0);
}

TEST_F(ChartRun, PrintChartMessagesAndPreview)
{
    int previews = 0;
    QString caption;
    // onPreview runs when PrintChart opens its preview; previews counts the calls, and caption
    // keeps the last caption passed.
    scripted().onPreview = [&](TplPrev &, TplSetPrinter *, const QString &c) {
        ++previews;
        caption = c;
    };
    // A run that refuses to start: its warning, no preview.
    reception().with([](rec::Reception &r) { r.sekiRow = 0; }).write();
    ChartResult r = PrintChart(*rec::loadSnapshot(1), extras, doc, printer);
    EXPECT_EQ(r.status, ChartStatus::Stopped);
    // The Stopped message is shown as the one warning, the same text PrintChart returns.
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList{r.message});
    EXPECT_EQ(previews, 0);
    rec::deleteReception(1);

    // An unreadable table picture: the document is closed, the error shown, no preview.
    const QString bad = dataFolder() + QStringLiteral("broken.png");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Bytes that are no image, under a .png name.
    f.write("not a picture");
    f.close();
    ReceptionBuilder broken = reception().position(1, 1, 9);
    // with() on broken keeps the change in the builder, which the last part writes again.
    broken.with([&](rec::Reception &r) {
        r.tblPtn = 2;
        r.tblPath = bad;
    });
    broken.write();
    // The earlier run's messages are cleared so texts() sees only this run's.
    scripted().clear();
    scripted().onPreview = [&](TplPrev &, TplSetPrinter *, const QString &) {
        ++previews;
    };
    r = PrintChart(*rec::loadSnapshot(1), extras, doc, printer);
    EXPECT_EQ(r.status, ChartStatus::Failed);
    // The failure comes after the page was begun: the document is closed with its one page, the
    // error is shown, and no preview opens.
    EXPECT_FALSE(doc.inDocument());
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(scripted().texts(QStringLiteral("error")), QStringList{r.message});
    EXPECT_EQ(previews, 0);

    // Readable again (round tables, the picture unused): the preview opens with its caption.
    rec::deleteReception(1);
    // broken still carries the unreadable path; only the pattern changes.
    broken.with([](rec::Reception &r) { r.tblPtn = 0; }).write();
    scripted().clear();
    scripted().onPreview = [&](TplPrev &, TplSetPrinter *, const QString &c) {
        ++previews;
        caption = c;
    };
    // The same builder, now with round tables, read back from the database.
    r = PrintChart(*rec::loadSnapshot(1), extras, doc, printer);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(caption, QStringLiteral("席次表印刷"));
    EXPECT_TRUE(scripted().texts(QStringLiteral("error")).isEmpty());
}

TEST_F(ChartRun, BackgroundPicture)
{
    const QString bk = dataFolder() + QStringLiteral("back.png");
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(bk));
    struct Case
    {
        int opt2;
        std::vector<int> args;
    } cases[] = {{0, {42, 2927, 42, 2057}}, {1, {0, 2970, 0, 2100}}};
    // opt2 0 fits the background to the printable area, 42 to 2927 across and 42 to 42 + 2015 =
    // 2057 down; opt2 1 fits it to the whole paper.
    for (const Case &c : cases) {
        rec::deleteReception(1);
        reception()
            .with([&](rec::Reception &r) {
                r.bkPath = bk;
                r.print.opt2 = c.opt2;
            })
            .position(1, 1, 9)
            .write();
        ASSERT_TRUE(draw().ok());
        ASSERT_FALSE(page().isEmpty());
        const PrevOp first = page().first(); // drawn first, under everything
        ASSERT_EQ(first.op, QStringLiteral("DrawPicture"));
        std::vector<int> got;
        for (const auto &a : first.args)
            got.push_back(a.second);
        EXPECT_EQ(got, c.args);
        // The table is round, so the background is the only picture.
        EXPECT_EQ(ops(QStringLiteral("DrawPicture")).size(), 1);
    }

    // Deleted after registration: no background, no message.
    ASSERT_TRUE(QFile::remove(bk));
    ASSERT_TRUE(draw().ok());
    EXPECT_TRUE(ops(QStringLiteral("DrawPicture")).isEmpty());
    EXPECT_TRUE(scripted().all().isEmpty());
}

TEST_F(ChartRun, StoredAlignmentFitAndEndTextAreLoadedAndUsed)
{
    reception()
        .with([](rec::Reception &r) {
            // opt1 1 spreads the attendees, and opt2 1 picks the paper fit that a background would
            // use; no background is set here.
            r.print.opt1 = 1;
            r.print.opt2 = 1;
            r.print.endStr = QStringLiteral("ご来場ありがとうございました");
        })
        .position(1, 1, 9)
        .guest(attendee(1, 1, 0, 1, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("山田 太郎"),
                        QStringLiteral("様")))
        .write();
    // What the print form takes back after a print (over what was typed
    // there, see test_printform) is what was loaded.
    const std::optional<rec::ReceptionSnapshot> loaded = rec::loadSnapshot(1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->reception.print.opt1, 1);
    EXPECT_EQ(loaded->reception.print.opt2, 1);
    EXPECT_EQ(loaded->reception.print.endStr, QStringLiteral("ご来場ありがとうございました"));
    ASSERT_TRUE(draw().ok());
    EXPECT_EQ(withText(QStringLiteral("ご来場ありがとうございました")).size(), 1);
    // Spread: one attendee, pitch 1428: 477 + Trunc((1623 - 1428) / 2).
    EXPECT_EQ(one(QStringLiteral("山田 太郎")).arg("Top"), 477 + 97 + 62);
}

TEST_F(ChartRun, SlotIndexesOutsideTheArrayAreIgnored)
{
    ReceptionBuilder b = reception();
    // Only table 1 of tier 1 and Yamada are inside the 5 × 5 slots; every other row must neither
    // be drawn nor counted.
    b.with([](rec::Reception &r) { r.print.opt1 = 1; })
        .position(1, 1, 9)
        .tableName(1, 1, QStringLiteral("松"))
        // Slots outside 5 tiers of 5 tables, which no form writes.
        .position(1, 9, 3)
        .position(6, 1, 3)
        .tableName(0, 1, QStringLiteral("ながいなまえ"))
        .tableName(1, 6, QStringLiteral("範囲外"))
        .guest(attendee(1, 1, 0, 1, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("山田 太郎"),
                        QStringLiteral("様")));
    // Ten guests on one side of a tier-6 slot: if they were counted, they would raise MaxSide
    // above 1.
    for (int i = 0; i < 10; ++i)
        b.guest(attendee(6, 1, 0, i + 1, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("段外"),
                         QStringLiteral("様")));
    b.guest(
        attendee(1, 7, 1, 1, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("列外"), QStringLiteral("様")));
    b.guest(
        attendee(1, 1, 2, 1, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("側外"), QStringLiteral("様")));
    b.guest(
        attendee(1, -1, 0, 1, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("負数"), QStringLiteral("様")));
    b.write();

    ASSERT_TRUE(draw().ok());
    // Only the table inside the slots is drawn.
    EXPECT_EQ(ops(QStringLiteral("DrawCircle")).size(), 1);
    EXPECT_EQ(one(QStringLiteral("松")).font.height, 50); // the long names outside were not samples
    for (const char *outside : {"段外", "列外", "側外", "負数", "範囲外", "ながいなまえ"})
        EXPECT_TRUE(withText(QString::fromUtf8(outside)).isEmpty()) << outside;
    // MaxSide stayed 1, so the one attendee is spread by the full band.
    EXPECT_EQ(one(QStringLiteral("山田 太郎")).arg("Top"), 477 + 97 + 62);
}

TEST_F(ChartRun, TableNameFontFollowsTheLongestName)
{
    struct Case
    {
        std::vector<QString> names;
        int tblfsz, height;
    } cases[] = {
        {{QStringLiteral("A"), QStringLiteral("B")}, 0, 50}, // sample stays " "
        {{QStringLiteral("松竹"), QStringLiteral("梅")}, 0, 40},
        {{QStringLiteral("松竹梅"), QStringLiteral("A")}, 0, 30},
        {{QStringLiteral("ABCDEFG"), QStringLiteral("梅")}, 0, 24},
        {{QStringLiteral("梅"), QStringLiteral("桜")}, -24, 26},
    };
    // Both names share one height, picked from the longer name's bytes: one-byte names keep 50,
    // two kanji give 40, three give 30, seven letters give 24, and tblfsz is added, 50 - 24 = 26.
    for (const Case &c : cases) {
        rec::deleteReception(1);
        reception()
            .tiers({2})
            .position(1, 1, 5)
            .tableName(1, 1, c.names[0])
            .position(1, 2, 14)
            .tableName(1, 2, c.names[1])
            .write();
        options = [&](rec::PrintOptions &o) {
            o.tblfsz = c.tblfsz;
        };
        ASSERT_TRUE(draw().ok());
        // Table names are the only centred texts, one per table.
        const QList<PrevOp> names = ops(QStringLiteral("TextCenterMiddle"));
        ASSERT_EQ(names.size(), 2);
        for (const PrevOp &op : names)
            EXPECT_EQ(op.font.height, c.height) << op.text.toStdString();
    }
}

TEST_F(ChartRun, NamesAreDrawnAsStored)
{
    ReceptionBuilder b = reception().position(1, 1, 9);
    const QStringList names = {QStringLiteral("𠮷田 健一"), QStringLiteral("髙橋 﨑子"), QStringLiteral("John O'Brien"),
                               QStringLiteral(" 山田 一 ")};
    int sort = 1;
    // Every name, whether it holds a surrogate pair, rare kanji, an apostrophe or surrounding
    // spaces, must come back as one text with the exact string. The titles come back with their
    // blanks as stored, four of each.
    for (const QString &n : names)
        b.guest(
            attendee(1, 1, 0, sort++, QStringLiteral("  株式会社"), QStringLiteral("部長 "), n, QStringLiteral("様")));
    b.write();
    ASSERT_TRUE(draw().ok());
    for (const QString &n : names)
        EXPECT_EQ(one(n).op, QStringLiteral("TextInRectLeft")) << n.toStdString();
    // Titles keep their leading and trailing spaces.
    EXPECT_EQ(withText(QStringLiteral("  株式会社")).size(), 4);
    EXPECT_EQ(withText(QStringLiteral("部長 ")).size(), 4);

    // 𠮷 prints as itself, not as 吉 and not as an empty cell.
    auto render = [](const QString &text) {
        TplPrev d;
        d.setPageFrame(PageFrame{200, 100, 200, 100, 0, 0, 0, 200});
        d.BeginDoc();
        d.SetFontName(QStringLiteral("ＭＳ Ｐ明朝"));
        d.SetFontHeight(80);
        d.TextLeftTop(10, 10, text);
        d.EndDoc();
        return d.renderImage(0, 300);
    };
    const QImage tsuchi = render(QStringLiteral("𠮷"));
    const QImage samurai = render(QStringLiteral("吉"));
    const QImage empty = render(QString());
    ASSERT_FALSE(tsuchi.isNull());
    // Different images show that 𠮷 is neither drawn as 吉 nor dropped.
    EXPECT_NE(tsuchi, samurai);
    EXPECT_NE(tsuchi, empty);
}

// The seating editor's case: a reception held in memory, a guest moved there
// and drawn, with no database connection at all.
class ChartFromMemory : public KivoraTest
{};

TEST_F(ChartFromMemory, AGuestMovedInMemoryIsDrawnAtHisNewSeat)
{
    ReceptionBuilder b(1); // built here, never stored
    b.tiers({2})
        .position(1, 1, 5)
        .position(1, 2, 14)
        .tableName(1, 1, QStringLiteral("松"))
        .tableName(1, 2, QStringLiteral("竹"))
        .guest(QStringLiteral("山田 太郎"), 1, 1, 0, 1)
        .guest(QStringLiteral("佐藤 花子"), 1, 1, 0, 2)
        .guest(QStringLiteral("鈴木 一郎"), 1, 2, 1, 1);
    // Built from the builder's parts; the last member is left empty.
    rec::ReceptionSnapshot s{b.reception, b.attendees, b.names, b.positions, b.head, {}};
    // Neither database handle is open, so DrawChart works from the snapshot alone.
    ASSERT_FALSE(dm.isOpen());
    ASSERT_FALSE(QSqlDatabase::database(TdmMAIN::ConnectionName, false).isOpen());

    TplSetPrinter printer;
    printer.setDeviceValuesOverride(kA4Land600);
    // Where each guest's name is drawn: its cell's left edge and top.
    const auto drawn = [&](const rec::ReceptionSnapshot &r) {
        TplPrev doc;
        const ChartResult result = DrawChart(r, ChartExtras{}, doc, printer);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_TRUE(result.misplaced.isEmpty());
        QHash<QString, QPoint> at;
        if (doc.pageCount() == 1)
            for (const PrevOp &op : doc.page(0))
                if (op.op == QLatin1String("TextInRectLeft") && !op.text.trimmed().isEmpty())
                    at.insert(op.text, QPoint(op.arg("Left"), op.arg("Top")));
        return at;
    };

    const QHash<QString, QPoint> before = drawn(s);
    // Three names, so no blank or extra text was taken as a guest.
    ASSERT_EQ(before.size(), 3);
    const QPoint yamada = before.value(QStringLiteral("山田 太郎"));
    const QPoint sato = before.value(QStringLiteral("佐藤 花子"));
    const QPoint suzuki = before.value(QStringLiteral("鈴木 一郎"));
    // A left-side name starts left of its table's centre and a right-side name right of it.
    EXPECT_LT(yamada.x(), cx(5)); // left of table 1
    EXPECT_LT(yamada.y(), sato.y());
    EXPECT_GT(suzuki.x(), cx(14)); // right of table 2

    // Yamada goes to table 2, right side, after Suzuki.
    for (rec::Attendee &a : s.attendees)
        if (a.name == QStringLiteral("山田 太郎")) {
            a.tblCol = 2;
            a.tblRl = 1;
            a.sortNo = 2;
        }
    const QHash<QString, QPoint> after = drawn(s);
    ASSERT_EQ(after.size(), 3);
    const QPoint moved = after.value(QStringLiteral("山田 太郎"));
    EXPECT_EQ(moved.x(), after.value(QStringLiteral("鈴木 一郎")).x()); // in Suzuki's block
    EXPECT_GT(moved.y(), after.value(QStringLiteral("鈴木 一郎")).y()); // below him
    EXPECT_EQ(after.value(QStringLiteral("佐藤 花子")), yamada);        // Sato moved up to the first seat
    EXPECT_EQ(after.value(QStringLiteral("鈴木 一郎")), suzuki);
}

// A reception put together in memory need not keep the store's order of its
// tables: the page is the same.
TEST_F(ChartFromMemory, TheOrderOfTablesInMemoryDoesNotChangeThePage)
{
    ReceptionBuilder b(1);
    b.tiers({3, 2})
        .position(1, 1, 2)
        .position(1, 2, 9)
        .position(1, 3, 16)
        .position(2, 1, 5)
        .position(2, 2, 12)
        .tableName(1, 1, QStringLiteral("松"))
        .tableName(1, 3, QStringLiteral("梅の間"))
        .tableName(2, 2, QStringLiteral("竹"))
        .guest(QStringLiteral("山田 太郎"), 1, 3, 0, 1)
        .guest(QStringLiteral("佐藤 花子"), 2, 1, 1, 1);
    rec::ReceptionSnapshot s{b.reception, b.attendees, b.names, b.positions, b.head, {}};
    TplSetPrinter printer;
    printer.setDeviceValuesOverride(kA4Land600);
    // Records a fresh document from s on each call and returns the JSON of the whole recording.
    const auto recording = [&] {
        TplPrev doc;
        EXPECT_TRUE(DrawChart(s, ChartExtras{}, doc, printer).ok());
        return doc.toJson();
    };
    const QJsonObject inOrder = recording();
    // Reversing both lists changes only their order in memory; the recording must stay the same.
    std::reverse(s.positions.begin(), s.positions.end());
    std::reverse(s.tableNames.begin(), s.tableNames.end());
    EXPECT_EQ(recording(), inOrder);
}
