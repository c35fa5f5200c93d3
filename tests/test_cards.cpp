// Place cards: the sheet geometry, the narrowed and turned text of the
// document, the run's cards, kivora-tool cards and the form against it.
#include "chart/CardLayout.h"
#include "chart/PlaceCards.h"
#include "forms/FrmPrnCardU.h"
#include "print/TplPrev.h"
#include "print/ui/TplPrevForm.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using cards::CardLayout;
using cards::Rect;

namespace {

// Collects every Text and TextInRect op from all pages, page by page and in drawing order, so
// tests can check what a document says while ignoring its lines, dashes and marks.
QList<PrevOp> textsOf(const TplPrev &doc)
{
    QList<PrevOp> texts;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PrevOp &op : doc.page(p))
            if (op.kind == PrevOp::Kind::Text || op.kind == PrevOp::Kind::TextInRect)
                texts.append(op);
    return texts;
}

// Only the strings of textsOf, in the same order; the order checks below depend on it following
// pages first, then ops within a page.
QStringList textList(const TplPrev &doc)
{
    QStringList t;
    for (const PrevOp &op : textsOf(doc))
        t.append(op.text);
    return t;
}

// Boxes hold doubles, so a tolerance of 1e-6 lets a box that lies exactly on an edge of the
// rectangle still count as inside; y grows downwards, top above bottom.
bool inside(const PrevBox &b, const Rect &r)
{
    constexpr double eps = 1e-6;
    return b.left >= r.left - eps && b.right <= r.right + eps && b.top >= r.top - eps && b.bottom <= r.bottom + eps;
}

// Treats the line as its bounding box and tests overlap with the rectangle, edges included, so a
// mark that only touches a card edge counts as crossing. For example, a vertical line at x=90 from
// y=0 to 200 against a card whose top is 285 does not cross, because its lowest point 200 is above
// 285.
bool crosses(const cards::Line &l, const Rect &r)
{
    return std::max(l.x1, l.x2) >= r.left && std::min(l.x1, l.x2) <= r.right && std::max(l.y1, l.y2) >= r.top
           && std::min(l.y1, l.y2) <= r.bottom;
}

// Builds one attendee with a fixed first title line and a second title line that is a single
// blank, which the card tests show is never drawn; row 0 and column 0 mark a guest without a seat.
rec::Attendee guest(int no, int row, int col, int side, int sort, const QString &name,
                    const QString &keisho = QStringLiteral("様"))
{
    return {.kjnNo = no,
            .tblRow = row,
            .tblCol = col,
            .tblRl = side,
            .sortNo = sort,
            .kata1 = QStringLiteral("新郎友人"),
            .kata2 = QStringLiteral(" "),
            .name = name,
            .keisho = keisho};
}

// Reception number 1 with names for three tables keyed by (row, column); a guest seated at any
// other table gets no table name.
rec::ReceptionSnapshot snapshotOf(const QList<rec::Attendee> &guests)
{
    rec::ReceptionSnapshot s;
    s.reception.kanriNo = 1;
    s.attendees = guests;
    s.tableNames = {{1, 1, QStringLiteral("松")}, {1, 2, QStringLiteral("竹")}, {2, 1, QStringLiteral("梅")}};
    return s;
}

// Keeps the printer, the document and the result of one draw together, so a test can read both the
// result and the pages it produced.
struct Drawn
{
    TplSetPrinter printer;
    TplPrev doc;
    cards::Result result;
};

// Runs cards::draw once into a fresh document and printer and hands back all three.
std::unique_ptr<Drawn> drawCards(const rec::ReceptionSnapshot &s, const cards::CardOptions &o)
{
    auto d = std::make_unique<Drawn>();
    d->result = cards::draw(s, o, d->doc, d->printer);
    return d;
}

} // namespace

// ---------------------------------------------------------------- geometry

