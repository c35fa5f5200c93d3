/*
 * Holds the chosen printer, paper and orientation, and derives from them the ten device values
 * (resolution, sheet size, printable size and margins) that page frames are built from. Each
 * setter of printer, paper or orientation ends in refreshDeviceValues. It takes the driver's
 * minimum margins, or the whole sheet at PdfPrinterDpi for the built-in PDF printer or when the
 * system has no printers. An override, when set, replaces the computed values for every reader.
 * Settings are saved as a magic line plus key=value lines. They are loaded back with size and
 * encoding checks, and the paper is matched by key, then name, then millimetre size.
 */
#include "print/TplSetPrinter.h"

#include "base/FileIo.h"
#include "print/Prompter.h"

#include <QDir>

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringDecoder>

#include <cmath>

const QString TplSetPrinter::PdfPrinterName = QStringLiteral("PDFに出力");
// A settings file's first line must equal this exactly.
const QString TplSetPrinter::SettingsMagic = QStringLiteral("KivoraPrinterSettings 1");

namespace {

// Papers the built-in PDF printer offers.
const QPageSize::PageSizeId kPdfPapers[] = {
    QPageSize::A3,    QPageSize::A4,    QPageSize::A5,     QPageSize::B4,    QPageSize::B5,
    QPageSize::JisB4, QPageSize::JisB5, QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid,
};

bool systemHasPrinters() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

// Finds a paper by key or name: first among the printer's own sizes (they
// carry the driver's names), then among all standard sizes.
std::optional<QPageSize> findPaper(const QString &printer, const QString &keyOrName)
{
    // An empty key or name matches nothing.
    if (keyOrName.isEmpty())
        return std::nullopt;
    if (printer != TplSetPrinter::PdfPrinterName) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (!info.isNull()) {
            const auto sizes = info.supportedPageSizes();
            // Keys are tried on every size before any name, so a key match wins over a name match
            // on another size.
            for (const QPageSize &s : sizes)
                if (s.key() == keyOrName)
                    return s;
            for (const QPageSize &s : sizes)
                if (s.name() == keyOrName)
                    return s;
        }
    }
    // Every standard size is tried, not only the PDF printer's list; Custom is skipped since it
    // has no fixed size.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto pid = QPageSize::PageSizeId(id);
        if (pid == QPageSize::Custom)
            continue;
        if (QPageSize::key(pid) == keyOrName || QPageSize::name(pid) == keyOrName)
            return QPageSize(pid);
    }
    return std::nullopt;
}

QPageSize defaultPaperFor(const QString &printer)
{
    if (printer != TplSetPrinter::PdfPrinterName) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (!info.isNull()) {
            // The driver's default is used only when valid, and A4 otherwise.
            const QPageSize def = info.defaultPageSize();
            if (def.isValid())
                return def;
        }
    }
    return QPageSize(QPageSize::A4);
}

} // namespace

int paperSizeMm(int dots, int dpi)
{
    // A resolution of zero or less gives 0 instead of dividing by zero.
    if (dpi <= 0)
        return 0;
    // Rounds half up: 2480 dots at 300 dpi is 209.97 mm, which gives 210.
    return int(std::trunc(double(dots) * 25.4 / double(dpi) + 0.5));
}

DeviceValues fullSheetDeviceValues(const QPageSize &size, QPageLayout::Orientation orientation, int dpi)
{
    // From the size's own definition: QPageSize::sizePixels goes through
    // whole points and is up to half a point off (A3 would be 420.2 mm).
    QSizeF inch;
    switch (size.definitionUnits()) {
    case QPageSize::Millimeter:
        inch = size.definitionSize() / 25.4;
        break;
    case QPageSize::Inch:
        inch = size.definitionSize();
        break;
    default:
        // Any other unit goes through points.
        inch = size.size(QPageSize::Point) / 72.0;
        break;
    }
    // Rounded up, so that the page frame (truncated to 0.1 mm) comes out as
    // the nominal paper: 297 mm at 1200 dpi is 14031.5 dots; 14032 gives 2970.
    const auto dots = [dpi](double inches) {
        // Subtracting 1e-6 keeps exact values: 8.5 inches at 600 dpi stays 5100 dots, while A4's
        // 210 mm at 600 dpi, 4960.6, becomes 4961.
        return int(std::ceil(inches * dpi - 1e-6));
    };
    QSize px(dots(inch.width()), dots(inch.height()));
    // Swapping after rounding gives both orientations the same dot counts.
    if (orientation == QPageLayout::Landscape)
        px.transpose();
    const int w = px.width();
    const int h = px.height();
    // The printable area is the whole sheet: top margin 0, bottom h, left 0, right w.
    return DeviceValues{dpi, dpi, w, h, w, h, 0, h, 0, w};
}

