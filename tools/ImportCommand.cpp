/*
 * Implements import. It parses the reception number, the CSV file and the column options into a
 * csv::ImportRequest, reads the file, and can map columns from the header line. After checking the
 * lines, it runs csv::importAttendees with the shared database open. Results go to stdout and
 * problems to stderr. Exit 2 means a bad command line, 1 a failure before or during the import, 3
 * an import in which some lines failed, and 0 full success.
 */
#include "tools/ImportCommand.h"

#include "import/CsvImport.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "tools/ToolIo.h"

#include <QDir>

#include <algorithm>

namespace {

using toolio::err;
using toolio::out;

int usage()
{
    err(importUsageLine());
    err(QStringLiteral("        K: CSVの列番号（1から）。0 は「対象項目無し」、--keisho では「様」"));
    err(QStringLiteral("        --header だけで列を指定しないときは、見出しの名前から列を決めます"));
    return 2;
}

// "3, 7, 12 …": the first few line numbers of a list.
QString lineList(const QList<int> &lines)
{
    // For example, 12 line numbers show as the first ten joined by commas, followed by an
    // ellipsis.
    constexpr int Shown = 10;
    QStringList parts;
    for (int i = 0; i < lines.size() && i < Shown; ++i)
        parts << QString::number(lines[i]);
    QString s = parts.join(QStringLiteral(", "));
    if (lines.size() > Shown)
        s += QStringLiteral(" …");
    return s;
}

bool columnArgument(const QString &text, int *column)
{
    bool ok = false;
    const int k = text.toInt(&ok);
    // Column numbers start at 1 and 0 means no column; negative values are refused.
    if (!ok || k < 0)
        return false;
    *column = k;
    return true;
}

// The option of each attribute column, in the order of attr::AllFields.
const char *const AttributeOptions[] = {"--side",    "--kankei", "--party",   "--age",    "--gift", "--meal",
                                        "--allergy", "--chair",  "--carfare", "--locked", "--note"};
static_assert(std::size(AttributeOptions) == std::size(attr::AllFields));

// Index of an attribute option, -1 when a is none.
int attributeOption(const QString &a)
{
    for (size_t k = 0; k < std::size(AttributeOptions); ++k)
        if (a == QLatin1String(AttributeOptions[k]))
            return int(k);
    return -1;
}

} // namespace

QString importUsageLine()
{
    return QStringLiteral(
        "使い方: kivora-tool import N FILE [--kata1 K --kata2 K --name K --keisho K] [--side K] [--kankei K]"
        " [--party K] [--age K] [--gift K] [--meal K] [--allergy K] [--chair K] [--carfare K] [--locked K]"
        " [--note K] [--header] [--append] [--qualifier C] [--data-folder DIR]");
}

