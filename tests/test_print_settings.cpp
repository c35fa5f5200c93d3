// Printer settings: device values, the settings file, the setup dialog seam.
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/Records.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

namespace {

// Tests for TplSetPrinter and the helpers around it: converting dot counts to millimetres, device
// values that are injected or read from the built-in PDF printer, and the text settings file read
// by LoadSettings and written by SaveSettings. They also cover the printer setup seam, where the
// scripted prompter replaces the dialog, and the naming of the settings file. The fixture creates
// the data folder that settingsPath points into. writeFile puts raw bytes at a path, and
// makeA3Landscape leaves a printer in a state unlike any default. A load that wrongly resets
// paper, orientation or device values therefore shows up.
class PrintSettingsTest : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        // Without this folder, SaveSettings and writeFile would fail on their first open, before
        // any settings logic runs.
        QDir().mkpath(dataFolder());
    }

    QString settingsPath(int n) const { return rec::printerSettingsPath(n, dataFolder()); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A3 landscape on the built-in PDF printer: differs from every default.
    static void makeA3Landscape(TplSetPrinter &p)
    {
        // Test 75 expects availablePrinters to list the PDF printer, so A3 can be chosen whatever
        // printers the machine has.
        p.setPrinterName(TplSetPrinter::PdfPrinterName);
        ASSERT_TRUE(p.setPaperName(QStringLiteral("A3")));
        p.SetLandscape(true);
    }
};

} // namespace

// Each row gives dots and dpi and the expected result, rounded half up. For example, 7016 dots at
// 600 dpi is 7016 × 25.4 / 600 = 297.01, plus 0.5, truncated to 297. 9921 at 1200 is 209.99, which
// rounds up to 210. A dpi of 0 yields 0 instead of a division by zero.
TEST(PaperSizeTest, MillimetresFromDots)
{
    const struct
    {
        int dots, dpi, mm;
    } cases[] = {
        {7016, 600, 297},   {4960, 600, 210}, {9921, 1200, 210},
        {14031, 1200, 297}, {59, 600, 2}, // 2.497 + 0.5 truncates to 2
        {60, 600, 3},                     // 2.54 + 0.5 = 3.04
        {100, 0, 0},
    };
    // The message carries dots and dpi, so a failing row can be identified.
    for (const auto &c : cases)
        EXPECT_EQ(paperSizeMm(c.dots, c.dpi), c.mm) << c.dots << " dots at " << c.dpi;
}

// The checks pair kind 4 with kind 2 and kind 3 with kind 1. Portrait A4 gives 297 mm and 210 mm,
// and landscape swaps the two. Kinds 0 and 11 lie outside the range 1 to 10 and read as 0.
TEST_F(PrintSettingsTest, InjectedA4At600DpiGivesThePaperSize)
{
    TplSetPrinter p;
    p.setDeviceValuesOverride(fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Portrait, 600));
    EXPECT_EQ(p.GetDeviceValue(1), 600);
    EXPECT_EQ(paperSizeMm(p.GetDeviceValue(4), p.GetDeviceValue(2)), 297);
    EXPECT_EQ(paperSizeMm(p.GetDeviceValue(3), p.GetDeviceValue(1)), 210);
    p.setDeviceValuesOverride(fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Landscape, 600));
    EXPECT_EQ(paperSizeMm(p.GetDeviceValue(4), p.GetDeviceValue(2)), 210);
    EXPECT_EQ(paperSizeMm(p.GetDeviceValue(3), p.GetDeviceValue(1)), 297);
    EXPECT_EQ(p.GetDeviceValue(0), 0);
    EXPECT_EQ(p.GetDeviceValue(11), 0);
}