TEST(CardGeometry, CardsAndFacesLieWhereTheLayoutPutsThem)
{
    // Starts from the business-card layout and sets gaps both across and down, so both gaps show
    // up in a slot's position. Slot 5 with 3 columns is row 1, column 2: left = 100 + 2 × (500 +
    // 50) = 1200 and right = 1700; top = 110 + 550 + 70 = 730, taking the card height 550 and top
    // margin 110 from the business-card cases below.
    CardLayout gaps = cards::meishiLayout();
    gaps.columns = 3;
    gaps.rows = 2;
    gaps.cardW = 500;
    gaps.marginX = 100;
    gaps.gapX = 50;
    gaps.gapY = 70;
    const struct
    {
        const char *name;
        CardLayout layout;
        int slot;
        Rect card;
    } cases[] = {
        {"tent first", cards::tentLayout(), 0, {90, 285, 1000, 1385}},
        {"tent second in the row", cards::tentLayout(), 1, {1100, 285, 2010, 1385}},
        {"tent last", cards::tentLayout(), 3, {1100, 1585, 2010, 2685}},
        {"meishi first", cards::meishiLayout(), 0, {140, 110, 1050, 660}},
        {"meishi second row", cards::meishiLayout(), 2, {140, 660, 1050, 1210}},
        {"meishi last", cards::meishiLayout(), 9, {1050, 2310, 1960, 2860}},
        {"gaps across and down", gaps, 5, {1200, 730, 1700, 1280}},
    };
    // Each case must be a valid layout, put the slot exactly where expected, and keep the card on
    // the paper; tent slot 3 is the second column of the second row, one row pitch of 1300 below
    // slot 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(cards::layoutProblem(c.layout).isEmpty());
        EXPECT_EQ(cards::cardRect(c.layout, c.slot), c.card);
        EXPECT_TRUE((Rect{0, 0, c.layout.paperW, c.layout.paperH}.contains(c.card)));
    }
    // A tent card: the front is the lower half, upright; the back above the
    // fold is turned; together they are the card, split at the fold.
    const QList<cards::Face> faces = cards::facesOf(cards::tentLayout(), Rect{90, 285, 1000, 1385});
    // A folded card splits at its middle height: (285 + 1385) / 2 = 835, so the front is 835 to
    // 1385 and the turned back is 285 to 835.
    ASSERT_EQ(faces.size(), 2);
    EXPECT_EQ(faces[0].area, (Rect{90, 835, 1000, 1385}));
    EXPECT_TRUE(faces[0].front && !faces[0].turned);
    EXPECT_EQ(faces[1].area, (Rect{90, 285, 1000, 835}));
    EXPECT_TRUE(!faces[1].front && faces[1].turned);
    // An unfolded layout gives exactly one face, whatever rectangle it is given.
    EXPECT_EQ(cards::facesOf(cards::meishiLayout(), Rect{1, 2, 3, 4}).size(), 1);
    // The fold's dashes run along the fold from edge to edge, with spaces.
    const QList<cards::Line> dashes = cards::foldDashes(Rect{90, 285, 1000, 1385});
    // More than one dash means there are spaces between them; the first dash starts at the left
    // edge, the last ends at the right, and every dash lies on the fold line y=835 and runs left
    // to right.
    ASSERT_GT(dashes.size(), 1);
    EXPECT_EQ(dashes.first().x1, 90);
    EXPECT_EQ(dashes.last().x2, 1000);
    for (const cards::Line &d : dashes)
        EXPECT_TRUE(d.y1 == 835 && d.y2 == 835 && d.x2 > d.x1);
}

