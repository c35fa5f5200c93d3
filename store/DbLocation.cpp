#include "store/DbLocation.h"

#include <QDir>
#include <QSettings>
#include <QUrl>

namespace dbloc {

namespace {

// Used for the user, host, database name and every query key and value.
QString decoded(const QString &part) { return QUrl::fromPercentEncoding(part.toUtf8()); }

// Without a limit libpq waits for an unreachable host as long as TCP does.
constexpr int ConnectTimeoutSecs = 10;

bool takeParameter(ServerUrl &u, const QString &key, const QString &value, QString *why)
{
    if (key == QLatin1String("password")) {
        *why = QStringLiteral("データベースの URL にパスワードは書けません。パスワードは PostgreSQL の"
                              "パスワードファイル（~/.pgpass または PGPASSFILE）に書いてください。");
        return false;
    }
    if (key == QLatin1String("host"))
        u.host = value;
    else if (key == QLatin1String("user"))
        u.user = value;
    else if (key == QLatin1String("dbname"))
        u.dbname = value;
    else if (key == QLatin1String("port"))
        u.port = value.toInt();
    else
        u.options.append({key, value});
    return true;
}

bool takeHostPort(ServerUrl &u, const QString &hostPort, QString *why)
{
    QString host = hostPort;
    QString port;
    // Brackets hold an IPv6 address, whose colons would otherwise be taken for the port:
    // "[::1]:5433" gives host "::1" and port "5433".
    if (host.startsWith(QLatin1Char('['))) { // [IPv6]:port
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0) {
            *why = QStringLiteral("データベースの URL のホスト名が正しくありません。");
            return false;
        }
        port = host.mid(close + 1).startsWith(QLatin1Char(':')) ? host.mid(close + 2) : QString();
        host = host.mid(1, close - 1);
    } else if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        // The last colon separates the port, so "server:5432" gives host "server" and port 5432.
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    u.host = decoded(host);
    if (!port.isEmpty()) {
        bool ok = false;
        u.port = port.toInt(&ok);
        if (!ok || u.port < 1 || u.port > 65535) {
            *why = QStringLiteral("データベースの URL のポート番号が正しくありません: ") + port;
            return false;
        }
    }
    return true;
}

} // namespace

QString ServerUrl::describe() const
{
    // Example: empty host, port 5433 and dbname "kivora" give "localhost:5433/kivora"; port 0
    // leaves the port out.
    const QString h = host.isEmpty() ? QStringLiteral("localhost") : host;
    return (port > 0 ? QStringLiteral("%1:%2").arg(h).arg(port) : h) + QLatin1Char('/') + dbname;
}

bool isServerUrl(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::optional<ServerUrl> parseServerUrl(const QString &url, QString *why)
{
    if (!isServerUrl(url)) {
        *why = QStringLiteral("PostgreSQL の URL ではありません: ") + url;
        return std::nullopt;
    }
    QString rest = url.mid(url.indexOf(QLatin1String("://")) + 3);
    ServerUrl u;
    QString query;
    // The query is cut off first so that its text never ends up in the database name.
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    QString authority = slash < 0 ? rest : rest.left(slash);
    u.dbname = slash < 0 ? QString() : decoded(rest.mid(slash + 1));
    // The last '@' ends the user part; a colon inside it means a password was written there.
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        if (userInfo.contains(QLatin1Char(':'))) {
            // Called only to fill *why with the password message.
            takeParameter(u, QStringLiteral("password"), QString(), why); // says why
            return std::nullopt;
        }
        u.user = decoded(userInfo);
    }
    if (!takeHostPort(u, authority, why))
        return std::nullopt;
    // Empty pairs such as in "a=1&&b=2" are skipped, and a key without '=' takes an empty value.
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = decoded(eq < 0 ? pair : pair.left(eq));
        if (!takeParameter(u, key, eq < 0 ? QString() : decoded(pair.mid(eq + 1)), why))
            return std::nullopt;
    }
    if (u.dbname.isEmpty()) {
        *why = QStringLiteral("データベースの URL にデータベース名がありません: ") + url;
        return std::nullopt;
    }
    return u;
}

QString chosen(const QString &option, const QString &defaultFile)
{
    // An explicit option wins over the environment variable, which wins over the settings file and
    // then the default.
    if (!option.isEmpty())
        return option;
    if (const QString env = qEnvironmentVariable(EnvName); !env.isEmpty())
        return env;
    // The program's own settings file, also when kivora-tool (which names
    // no organisation) asks.
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kivora"),
                             QStringLiteral("Kivora"));
    if (const QString set = settings.value(QLatin1String(SettingsKey)).toString(); !set.isEmpty())
        return set;
    return defaultFile;
}

QString describe(const QString &location)
{
    if (!isServerUrl(location))
        return QDir::toNativeSeparators(location);
    QString why;
    const std::optional<ServerUrl> u = parseServerUrl(location, &why);
    // A URL that does not parse is shown as written.
    return u ? u->describe() : location;
}

QSqlDatabase addServerConnection(const ServerUrl &url, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setDatabaseName(url.dbname);
    if (!url.host.isEmpty())
        db.setHostName(url.host);
    if (url.port > 0)
        db.setPort(url.port);
    if (!url.user.isEmpty())
        db.setUserName(url.user);
    QStringList options;
    bool timeout = false;
    for (const auto &[key, value] : url.options) {
        // Qt joins the options with spaces into libpq's conninfo: quote each value.
        QString v = value;
        // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is
        // not doubled: it's becomes 'it\'s'.
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        options << QStringLiteral("%1='%2'").arg(key, v);
        timeout = timeout || key == QLatin1String("connect_timeout");
    }
    // The default timeout is added only when the URL did not set its own.
    if (!timeout)
        options << QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSecs);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return db;
}

} // namespace dbloc
