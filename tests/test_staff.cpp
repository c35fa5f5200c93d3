// The staff list from a reception held in memory: the counts per table, the
// CSV, the printed pages, and the staff copy of the chart with its marks.
#include "chart/DrawChart.h"
#include "chart/StaffList.h"
#include "chart/StaffMarks.h"
#include "import/CsvExport.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/StaffCounts.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// Fills one guest's attributes, matched to a guest by kjnNo. Allergy, chair and carfare default to
// empty and 0, so most rows pass only the first four values. The expectations below read meal and
// age as indexes 0 to 3 into the four-slot counts, chair 1 as a wheelchair and chair 2 as a baby
// chair.
rec::GuestAttributes guestAttr(int no, const QString &gift, int meal, int age, const QString &allergy = {},
                               int chair = 0, int carfare = 0)
{
    rec::GuestAttributes g;
    g.kjnNo = no;
    g.gift = gift;
    g.meal = meal;
    g.age = age;
    g.allergy = allergy;
    g.chair = chair;
    g.carfare = carfare;
    return g;
}

// Tiers {2, 1}; 松 at 1-1, no name at 1-2, 梅 at 2-1, one guest not seated.
// Guests are stored out of seat order on purpose.
rec::ReceptionSnapshot smallReception()
{
    // This is reception number 3, which the printed header shows as "[3]". The kjnNo values in
    // attrs follow the order the guests are added: 1 is 田中 一郎 at 2-1; 2 鈴木 花子, 3 佐藤 健 and 6 小林 愛
    // are at 1-1; 4 山本 陽 is at 1-2; 5 未着 太郎 has no seat.
    ReceptionBuilder b(3);
    b.named(QStringLiteral("田中家・鈴木家"))
        .tiers({2, 1})
        .tableName(1, 1, QStringLiteral(" 松 "))
        .tableName(2, 1, QStringLiteral("梅"))
        .guest(QStringLiteral("田中 一郎"), 2, 1, 0, 1)
        .guest(QStringLiteral("鈴木 花子"), 1, 1, 1, 2)
        .guest(QStringLiteral("佐藤 健"), 1, 1, 0, 1)
        .guest(QStringLiteral("山本 陽"), 1, 2, 0, 1)
        .guest(QStringLiteral("未着 太郎"))
        .guest(QStringLiteral("小林 愛"), 1, 1, 0, 2);
    // Padded values such as " B " and " 卵 " come out trimmed in the counts, so B is counted twice
    // at 松. Guest 4's empty gift is left out of the gift counts, and its meal 3 and age 3 land in
    // the fourth slot of each array.
    const QList<rec::GuestAttributes> attrs = {
        guestAttr(1, QStringLiteral("A"), 0, 0, {}, 0, 10000),
        guestAttr(2, QStringLiteral("B"), 0, 0, QStringLiteral("えび")),
        guestAttr(3, QStringLiteral("A"), 1, 1),
        guestAttr(4, QString(), 3, 3, {}, 2),
        guestAttr(5, QStringLiteral("A"), 0, 0, {}, 1, 5000),
        guestAttr(6, QStringLiteral(" B "), 2, 2, QStringLiteral(" 卵 ")),
    };
    // The attributes go last, after the seating data taken from the builder; the second
    // StaffCounts test passes an empty list there.
    return {b.reception, b.attendees, b.names, b.positions, b.head, attrs};
}

// Every export is expected to start with the three-byte UTF-8 byte order mark. The text is decoded
// from byte 3 on, so a missing mark fails the check but the rest is still compared.
QString csvText(const QByteArray &bytes)
{
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    return QString::fromUtf8(bytes.mid(3));
}

// StaffListRun feeds these values to both the page frame and the drawing, so the list is laid out
// on a full A4 portrait sheet at 1200.
DeviceValues pdfPrinterA4() { return fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Portrait, 1200); }

} // namespace