TEST_F(PrintSettingsTest, BuiltInPdfPrinterHasRealDeviceValues)
{
    TplSetPrinter p;
    // The default printer is only asserted when the system has no printers. With real printers
    // present, the default is theirs.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_TRUE(p.isPdfPrinter()) << "no system printer: the PDF printer is the default";
    }
    EXPECT_TRUE(TplSetPrinter::availablePrinters().contains(TplSetPrinter::PdfPrinterName));
    p.setPrinterName(TplSetPrinter::PdfPrinterName);
    ASSERT_TRUE(p.setPaperName(QStringLiteral("A4")));
    p.SetLandscape(false);
    EXPECT_EQ(p.GetPaperName(), QStringLiteral("A4"));
    EXPECT_FALSE(p.IsLandscape());
    // 210 × 297 mm at 1200 dpi, rounded up to whole dots.
    const int want[] = {1200, 1200, 9922, 14032, 9922, 14032, 0, 14032, 0, 9922};
    for (int kind = 1; kind <= 10; ++kind)
        EXPECT_EQ(p.GetDeviceValue(kind), want[kind - 1]) << "kind " << kind;
    // Landscape swaps kinds 3 and 4 but leaves the paper name alone.
    p.SetLandscape(true);
    EXPECT_TRUE(p.IsLandscape());
    EXPECT_EQ(p.GetDeviceValue(3), 14032);
    EXPECT_EQ(p.GetDeviceValue(4), 9922);
    // 14032 dots at 1200 dpi is 297.01 mm. The frame comes out as 2970 by 2100, ten units per
    // millimetre of the landscape sheet.
    const PageFrame f = computePageFrame(p.deviceValues());
    EXPECT_EQ(f.PaperW, 2970);
    EXPECT_EQ(f.PaperH, 2100);
    EXPECT_EQ(paperSizeMm(p.GetDeviceValue(3), p.GetDeviceValue(1)), 297);
    EXPECT_TRUE(p.paperNames().contains(QStringLiteral("A3")));

    // fullPage true makes the QPrinter's coordinates cover the whole sheet instead of just the
    // printable area.
    QPrinter printer;
    p.applyTo(printer);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_TRUE(printer.fullPage());
}

