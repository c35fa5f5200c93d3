#pragma once
// Two planners at once: while an editing form holds a reception, it holds a
// lease on it (D_LEASE: who, which machine, since when), renewed while the
// form is open and lapsing LapseSecs after the last renewal, so a crashed
// program never locks a reception for ever. Leases of different receptions
// never wait for each other. Times are the database's clock.
#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace lease {

constexpr int LapseSecs = 120;
// How often a form renews its lease: well inside the lapse.
constexpr int RenewMs = 30000;

// Who asks: this program (a token of its own), its user and machine.
struct Claimant
{
    QString token, user, machine;
    // This program's, made once.
    static const Claimant &self();
};

// The user's name as a lease shows it: the first of USER, USERNAME and
// LOGNAME in `env` that is not empty, else `account` (the login name of the
// account the program runs as), else "?".
QString userName(const QProcessEnvironment &env, const QString &account);
// The login name of the account this program runs as; empty where it cannot
// be told.
QString accountName();

// A live lease of another program.
struct Holder
{
    QString user, machine;
    QDateTime since; // local time
};

// Takes the lease on `kanriNo` (or renews it when the claimant holds it
// already); a lapsed lease of another is taken over. The holder when
// another holds a live one. Throws DbError when the database refuses.
std::optional<Holder> take(int kanriNo, const Claimant &me = Claimant::self());
// Renews it; false when it is no longer the claimant's (it lapsed and was
// taken over).
bool renew(int kanriNo, const Claimant &me = Claimant::self());
// Lets it go (nothing when the claimant holds none).
void release(int kanriNo, const Claimant &me = Claimant::self());

// "この披露宴は <user>（<machine>）が <time> から編集中です。"
QString heldText(const Holder &h, const QDateTime &now = QDateTime::currentDateTime());

} // namespace lease