// Rows come in seat order (1-1, 1-2, 2-1), then one 未割 row for the guest with no seat; the totals
// sit apart in r.totals. Worked for 松: guests 2, 3 and 6 have gifts B, A and " B ", giving A 1 and
// B 2, and meals 0, 1 and 2, giving {1, 1, 1, 0}.
TEST(StaffCounts, PerTableInSeatOrderThenTheGuestsNotSeated)
{
    const staff::Report r = staff::count(smallReception());
    const struct
    {
        const char *label;
        int guests;
        QMap<QString, int> gifts;
        std::array<int, 4> meals, ages;
        int wheelchairs, babyChairs, carfare;
        QStringList allergies;
    } expected[] = {
        {"松", 3, {{"A", 1}, {"B", 2}}, {1, 1, 1, 0}, {1, 1, 1, 0}, 0, 0, 0, {"小林 愛:卵", "鈴木 花子:えび"}},
        {"1段2列", 1, {}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0, 1, 0, {}},
        {"梅", 1, {{"A", 1}}, {1, 0, 0, 0}, {1, 0, 0, 0}, 0, 0, 10000, {}},
        {"未割", 1, {{"A", 1}}, {1, 0, 0, 0}, {1, 0, 0, 0}, 1, 0, 5000, {}},
        {"合計", 6, {{"A", 3}, {"B", 2}}, {3, 1, 1, 1}, {3, 1, 1, 1}, 1, 1, 15000, {"小林 愛:卵", "鈴木 花子:えび"}},
    };
    // r.tables already holds the 未割 entry, so four tables plus the totals make the five expected
    // rows.
    ASSERT_EQ(r.tables.size() + 1, qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto &e = expected[i];
        SCOPED_TRACE(e.label);
        const bool total = i == std::size(expected) - 1;
        // The last expected row is checked against r.totals and has no table label to compare.
        const staff::Counts &c = total ? r.totals : r.tables[qsizetype(i)].counts;
        if (!total) {
            // tableLabel trims the stored " 松 " to 松. When a table has no name it falls back to
            // the tier and column, as in 1段2列, and it gives 未割 for the unseated group.
            EXPECT_EQ(staff::tableLabel(r.tables[qsizetype(i)]), QString::fromUtf8(e.label));
        }
        EXPECT_EQ(c.guests, e.guests);
        EXPECT_EQ(c.gifts, e.gifts);
        EXPECT_EQ(c.meals, e.meals);
        EXPECT_EQ(c.ages, e.ages);
        EXPECT_EQ(c.wheelchairs, e.wheelchairs);
        EXPECT_EQ(c.babyChairs, e.babyChairs);
        EXPECT_EQ(c.carfare, e.carfare);
        // Only guests with a non-blank allergy appear, as name:allergy. 小林 愛 comes before 鈴木 花子
        // although 鈴木 is stored first, so the order does not follow the snapshot's order.
        QStringList allergies;
        for (const staff::AllergyNote &n : c.allergies)
            allergies << n.name + QLatin1Char(':') + n.allergy;
        EXPECT_EQ(allergies, e.allergies);
    }
    // These are the distinct gift texts after trimming, in order, with guest 4's empty gift left
    // out; they become the 引出物A and 引出物B columns of the CSV.
    EXPECT_EQ(r.giftPatterns, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // The travel money in seat order, with where the guest sits.
    QStringList carfare;
    // Only guests with a non-zero carfare get a line, and the unseated guest's table reads 未割.
    for (const staff::CarfareLine &l : r.carfare)
        carfare << QStringLiteral("%1|%2|%3").arg(l.name, l.table).arg(l.amount);
    EXPECT_EQ(carfare, (QStringList{QStringLiteral("田中 一郎|梅|10000"), QStringLiteral("未着 太郎|未割|5000")}));
}

// With no attributes at all, every guest falls into slot 0 of both meals and ages, no gift pattern
// is found and no carfare line is made.
TEST(StaffCounts, GuestsWithoutAttributesCountAsAdultsWithTheUsualMeal)
{
    ReceptionBuilder b(1);
    b.guest(QStringLiteral("一"), 1, 1, 0, 1).guest(QStringLiteral("二"), 1, 1, 1, 1);
    // The empty list in the last place is the attributes; both guests sit at table 1-1.
    const staff::Report r = staff::count({b.reception, b.attendees, b.names, b.positions, b.head, {}});
    ASSERT_EQ(r.tables.size(), 1);
    EXPECT_EQ(r.tables[0].counts.meals, (std::array<int, 4>{2, 0, 0, 0}));
    EXPECT_EQ(r.tables[0].counts.ages, (std::array<int, 4>{2, 0, 0, 0}));
    EXPECT_TRUE(r.giftPatterns.isEmpty());
    EXPECT_TRUE(r.carfare.isEmpty());
}

// The CSV has one gift column per gift pattern and one column per meal slot, but age columns only
// from slot 1 on: 松's ages {1, 1, 1, 0} print as 小学生 1, 幼児 1, 乳児 0. The unseated and totals rows
// leave tier and column empty. The allergy count comes before the names, which are joined with 、.
TEST(StaffCsv, HeaderThenOneLinePerTableThenTheTotals)
{
    const QString text = csvText(csv::exportStaffList(staff::count(smallReception())));
    // Every line ends in CRLF, the last one too, so the split ends with an empty string.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("段,列,テーブル名,人数,引出物A,引出物B,通常,お子様,幼児食,不要,アレルギー,"
                                          "アレルギー内容,小学生,幼児,乳児,車椅子,ベビーチェア,お車代"),
                           QStringLiteral("1,1,松,3,1,2,1,1,1,0,2,小林 愛（卵）、鈴木 花子（えび）,1,1,0,0,0,0"),
                           QStringLiteral("1,2,,1,0,0,0,0,0,1,0,,0,0,1,0,1,0"),
                           QStringLiteral("2,1,梅,1,1,0,1,0,0,0,0,,0,0,0,0,0,10000"),
                           QStringLiteral(",,未割,1,1,0,1,0,0,0,0,,0,0,0,1,0,5000"),
                           QStringLiteral(",,合計,6,3,2,3,1,1,1,2,小林 愛（卵）、鈴木 花子（えび）,1,1,1,1,1,15000"),
                           QString()}));
}