TEST_F(PrintSettingsTest, SaveAndLoadRoundTrip)
{
    TplSetPrinter saved;
    makeA3Landscape(saved);
    ASSERT_TRUE(saved.SaveSettings(settingsPath(12)));
    QFile f(settingsPath(12));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with a magic word and version number, which LoadSettings checks (see the
    // "other magic" and "later version" cases in test 137).
    EXPECT_EQ(f.readLine().trimmed(), QByteArray("KivoraPrinterSettings 1"));
    f.close();

    TplSetPrinter loaded;
    // The loading object starts out in portrait, so a load that skipped the orientation would fail
    // IsLandscape below.
    loaded.SetLandscape(false);
    ASSERT_TRUE(loaded.LoadSettings(settingsPath(12)));
    EXPECT_EQ(loaded.printerName(), TplSetPrinter::PdfPrinterName);
    EXPECT_EQ(loaded.GetPaperName(), QStringLiteral("A3"));
    EXPECT_TRUE(loaded.IsLandscape());
    for (int kind = 1; kind <= 10; ++kind)
        EXPECT_EQ(loaded.GetDeviceValue(kind), saved.GetDeviceValue(kind));

    // Saving again replaces the file.
    loaded.SetLandscape(false);
    ASSERT_TRUE(loaded.SaveSettings(settingsPath(12)));
    TplSetPrinter again;
    ASSERT_TRUE(again.LoadSettings(settingsPath(12)));
    EXPECT_FALSE(again.IsLandscape());
    // SaveSettings does not create missing folders, so a path under a nonexistent folder fails.
    EXPECT_FALSE(again.SaveSettings(rec::printerSettingsPath(1, dataFolder() + QStringLiteral("no/such/folder/"))));
}

TEST_F(PrintSettingsTest, MissingDamagedOrForeignFileChangesNothing)
{
    // This well-formed file is the control case at the end. It is also the source of the truncated
    // case: the 24-byte header line plus 6 bytes leaves "printe", a line without '='.
    const QByteArray good = "KivoraPrinterSettings 1\nprinter=" + TplSetPrinter::PdfPrinterName.toUtf8()
                            + "\npaper=A4\norientation=portrait\n";
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"foreign binary", QByteArray("\x50\x4b\x03\x04\x00\x00\xff\xfe garbage", 16)},
        {"other magic", "OtherProgram 1\npaper=A4\norientation=portrait\n"},
        {"later version", "KivoraPrinterSettings 2\npaper=A4\norientation=portrait\n"},
        {"bad orientation", "KivoraPrinterSettings 1\npaper=A4\norientation=sideways\n"},
        {"unknown paper", "KivoraPrinterSettings 1\npaper=NoSuchPaper\norientation=portrait\n"},
        {"not UTF-8", "KivoraPrinterSettings 1\nprinter=\xff\xfe\npaper=A4\norientation=portrait\n"},
        {"line without =", "KivoraPrinterSettings 1\npaper A4\norientation=portrait\n"},
        {"truncated", good.left(30)},
    };
    TplSetPrinter p;
    makeA3Landscape(p);
    // The snapshot lets each failed load be checked as all-or-nothing: nothing may change, not
    // even partly.
    const DeviceValues before = p.deviceValues();
    const QString path = settingsPath(3);
    // The file for number 999 is never written, so this is the missing-file case.
    EXPECT_FALSE(p.LoadSettings(settingsPath(999)));
    for (const auto &c : cases) {
        writeFile(path, c.bytes);
        EXPECT_FALSE(p.LoadSettings(path)) << c.what;
        EXPECT_EQ(p.GetPaperName(), QStringLiteral("A3")) << c.what;
        EXPECT_TRUE(p.IsLandscape()) << c.what;
        EXPECT_EQ(p.deviceValues(), before) << c.what;
    }
    // A folder where the file should be: not read, not replaced.
    const QString folder = settingsPath(4);
    // A directory sitting at the settings path must neither load nor be replaced by a save.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(p.LoadSettings(folder));
    EXPECT_EQ(p.deviceValues(), before);
    EXPECT_FALSE(p.SaveSettings(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // An endless device is not read to its end.
    if (QFileInfo::exists(QStringLiteral("/dev/zero"))) {
        EXPECT_FALSE(p.LoadSettings(QStringLiteral("/dev/zero")));
        EXPECT_EQ(p.deviceValues(), before);
    }
    // Loading the good bytes from the same path proves the cases above failed because of their
    // contents, not the path.
    writeFile(path, good);
    EXPECT_TRUE(p.LoadSettings(path)) << "the control case must load";
    EXPECT_EQ(p.GetPaperName(), QStringLiteral("A4"));
}

TEST_F(PrintSettingsTest, VanishedPrinterFallsBackToTheDefaultWithSavedPaper)
{
    // CRLF line ends, an unknown key and a printer that no longer exists must not stop the load.
    // Only the printer name falls back.
    writeFile(settingsPath(5), "KivoraPrinterSettings 1\r\nprinter=Office Printer (removed)\r\n"
                               "paper=B5\r\nfutureKey=1\r\norientation=landscape\r\n");
    TplSetPrinter p;
    ASSERT_TRUE(p.LoadSettings(settingsPath(5)));
    EXPECT_EQ(p.printerName(), TplSetPrinter::defaultPrinterName());
    EXPECT_EQ(p.pageSize().id(), QPageSize::B5);
    EXPECT_TRUE(p.IsLandscape());
    // Landscape B5 must be wider than it is tall in dots.
    EXPECT_GT(p.GetDeviceValue(3), p.GetDeviceValue(4));
}

TEST_F(PrintSettingsTest, PrinterSetupGoesThroughThePrompter)
{
    TplSetPrinter p;
    p.setPrinterName(TplSetPrinter::PdfPrinterName);
    ASSERT_TRUE(p.setPaperName(QStringLiteral("A4")));
    PrinterSetupChoice offered;
    // The prompter gets the choice as offered and edits it in place. Returning true accepts the
    // edits.
    scripted().onPrinterSetup = [&](PrinterSetupChoice &c) {
        offered = c;
        c.paperName = QStringLiteral("A3");
        c.landscape = true;
        return true;
    };
    ASSERT_TRUE(p.ShowPrinterSetup());
    EXPECT_EQ(offered.printerName, TplSetPrinter::PdfPrinterName);
    EXPECT_EQ(offered.paperName, QStringLiteral("A4"));
    EXPECT_TRUE(offered.papers.contains(QStringLiteral("A3")));
    EXPECT_TRUE(offered.printers.contains(TplSetPrinter::PdfPrinterName));
    EXPECT_EQ(p.GetPaperName(), QStringLiteral("A3"));
    EXPECT_TRUE(p.IsLandscape());
    // A3 is 297 × 420 mm, so in landscape kind 3 converts to 420.
    EXPECT_EQ(paperSizeMm(p.GetDeviceValue(3), p.GetDeviceValue(1)), 420);

    // Returning false discards the edits made to c, so paper and orientation stay A3 landscape.
    scripted().onPrinterSetup = [](PrinterSetupChoice &c) {
        c.paperName = QStringLiteral("A5");
        c.landscape = false;
        return false;
    };
    EXPECT_FALSE(p.ShowPrinterSetup());
    EXPECT_EQ(p.GetPaperName(), QStringLiteral("A3"));
    EXPECT_TRUE(p.IsLandscape());
}

// The settings file name is what older installations and users' backups know.
TEST_F(PrintSettingsTest, SettingsFileOfAReceptionIsNamedByItsNumber)
{
    EXPECT_EQ(rec::printerSettingsPath(12, QStringLiteral("/d/")), QStringLiteral("/d/PlPrint12.plv"));
    // With no folder given, the path uses dataFolder. An eight-digit number appears in full,
    // neither padded nor cut.
    EXPECT_EQ(rec::printerSettingsPath(99999999), dataFolder() + QStringLiteral("PlPrint99999999.plv"));
}