int cmdImport(const QStringList &args)
{
    if (args.size() < 2)
        return usage();
    bool ok = false;
    csv::ImportRequest request;
    request.kanriNo = args[0].toInt(&ok);
    // Unlike the other subcommands, the number is read directly here, with a range of 1 to
    // 99999999.
    if (!ok || request.kanriNo < 1 || request.kanriNo > 99999999)
        return usage();
    const QString file = args[1];
    QString folder;
    bool anyAttribute = false;
    // given and columns share indexes with names, so finding an option in names selects both its
    // flag and its mapping field.
    bool given[4] = {false, false, false, false};
    int *const columns[4] = {&request.mapping.kata1, &request.mapping.kata2, &request.mapping.name,
                             &request.mapping.keisho};
    const QString names[4] = {QStringLiteral("--kata1"), QStringLiteral("--kata2"), QStringLiteral("--name"),
                              QStringLiteral("--keisho")};
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        const auto column = std::find(std::begin(names), std::end(names), a);
        if (column != std::end(names) && hasValue) {
            const auto k = column - std::begin(names);
            if (!columnArgument(args[++i], columns[k]))
                return usage();
            given[k] = true;
        } else if (const int f = attributeOption(a); f >= 0 && hasValue) {
            if (!columnArgument(args[++i], &request.mapping.attributes[size_t(f)]))
                return usage();
            anyAttribute = true;
        } else if (a == QLatin1String("--header")) {
            request.header = true;
        } else if (a == QLatin1String("--append")) {
            // Without --append, the existing attendees are cleared first.
            request.clearFirst = false;
        } else if (a == QLatin1String("--qualifier") && hasValue) {
            request.mapping.qualifier = args[++i];
        } else if (a == QLatin1String("--data-folder") && hasValue) {
            folder = args[++i];
        } else {
            return usage();
        }
    }
    const bool anyText = std::any_of(std::begin(given), std::end(given), [](bool g) { return g; });
    // Columns come from the header only when --header is given with no column options at all.
    // Otherwise all four of kata1, kata2, name and keisho must be given, even with --header.
    const bool fromHeader = request.header && !anyText && !anyAttribute;
    if (!fromHeader && !std::all_of(std::begin(given), std::end(given), [](bool g) { return g; }))
        return usage();

    QString error;
    const std::optional<csv::Text> text = csv::readFile(file, &error);
    if (!text) {
        err(error);
        return 1;
    }
    if (fromHeader) {
        const std::optional<csv::Mapping> named =
            text->lines.isEmpty() ? std::nullopt : csv::mappingFromHeader(csv::splitFields(text->lines.first()));
        if (!named) {
            err(QStringLiteral("見出しの行に分かる列の名前がありません。列を --kata1 などで指定してください。"));
            return 1;
        }
        // The header mapping replaces every column, so --qualifier is saved first and put back
        // afterwards.
        const QString qualifier = request.mapping.qualifier;
        request.mapping = *named;
        request.mapping.qualifier = qualifier;
    }
    // The dialog's refusals, before anything is deleted.
    const QString refusal = csv::linesRefusal(*text, request.header);
    if (!refusal.isEmpty()) {
        err(refusal);
        return 1;
    }

    // The data folder is resolved only after the file has passed its checks.
    if (!toolio::resolveDataFolder(folder))
        return 1;
    csv::ImportResult r;
    {
        // The database stays open only for the import itself.
        const toolio::SharedDatabase db(folder);
        if (!db.isOpen())
            return 1;
        try {
            r = csv::importAttendees(request, *text);
        } catch (const DbError &e) {
            // SQLite's text, the cause in Japanese, and the file it is about.
            err(dbfail::withCause(e.message(), e));
            err(QDir::toNativeSeparators(toolio::databasePath(folder)));
            err(QStringLiteral("取り込めませんでした。出席者は変更されていません。"));
            return 1;
        }
    }

    switch (r.status) {
    case csv::ImportStatus::Done:
        break;
    case csv::ImportStatus::NoReception:
        err(QStringLiteral("存在しない管理番号です。"));
        return 1;
    case csv::ImportStatus::DeleteFailed:
        err(QStringLiteral("削除に失敗しました。"));
        return 1;
    case csv::ImportStatus::NumbersExhausted:
        err(QStringLiteral("出席者番号が上限を超えるため取り込めません。"));
        return 1;
    case csv::ImportStatus::Cancelled:
        return 1; // no progress callback here; never reached
    }

    out(QStringLiteral("取込終了しました。%1 名を取り込みました（失敗 %2 行）。")
            .arg(r.imported)
            .arg(r.failedLineNos.size()));
    // The number range is printed only when at least one number was assigned.
    if (r.lastNo >= r.firstNo)
        out(QStringLiteral("出席者番号: %1〜%2").arg(r.firstNo).arg(r.lastNo));
    if (!r.damagedLineNos.isEmpty())
        err(QStringLiteral("読めない文字を「\uFFFD」にして取り込んだ行: %1 行（%2 行目）")
                .arg(r.damagedLineNos.size())
                .arg(lineList(r.damagedLineNos)));
    if (!r.badValues.isEmpty())
        err(QStringLiteral("分からない値は既定値にしました: ") + r.badValues.join(QStringLiteral("、")));
    // Failed lines make the exit code 3 even though the rest of the file was imported.
    if (!r.failedLineNos.isEmpty()) {
        err(QStringLiteral("取り込めなかった行: %1 行目（%2）").arg(lineList(r.failedLineNos), r.failure));
        return 3;
    }
    return 0;
}