// A field holding a comma or a double quote is wrapped in quotes, with each inner quote doubled:
// 松,竹"梅" becomes "松,竹""梅""". tableNames[0] is the 松 name, set first, and attributes[1] is guest 2,
// 鈴木 花子.
TEST(StaffCsv, TextsWithCommasAndQuotesAreQuoted)
{
    rec::ReceptionSnapshot s = smallReception();
    s.tableNames[0].tblNm = QStringLiteral("松,竹\"梅\"");
    s.attributes[1].allergy = QStringLiteral("えび,かに");
    const QStringList lines = csvText(csv::exportStaffList(staff::count(s))).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,1,\"松,竹\"\"梅\"\"\",3,")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",\"小林 愛（卵）、鈴木 花子（えび,かに）\",")));
}

// Draws the staff list into a preview recording. texts() returns a page's Text and TextInRect ops
// in drawing order, which the page tests compare line by line.
class StaffListRun : public KivoraTest
{
protected:
    attendeelist::Result draw(const rec::ReceptionSnapshot &s)
    {
        // The frame is computed from the same A4 values that are passed to the drawing, so layout
        // and frame agree.
        doc.setPageFrame(computePageFrame(pdfPrinterA4()));
        return stafflist::draw(s, doc, pdfPrinterA4());
    }
    QStringList texts(int page) const
    {
        QStringList out;
        for (const PrevOp &op : doc.page(page))
            if (op.kind == PrevOp::Kind::Text || op.kind == PrevOp::Kind::TextInRect)
                out << op.text;
        return out;
    }
    TplPrev doc;
};