TplSetPrinter::TplSetPrinter() : m_printer(defaultPrinterName()), m_pageSize(defaultPaperFor(m_printer))
{
    // The values are valid right after construction.
    refreshDeviceValues();
}

QStringList TplSetPrinter::availablePrinters()
{
    // The PDF printer is always offered last, so a chart can go to a file.
    QStringList names = QPrinterInfo::availablePrinterNames();
    // Removing the PDF printer's name first keeps it listed once, at the end.
    names.removeAll(PdfPrinterName);
    const QString def = QPrinterInfo::defaultPrinterName();
    // The default moves to the front only when it is actually in the list.
    if (!def.isEmpty() && names.removeAll(def) > 0)
        names.prepend(def);
    names.append(PdfPrinterName);
    return names;
}

QString TplSetPrinter::defaultPrinterName()
{
    // Falls back from the system default to the first available printer, then to the PDF printer.
    const QString def = QPrinterInfo::defaultPrinterName();
    if (!def.isEmpty())
        return def;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    return names.isEmpty() ? PdfPrinterName : names.first();
}

bool TplSetPrinter::isPdfPrinter() const { return m_printer == PdfPrinterName; }

QPageLayout::Orientation TplSetPrinter::orientation() const
{
    return m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QStringList TplSetPrinter::paperNamesFor(const QString &printer)
{
    QStringList names;
    if (printer != PdfPrinterName) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (!info.isNull()) {
            const auto sizes = info.supportedPageSizes();
            for (const QPageSize &s : sizes)
                if (!names.contains(s.name()))
                    names.append(s.name());
        }
        if (!names.isEmpty())
            return names;
    }
    for (auto id : kPdfPapers)
        names.append(QPageSize::name(id));
    return names;
}

QStringList TplSetPrinter::paperNames() const { return paperNamesFor(m_printer); }

void TplSetPrinter::setPrinterName(const QString &name)
{
    // An unknown name is replaced by the default printer, not rejected.
    const bool known = name == PdfPrinterName || QPrinterInfo::availablePrinterNames().contains(name);
    m_printer = known ? name : defaultPrinterName();
    refreshDeviceValues();
}

bool TplSetPrinter::setPaperName(const QString &name)
{
    const auto size = findPaper(m_printer, name);
    // An unknown paper leaves the current one and its values unchanged.
    if (!size)
        return false;
    m_pageSize = *size;
    refreshDeviceValues();
    return true;
}

void TplSetPrinter::setPageSize(const QPageSize &size)
{
    // An invalid size is ignored.
    if (!size.isValid())
        return;
    m_pageSize = size;
    refreshDeviceValues();
}

void TplSetPrinter::SetLandscape(bool landscape)
{
    m_landscape = landscape;
    refreshDeviceValues();
}

bool TplSetPrinter::IsLandscape() const { return m_landscape; }

QString TplSetPrinter::GetPaperName() const { return m_pageSize.isValid() ? m_pageSize.name() : QString(); }

int TplSetPrinter::GetDeviceValue(int kind) const
{
    // Kinds 1 to 10 map to indexes 0 to 9 in the order fullSheetDeviceValues builds them; anything
    // else reads 0.
    if (kind < 1 || kind > 10)
        return 0;
    return deviceValues()[std::size_t(kind - 1)];
}

