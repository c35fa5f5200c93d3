#include "tools/ReportCommand.h"

#include "base/FileIo.h"
#include "chart/StaffList.h"
#include "import/CsvExport.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/StaffCounts.h"
#include "tools/ToolIo.h"

#include <QDir>
#include <QFileInfo>

namespace {

using toolio::err;

int usage() { return toolio::usage(reportUsageLine()); }

int writeCsv(const rec::ReceptionSnapshot &s, const QString &outPath)
{
    if (s.attendees.isEmpty()) {
        err(attendeelist::msg::noAttendees());
        return 1;
    }
    QString error;
    if (!fileio::writeFile(outPath, csv::exportStaffList(staff::count(s)), &error)) {
        err(error);
        return 1;
    }
    toolio::out(QDir::toNativeSeparators(outPath));
    return 0;
}

// The pages as the form builds them: default printer, no reception settings.
int writeList(const rec::ReceptionSnapshot &s, const QString &outPath, const QString &opsPath)
{
    TplPrev doc;
    TplSetPrinter printer;
    doc.setPrinter(&printer);
    doc.setTitle(staff::msg::title());
    const attendeelist::Result r = stafflist::draw(s, doc, printer.deviceValues());
    if (!r.ok()) {
        err(r.message);
        return 1;
    }
    return toolio::writeDocument(doc, outPath, opsPath);
}

} // namespace

QString reportUsageLine()
{
    return QStringLiteral("使い方: kivora-tool report 管理番号 --out ファイル.pdf|ファイル.png|ファイル.csv"
                          " [--ops ファイル.json] [--data-folder DIR]");
}

int cmdReport(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    const int kanriNo = toolio::receptionNumber(args[0]);
    if (kanriNo == 0)
        return usage();
    QString folder, outPath, opsPath;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size() && !args[i + 1].isEmpty();
        if (a == QLatin1String("--data-folder") && hasValue)
            folder = args[++i];
        else if (a == QLatin1String("--out") && hasValue)
            outPath = args[++i];
        else if (a == QLatin1String("--ops") && hasValue)
            opsPath = args[++i];
        else
            return usage();
    }
    const QString ext = QFileInfo(outPath).suffix().toLower();
    const bool csvOut = ext == QLatin1String("csv");
    if (!csvOut && ext != QLatin1String("pdf") && ext != QLatin1String("png"))
        return usage();
    // A table has no recording to write beside it.
    if (!opsPath.isEmpty() && (csvOut || QFileInfo(opsPath).suffix().toLower() != QLatin1String("json")))
        return usage();
    if (!toolio::resolveDataFolder(folder))
        return 1;
    const std::optional<rec::ReceptionSnapshot> s = toolio::loadReception(folder, kanriNo);
    if (!s)
        return 1;
    return csvOut ? writeCsv(*s, outPath) : writeList(*s, outPath, opsPath);
}
