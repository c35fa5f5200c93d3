/*
 * Tests the attendee-list print form against a fresh database, driving it the way a user would:
 * enter reception 12, press the set button, answer the scripted question, and capture the preview
 * through onPreview. SetUp pins the printer to a whole A4 portrait sheet at 600 dpi, so every
 * drawn coordinate and page break is fixed. The helpers in the anonymous namespace turn a captured
 * page into its heading texts and into lines keyed by their top edge. With those, the tests check
 * row order, cell columns, page filling and the header/detail state changes.
 */
#include "forms/FrmPrnMenberU.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {
// Formats a scripted dialog entry the way scripted().all() lists it; for example, asked("warning",
// t) gives "warning: t".
QString asked(const char *kind, const QString &text) { return QLatin1String(kind) + QStringLiteral(": ") + text; }

// Device values for a whole A4 portrait sheet at 600 dpi. SetUp installs them as the printer
// override, so the page geometry in these tests does not depend on the printer.
DeviceValues a4at600() { return fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Portrait, 600); }

// One attendee line as drawn: the seven cells' texts, and the line's top.
struct Line
{
    // Each cell is "left=text", in the order drawn; for example, "650=左の一番" is a name in the
    // column at 650.
    QStringList cells;
    int top = 0;
};

// Groups the TextInRectLeft cells of a page into lines by their top edge.
QList<Line> linesOf(const QList<PrevOp> &page)
{
    QList<Line> lines;
    for (const PrevOp &op : page) {
        if (op.op != QStringLiteral("TextInRectLeft"))
            continue;
        // A new line starts only when Top differs from the previous cell's. Cells therefore have
        // to arrive line by line: tops 255, 255, 300 make two lines of two cells and one cell.
        if (lines.isEmpty() || lines.last().top != op.arg(QStringLiteral("Top")))
            lines.append(Line{{}, op.arg(QStringLiteral("Top"))});
        // Joining the left edge to the text lets one comparison check both the column and the
        // content.
        lines.last().cells.append(QString::number(op.arg(QStringLiteral("Left"))) + QLatin1Char('=') + op.text);
    }
    return lines;
}

// Collects the texts drawn with TextLeftTop or TextLeftBottom (the title and the column headings)
// in drawing order, so two pages can be compared for repeated headings.
QStringList headerTexts(const QList<PrevOp> &page)
{
    QStringList texts;
    for (const PrevOp &op : page)
        if (op.op == QStringLiteral("TextLeftTop") || op.op == QStringLiteral("TextLeftBottom"))
            texts.append(op.text);
    return texts;
}
} // namespace

class PrnMenberTest : public KivoraTest
{
protected:
    // The database has to be open before the form is built, and the device override has to be set
    // before the form is shown and used.
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        form = std::make_unique<TFrmPrnMenber>();
        form->plSetPrinter1.setDeviceValuesOverride(a4at600());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Reception 12 is written with no guests. The refusal test relies on that, and the other
        // tests add their own attendees afterwards.
        ReceptionBuilder(12).bare().named(QStringLiteral("田中家・高橋家")).tiers({2, 1}).write();
    }
    void TearDown() override
    {
        // The form is destroyed first, while the base fixture's database and environment still
        // exist.
        form.reset();
        KivoraTest::TearDown();
    }

    // An attendee whose second title line reads "二行目".
    static rec::Attendee attendee(int no, int row, int col, int rl, int sort, const QString &name,
                                  const QString &kata1 = QStringLiteral(" "))
    {
        // Every attendee carries the honorific "様", so the list test can check that it is never
        // printed. Fields not named keep their defaults.
        return {.kjnNo = no,
                .tblRow = row,
                .tblCol = col,
                .tblRl = rl,
                .sortNo = sort,
                .kata1 = kata1,
                .kata2 = QStringLiteral("二行目"),
                .name = name,
                .keisho = QStringLiteral("様")};
    }

    void addAttendee(int no, int row, int col, int rl, int sort, const QString &name)
    {
        ReceptionBuilder(12).guest(attendee(no, row, col, rl, sort, name)).write(false);
    }

    // Sets the reception number and clicks the set button. When the reception has attendees, this
    // moves the form out of the header state.
    void set(int n)
    {
        control<TNumberEdit>(form.get(), "nedtKanriNo")->setValue(n);
        QTest::mouseClick(control<QPushButton>(form.get(), "bbtnSet"), Qt::LeftButton);
    }

    std::unique_ptr<TFrmPrnMenber> form;
};