// An override wins over the computed values without replacing them.
DeviceValues TplSetPrinter::deviceValues() const { return m_override ? *m_override : m_values; }

void TplSetPrinter::setDeviceValuesOverride(std::optional<DeviceValues> values) { m_override = values; }

void TplSetPrinter::refreshDeviceValues()
{
    // No driver is asked in this case, so the values do not depend on any installed printer.
    if (isPdfPrinter() || !systemHasPrinters()) {
        m_values = fullSheetDeviceValues(m_pageSize, orientation(), PdfPrinterDpi);
        return;
    }
    QPrinter printer(QPrinterInfo::printerInfo(m_printer), QPrinter::HighResolution);
    printer.setPageSize(m_pageSize);
    printer.setPageOrientation(orientation());
    const int dpi = printer.resolution();
    QPageLayout layout = printer.pageLayout();
    // The printable area is the sheet less the device's own minimum margins.
    layout.setMargins(layout.minimumMargins());
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    // Nonsense from the driver falls back to the full sheet instead of giving zero or negative
    // sizes.
    if (dpi <= 0 || full.isEmpty()) {
        m_values = fullSheetDeviceValues(m_pageSize, orientation(), PdfPrinterDpi);
        return;
    }
    // The margins count from the sheet's corner; bottom and right follow from the printable size.
    const int left = paint.left() - full.left();
    const int top = paint.top() - full.top();
    m_values = DeviceValues{dpi,           dpi,
                            full.width(),  full.height(),
                            paint.width(), paint.height(),
                            top,           top + paint.height(),
                            left,          left + paint.width()};
}

bool TplSetPrinter::ShowPrinterSetup()
{
    PrinterSetupChoice choice;
    choice.printers = availablePrinters();
    choice.printerName = m_printer;
    choice.papers = paperNames();
    choice.paperName = GetPaperName();
    choice.landscape = m_landscape;
    // A cancelled dialog returns false and changes nothing.
    if (!prompter().printerSetup(choice))
        return false;
    // An empty choice keeps the current printer.
    const QString printer = choice.printerName.isEmpty() ? m_printer : choice.printerName;
    const QPageSize keep = m_pageSize;
    // The printer is set first, so the paper name is looked up among the new printer's sizes; a
    // name it does not know keeps the old paper.
    setPrinterName(printer);
    if (!setPaperName(choice.paperName))
        m_pageSize = keep;
    m_landscape = choice.landscape;
    // The kept paper and the new orientation bypass the setters, so one refresh covers both.
    refreshDeviceValues();
    return true;
}

void TplSetPrinter::applyTo(QPrinter &printer) const
{
    if (isPdfPrinter()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(PdfPrinterDpi);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(m_printer);
    }
    printer.setPageSize(m_pageSize);
    printer.setPageOrientation(orientation());
    // Full-page mode puts the painter's origin at the sheet's corner, where page units start.
    printer.setFullPage(true);
}

