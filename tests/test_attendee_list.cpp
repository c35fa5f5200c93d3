// The attendee list run without a window: pages, lines and refusals, on the
// built-in PDF printer's frame (A4 portrait, 1200 dpi, the whole sheet printable).
#include "chart/AttendeeList.h"
#include "print/TplPrev.h"
#include "store/DbError.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

namespace {

// Each draw in this file uses these device values unless a test passes its own. A4 is 297 mm tall,
// and the bottom of 2820 is 15 mm above the paper's edge, so the positions checked below are in
// tenths of a millimetre.
DeviceValues pdfPrinterA4() { return fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Portrait, 1200); }

// Returns the text of each op of kind Text, in drawing order. The tests compare this list with
// exactly the title and the six headings, so the attendee cells drawn by TextInRectLeft must be of
// another kind, or every page would fail.
QStringList headerTexts(const QList<PrevOp> &page)
{
    QStringList texts;
    for (const PrevOp &op : page)
        if (op.kind == PrevOp::Kind::Text)
            texts << op.text;
    return texts;
}

// Tops of the attendee lines on a page, one per line.
QList<int> lineTops(const QList<PrevOp> &page)
{
    QList<int> tops;
    // Only the name column at left 650 is counted. A line has up to five cells, and this way each
    // line is found once.
    for (const PrevOp &op : page)
        if (op.op == QLatin1String("TextInRectLeft") && op.arg(QStringLiteral("Left")) == 650)
            tops << op.arg(QStringLiteral("Top"));
    return tops;
}

// Returns the first TextInRectLeft op whose Left and Top both match, or nullptr when nothing was
// drawn at that spot. The pointer is into the page's list, so it is valid only while that page is
// unchanged. The cell checks rely on the nullptr to show that an absent cell was skipped.
const PrevOp *cellAt(const QList<PrevOp> &page, int left, int top)
{
    for (const PrevOp &op : page)
        if (op.op == QLatin1String("TextInRectLeft") && op.arg(QStringLiteral("Left")) == left
            && op.arg(QStringLiteral("Top")) == top)
            return &op;
    return nullptr;
}

} // namespace

// Each test starts on a freshly opened, empty database, with one preview document shared by all
// the draws of that test.
class AttendeeListRun : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
    }

    // Reception n as stored; one that is not stored has nobody to list, as
    // the list form and kivora-tool take it.
    attendeelist::Result draw(int n, const DeviceValues &dv = pdfPrinterA4())
    {
        // The frame comes from the same device values passed to draw, so the empty DeviceValues{}
        // of the no-paper case also gets its frame from empty values.
        doc.setPageFrame(computePageFrame(dv));
        // The snapshot starts with only the number set. When loadSnapshot finds the reception, the
        // stored one replaces it whole; otherwise its attendee list stays empty and draw refuses
        // with NoAttendees.
        rec::ReceptionSnapshot s;
        s.reception.kanriNo = n;
        if (const std::optional<rec::ReceptionSnapshot> stored = rec::loadSnapshot(n))
            s = *stored;
        return attendeelist::draw(s, doc, dv);
    }

    // One preview serves every draw of a test. The page count expected after each case shows that
    // each draw starts the document afresh rather than adding pages.
    TplPrev doc;
};

TEST_F(AttendeeListRun, FiftySevenLinesFillAPageAndEveryPageRepeatsItsHead)
{
    // A page holds 57 lines. For example, 58 guests give 2 pages with 1 line on the last, and 115
    // give 3 pages (57 + 57 + 1).
    const struct
    {
        int guests;
        int pages;
        int linesOnLastPage;
    } cases[] = {{57, 1, 57}, {58, 2, 1}, {114, 2, 57}, {115, 3, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.guests);
        // Removes the previous case's reception 5, so that its guests do not add to this case's
        // count.
        rec::deleteReception(5);
        ReceptionBuilder b(5);
        b.named(QStringLiteral("大宴会"));
        // All guests sit on tier 1, table 1, side 0, with seat number i, so the lines come out in
        // the order of i.
        for (int i = 1; i <= c.guests; ++i)
            b.guest(QStringLiteral("出席者%1").arg(i), 1, 1, 0, i);
        b.write();

        ASSERT_TRUE(draw(5).ok());
        ASSERT_EQ(doc.pageCount(), c.pages);
        // The title is the reception number in brackets followed by the name given to the builder.
        const QStringList head{QStringLiteral("[5] 大宴会"), QStringLiteral("テーブル"), QStringLiteral("段"),
                               QStringLiteral("列"),         QStringLiteral("名　前"),   QStringLiteral("肩書き1"),
                               QStringLiteral("肩書き2")};
        for (int p = 0; p < doc.pageCount(); ++p) {
            // The title, the six headings and the rule; no page number.
            EXPECT_EQ(headerTexts(doc.page(p)), head) << "page " << p + 1;
            const auto rules = std::count_if(doc.page(p).cbegin(), doc.page(p).cend(),
                                             [](const PrevOp &op) { return op.kind == PrevOp::Kind::Line; });
            EXPECT_EQ(rules, 1);
            const QList<int> tops = lineTops(doc.page(p));
            ASSERT_FALSE(tops.isEmpty());
            // The first attendee line starts at 255 on every page, below the repeated head and
            // rule.
            EXPECT_EQ(tops.first(), 255);
            EXPECT_EQ(tops.size(), p + 1 < doc.pageCount() ? 57 : c.linesOnLastPage);
            if (p + 1 < doc.pageCount()) {
                // 255 + 45 × 56 = 2775 for the 57th line. Adding its 45 gives a bottom of 2820.
                EXPECT_EQ(tops.last(), 2775); // its bottom, 2820, is 15 mm above the paper's edge
            }
        }
    }
}