// A category line appears only when its count is non-zero, so 1段2列 has no gift line and 梅 has no
// child line; age slot 0 is not listed under お子様. Tables list each allergy by name, while the
// totals give only the count, 2名. The carfare part gives name, table and amount with a thousands
// comma, then a 合計 line with the number of guests and the sum, 15,000円.
TEST_F(StaffListRun, OnePageListsEveryTableTheTotalsAndTheTravelMoney)
{
    ASSERT_TRUE(draw(smallReception()).ok());
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(texts(0), (QStringList{
                            QStringLiteral("[3] 田中家・鈴木家　スタッフ用一覧"),
                            QStringLiteral("1段1列　松　3名"),
                            QStringLiteral("引出物"),
                            QStringLiteral("A 1、B 2"),
                            QStringLiteral("料理"),
                            QStringLiteral("通常 1、お子様 1、幼児食 1"),
                            QStringLiteral("お子様"),
                            QStringLiteral("小学生 1、幼児 1"),
                            QStringLiteral("アレルギー"),
                            QStringLiteral("小林 愛　卵"),
                            QStringLiteral("アレルギー"),
                            QStringLiteral("鈴木 花子　えび"),
                            QStringLiteral("1段2列　1名"),
                            QStringLiteral("料理"),
                            QStringLiteral("不要 1"),
                            QStringLiteral("お子様"),
                            QStringLiteral("乳児 1"),
                            QStringLiteral("椅子"),
                            QStringLiteral("ベビーチェア 1"),
                            QStringLiteral("2段1列　梅　1名"),
                            QStringLiteral("引出物"),
                            QStringLiteral("A 1"),
                            QStringLiteral("料理"),
                            QStringLiteral("通常 1"),
                            QStringLiteral("未割　1名"),
                            QStringLiteral("引出物"),
                            QStringLiteral("A 1"),
                            QStringLiteral("料理"),
                            QStringLiteral("通常 1"),
                            QStringLiteral("椅子"),
                            QStringLiteral("車椅子 1"),
                            QStringLiteral("合計　6名"),
                            QStringLiteral("引出物"),
                            QStringLiteral("A 3、B 2"),
                            QStringLiteral("料理"),
                            QStringLiteral("通常 3、お子様 1、幼児食 1、不要 1"),
                            QStringLiteral("お子様"),
                            QStringLiteral("小学生 1、幼児 1、乳児 1"),
                            QStringLiteral("椅子"),
                            QStringLiteral("車椅子 1、ベビーチェア 1"),
                            QStringLiteral("アレルギー"),
                            QStringLiteral("2名"),
                            QStringLiteral("お車代"),
                            QStringLiteral("田中 一郎"),
                            QStringLiteral("梅"),
                            QStringLiteral("10,000円"),
                            QStringLiteral("未着 太郎"),
                            QStringLiteral("未割"),
                            QStringLiteral("5,000円"),
                            QStringLiteral("合計"),
                            QStringLiteral("2名"),
                            QStringLiteral("15,000円"),
                        }));
}

// A block moves to the next page whole when it does not fit on what is left;
// every page starts with the header line and then a heading.
TEST_F(StaffListRun, BlocksAreNotSplitAcrossPages)
{
    // Twenty-five tables of four guests each, every guest with the allergy 小麦, so each block
    // carries four allergy lines and the list cannot fit on one page.
    ReceptionBuilder b(9);
    b.named(QStringLiteral("大宴会")).tiers({5, 5, 5, 5, 5});
    QList<rec::GuestAttributes> attrs;
    for (int t = 1; t <= 5; ++t)
        for (int c = 1; c <= 5; ++c)
            for (int k = 1; k <= 4; ++k) {
                b.guest(QStringLiteral("客%1-%2-%3").arg(t).arg(c).arg(k), t, c, k % 2, k);
                // kjnNo is the guest count just after adding, which ties each attribute to the
                // guest just added.
                attrs << guestAttr(int(b.attendees.size()), QStringLiteral("A"), k % 4, 0, QStringLiteral("小麦"));
            }
    ASSERT_TRUE(draw({b.reception, b.attendees, b.names, b.positions, b.head, attrs}).ok());
    ASSERT_GT(doc.pageCount(), 1);
    int headings = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const QStringList t = texts(p);
        ASSERT_GT(t.size(), 2);
        EXPECT_EQ(t[0], QStringLiteral("[9] 大宴会　スタッフ用一覧"));
        // Right after the header comes a block heading ending in 名, which shows that a page never
        // opens in the middle of a block.
        EXPECT_TRUE(t[1].endsWith(QStringLiteral("名"))) << t[1].toStdString(); // a heading
        for (const PrevOp &op : doc.page(p)) {
            // Bold text is counted as a heading, so the total of 26 holds only if nothing but
            // headings is drawn bold.
            if (op.font.bold())
                ++headings;
            // No op may reach into the band of BottomGap units above 2970, the sheet bottom in the
            // ops' own units.
            EXPECT_LE(op.box.bottom, 2970 - attendeelist::BottomGap);
        }
    }
    // There is no 未割 block here, since every guest has a seat.
    EXPECT_EQ(headings, 25 + 1); // every table and the totals, each once
}

// With nothing to list, the draw reports NoAttendees with its message and adds no page.
TEST_F(StaffListRun, RefusesAReceptionWithoutGuests)
{
    ReceptionBuilder b(1);
    const attendeelist::Result r = draw({b.reception, {}, {}, {}, {}, {}});
    EXPECT_EQ(r.status, attendeelist::Status::NoAttendees);
    EXPECT_EQ(r.message, attendeelist::msg::noAttendees());
    EXPECT_EQ(doc.pageCount(), 0);
}