TEST_F(PrnMenberTest, ReceptionWithoutAttendeesIsRefused)
{
    set(12);
    // The only dialog raised is the warning; no question comes before it.
    EXPECT_EQ(scripted().all(), QStringList{asked("warning", QStringLiteral("出席者が登録されていません。"))});
    // The form stays in the header state with focus back on the number box, so the user can type
    // another number.
    EXPECT_TRUE(form->isHeaderState());
    EXPECT_EQ(QApplication::focusWidget(), control<TNumberEdit>(form.get(), "nedtKanriNo"));
}

TEST_F(PrnMenberTest, ListsUnseatedFirstThenBySeatWithoutHonorifics)
{
    ReceptionBuilder(12)
        .tableName(1, 1, QStringLiteral("松"))
        .guest(attendee(1, 1, 1, 1, 1, QStringLiteral("右の人")))
        .guest(attendee(2, 1, 1, 0, 2, QStringLiteral("左の二番"), QStringLiteral("上司")))
        .guest(attendee(3, 0, 0, 0, 0, QStringLiteral("未着席")))
        .guest(attendee(4, 1, 1, 0, 1, QStringLiteral("左の一番")))
        .guest(attendee(5, 2, 1, 0, 1, QStringLiteral("名無し卓")))
        // Imported rows carry no seat at all and count as unseated.
        .guest(QStringLiteral("取込"))
        .write(false);
    set(12);
    ASSERT_FALSE(form->isHeaderState());
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(form.get(), "bbtnExecute")); // Enter prints next

    int pages = -1;
    QList<PrevOp> page;
    QString caption;
    // The preview hook receives the finished document. The test copies the page count, the first
    // page and the caption while the document is still alive.
    scripted().onPreview = [&](TplPrev &doc, TplSetPrinter *, const QString &c) {
        pages = doc.pageCount();
        page = doc.page(0);
        caption = c;
    };
    // The queued yes answers the print question; without it the preview would not be built.
    scripted().answers = {true};
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnExecute"), Qt::LeftButton);

    EXPECT_EQ(scripted().texts(QStringLiteral("question")),
              QStringList{QStringLiteral("印刷します。\r\nよろしいですか？")});
    EXPECT_EQ(caption, QStringLiteral("出席者一覧表"));
    ASSERT_EQ(pages, 1);
    EXPECT_EQ(headerTexts(page), (QStringList{QStringLiteral("[12] 田中家・高橋家"), QStringLiteral("テーブル"),
                                              QStringLiteral("段"), QStringLiteral("列"), QStringLiteral("名　前"),
                                              QStringLiteral("肩書き1"), QStringLiteral("肩書き2")}));
    const QList<Line> lines = linesOf(page);
    ASSERT_EQ(lines.size(), 6);
    // The two unseated rows come first, in the database's order.
    QStringList unseatedNames{lines[0].cells.value(1), lines[1].cells.value(1)};
    unseatedNames.sort();
    EXPECT_EQ(unseatedNames, (QStringList{QStringLiteral("650=取込"), QStringLiteral("650=未着席")}));
    // An unseated row prints a table label at 150 and leaves out the tier, column and side cells,
    // which is why it has four cells instead of seven.
    EXPECT_EQ(lines[0].cells.value(0), QStringLiteral("150=未割"));
    EXPECT_EQ(lines[0].cells.size(), 4); // no tier, column or side
    // Seated rows follow tier, column, side (left before right), then sort number. On table 1/1's
    // left side, guest 4 (sort 1) comes before guest 2 (sort 2), then guest 1 on the right, then
    // the guest at table 2/1. A title of " " is printed as is.
    EXPECT_EQ(lines[2].cells, (QStringList{QStringLiteral("150=松"), QStringLiteral("350=1"), QStringLiteral("450=1"),
                                           QStringLiteral("550=左"), QStringLiteral("650=左の一番"),
                                           QStringLiteral("1150= "), QStringLiteral("1550=二行目")}));
    EXPECT_EQ(lines[3].cells.value(4), QStringLiteral("650=左の二番"));
    EXPECT_EQ(lines[3].cells.value(5), QStringLiteral("1150=上司"));
    EXPECT_EQ(lines[4].cells.value(3), QStringLiteral("550=右"));
    // Table 2/1 has no stored name, so its table cell is empty ("150=").
    EXPECT_EQ(lines[5].cells.mid(0, 5),
              (QStringList{QStringLiteral("150="), QStringLiteral("350=2"), QStringLiteral("450=1"),
                           QStringLiteral("550=左"), QStringLiteral("650=名無し卓")}));
    EXPECT_EQ(lines[0].top, 255);
    // Lines start at 255 and step by 45, so the sixth line's top is 255 + 5 × 45 = 480.
    EXPECT_EQ(lines[5].top, 255 + 5 * 45);
    for (const PrevOp &op : page)
        EXPECT_FALSE(op.text.contains(QStringLiteral("様"))) << op.op.toStdString();

    // Back to the header after the preview.
    EXPECT_TRUE(form->isHeaderState());
    EXPECT_EQ(QApplication::focusWidget(), control<TNumberEdit>(form.get(), "nedtKanriNo"));
}