TEST(CardGeometry, LayoutsThatCannotBePrintedAreRefused)
{
    // Copies the business-card layout and applies one change, so each case differs from a valid
    // layout in one field only.
    const auto with = [](const std::function<void(CardLayout &)> &change) {
        CardLayout l = cards::meishiLayout();
        change(l);
        return l;
    };
    const struct
    {
        const char *name;
        CardLayout layout;
        bool ok;
    } cases[] = {
        {"meishi", cards::meishiLayout(), true},
        {"tent", cards::tentLayout(), true},
        {"one row more than the sheet holds", with([](CardLayout &l) { l.rows = 6; }), false},
        {"a margin pushes the last column off", with([](CardLayout &l) { l.marginX = 300; }), false},
        {"no columns", with([](CardLayout &l) { l.columns = 0; }), false},
        {"folded but too low for two faces", with([](CardLayout &l) {
             // Halving 300 leaves two faces of 150 each, which the check refuses even though the
             // card itself fits on the sheet.
             l.folded = true;
             l.cardH = 300;
         }),
         false},
        {"negative gap", with([](CardLayout &l) { l.gapX = -1; }), false},
        {"paper too small", with([](CardLayout &l) { l.paperW = 100; }), false},
        {"exactly fills the paper", with([](CardLayout &l) {
             // Two columns of 1050 with no margin and no gap across end right on the paper edge;
             // the case shows that touching the edge is accepted.
             l.marginX = 0;
             l.cardW = 1050;
         }),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // On a mismatch the problem text is printed, so a refused valid layout shows why.
        EXPECT_EQ(cards::layoutProblem(c.layout).isEmpty(), c.ok) << cards::layoutProblem(c.layout).toStdString();
    }
}

TEST(CardGeometry, CutMarksStayInTheMarginsOnTheCardEdges)
{
    // With only 30 above the first row there is no room for a vertical mark above the cards, so
    // the last loop checks that none is drawn there instead of one being squeezed in.
    CardLayout tight = cards::meishiLayout();
    tight.marginY = 30; // too little room above for a mark
    for (const CardLayout &l : {cards::tentLayout(), cards::meishiLayout(), tight}) {
        // Every mark must stay on the paper and must not touch any card, edges included, so marks
        // stop short of the cards; the x of each vertical mark is collected.
        const QList<cards::Line> marks = cards::cutMarks(l);
        ASSERT_FALSE(marks.isEmpty());
        QSet<int> xs;
        for (const cards::Line &m : marks) {
            EXPECT_TRUE((Rect{0, 0, l.paperW, l.paperH}.contains(
                Rect{std::min(m.x1, m.x2), std::min(m.y1, m.y2), std::max(m.x1, m.x2), std::max(m.y1, m.y2)})));
            for (int slot = 0; slot < cards::cardsPerSheet(l); ++slot)
                EXPECT_FALSE(crosses(m, cards::cardRect(l, slot))) << m.x1 << "," << m.y1;
            if (m.x1 == m.x2)
                xs.insert(m.x1);
        }
        // Every card edge across the sheet is marked.
        for (int slot = 0; slot < l.columns; ++slot) {
            EXPECT_TRUE(xs.contains(cards::cardRect(l, slot).left));
            EXPECT_TRUE(xs.contains(cards::cardRect(l, slot).right));
        }
    }
    // A vertical mark ending at or above the top margin would lie wholly above the cards in the
    // tight layout.
    for (const cards::Line &m : cards::cutMarks(tight))
        EXPECT_FALSE(m.x1 == m.x2 && m.y2 <= tight.marginY) << "no mark above the cards";
}

TEST(CardGeometry, TheUsersLayoutIsKeptAndABadFileIsSaid)
{
    QTemporaryDir dir;
    // The path joins the given folder, which must end with a separator, and the reception number;
    // reception 7 gives PlCard7.txt.
    const QString path = cards::customLayoutPath(7, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(path, dir.path() + QStringLiteral("/PlCard7.txt"));
    QString warning;
    // A missing file is not a fault: the default layout comes back and no warning is set.
    EXPECT_EQ(cards::loadCustomLayout(path, &warning), cards::defaultCustomLayout());
    EXPECT_TRUE(warning.isEmpty());

    // A saved layout must load back equal, field for field, with no warning.
    CardLayout mine = cards::tentLayout();
    mine.columns = 1;
    mine.paperW = 1480; // A5
    mine.marginX = 200;
    QString error;
    ASSERT_TRUE(cards::saveCustomLayout(path, mine, &error)) << error.toStdString();
    EXPECT_EQ(cards::loadCustomLayout(path, &warning), mine);
    EXPECT_TRUE(warning.isEmpty());

    // Three bad files: text that is not a layout, nine columns that cannot fit, and a file with
    // its rows line removed. Each loads as the default layout with a warning naming the file.
    for (const QByteArray &bad :
         {QByteArray("not a layout\n"), cards::layoutText(mine).replace("columns=1", "columns=9"),
          cards::layoutText(mine).replace("rows=2\n", "")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        // The warning is cleared so each bad file must produce its own.
        warning.clear();
        EXPECT_EQ(cards::loadCustomLayout(path, &warning), cards::defaultCustomLayout());
        EXPECT_TRUE(warning.contains(path)) << warning.toStdString();
    }
}

// ---------------------------------------------------------------- the document

class FitTextTest : public KivoraTest
{};

// A text too wide for its rectangle is narrowed to fit, whole; one that fits
// keeps its width; turned, it lies in the same rectangle upside down.
TEST_F(FitTextTest, NarrowsToFitAndTurnsAboutTheRectangle)
{
    // All three texts share font height 100; natural is the width the text would take unscaled,
    // used to check how far it is narrowed.
    TplPrev doc;
    doc.BeginDoc();
    doc.SetFontHeight(100);
    const QString text = QStringLiteral("長谷川 健太郎左衛門");
    const double natural = doc.textWidthF(text);
    // The rectangles are 100 to 500 across at heights 200 to 300, 100 to 2000 at 400 to 500, and
    // 100 to 500 at 600 to 700, the last turned by 180.
    doc.TextInRectFit(100, 500, 200, 300, 1, 0, text);
    doc.TextInRectFit(100, 2000, 400, 500, 1, 0, text);
    doc.TextInRectFit(100, 500, 600, 700, 0, 180, text);
    doc.EndDoc();
    const QList<PrevOp> ops = doc.page(0);
    ASSERT_EQ(ops.size(), 3);

    EXPECT_EQ(ops[0].text, text);
    // The text is narrowed to fill the full 400 width exactly, by the factor 400 / natural.
    EXPECT_NEAR(ops[0].scaleX, 400.0 / natural, 0.01);
    EXPECT_TRUE(inside(ops[0].box, Rect{100, 200, 500, 300}));
    EXPECT_NEAR(ops[0].box.right - ops[0].box.left, 400, 0.5);
    EXPECT_FALSE(ops[0].clip.has_value()); // never cut

    // The second rectangle is 1900 wide, so the text fits unscaled and is centred at (100 + 2000)
    // / 2 = 1050.
    EXPECT_EQ(ops[1].scaleX, 1.0);
    EXPECT_NEAR((ops[1].box.left + ops[1].box.right) / 2, 1050, 0.5); // centred

    EXPECT_TRUE(ops[2].turned);
    EXPECT_TRUE(inside(ops[2].box, Rect{100, 600, 500, 700}));
    // Its cell's bottom, turned, is the rectangle's top.
    EXPECT_NEAR(ops[2].box.top, 600, 0.01);

    // Drawn: ink only within each rectangle, the turned text's ink at the
    // rectangle's top where the upright one has its ink at the bottom.
    const QImage image = doc.renderImage(0, 254); // one pixel per page unit
    // Scans a region, right and bottom excluded, and returns the first and last rows holding a
    // dark pixel, or -1 for both when it has none.
    const auto inkRows = [&](int left, int right, int top, int bottom) {
        int first = -1, last = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    first = first < 0 ? y : first;
                    last = y;
                }
        return std::pair{first, last};
    };
    // Nothing is drawn left of the rectangles, nor right of the first one down to 380, which stops
    // above the second rectangle that starts at 400.
    EXPECT_EQ(inkRows(0, 100, 150, 750).first, -1);
    EXPECT_EQ(inkRows(501, 2100, 150, 380).first, -1);
    const auto upright = inkRows(100, 500, 200, 300);
    const auto turned = inkRows(100, 500, 600, 700);
    ASSERT_NE(upright.first, -1);
    ASSERT_NE(turned.first, -1);
    // A 180 turn about the rectangle mirrors its ink: the upright ink's distance below 200 must
    // match the turned ink's distance above 700, to within 3 pixels, at both ends.
    EXPECT_NEAR(upright.first - 200, 700 - turned.second, 3);
    EXPECT_NEAR(upright.second - 200, 700 - turned.first, 3);

    // The recording says the scale of such a text, and only of such a text.
    const QJsonArray page = doc.toJson()["pages"].toArray()[0].toArray();
    EXPECT_NEAR(page[0].toObject()["scaleX"].toDouble(), ops[0].scaleX, 1e-9);
    EXPECT_EQ(page[2].toObject()["Turn"].toInt(), 180);
    TplPrev plain;
    plain.BeginDoc();
    plain.TextInRectMiddle(0, 100, 0, 100, text);
    plain.EndDoc();
    EXPECT_FALSE(plain.toJson()["pages"].toArray()[0].toArray()[0].toObject().contains("scaleX"));
}

// ---------------------------------------------------------------- the run

class PlaceCardsTest : public KivoraTest
{};

TEST_F(PlaceCardsTest, CardsGoInSeatOrderThenTheUnseated)
{
    // Guests are given out of order: two without a seat, a nameless one, and seated guests at
    // three tables on both sides.
    const rec::ReceptionSnapshot s = snapshotOf({
        guest(1, 0, 0, 0, 0, QStringLiteral("未席 一")), guest(2, 2, 1, 0, 1, QStringLiteral("二段 左")),
        guest(3, 1, 2, 0, 1, QStringLiteral("竹 左一")), guest(4, 1, 1, 1, 1, QStringLiteral("松 右一")),
        guest(5, 1, 1, 0, 2, QStringLiteral("松 左二")), guest(6, 1, 1, 0, 1, QStringLiteral("松 左一")),
        guest(7, 0, 0, 0, 0, QStringLiteral("未席 二")), guest(8, 1, 2, 0, 1, QStringLiteral(" ")), // no name: no card
    });
    const auto names = [](const QList<rec::AttendeeWithTable> &list) {
        QStringList n;
        for (const auto &a : list)
            n << a.name;
        return n;
    };
    const QStringList seated{QStringLiteral("松 左一"), QStringLiteral("松 左二"), QStringLiteral("松 右一"),
                             QStringLiteral("竹 左一"), QStringLiteral("二段 左")};
    // Seated guests come by row, then column, then side, then sort number: table (1,1) side 0 with
    // sort 1 and 2, then side 1, then table (1,2), then row 2. A blank name gets no card, and the
    // guests without a seat are added at the end only when asked.
    EXPECT_EQ(names(cards::cardGuests(s, false)), seated);
    EXPECT_EQ(names(cards::cardGuests(s, true)),
              (seated + QStringList{QStringLiteral("未席 一"), QStringLiteral("未席 二")}));

    // The run draws them in that order, the table's name on each, the
    // unseated without one.
    cards::CardOptions o;
    o.layout = cards::meishiLayout();
    o.unseated = true;
    const auto d = drawCards(s, o);
    ASSERT_TRUE(d->result.ok()) << d->result.message.toStdString();
    EXPECT_EQ(d->result.cards, 7);
    // Keeps names (which contain a space) and the one-character honorific and table names,
    // dropping the title line; because a lone blank would also pass this filter, the expected list
    // shows a blank second title line is never drawn.
    QStringList order;
    for (const QString &t : textList(d->doc))
        if (t.contains(QLatin1Char(' ')) || t.size() == 1)
            order << t;
    EXPECT_EQ(
        order,
        (QStringList{QStringLiteral("松 左一"), QStringLiteral("様"), QStringLiteral("松"), QStringLiteral("松 左二"),
                     QStringLiteral("様"), QStringLiteral("松"), QStringLiteral("松 右一"), QStringLiteral("様"),
                     QStringLiteral("松"), QStringLiteral("竹 左一"), QStringLiteral("様"), QStringLiteral("竹"),
                     QStringLiteral("二段 左"), QStringLiteral("様"), QStringLiteral("梅"), QStringLiteral("未席 一"),
                     QStringLiteral("様"), QStringLiteral("未席 二"), QStringLiteral("様")}));
}

// What a card says: the honorific as stored (none when blank), the title
// lines and the table name only when asked.
TEST_F(PlaceCardsTest, TheOptionsDecideWhatACardSays)
{
    // The parent's honorific is blank, so his card shows none; the child keeps the default first
    // title line and adds a second.
    rec::Attendee parent = guest(1, 1, 1, 0, 1, QStringLiteral("山田 一郎"), QStringLiteral(" "));
    parent.kata1 = QStringLiteral("新郎父");
    rec::Attendee child = guest(2, 1, 1, 0, 2, QStringLiteral("山田 花"), QStringLiteral("ちゃん"));
    child.kata2 = QStringLiteral("新郎姪");
    const rec::ReceptionSnapshot s = snapshotOf({parent, child});
    const struct
    {
        const char *name;
        bool titles, table;
        QStringList texts;
    } cases[] = {
        {"everything",
         true,
         true,
         {QStringLiteral("新郎父"), QStringLiteral("山田 一郎"), QStringLiteral("松"), QStringLiteral("新郎友人"),
          QStringLiteral("新郎姪"), QStringLiteral("山田 花"), QStringLiteral("ちゃん"), QStringLiteral("松")}},
        {"no titles",
         false,
         true,
         {QStringLiteral("山田 一郎"), QStringLiteral("松"), QStringLiteral("山田 花"), QStringLiteral("ちゃん"),
          QStringLiteral("松")}},
        {"names alone",
         false,
         false,
         {QStringLiteral("山田 一郎"), QStringLiteral("山田 花"), QStringLiteral("ちゃん")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The business-card layout has one face, so each card's texts appear once, in the order
        // first title, second title, name, honorific, table.
        cards::CardOptions o;
        o.layout = cards::meishiLayout();
        o.titles = c.titles;
        o.tableName = c.table;
        const auto d = drawCards(s, o);
        ASSERT_TRUE(d->result.ok());
        EXPECT_EQ(textList(d->doc), c.texts);
    }
}

// Every text of every card lies inside the safety margin of one face, for
// every layout: nothing is printed across a fold or a cut. A name too long
// for the card is narrowed, never cut; the back of a tent card is turned.
TEST_F(PlaceCardsTest, NothingCrossesAFoldOrACutAndLongNamesAreNarrowed)
{
    // One name far too long for any card; every other name has a character outside the Basic
    // Multilingual Plane.
    const QString longName = QStringLiteral("勅使河原 左衛門三郎太郎兵衛之助");
    QList<rec::Attendee> guests;
    // Eleven guests split between tables (1,1) and (1,2) and both sides, each with a very long
    // first title line that must also be narrowed.
    for (int n = 1; n <= 11; ++n) {
        rec::Attendee a = guest(n, 1, 1 + n % 2, n % 2, n, n == 3 ? longName : QStringLiteral("𠮷田 %1").arg(n));
        a.kata1 = QStringLiteral("株式会社キボラ・ウエディングプランニング事業本部");
        a.kata2 = QStringLiteral("営業部長");
        guests << a;
    }
    const rec::ReceptionSnapshot s = snapshotOf(guests);
    // A third layout: small folded cards, three by three, so folding is checked on a sheet other
    // than the tent one.
    CardLayout small = cards::meishiLayout();
    small.cardW = 600;
    small.cardH = 800;
    small.columns = 3;
    small.rows = 3;
    small.folded = true;
    small.marginX = 100;
    small.gapX = 50;
    for (const CardLayout &l : {cards::tentLayout(), cards::meishiLayout(), small}) {
        cards::CardOptions o;
        o.layout = l;
        o.cutMarks = true;
        const auto d = drawCards(s, o);
        ASSERT_TRUE(d->result.ok());
        const int per = cards::cardsPerSheet(l);
        // Pages are the card count rounded up to whole sheets: ceil(11 / per).
        ASSERT_EQ(d->doc.pageCount(), (11 + per - 1) / per);
        EXPECT_EQ(d->doc.frame().PaperW, l.paperW);
        EXPECT_EQ(d->doc.frame().PaperH, l.paperH);
        int longOnes = 0;
        for (int p = 0; p < d->doc.pageCount(); ++p) {
            for (const PrevOp &op : d->doc.page(p)) {
                // Only rectangle texts are checked; the fold dashes and cut marks are lines.
                if (op.kind != PrevOp::Kind::TextInRect)
                    continue;
                // A text counts as placed when both its layout box and its ink lie within the safe
                // area of some face, and that face's turn must match the text's.
                bool placed = false;
                for (int slot = 0; slot < per && !placed; ++slot)
                    for (const cards::Face &f : cards::facesOf(l, cards::cardRect(l, slot)))
                        if (inside(op.box, cards::safeArea(f.area)) && inside(op.ink, cards::safeArea(f.area))) {
                            placed = true;
                            EXPECT_EQ(op.turned, f.turned) << op.text.toStdString();
                        }
                EXPECT_TRUE(placed) << op.text.toStdString() << " " << op.box.left << "," << op.box.top;
                EXPECT_FALSE(op.clip.has_value());
                if (op.text == longName) {
                    ++longOnes;
                    EXPECT_LT(op.scaleX, 1.0);
                }
            }
        }
        // The long name appears once for each face, so twice on a folded layout.
        EXPECT_EQ(longOnes, l.folded ? 2 : 1); // the back too, when folded
    }
}

TEST_F(PlaceCardsTest, NobodyToCardOrABadLayoutDrawsNothing)
{
    // The only guest has no seat, so with default options there is nobody to card and no page is
    // drawn.
    const rec::ReceptionSnapshot unseated = snapshotOf({guest(1, 0, 0, 0, 0, QStringLiteral("未席"))});
    cards::CardOptions o;
    auto d = drawCards(unseated, o);
    EXPECT_EQ(d->result.status, cards::Status::NoGuests);
    EXPECT_EQ(d->doc.pageCount(), 0);
    o.unseated = true;
    EXPECT_TRUE(drawCards(unseated, o)->result.ok());
    // Nine rows cannot fit, so the layout is refused before any card is drawn, with the same
    // message layoutProblem gives.
    o.layout.rows = 9;
    d = drawCards(unseated, o);
    EXPECT_EQ(d->result.status, cards::Status::BadLayout);
    EXPECT_EQ(d->result.message, cards::layoutProblem(o.layout));
    EXPECT_EQ(d->doc.pageCount(), 0);
}

// ---------------------------------------------------------------- kivora-tool cards and the form

namespace {

QString popplerTool(const char *name)
{
    // Uses EXPECT rather than ASSERT so the test continues; a missing tool then fails both here
    // and where it is run.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " (poppler-utils) is missing: run scripts/setup";
    return path;
}

QByteArray readAll(const QString &path)
{
    // Gives an empty array when the file cannot be opened, so comparisons fail instead of
    // crashing.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class CardsToolTest : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        // Reception 3 has six seated guests at tables (1,1) and (1,2), only (1,1) named, plus one
        // without a seat; reception 4 has only a guest without a seat.
        openFreshDatabase();
        ReceptionBuilder b(3);
        b.named(QStringLiteral("𠮷田家・髙橋家")).tiers({2});
        b.tableName(1, 1, QStringLiteral("松"));
        for (int n = 1; n <= 6; ++n)
            b.guest(guest(n, 1, 1 + n % 2, n % 2, n, QStringLiteral("𠮷田 髙%1").arg(n)));
        b.guest(guest(7, 0, 0, 0, 0, QStringLiteral("未定 者")));
        b.write();
        ReceptionBuilder(4).tiers({1}).guest(QStringLiteral("未席 のみ")).write();
    }
    // Assumes the data folder ends with a separator, as with customLayoutPath.
    QString path(const QString &name) const { return dataFolder() + name; }
    ToolRun cards(QStringList args) const
    {
        // Every run gets the cards subcommand first and the test's data folder last.
        return tool(QStringList{QStringLiteral("cards")} + args
                    + QStringList{QStringLiteral("--data-folder"), dataFolder()});
    }
};

TEST_F(CardsToolTest, ExitCodesSayWhatWentWrong)
{
    const struct
    {
        const char *name;
        QStringList args;
        int code;
    } cases[] = {
        {"no number", {QStringLiteral("--out"), QStringLiteral("c.pdf")}, 2},
        {"no output", {QStringLiteral("3")}, 2},
        {"output neither PDF nor PNG", {QStringLiteral("3"), QStringLiteral("--out"), path("c.txt")}, 2},
        {"unknown layout",
         {QStringLiteral("3"), QStringLiteral("--out"), path("c.pdf"), QStringLiteral("--layout"),
          QStringLiteral("a4")},
         2},
        {"unknown option", {QStringLiteral("3"), QStringLiteral("--out"), path("c.pdf"), QStringLiteral("--x")}, 2},
        {"ops not JSON",
         {QStringLiteral("3"), QStringLiteral("--out"), path("c.pdf"), QStringLiteral("--ops"), path("o.txt")},
         2},
        {"no such reception", {QStringLiteral("99"), QStringLiteral("--out"), path("c.pdf")}, 1},
        {"nobody seated", {QStringLiteral("4"), QStringLiteral("--out"), path("c.pdf")}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = cards(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_FALSE(QFile::exists(path("c.pdf")));
    }
    // Reception 4 is refused for having nobody seated, with the library's own message; asking for
    // those without a seat makes the same run succeed.
    const ToolRun nobody = cards({QStringLiteral("4"), QStringLiteral("--out"), path("c.pdf")});
    EXPECT_TRUE(nobody.err.contains(cards::msg::noGuests())) << nobody.err.toStdString();
    const ToolRun asked =
        cards({QStringLiteral("4"), QStringLiteral("--out"), path("c.pdf"), QStringLiteral("--unseated")});
    EXPECT_EQ(asked.code, 0) << asked.err.toStdString();
}

// PNG: one file per sheet and the recording; the layouts by name; the
// user's layout from the data folder.
TEST_F(CardsToolTest, WritesOnePngPerSheetInTheLayoutAsked)
{
    // Seven cards, counting the one without a seat, fill two tent sheets; each sheet is written as
    // c-N.png next to the name given, and stdout lists every file written.
    const ToolRun r = cards({QStringLiteral("3"), QStringLiteral("--out"), path("c.png"), QStringLiteral("--ops"),
                             path("c.json"), QStringLiteral("--unseated")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Seven cards, four to a tent sheet.
    EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{path("c-1.png"), path("c-2.png"), path("c.json")}));
    const QImage first(path("c-1.png"));
    EXPECT_EQ(first.width(), 1654); // A4 at 200 dpi
    const QJsonObject ops = QJsonDocument::fromJson(readAll(path("c.json"))).object();
    EXPECT_EQ(ops["pages"].toArray().size(), 2);

    // A one-column, two-row layout saved as reception 3's own; the custom layout is read from that
    // path in the data folder.
    CardLayout mine = cards::meishiLayout();
    mine.columns = 1;
    mine.rows = 2;
    QString error;
    ASSERT_TRUE(cards::saveCustomLayout(cards::customLayoutPath(3, dataFolder()), mine, &error));
    const ToolRun custom = cards({QStringLiteral("3"), QStringLiteral("--out"), path("c.png"),
                                  QStringLiteral("--layout"), QStringLiteral("custom")});
    ASSERT_EQ(custom.code, 0) << custom.err.toStdString();
    EXPECT_TRUE(QFile::exists(path("c-3.png"))); // six seated guests, two to a sheet
    EXPECT_FALSE(QFile::exists(path("c-4.png")));
}

// The names come back from the PDF's text, 𠮷 and 髙 included.
TEST_F(CardsToolTest, NameKanjiComeBackFromThePdf)
{
    const ToolRun r = cards({QStringLiteral("3"), QStringLiteral("--out"), path("c.pdf"), QStringLiteral("--layout"),
                             QStringLiteral("meishi")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Extracts the PDF's text as UTF-8 to stdout; each name must come back whole, so the
    // characters are in the PDF as text and not only as drawing.
    const ToolRun text = runProgram(popplerTool("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                               path("c.pdf"), QStringLiteral("-")});
    ASSERT_EQ(text.code, 0);
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(text.out.contains(QStringLiteral("𠮷田 髙%1").arg(n))) << text.out.toStdString();
}

class CardFormTest : public CardsToolTest
{
protected:
    void SetUp() override
    {
        CardsToolTest::SetUp();
        // The form must be shown and active before a test starts; the ASSERT stops the test here
        // if it never is.
        form = std::make_unique<TFrmPrnCard>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        // The form is destroyed before the base fixture's own teardown runs.
        form.reset();
        CardsToolTest::TearDown();
    }
    void setReception(int n)
    {
        // Enters the reception number and presses the set button; the form must then have left its
        // header state, and on failure any messages the form showed are printed.
        control<TNumberEdit>(form.get(), "nedtKanriNo")->setValue(n);
        QTest::mouseClick(control<QPushButton>(form.get(), "bbtnSet"), Qt::LeftButton);
        ASSERT_FALSE(form->isHeaderState()) << scripted().all().join(QLatin1Char('/')).toStdString();
    }
    // The document behind the preview widget, redrawn by the form as its options change.
    const TplPrev &picture() const { return control<PreviewPageWidget>(form.get(), "imgPage")->document(); }
    std::unique_ptr<TFrmPrnCard> form;
};

// The picture follows every option as the user changes it.
TEST_F(CardFormTest, ThePagePictureFollowsTheOptions)
{
    // Nothing is drawn before a reception is chosen; reception 3 then gives six seated cards on
    // two tent sheets.
    EXPECT_EQ(picture().pageCount(), 0);
    setReception(3);
    EXPECT_EQ(picture().pageCount(), 2); // six cards, tent
    EXPECT_TRUE(textList(picture()).contains(QStringLiteral("新郎友人")));

    control<QCheckBox>(form.get(), "chkTitles")->click();
    EXPECT_FALSE(textList(picture()).contains(QStringLiteral("新郎友人")));

    auto *layout = control<QComboBox>(form.get(), "cmbLayout");
    // The business-card layout fixes its rows at 5 and disables the field, and its ten cards a
    // sheet hold everything on one page.
    layout->setCurrentIndex(1); // business cards
    EXPECT_EQ(picture().pageCount(), 1);
    EXPECT_EQ(control<QSpinBox>(form.get(), "nedtRows")->value(), 5);
    EXPECT_FALSE(control<QSpinBox>(form.get(), "nedtRows")->isEnabled());

    control<QCheckBox>(form.get(), "chkUnseated")->click();
    EXPECT_TRUE(textList(picture()).contains(QStringLiteral("未定 者")));

    // The user's own: the fields open, a layout that does not fit is said
    // beside an empty picture.
    layout->setCurrentIndex(2);
    auto *rows = control<QSpinBox>(form.get(), "nedtRows");
    EXPECT_TRUE(rows->isEnabled());
    rows->setValue(6);
    EXPECT_EQ(picture().pageCount(), 0);
    EXPECT_EQ(control<QLabel>(form.get(), "lblPageNote")->text(), cards::layoutProblem([] {
                  CardLayout l = cards::defaultCustomLayout();
                  l.rows = 6;
                  return l;
              }()));
    // Seven cards on four sheets with one row means the default custom layout has two columns; no
    // message box may have been shown along the way.
    rows->setValue(1);
    EXPECT_EQ(picture().pageCount(), 4); // seven cards, two to a sheet
    EXPECT_TRUE(scripted().all().isEmpty()) << scripted().all().join(QLatin1Char('/')).toStdString();
}

// 印刷 shows the preview with the cards; the user's layout is kept for the
// reception; the form's default cards are the tool's default cards.
TEST_F(CardFormTest, PrintShowsThePreviewAndMatchesTheTool)
{
    setReception(3);
    QByteArray shown;
    // Captures the document handed to the preview as its recorded JSON.
    scripted().onPreview = [&](TplPrev &doc, TplSetPrinter *, const QString &) {
        shown = doc.jsonBytes();
    };
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnExecute"), Qt::LeftButton);
    ASSERT_FALSE(shown.isEmpty());
    // The PDF name is the reception's name with a fixed suffix.
    EXPECT_EQ(scripted().previewPdfNames, QStringList{QStringLiteral("𠮷田家・髙橋家_席札.pdf")});

    const ToolRun r =
        cards({QStringLiteral("3"), QStringLiteral("--out"), path("c.pdf"), QStringLiteral("--ops"), path("c.json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The tool with its defaults must record byte for byte what the form's default options drew.
    EXPECT_EQ(readAll(path("c.json")), shown);

    control<QComboBox>(form.get(), "cmbLayout")->setCurrentIndex(2);
    control<QSpinBox>(form.get(), "nedtColumns")->setValue(1);
    // The margin field is in millimetres while the layout holds tenths, so 30 is stored as 300;
    // pressing print saves the custom layout for reception 3 without a warning.
    control<QDoubleSpinBox>(form.get(), "nedtMarginX")->setValue(30);
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnExecute"), Qt::LeftButton);
    CardLayout expected = cards::defaultCustomLayout();
    expected.columns = 1;
    expected.marginX = 300;
    QString warning;
    EXPECT_EQ(cards::loadCustomLayout(cards::customLayoutPath(3, dataFolder()), &warning), expected);
    EXPECT_TRUE(warning.isEmpty());
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList());
}
