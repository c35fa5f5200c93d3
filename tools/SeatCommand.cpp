#include "tools/SeatCommand.h"

#include "chart/AutoSeat.h"
#include "store/DbError.h"
#include "store/Records.h"
#include "tools/ToolIo.h"

#include <algorithm>

namespace {

using toolio::err;
using toolio::out;

int usage() { return toolio::usage(seatUsageLine()); }

// One line per table in tier and table order: "1段 2列 松 7/8".
void printTables(const rec::ReceptionSnapshot &s)
{
    const int capacity = 2 * std::max(0, s.reception.seatMax);
    for (int t = 1; t <= std::min(s.reception.sekiRow, rec::MaxTiers); ++t)
        for (int j = 1; j <= std::clamp(s.reception.tablesOfTier(t), 0, rec::MaxTables); ++j) {
            const int seated = int(std::count_if(s.attendees.begin(), s.attendees.end(), [&](const rec::Attendee &a) {
                return a.tblRow == t && a.tblCol == j && (a.tblRl == 0 || a.tblRl == 1);
            }));
            QString name;
            for (const rec::TableName &n : s.tableNames)
                if (n.tblRow == t && n.tblCol == j && name.isEmpty())
                    name = n.tblNm.trimmed();
            QStringList words = {QStringLiteral("%1段").arg(t), QStringLiteral("%1列").arg(j)};
            if (!name.isEmpty())
                words << name;
            words << QStringLiteral("%1/%2").arg(seated).arg(capacity);
            out(words.join(QLatin1Char(' ')));
        }
}

} // namespace

QString seatUsageLine()
{
    return QStringLiteral("使い方: kivora-tool seat 管理番号 [--reseat-all] [--data-folder DIR]");
}

int cmdSeat(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    const int kanriNo = toolio::receptionNumber(args[0]);
    if (kanriNo == 0)
        return usage();
    QString folder;
    autoseat::Scope scope = autoseat::Scope::Unseated;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-folder") && i + 1 < args.size())
            folder = args[++i];
        else if (args[i] == QLatin1String("--reseat-all"))
            scope = autoseat::Scope::AllNotLocked;
        else
            return usage();
    }
    if (!toolio::resolveDataFolder(folder))
        return 1;
    std::optional<rec::ReceptionSnapshot> s = toolio::loadReception(folder, kanriNo);
    if (!s)
        return 1;

    const autoseat::Outcome o = autoseat::seat(*s, scope);
    {
        const toolio::SharedDatabase db(folder);
        if (!db.isOpen())
            return 1;
        try {
            // The stored names go back as they are: seats and names in one transaction.
            rec::saveSeating(kanriNo, s->tableNames, o.seats);
        } catch (const DbError &e) {
            err(toolio::databaseWriteError(folder, e));
            err(QStringLiteral("割り付けは保存されていません。"));
            return 1;
        }
    }
    autoseat::applySeats(*s, o.seats);
    printTables(*s);
    for (const autoseat::Finding &f : autoseat::check(*s))
        out(f.text);
    if (o.notSeated.isEmpty())
        return 0;
    err(QStringLiteral("席が足りず割り付けられなかった出席者："));
    for (const rec::Attendee &a : s->attendees)
        if (o.notSeated.contains(a.kjnNo))
            err(QStringLiteral("%1 %2").arg(a.kjnNo).arg(a.name.trimmed()));
    return 3;
}
