// The staff list through kivora-tool report and through its form, and the
// print shop's CSV of the attendee list form against kivora-tool export.
#include "forms/FrmPrnMenberU.h"
#include "forms/FrmStaffListU.h"
#include "import/CsvExport.h"
#include "store/Snapshot.h"
#include "store/StaffCounts.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Returns the whole file as bytes, or an empty array when the file cannot be opened, so two
// missing files compare equal.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets only gift, meal, allergy and carfare; age and chair keep the defaults of GuestAttributes.
rec::GuestAttributes attrs(int no, const QString &gift, int meal, const QString &allergy, int carfare)
{
    rec::GuestAttributes g;
    g.kjnNo = no;
    g.gift = gift;
    g.meal = meal;
    g.allergy = allergy;
    g.carfare = carfare;
    return g;
}

class StaffTool : public KivoraTest
{
protected:
    // Reception 4 has one tier of two tables: 佐藤 健 at 1-1 (松), 鈴木 花子 at 1-2, and 未着 太郎 with no
    // seat. As the totals and carfare checks show, kjnNo 1 is 佐藤 健 and 3 is 未着 太郎. Reception 5 has
    // no guests.
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        ReceptionBuilder(4)
            .named(QStringLiteral("田中家・鈴木家"))
            .tiers({2})
            .tableName(1, 1, QStringLiteral("松"))
            .guest(QStringLiteral("佐藤 健"), 1, 1, 0, 1)
            .guest(QStringLiteral("鈴木 花子"), 1, 2, 1, 1)
            .guest(QStringLiteral("未着 太郎"))
            .write();
        rec::saveAttributes(4, {attrs(1, QStringLiteral("A"), 1, QStringLiteral("えび"), 0),
                                attrs(3, QStringLiteral("B"), 0, QString(), 10000)});
        ReceptionBuilder(5).named(QStringLiteral("誰もいない")).write();
    }
    QString path(const QString &name) const { return home->filePath(name); }
    // --data-folder goes after the caller's arguments, so every case runs against the fixture's
    // database.
    ToolRun report(const QStringList &args) const
    {
        return tool(QStringList{QStringLiteral("report")} + args
                    + QStringList{QStringLiteral("--data-folder"), dataFolder()});
    }
    // Enters a reception number and presses the set button, as a user would.
    void set(TFrmEditBase &form, int n)
    {
        control<TNumberEdit>(&form, "nedtKanriNo")->setValue(n);
        QTest::mouseClick(control<QPushButton>(&form, "bbtnSet"), Qt::LeftButton);
    }
};

} // namespace