bool TplSetPrinter::SaveSettings(const QString &path, QString *reason)
{
    QString text = SettingsMagic + QLatin1Char('\n');
    const QSizeF mm = m_pageSize.size(QPageSize::Millimeter);
    text += QStringLiteral("printer=%1\n").arg(m_printer);
    text += QStringLiteral("paper=%1\n").arg(m_pageSize.key());
    text += QStringLiteral("paperName=%1\n").arg(m_pageSize.name());
    // The millimetre size lets loading rebuild the paper when neither its key nor its name is
    // found.
    text += QStringLiteral("paperSizeMm=%1x%2\n").arg(mm.width()).arg(mm.height());
    text +=
        QStringLiteral("orientation=%1\n").arg(m_landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    return fileio::writeFile(path, text.toUtf8(), nullptr, reason);
}

QString TplSetPrinter::unusableSettingsMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("プリンタ設定ファイルを使用できません。\n既定のプリンタと用紙で続けます。\n%1\n（%2）")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Missing and Unusable both read as false here, and the reason is not kept.
bool TplSetPrinter::LoadSettings(const QString &path) { return loadSettingsFile(path) == Load::Loaded; }

TplSetPrinter::Load TplSetPrinter::loadSettingsFile(const QString &path, QString *reason)
{
    auto unusable = [&](const QString &why) {
        if (reason)
            *reason = why;
        return Load::Unusable;
    };
    // A missing file is reported apart from an unusable one, and without a reason.
    if (fileio::kindOf(path, false) == fileio::Kind::Missing)
        return Load::Missing;
    // Never a FIFO, a device or a folder, never blocking, never read whole
    // when it is large.
    QByteArray bytes;
    QString why;
    if (!fileio::readRegularFile(path, MaxSettingsBytes, &bytes, &why))
        return unusable(why);
    return loadSettingsData(bytes, reason);
}

TplSetPrinter::Load TplSetPrinter::loadSettingsData(const QByteArray &bytes, QString *reason)
{
    auto unusable = [&](const QString &why) {
        if (reason)
            *reason = why;
        return Load::Unusable;
    };
    // Checked again because data may come here without going through the file reader.
    if (bytes.size() > MaxSettingsBytes)
        return unusable(QStringLiteral("ファイルが大きすぎます（%1 バイトまで）").arg(MaxSettingsBytes));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    // One invalid UTF-8 sequence makes the whole file unusable.
    if (decoder.hasError())
        return unusable(QStringLiteral("文字コードが正しくありません"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Dropping a trailing CR reads CRLF files the same as LF files.
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (lines.isEmpty() || lines.first() != SettingsMagic)
        return unusable(QStringLiteral("プリンタ設定ファイルではありません"));

    QString printer, paperKey, paperName, paperMm, orientationText;
    // Reading starts after the magic line. A line with no '=' or starting with '=' fails with its
    // 1-based number, and a repeated key keeps its last value.
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty())
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return unusable(QStringLiteral("%1 行目が正しくありません").arg(i + 1));
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("printer"))
            printer = value;
        else if (key == QLatin1String("paper"))
            paperKey = value;
        else if (key == QLatin1String("paperName"))
            paperName = value;
        else if (key == QLatin1String("paperSizeMm"))
            paperMm = value;
        else if (key == QLatin1String("orientation"))
            orientationText = value;
        // unknown keys are left for later versions
    }
    bool landscape = false;
    // A missing orientation leaves the text empty, which fails this check.
    if (orientationText == QLatin1String("landscape"))
        landscape = true;
    else if (orientationText != QLatin1String("portrait"))
        return unusable(QStringLiteral("用紙の向き「%1」が正しくありません").arg(orientationText.left(40)));

    // A printer that has gone falls back to the default one; the saved
    // paper and orientation still apply.
    const bool known =
        printer == PdfPrinterName || (!printer.isEmpty() && QPrinterInfo::availablePrinterNames().contains(printer));
    const QString usePrinter = known ? printer : defaultPrinterName();

    // The paper is matched by key first, then by name, then by the saved millimetre size.
    std::optional<QPageSize> size = findPaper(usePrinter, paperKey);
    if (!size)
        size = findPaper(usePrinter, paperName);
    if (!size && !paperMm.isEmpty()) {
        const QStringList wh = paperMm.split(QLatin1Char('x'));
        bool okW = false, okH = false;
        const double w = wh.value(0).toDouble(&okW);
        const double h = wh.size() == 2 ? wh.value(1).toDouble(&okH) : 0;
        // The size needs exactly two numbers, each from 10 to 10000 mm; the custom size takes the
        // saved name.
        if (okW && okH && w >= 10 && h >= 10 && w <= 10000 && h <= 10000)
            size = QPageSize(QSizeF(w, h), QPageSize::Millimeter, paperName);
    }
    if (!size || !size->isValid())
        return unusable(
            QStringLiteral("用紙「%1」が分かりません").arg((paperName.isEmpty() ? paperKey : paperName).left(40)));

    // State changes only after every check passes, so an unusable file leaves the settings as they
    // were.
    m_printer = usePrinter;
    m_pageSize = *size;
    m_landscape = landscape;
    refreshDeviceValues();
    return Load::Loaded;
}
