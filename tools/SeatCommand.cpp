/*
 * Runs automatic seating for one reception from the command line and saves the result. cmdSeat
 * parses the reception number and options and loads the snapshot, after which the database is
 * closed again. It overrides seats per side and side swapping in memory when they are given, and
 * lets autoseat compute the seats. It then reopens the database and saves the options and seats in
 * one transaction; only after the commit are the seats applied to the snapshot and printed per
 * table, followed by the checker's findings. Exit codes: 2 for usage, 1 for a database failure, 3
 * when some attendees got no seat.
 */
#include "tools/SeatCommand.h"

#include "chart/AutoSeat.h"
#include "store/DbError.h"
#include "store/Records.h"
#include "store/UntDM.h"
#include "tools/ToolIo.h"

#include <algorithm>

namespace {

using toolio::err;
using toolio::out;

int usage() { return toolio::usage(seatUsageLine()); }

// One line per table in tier and table order: "1段 2列 松 7/8".
void printTables(const rec::ReceptionSnapshot &s)
{
    // seatMax counts one side, so for example seatMax 4 gives a capacity of 8; a negative stored
    // value counts as 0.
    const int capacity = 2 * std::max(0, s.reception.seatMax);
    // Stored tier and table counts are clamped to MaxTiers and MaxTables, so the loop never prints
    // more rows than those limits allow.
    for (int t = 1; t <= std::min(s.reception.sekiRow, rec::MaxTiers); ++t)
        for (int j = 1; j <= std::clamp(s.reception.tablesOfTier(t), 0, rec::MaxTables); ++j) {
            const int seated = int(std::count_if(s.attendees.begin(), s.attendees.end(), [&](const rec::Attendee &a) {
                // Only tblRl 0 or 1 counts as seated at this table; attendees with other values
                // are left out of the count.
                return a.tblRow == t && a.tblCol == j && (a.tblRl == 0 || a.tblRl == 1);
            }));
            QString name;
            // When several names match the same table, the first non-empty match found wins.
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

// The value of --seats-per-side; -1 when it is not a whole number in range.
int seatsPerSide(const QString &arg)
{
    bool ok = false;
    const int n = arg.toInt(&ok);
    return ok && n >= 1 && n <= rec::MaxSeatsPerSide ? n : -1;
}

} // namespace

QString seatUsageLine()
{
    return QStringLiteral("使い方: kivora-tool seat 管理番号 [--reseat-all] [--seats-per-side 1-%1]"
                          " [--swap-sides|--no-swap-sides] [--data-folder DIR]")
        .arg(rec::MaxSeatsPerSide);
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
    int seatMax = 0; // 0: as stored
    int muko = -1;   // -1: as stored
    for (qsizetype i = 1; i < args.size(); ++i) {
        // An empty following argument is no value, so "--data-folder" followed by "" falls to the
        // final else and a usage error.
        const bool hasValue = i + 1 < args.size() && !args[i + 1].isEmpty();
        // Repeating --seats-per-side, or giving a second swap option after the first, fails its
        // guard and ends in usage; --reseat-all may repeat.
        if (args[i] == QLatin1String("--data-folder") && hasValue)
            folder = args[++i];
        else if (args[i] == QLatin1String("--reseat-all"))
            scope = autoseat::Scope::AllNotLocked;
        else if (args[i] == QLatin1String("--seats-per-side") && hasValue && seatMax == 0)
            seatMax = seatsPerSide(args[++i]);
        else if (args[i] == QLatin1String("--swap-sides") && muko < 0)
            muko = 1;
        else if (args[i] == QLatin1String("--no-swap-sides") && muko < 0)
            muko = 0;
        else
            return usage();
        // seatsPerSide returns -1 for a bad value such as "0" or "abc", which ends the run as
        // usage.
        if (seatMax < 0)
            return usage();
    }
    if (!toolio::resolveDataFolder(folder))
        return 1;
    std::optional<rec::ReceptionSnapshot> s = toolio::loadReception(folder, kanriNo);
    if (!s)
        return 1;
    // Options are written back only when one was given, so a plain run leaves the stored options
    // untouched.
    const bool newOptions = seatMax > 0 || muko >= 0;
    if (seatMax > 0)
        s->reception.seatMax = seatMax;
    if (muko >= 0)
        s->reception.muko = muko;

    // The seats are computed with the database closed, from the snapshot that already holds the
    // overrides.
    const autoseat::Outcome o = autoseat::seat(*s, scope);
    {
        // The connection is scoped to this block, so it is released before anything is printed.
        const toolio::SharedDatabase db(folder);
        if (!db.isOpen())
            return 1;
        try {
            // The seating options it was made for, the seats and the stored
            // names as they are: all in one transaction.
            TTransaction tx;
            if (newOptions)
                rec::updateSeatingOptions(kanriNo, s->reception.seatMax, s->reception.muko);
            rec::saveSeating(kanriNo, s->tableNames, o.seats);
            tx.Commit();
        } catch (const DbError &e) {
            err(toolio::databaseWriteError(folder, e));
            err(QStringLiteral("割り付けは保存されていません。"));
            return 1;
        }
    }
    // Seats are applied to the snapshot only after the commit, so the printed tables and findings
    // match what was saved.
    autoseat::applySeats(*s, o.seats);
    printTables(*s);
    for (const autoseat::Finding &f : autoseat::check(*s))
        out(f.text);
    if (o.notSeated.isEmpty())
        return 0;
    // Unseated attendees go to stderr in the snapshot's attendee order, and exit code 3 lets a
    // script tell that seating was partial.
    err(QStringLiteral("席が足りず割り付けられなかった出席者："));
    for (const rec::Attendee &a : s->attendees)
        if (o.notSeated.contains(a.kjnNo))
            err(QStringLiteral("%1 %2").arg(a.kjnNo).arg(a.name.trimmed()));
    return 3;
}