// Marks are written in a fixed order: the trimmed gift, the meal mark, ▲ for a non-blank allergy,
// then the chair mark, as in B子▲ベ. Meal 3 gives × even with age 0, and an allergy made only of
// spaces gives no ▲.
TEST(StaffMarks, OneGuestsMarks)
{
    const struct
    {
        rec::GuestAttributes g;
        const char *marks;
    } cases[] = {
        {guestAttr(1, {}, 0, 0), ""},
        {guestAttr(1, QStringLiteral(" A "), 0, 0), "A"},
        {guestAttr(1, {}, 1, 1), "子"},
        {guestAttr(1, {}, 2, 2), "幼"},
        {guestAttr(1, {}, 3, 0), "×"},
        {guestAttr(1, QStringLiteral("B"), 1, 1, QStringLiteral("卵"), 2), "B子▲ベ"},
        {guestAttr(1, {}, 0, 0, QStringLiteral("  "), 1), "車"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(staffmarks::of(c.g), QString::fromUtf8(c.marks));
}

// The staff copy on the chart run's fixed frame (A4 landscape, 600 dpi).
class StaffChart : public KivoraTest
{
protected:
    // Every chart in this fixture uses these fixed values unless a test sets others, as the legend
    // test does for each case.
    void SetUp() override
    {
        KivoraTest::SetUp();
        printer.setDeviceValuesOverride(DeviceValues{600, 600, 7016, 4961, 6816, 4761, 100, 4861, 100, 6916});
    }
    // Each call replaces doc, so withText() always looks at the latest drawing. The JSON file is
    // rewritten at the same path and its bytes are returned, or an empty array if it cannot be
    // read.
    QByteArray recording(const rec::ReceptionSnapshot &s, bool staffCopy)
    {
        ChartExtras x;
        x.staff = staffCopy;
        doc = std::make_unique<TplPrev>();
        EXPECT_TRUE(DrawChart(s, x, *doc, printer).ok());
        const QString path = dir.filePath(QStringLiteral("c.json"));
        EXPECT_TRUE(doc->saveJson(path));
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns the first op on page 0 whose text matches exactly, or nullptr.
    const PrevOp *withText(const QString &text) const
    {
        for (const PrevOp &op : doc->page(0))
            if (op.text == text)
                return &op;
        return nullptr;
    }
    // Gives positions to tables 1-1, 1-2 and 2-1 so that the chart draws every seated guest of
    // smallReception.
    static rec::ReceptionSnapshot twoTables()
    {
        rec::ReceptionSnapshot s = smallReception();
        s.positions = {{1, 1, 4}, {1, 2, 12}, {2, 1, 9}};
        return s;
    }
    QTemporaryDir dir;
    TplSetPrinter printer;
    std::unique_ptr<TplPrev> doc;
};

// Without the staff flag, the recording must be byte for byte the same with or without attributes,
// and must carry no legend; withText() looks at the second run, the bare one.
TEST_F(StaffChart, TheCouplesCopyIgnoresTheAttributes)
{
    rec::ReceptionSnapshot bare = twoTables();
    bare.attributes.clear();
    EXPECT_EQ(recording(twoTables(), false), recording(bare, false));
    EXPECT_EQ(withText(staffmarks::legend()), nullptr);
}

TEST_F(StaffChart, MarksFollowTheHonorificInsideTheNameBlockAndTheLegendSitsBottomLeft)
{
    rec::ReceptionSnapshot s = twoTables();
    // A blank honorific draws no 様 for 山本 陽, so that case expects the marks right after the name.
    for (rec::Attendee &a : s.attendees)
        if (a.name == QStringLiteral("山本 陽"))
            a.keisho = QStringLiteral(" "); // none: the marks follow the name
    recording(s, true);
    // The marks come from smallReception's attributes; 田中 一郎 shows only A, because carfare has no
    // mark.
    const struct
    {
        const char *name;
        const char *marks;
        bool honorific;
    } cases[] = {{"佐藤 健", "A子", true},
                 {"小林 愛", "B幼▲", true},
                 {"鈴木 花子", "B▲", true},
                 {"山本 陽", "×ベ", false},
                 {"田中 一郎", "A", true}};
    const QList<PrevOp> &page = doc->page(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PrevOp *name = withText(QString::fromUtf8(c.name));
        const PrevOp *marks = withText(QString::fromUtf8(c.marks));
        ASSERT_TRUE(name && marks);
        EXPECT_EQ(marks->arg("Top"), name->arg("Top"));
        // The marks sit on the name's Top line, in a font height that staffmarks::height derives
        // from the name's.
        EXPECT_EQ(marks->font.height, staffmarks::height(name->font.height));
        // Just after the guest's own honorific (or name), and within the name's own block.
        const auto sama = std::find_if(page.cbegin(), page.cend(), [&](const PrevOp &op) {
            // The guest's own 様 is the one on the name's Top line whose X lies strictly between
            // the name block's Left and Right.
            return op.text == QStringLiteral("様") && op.arg("Y") == name->arg("Top") && op.arg("X") > name->arg("Left")
                   && op.arg("X") < name->arg("Right");
        });
        ASSERT_EQ(sama != page.cend(), c.honorific);
        // sama is dereferenced only when an honorific was found, which the assertion above has
        // checked.
        const double after = c.honorific ? sama->box.right : name->box.right;
        EXPECT_GE(marks->box.left, after);
        // The marks start at most two Gaps after the honorific or name, and they end within the
        // name block's Right.
        EXPECT_LE(marks->box.left, after + 2 * staffmarks::Gap);
        EXPECT_LE(marks->box.right, name->arg("Right"));
    }
    const PrevOp *legend = withText(staffmarks::legend());
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->op, QStringLiteral("TextLeftBottom"));
    // The expected X converts 100 device units at 600 by 254: 100 * 254 / 600 is 42 in integer
    // division, plus LegendInset.
    EXPECT_EQ(legend->arg("X"), 100 * 254 / 600 + staffmarks::LegendInset);
    EXPECT_EQ(legend->font.height, staffmarks::LegendHeight);
}

// Compares one name's Left between the couple's copy and the staff copy of the same chart.
TEST_F(StaffChart, NamesMakeRoomForTheMarks)
{
    recording(twoTables(), false);
    const int plainLeft = withText(QStringLiteral("佐藤 健"))->arg("Left");
    recording(twoTables(), true);
    const PrevOp *name = withText(QStringLiteral("佐藤 健"));
    ASSERT_NE(name, nullptr);
    EXPECT_LT(name->arg("Left"), plainLeft); // a left-side block grows away from its table
}

// The legend never runs into the end text in the opposite corner: on a narrow
// paper it goes up a line.
TEST_F(StaffChart, TheLegendKeepsClearOfTheEndText)
{
    // portrait is landscape with entries 2 and 3, 4 and 5, and 7 and 9 swapped.
    const DeviceValues portrait{600, 600, 4961, 7016, 4761, 6816, 100, 6916, 100, 4861};
    const DeviceValues landscape{600, 600, 7016, 4961, 6816, 4761, 100, 4861, 100, 6916};
    const struct
    {
        const char *name;
        DeviceValues dv;
        const char *endStr;
        bool lifted;
    } cases[] = {
        {"wide paper", landscape, "本日はご多用の中ご臨席を賜り誠にありがとうございます", false},
        {"narrow paper, short end text", portrait, "ありがとうございました", false},
        {"narrow paper, long end text", portrait,
         "本日はご多用の中ご臨席を賜り誠にありがとうございます　今後とも末永くよろしくお願い申し上げます", true},
        {"narrow paper, no end text", portrait, " ", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        printer.setDeviceValuesOverride(c.dv);
        rec::ReceptionSnapshot s = twoTables();
        s.reception.print.endStr = QString::fromUtf8(c.endStr);
        recording(s, true);
        const PrevOp *legend = withText(staffmarks::legend());
        ASSERT_NE(legend, nullptr);
        // This is the line a legend goes above when it is lifted. For portrait, 7016 * 254 / 600
        // is 2970 and (7016 - 6916) * 254 / 600 is 42, giving 2928 minus LegendInset; for
        // landscape the same steps give 2100 - 42 - LegendInset.
        const int bottom = c.dv[3] * 254 / 600 - (c.dv[3] - c.dv[7]) * 254 / 600 - staffmarks::LegendInset;
        // A Y above that line means the legend went up a line.
        EXPECT_EQ(legend->arg("Y") < bottom, c.lifted);
        // Only a non-blank end text is checked, so the single-space case skips this: the legend
        // must end to the left of the end text or above it.
        if (const PrevOp *end = withText(s.reception.print.endStr); end && end->text.trimmed() != QString()) {
            const bool apart = legend->box.right < end->box.left || legend->box.bottom < end->box.top;
            EXPECT_TRUE(apart);
        }
    }
}