TEST_F(AttendeeListRun, CellsOfUnseatedSeatedAndUnnamedTables)
{
    // The side (tblRl 1) orders this guest after 名無し卓の人, who sits at the same tier and table with
    // the same seat number but on side 0. kata1 is a single space.
    rec::Attendee longName{.kjnNo = 4,
                           .tblRow = 1,
                           .tblCol = 2,
                           .tblRl = 1,
                           .sortNo = 1,
                           .kata1 = QStringLiteral(" "),
                           .kata2 = QStringLiteral("株式会社キボラ"),
                           .name = QStringLiteral("寿限無寿限無五劫の擦り切れ海砂利水魚の水行末雲来末風来末"),
                           .keisho = QStringLiteral("ちゃん")};
    // One tier of two tables, of which only table 1 is given a name. The guest arguments here are
    // tier, table, side and seat, as the expected cells show: 1, 2, 0 gives 1, 2, 左.
    ReceptionBuilder(6)
        .tiers({2})
        .tableName(1, 1, QStringLiteral("松"))
        .guest(QStringLiteral("名無し卓の人"), 1, 2, 0, 1)
        .guest(QStringLiteral("松の人"), 1, 1, 1, 3)
        .guest(QStringLiteral("未着席の人"))
        .guest(longName)
        .write();
    ASSERT_TRUE(draw(6).ok());
    ASSERT_EQ(doc.pageCount(), 1);
    const QList<PrevOp> &page = doc.page(0);

    // Unseated first, then by tier, table, side and seat.
    QStringList names;
    for (const int top : lineTops(page))
        names << cellAt(page, 650, top)->text;
    EXPECT_EQ(names, (QStringList{QStringLiteral("未着席の人"), QStringLiteral("松の人"),
                                  QStringLiteral("名無し卓の人"), longName.name}));

    const struct
    {
        int line;
        QStringList cells; // table, tier, column, side; absent cells are not drawn
    } lines[] = {
        {0, {QStringLiteral("未割")}},
        {1, {QStringLiteral("松"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("右")}},
        {2, {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("左")}},
    };
    // The left edges of the table, tier, column and side cells, in the order of each row of cells
    // above.
    const int lefts[] = {150, 350, 450, 550};
    for (const auto &l : lines) {
        SCOPED_TRACE(l.line);
        const int top = 255 + 45 * l.line;
        for (int k = 0; k < 4; ++k) {
            const PrevOp *cell = cellAt(page, lefts[k], top);
            if (k < l.cells.size()) {
                ASSERT_NE(cell, nullptr) << lefts[k];
                EXPECT_EQ(cell->text, l.cells[k]);
            } else {
                EXPECT_EQ(cell, nullptr) << lefts[k];
            }
        }
    }

    // A long name is cut at its own cell; the honorific is never printed.
    const PrevOp *name = cellAt(page, 650, 255 + 45 * 3);
    ASSERT_NE(name, nullptr);
    // The clip keeps the name to its own cell. It ends at the right edge 1150 and at the next
    // line's top, 255 + 45 × 4 = 435.
    ASSERT_TRUE(name->clip.has_value());
    EXPECT_EQ(name->clip->left, 650);
    EXPECT_EQ(name->clip->right, 1150);
    EXPECT_EQ(name->clip->bottom, 255 + 45 * 4);
    // Without a box wider than the cell, the clip checks above would pass even if no cutting were
    // done.
    EXPECT_GT(name->box.right, 1150) << "the name must be longer than its cell for this case";
    // Every op on the page is searched, the head included, for either honorific.
    for (const PrevOp &op : page)
        EXPECT_FALSE(op.text.contains(QStringLiteral("様")) || op.text.contains(QStringLiteral("ちゃん")))
            << op.text.toStdString();
}

TEST_F(AttendeeListRun, RefusesWithoutAttendeesPaperOrTables)
{
    // Reception 7 is stored with no attendees, and reception 8 with one. Reception 9 is never
    // written, so it takes the not-stored path of draw.
    ReceptionBuilder(7).write(); // no attendees
    ReceptionBuilder(8).guest(QStringLiteral("一人")).write();
    const struct
    {
        const char *name;
        int kanriNo;
        DeviceValues dv;
        attendeelist::Status status;
    } cases[] = {
        {"no attendees", 7, pdfPrinterA4(), attendeelist::Status::NoAttendees},
        {"no reception", 9, pdfPrinterA4(), attendeelist::Status::NoAttendees},
        {"no paper", 8, DeviceValues{}, attendeelist::Status::Stopped},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const attendeelist::Result r = draw(c.kanriNo, c.dv);
        EXPECT_EQ(r.status, c.status);
        // Each refusal carries a message, whatever its status.
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(doc.pageCount(), 0) << "nothing drawn";
    }
    EXPECT_EQ(draw(7).message, QStringLiteral("出席者が登録されていません。"));

    // A reading failure comes before the document begins.
    exec(QStringLiteral("DROP TABLE D_TABNM"));
    try {
        draw(8);
        // Reached only when draw returns without throwing.
        ADD_FAILURE() << "read a reception without its table names";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(doc.pageCount(), 0);
    EXPECT_FALSE(doc.inDocument());
}
