/*
 * Keeps one lease row per reception in D_LEASE. take first deletes a lapsed row, then inserts a
 * row under this program's token, or only refreshes RENEWED when the row is already its own. renew
 * and release touch a row only when its token matches. Times are written with engine::nowSql, so
 * every program compares them on the database's clock as UTC text. They are turned to local time
 * only for display.
 */
#include "store/Lease.h"

#include "store/DbError.h"
#include "store/Engine.h"
#include "store/UntDM.h"

#include <QSysInfo>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace lease {

const Claimant &Claimant::self()
{
    // Made on the first call and kept, so every lease this program takes carries the same token.
    static const Claimant me = [] {
        Claimant c;
        c.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        c.user = userName(QProcessEnvironment::systemEnvironment(), accountName());
        c.machine = QSysInfo::machineHostName();
        return c;
    }();
    return me;
}

QString userName(const QProcessEnvironment &env, const QString &account)
{
    // A service or a program started with an empty environment has none of
    // the variables; the account still has a name.
    for (const char *name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString value = env.value(QLatin1String(name));
        if (!value.isEmpty())
            return value;
    }
    return account.isEmpty() ? QStringLiteral("?") : account;
}

QString accountName()
{
#ifdef Q_OS_UNIX
    // getpwuid looks up the effective user's account. When it finds no entry, the name stays
    // empty.
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    // Windows always sets USERNAME.
    return QString();
}

namespace {

std::optional<Holder> holderOf(int kanriNo)
{
    TQuery q;
    q.Uncounted();
    q << QStringLiteral("SELECT USERNM, MACHINE, SINCE FROM D_LEASE WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.Open();
    std::optional<Holder> h;
    if (!q.Eof()) {
        // SINCE is UTC text from nowSql. It is read as UTC and turned to local time for heldText.
        QDateTime since =
            QDateTime::fromString(q.AsString(QStringLiteral("SINCE")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        since.setTimeSpec(Qt::UTC);
        h = Holder{q.AsString(QStringLiteral("USERNM")), q.AsString(QStringLiteral("MACHINE")), since.toLocalTime()};
    }
    q.Close();
    return h;
}

} // namespace

std::optional<Holder> take(int kanriNo, const Claimant &me)
{
    // Each statement is whole on its own: no write lock is held across
    // them, so taking a lease never waits for a save.
    const QSqlDatabase db = dmMAIN()->ADOCMDB();
    TQuery q;
    q.Uncounted();
    // A row not renewed for LapseSecs is deleted whoever holds it. With 120, a row renewed three
    // minutes ago goes, and one renewed a minute ago stays.
    q << QStringLiteral("DELETE FROM D_LEASE WHERE KANRINO = :KANRINO AND RENEWED < %1")
             .arg(engine::nowSql(db, -LapseSecs));
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.ExecSQL();
    // Of two programs taking it at once, one inserts and the other finds it held.
    for (int attempt = 0; attempt < 2; ++attempt) {
        q.Close();
        // On a conflict, only a row carrying our token gets a new RENEWED. Another program's row
        // stays as it is, and the statement reports 0 rows.
        q << QStringLiteral("INSERT INTO D_LEASE (KANRINO, TOKEN, USERNM, MACHINE, SINCE, RENEWED)")
          << QStringLiteral(" VALUES (:KANRINO, :TOKEN, :USERNM, :MACHINE, %1, %1)").arg(engine::nowSql(db))
          << QStringLiteral(" ON CONFLICT (KANRINO) DO UPDATE SET RENEWED = EXCLUDED.RENEWED")
          << QStringLiteral(" WHERE D_LEASE.TOKEN = EXCLUDED.TOKEN");
        q.SetParam(QStringLiteral("KANRINO"), kanriNo);
        q.SetParam(QStringLiteral("TOKEN"), me.token);
        q.SetParam(QStringLiteral("USERNM"), me.user);
        q.SetParam(QStringLiteral("MACHINE"), me.machine);
        if (q.ExecSQL() > 0)
            return std::nullopt;
        // Released between the two statements: try once more.
        if (std::optional<Holder> other = holderOf(kanriNo))
            return other;
    }
    return std::nullopt;
}

bool renew(int kanriNo, const Claimant &me)
{
    TQuery q;
    q.Uncounted();
    q << QStringLiteral("UPDATE D_LEASE SET RENEWED = %1").arg(engine::nowSql(dmMAIN()->ADOCMDB()))
      << QStringLiteral(" WHERE KANRINO = :KANRINO AND TOKEN = :TOKEN");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.SetParam(QStringLiteral("TOKEN"), me.token);
    // False when no row carries our token, because it was deleted as lapsed and may now belong to
    // another program.
    return q.ExecSQL() > 0;
}

void release(int kanriNo, const Claimant &me)
{
    TQuery q;
    q.Uncounted();
    q << QStringLiteral("DELETE FROM D_LEASE WHERE KANRINO = :KANRINO AND TOKEN = :TOKEN");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.SetParam(QStringLiteral("TOKEN"), me.token);
    q.ExecSQL();
}

QString heldText(const Holder &h, const QDateTime &now)
{
    // A start today shows only the time. A start on another day adds the month and day.
    const QString time = h.since.date() == now.date() ? h.since.toString(QStringLiteral("H:mm"))
                                                      : h.since.toString(QStringLiteral("M月d日 H:mm"));
    return QStringLiteral("この披露宴は %1（%2）が %3 から編集中です。").arg(h.user, h.machine, time);
}

} // namespace lease
