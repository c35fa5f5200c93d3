/*
 * Parses the copy options and hands the source, the destination and the replace flag to
 * dbcopy::copyAll. On success its message goes to stdout; on failure it goes to stderr with exit
 * 1.
 */
#include "tools/CopyCommand.h"

#include "store/DbCopy.h"
#include "tools/ToolIo.h"

QString copyUsageLine()
{
    return QStringLiteral("使い方: kivora-tool copy --from 元（ファイルまたはURL） --to 先 [--replace]");
}

int cmdCopy(const QStringList &args)
{
    QString from, to;
    bool replace = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // An empty next argument does not count as a value, and a second --from or --to is
        // rejected; both end in the usage message.
        const bool hasValue = i + 1 < args.size() && !args[i + 1].isEmpty();
        if (args[i] == QLatin1String("--from") && hasValue && from.isEmpty())
            from = args[++i];
        else if (args[i] == QLatin1String("--to") && hasValue && to.isEmpty())
            to = args[++i];
        else if (args[i] == QLatin1String("--replace"))
            replace = true;
        else
            return toolio::usage(copyUsageLine());
    }
    if (from.isEmpty() || to.isEmpty())
        return toolio::usage(copyUsageLine());
    const dbcopy::Result r = dbcopy::copyAll(from, to, replace);
    if (!r.ok) {
        toolio::err(r.message);
        return 1;
    }
    toolio::out(r.message);
    return 0;
}
