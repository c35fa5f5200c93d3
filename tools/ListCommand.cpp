/*
 * Implements list. toolio::pageOptions supplies the page options, and the output must be PDF or
 * PNG with any recording in JSON. buildList then draws the attendee list into a TplPrev document
 * using a default TplSetPrinter, and toolio::writeDocument writes the result.
 */
#include "tools/ListCommand.h"

#include "chart/AttendeeList.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/DbError.h"
#include "store/Snapshot.h"
#include "tools/ToolIo.h"

#include <QFileInfo>

namespace {

using toolio::err;

int usage() { return toolio::usage(listUsageLine()); }

// The list as the form builds it: default printer, no reception settings.
// The reception is read whole, and the database closed, before drawing.
// 0 when the document is ready, else the exit code.
int buildList(int kanriNo, const QString &folder, TplPrev &doc, TplSetPrinter &printer)
{
    const std::optional<rec::ReceptionSnapshot> s = toolio::loadReception(folder, kanriNo);
    if (!s)
        return 1;
    // Only the printer's device values reach the drawing; no reception printer settings are
    // loaded.
    const attendeelist::Result r = attendeelist::draw(*s, doc, printer.deviceValues());
    if (!r.ok()) {
        err(r.message);
        return 1;
    }
    return 0;
}

} // namespace

QString listUsageLine()
{
    return QStringLiteral("使い方: kivora-tool list 管理番号 --out ファイル.pdf|ファイル.png [--ops ファイル.json]"
                          " [--data-folder DIR]");
}

int cmdList(const QStringList &args)
{
    const std::optional<toolio::PageOptions> o = toolio::pageOptions(args);
    if (!o)
        return usage();
    const QString ext = QFileInfo(o->outPath).suffix().toLower();
    if (ext != QLatin1String("pdf") && ext != QLatin1String("png"))
        return usage();
    if (!o->opsPath.isEmpty() && QFileInfo(o->opsPath).suffix().toLower() != QLatin1String("json"))
        return usage();
    QString folder = o->folder;
    if (!toolio::resolveDataFolder(folder))
        return 1;

    TplPrev doc;
    TplSetPrinter printer;
    // The document is tied to the same printer whose device values buildList passes to draw.
    doc.setPrinter(&printer);
    doc.setTitle(QStringLiteral("出席者一覧表"));
    // A nonzero code from buildList ends the run without writing any file.
    if (const int code = buildList(o->kanriNo, folder, doc, printer))
        return code;

    return toolio::writeDocument(doc, o->outPath, o->opsPath);
}
