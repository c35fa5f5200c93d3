/*
 * Builds the staff list of one reception for "kivora-tool report", either as a CSV table or as
 * pages. cmdReport reads the shared page options, checks the output suffix and the suffix of the
 * recording, resolves the data folder and loads the whole reception snapshot before either writer
 * runs. writeCsv exports the counted staff list through the CSV exporter. writeList draws the list
 * into a preview document set up with a default printer and hands it to toolio::writeDocument.
 * Exit codes follow toolio: 2 for wrong arguments and 1 for any other failure.
 */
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
    // An empty attendee list is refused with the attendee list's message instead of writing an
    // empty table.
    if (s.attendees.isEmpty()) {
        err(attendeelist::msg::noAttendees());
        return 1;
    }
    QString error;
    if (!fileio::writeFile(outPath, csv::exportStaffList(staff::count(s)), &error)) {
        err(error);
        return 1;
    }
    // On success the only stdout line is the path, in the platform's separators.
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
    // The drawing takes the default printer's device values; a failed result carries the message
    // that goes to stderr.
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
    const std::optional<toolio::PageOptions> o = toolio::pageOptions(args);
    if (!o)
        return usage();
    const QString ext = QFileInfo(o->outPath).suffix().toLower();
    const bool csvOut = ext == QLatin1String("csv");
    // For example, "out.PNG" gives ext "png" and passes, while "out.txt" ends in a usage error
    // (2).
    if (!csvOut && ext != QLatin1String("pdf") && ext != QLatin1String("png"))
        return usage();
    // A table has no recording to write beside it.
    if (!o->opsPath.isEmpty() && (csvOut || QFileInfo(o->opsPath).suffix().toLower() != QLatin1String("json")))
        return usage();
    QString folder = o->folder;
    // resolveDataFolder prints its own message, so only the exit code is returned here.
    if (!toolio::resolveDataFolder(folder))
        return 1;
    const std::optional<rec::ReceptionSnapshot> s = toolio::loadReception(folder, o->kanriNo);
    if (!s)
        return 1;
    return csvOut ? writeCsv(*s, o->outPath) : writeList(*s, o->outPath, o->opsPath);
}
