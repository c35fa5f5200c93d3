/*
 * Parses the cards arguments, loads the reception snapshot, picks a card layout, and draws the
 * place cards into a TplPrev document, which is then written as PDF or PNG with an optional JSON
 * recording. parse fills CardsArgs and layoutFor turns its layout kind into a CardLayout. cmdCards
 * runs these in order and resolves the data folder before anything is read. Exit code 2 means a
 * bad command line, and 1 means a failure while loading or drawing.
 */
#include "tools/CardsCommand.h"

#include "chart/DrawChart.h"
#include "chart/PlaceCards.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/Snapshot.h"
#include "tools/ToolIo.h"

#include <QFileInfo>

namespace {

using toolio::err;

int usage() { return toolio::usage(cardsUsageLine()); }

// The parsed command line. kanriNo stays 0 until parse reads a valid reception number, and options
// start from the CardOptions defaults that the flags then change.
struct CardsArgs
{
    int kanriNo = 0;
    QString folder, outPath, opsPath;
    cards::LayoutKind layout = cards::LayoutKind::Tent;
    cards::CardOptions options;
};

// False on anything the usage line does not allow.
bool parse(const QStringList &args, CardsArgs &c)
{
    // The reception number must come first. A result of 0 from receptionNumber counts as invalid,
    // so an empty list and a bad number both fail.
    if (args.isEmpty() || (c.kanriNo = toolio::receptionNumber(args[0])) == 0)
        return false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Value options need a following argument. Without one they fall through to the final else
        // and fail the parse.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--data-folder") && hasValue) {
            c.folder = args[++i];
        } else if (a == QLatin1String("--out") && hasValue) {
            c.outPath = args[++i];
        } else if (a == QLatin1String("--ops") && hasValue) {
            c.opsPath = args[++i];
        } else if (a == QLatin1String("--layout") && hasValue) {
            const std::optional<cards::LayoutKind> kind = cards::layoutKindNamed(args[++i]);
            if (!kind)
                return false;
            c.layout = *kind;
        } else if (a == QLatin1String("--no-titles")) {
            c.options.titles = false;
        } else if (a == QLatin1String("--no-table")) {
            c.options.tableName = false;
        } else if (a == QLatin1String("--no-back")) {
            c.options.back = false;
        } else if (a == QLatin1String("--cut-marks")) {
            c.options.cutMarks = true;
        } else if (a == QLatin1String("--unseated")) {
            c.options.unseated = true;
        } else {
            return false;
        }
    }
    // This makes --out required in practice: with no --out the path is empty, its suffix is empty,
    // and the check fails.
    const QString ext = QFileInfo(c.outPath).suffix().toLower();
    if (ext != QLatin1String("pdf") && ext != QLatin1String("png"))
        return false;
    // --ops is optional, but when it is given it must end in .json.
    return c.opsPath.isEmpty() || QFileInfo(c.opsPath).suffix().toLower() == QLatin1String("json");
}

cards::CardLayout layoutFor(const CardsArgs &c)
{
    switch (c.layout) {
    case cards::LayoutKind::Tent:
        return cards::tentLayout();
    case cards::LayoutKind::Meishi:
        return cards::meishiLayout();
    // Custom is left to the code after the switch, which loads this reception's own layout file.
    case cards::LayoutKind::Custom:
        break;
    }
    QString warning;
    const cards::CardLayout l = cards::loadCustomLayout(cards::customLayoutPath(c.kanriNo, c.folder), &warning);
    // A warning from the custom layout is shown but does not stop the run; the returned layout is
    // used anyway.
    if (!warning.isEmpty())
        err(QStringLiteral("警告: ") + warning);
    return l;
}

} // namespace

QString cardsUsageLine()
{
    return QStringLiteral("使い方: kivora-tool cards 管理番号 --out ファイル.pdf|ファイル.png [--ops ファイル.json]"
                          " [--layout tent|meishi|custom] [--no-titles] [--no-table] [--no-back] [--cut-marks]"
                          " [--unseated] [--data-folder DIR]");
}

int cmdCards(const QStringList &args)
{
    CardsArgs c;
    if (!parse(args, c))
        return usage();
    if (!toolio::resolveDataFolder(c.folder))
        return 1;
    // The reception is read whole, and the database closed, before drawing.
    const std::optional<rec::ReceptionSnapshot> s = toolio::loadReception(c.folder, c.kanriNo);
    if (!s)
        return 1;
    // The layout is chosen after the snapshot loads, so a missing reception fails before any
    // layout file is read.
    c.options.layout = layoutFor(c);

    TplSetPrinter printer;
    // Printer setting warnings are likewise only reported, and drawing goes ahead.
    if (const QString warning = loadChartPrinter(printer, c.kanriNo, c.folder); !warning.isEmpty())
        err(QStringLiteral("警告: ") + warning);
    TplPrev doc;
    doc.setTitle(cards::msg::title());
    const cards::Result r = cards::draw(*s, c.options, doc, printer);
    if (!r.ok()) {
        err(r.message);
        return 1;
    }
    return toolio::writeDocument(doc, c.outPath, c.opsPath);
}