TEST_F(PrnMenberTest, FiftySevenLinesFillAnA4Page)
{
    // The last line that fits on a page has its top at 255 + 56 × 45 = 2775, so 57 lines fill one
    // page and a 58th starts a second.
    for (int count : {57, 58}) {
        SCOPED_TRACE(count);
        // Each pass first clears the previous pass's attendees, so the count is exactly 57 or 58.
        rec::deleteAttendeeRows(12);
        ReceptionBuilder guests(12);
        for (int i = 1; i <= count; ++i)
            guests.guest(attendee(i, 1, 1, 0, i, QStringLiteral("出席者%1").arg(i)));
        guests.write(false);
        set(12);
        QList<QList<PrevOp>> pages;
        scripted().onPreview = [&](TplPrev &doc, TplSetPrinter *, const QString &) {
            for (int p = 0; p < doc.pageCount(); ++p)
                pages.append(doc.page(p));
        };
        scripted().answers = {true};
        QTest::mouseClick(control<QPushButton>(form.get(), "bbtnExecute"), Qt::LeftButton);
        ASSERT_EQ(pages.size(), count == 57 ? 1 : 2);
        const QList<Line> first = linesOf(pages[0]);
        ASSERT_EQ(first.size(), 57);
        EXPECT_EQ(first.last().top, 2775);
        if (count == 58) {
            // A second page redraws the same title and headings, and its first line starts at the
            // top again (255).
            EXPECT_EQ(headerTexts(pages[1]), headerTexts(pages[0])); // title and headings repeat
            const QList<Line> second = linesOf(pages[1]);
            ASSERT_EQ(second.size(), 1);
            EXPECT_EQ(second[0].top, 255);
            EXPECT_EQ(second[0].cells.value(4), QStringLiteral("650=出席者58"));
        }
    }
}

TEST(PrnMenberRules, PageBreakHonoursPrintableAreaAndPaperEdge)
{
    // A4 at 600 dpi, printable to the edge: paper 2970, so lines end by 2820.
    DeviceValues dv{600, 600, 4961, 7016, 4961, 7016, 0, 7016, 0, 4961};
    // Top 2775 plus one line of 45 reaches 2820, the limit in the comment above, so it still fits;
    // 2776 would overrun by one.
    EXPECT_FALSE(TFrmPrnMenber::needsNewPage(2775, dv));
    EXPECT_TRUE(TFrmPrnMenber::needsNewPage(2776, dv));
    dv[7] = 6000; // printable area ends at 254.0 mm
    // With the printable area ending at 2540, the boundary moves to 2540 - 45 = 2495: a line at
    // 2495 ends exactly at 2540, and one at 2496 does not fit.
    EXPECT_FALSE(TFrmPrnMenber::needsNewPage(2540 - 45, dv));
    EXPECT_TRUE(TFrmPrnMenber::needsNewPage(2540 - 44, dv));
}

TEST_F(PrnMenberTest, NoToThePrintQuestionShowsNothing)
{
    addAttendee(1, 0, 0, 0, 0, QStringLiteral("一人"));
    set(12);
    bool previewed = false;
    scripted().onPreview = [&](TplPrev &, TplSetPrinter *, const QString &) {
        previewed = true;
    };
    scripted().answers = {false};
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnExecute"), Qt::LeftButton);
    // No to the question builds no preview and keeps the detail state, so the user can still
    // print.
    EXPECT_FALSE(previewed);
    EXPECT_FALSE(form->isHeaderState());
}

TEST_F(PrnMenberTest, CloseQuestionDependsOnTheState)
{
    addAttendee(1, 0, 0, 0, 0, QStringLiteral("一人"));
    // The header state holds nothing to lose: 閉じる closes at once.
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnEnd"), Qt::LeftButton);
    // In the header state the end button closes without asking and without queuing any answer.
    EXPECT_FALSE(form->isVisible());
    form->show();
    set(12);
    scripted().answers = {false};
    // In the detail state the end button asks first. The queued no keeps the form open, with its
    // window and status titles unchanged.
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnEnd"), Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("question")),
              (QStringList{QStringLiteral("印刷されていません。\r\n終了しますか？")}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("出席者一覧表"));
    EXPECT_EQ(form->statusTitle(), QStringLiteral("出席者一覧"));
    EXPECT_EQ(control<QWidget>(form.get(), "pnlSeki")->objectName(), QStringLiteral("pnlSeki"));
}