// Bad arguments end with code 2 and the usage line; a well-formed call that fails at run time ends
// with 1 and says why. --ops goes only with a PDF output and must name a .json file, and the
// output kind follows the .csv, .pdf or .png suffix.
TEST_F(StaffTool, ExitCodesAndMessages)
{
    const QString usage = QStringLiteral("使い方: kivora-tool report 管理番号");
    const struct
    {
        const char *name;
        QStringList args;
        int code;
        QString err;
    } cases[] = {
        {"no number", {}, 2, usage},
        {"not a number", {QStringLiteral("x"), QStringLiteral("--out"), path("a.csv")}, 2, usage},
        {"no output", {QStringLiteral("4")}, 2, usage},
        {"unknown kind", {QStringLiteral("4"), QStringLiteral("--out"), path("a.txt")}, 2, usage},
        {"recording of a table",
         {QStringLiteral("4"), QStringLiteral("--out"), path("a.csv"), QStringLiteral("--ops"), path("a.json")},
         2,
         usage},
        {"recording not json",
         {QStringLiteral("4"), QStringLiteral("--out"), path("a.pdf"), QStringLiteral("--ops"), path("a.txt")},
         2,
         usage},
        {"unknown option",
         {QStringLiteral("4"), QStringLiteral("--out"), path("a.csv"), QStringLiteral("--x")},
         2,
         usage},
        {"no such reception", {QStringLiteral("9"), QStringLiteral("--out"), path("a.csv")}, 1, QStringLiteral("9")},
        {"nobody to list",
         {QStringLiteral("5"), QStringLiteral("--out"), path("a.csv")},
         1,
         QStringLiteral("出席者が登録されていません。")},
        {"nobody to print",
         {QStringLiteral("5"), QStringLiteral("--out"), path("a.pdf")},
         1,
         QStringLiteral("出席者が登録されていません。")},
        {"folder missing", {QStringLiteral("4"), QStringLiteral("--out"), path("none/a.csv")}, 1, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = report(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty());
        // No case may leave either output file behind, including runs that fail after their
        // arguments were accepted.
        EXPECT_FALSE(QFile::exists(path("a.csv")));
        EXPECT_FALSE(QFile::exists(path("a.pdf")));
    }
}

// The tool's CSV must match exportStaffList for the same snapshot. The totals line works out as 3
// guests, A 1 and B 1, 通常 2 (鈴木 has no attributes, 未着 has meal 0), お子様 1 from 佐藤's meal 1, and 1
// allergy.
TEST_F(StaffTool, WritesTheTableThePdfAndThePngPages)
{
    ToolRun r = report({QStringLiteral("4"), QStringLiteral("--out"), path("s.csv")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const std::optional<rec::ReceptionSnapshot> s = rec::loadSnapshot(4);
    ASSERT_TRUE(s);
    EXPECT_EQ(contents(path("s.csv")), csv::exportStaffList(staff::count(*s)));
    EXPECT_TRUE(
        QString::fromUtf8(contents(path("s.csv"))).contains(QStringLiteral(",,合計,3,1,1,2,1,0,0,1,佐藤 健（えび）,")));

    r = report({QStringLiteral("4"), QStringLiteral("--out"), path("s.pdf"), QStringLiteral("--ops"), path("s.json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // A PDF output can carry a JSON recording of its drawing through --ops.
    EXPECT_TRUE(contents(path("s.pdf")).startsWith("%PDF"));
    EXPECT_TRUE(QString::fromUtf8(contents(path("s.json"))).contains(QStringLiteral("佐藤 健　えび")));

    r = report({QStringLiteral("4"), QStringLiteral("--out"), path("s.png")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // A PNG output is written per page with -1 added before the suffix, and the written path is
    // printed on standard output.
    EXPECT_TRUE(contents(path("s-1.png")).startsWith("\x89PNG"));
    EXPECT_EQ(r.out.trimmed(), path("s-1.png"));
}

TEST_F(StaffTool, ChartStaffOptionAddsTheLegend)
{
    // Gives reception 4's two tables positions so the chart can draw them.
    ReceptionBuilder(4).position(1, 1, 4).position(1, 2, 12).write(false);
    for (const bool staffCopy : {false, true}) {
        QStringList args{QStringLiteral("chart"),         QStringLiteral("4"), QStringLiteral("--out"), path("c.json"),
                         QStringLiteral("--data-folder"), dataFolder()};
        if (staffCopy)
            args << QStringLiteral("--staff");
        const ToolRun r = tool(args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString json = QString::fromUtf8(contents(path("c.json")));
        // Only the --staff run carries the legend and 佐藤 健's marks A子▲, from gift A, meal 1 and
        // the allergy えび.
        EXPECT_EQ(json.contains(QStringLiteral("記号　英字など：引出物の柄")), staffCopy);
        EXPECT_EQ(json.contains(QStringLiteral("\"A子▲\"")), staffCopy);
    }
}

TEST_F(StaffTool, FormShowsTheTablePrintsAndSavesTheSameCsvAsTheTool)
{
    TFrmStaffList form;
    form.plSetPrinter1.setDeviceValuesOverride(
        fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Portrait, 600));
    form.show();
    set(form, 5);
    // Reception 5 has no guests, so setting it warns and leaves the form in its header state.
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList{QStringLiteral("出席者が登録されていません。")});
    EXPECT_TRUE(form.isHeaderState());

    set(form, 4);
    ASSERT_FALSE(form.isHeaderState());
    const std::optional<rec::ReceptionSnapshot> s = rec::loadSnapshot(4);
    const staff::Report expected = staff::count(*s);
    auto *grid = control<QTableWidget>(&form, "grdStaff");
    // The grid must hold exactly staff::rows of the same report, cell by cell; column 4 is the
    // first gift column.
    ASSERT_EQ(grid->rowCount(), staff::rows(expected).size());
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_EQ(grid->item(r, c)->text(), staff::rows(expected)[r][c]) << r << "," << c;
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), QStringLiteral("引出物A"));
    auto *carfare = control<QTableWidget>(&form, "grdCarfare");
    // One carfare guest gives two rows, and the second row's third cell reads 10000, the only
    // amount.
    ASSERT_EQ(carfare->rowCount(), 2);
    EXPECT_EQ(carfare->item(0, 0)->text(), QStringLiteral("未着 太郎"));
    EXPECT_EQ(carfare->item(1, 2)->text(), QStringLiteral("10000"));

    // 印刷: the preview with the list's pages and its own PDF name.
    QStringList printed;
    // The preview hook records page 0 instead of showing it.
    scripted().onPreview = [&](TplPrev &doc, TplSetPrinter *, const QString &) {
        for (const PrevOp &op : doc.page(0))
            printed << op.text;
    };
    QTest::mouseClick(control<QPushButton>(&form, "bbtnExecute"), Qt::LeftButton);
    EXPECT_TRUE(printed.contains(QStringLiteral("[4] 田中家・鈴木家　スタッフ用一覧")));
    EXPECT_EQ(scripted().previewPdfNames, QStringList{QStringLiteral("田中家・鈴木家_スタッフ用一覧.pdf")});

    // CSV保存: a name without the suffix gets it; the same bytes as the tool's.
    scripted().clear();
    // The scripted file list answers the save dialog. from-form has no suffix, so the CSV lands in
    // from-form.csv.
    scripted().files = {path("from-form")};
    QTest::mouseClick(control<QPushButton>(&form, "bbtnCsv"), Qt::LeftButton);
    ASSERT_EQ(report({QStringLiteral("4"), QStringLiteral("--out"), path("from-tool.csv")}).code, 0);
    EXPECT_EQ(contents(path("from-form.csv")), contents(path("from-tool.csv")));
    // The dialog was opened on a file named after the reception.
    EXPECT_TRUE(scripted().saveStarts.value(0).endsWith(QStringLiteral("/田中家・鈴木家_スタッフ用一覧.csv")));
    EXPECT_EQ(scripted().texts(QStringLiteral("information")),
              QStringList{QStringLiteral("スタッフ用一覧を保存しました。\r\n") + path("from-form.csv")});

    // Cancelled: nothing written, nothing said.
    scripted().clear();
    // After clear() no file is scripted, and the dialog treats that as cancelled.
    QTest::mouseClick(control<QPushButton>(&form, "bbtnCsv"), Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList());
}

TEST_F(StaffTool, AttendeeListWritesThePrintShopCsvAsExportDoes)
{
    TFrmPrnMenber form;
    form.show();
    // The shop button stays hidden until a reception is set.
    EXPECT_FALSE(control<QPushButton>(&form, "bbtnShopCsv")->isVisible());
    set(form, 4);
    ASSERT_FALSE(form.isHeaderState());
    ASSERT_TRUE(control<QPushButton>(&form, "bbtnShopCsv")->isVisible());
    scripted().files = {path("shop.csv")};
    QTest::mouseClick(control<QPushButton>(&form, "bbtnShopCsv"), Qt::LeftButton);
    // The form's bytes must match what kivora-tool export writes for the same reception.
    const ToolRun r = tool({QStringLiteral("export"), QStringLiteral("4"), QStringLiteral("--out"), path("export.csv"),
                            QStringLiteral("--data-folder"), dataFolder()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(contents(path("shop.csv")).isEmpty());
    EXPECT_EQ(contents(path("shop.csv")), contents(path("export.csv")));
    EXPECT_EQ(scripted().texts(QStringLiteral("information")),
              QStringList{QStringLiteral("印刷会社用CSVを保存しました。\r\n") + path("shop.csv")});

    // A file that cannot be written is said, and nothing is left behind.
    scripted().clear();
    // A path inside a folder that does not exist cannot be written: one error message, and no
    // file.
    scripted().files = {path("none/shop.csv")};
    QTest::mouseClick(control<QPushButton>(&form, "bbtnShopCsv"), Qt::LeftButton);
    EXPECT_EQ(scripted().texts(QStringLiteral("error")).size(), 1);
    EXPECT_FALSE(QFile::exists(path("none/shop.csv")));
}
