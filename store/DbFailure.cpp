/*
 * Turns driver failures into the SQLite primary codes of DbFailure.h, and those codes into one
 * line of Japanese cause text. codeOf reads the driver's native code: five characters are taken as
 * a PostgreSQL SQLSTATE and translated through a prefix table, anything else as SQLite's number.
 * causeText and isDamage look only at the low byte, so extended codes fall under their primary
 * one.
 */
#include "store/DbFailure.h"

#include "store/UntDM.h"

#include <QSqlError>

namespace dbfail {

// Example: 266 & 0xFF gives 10, IoErr; ConnectionLost and Stale are below 256 and pass through
// unchanged.
int primary(int code) { return code & 0xFF; }

int fromSqlState(const QString &state)
{
    enum { TooBig = 18, Constraint = 19, Mismatch = 20, Range = 25 };
    static const struct
    {
        const char *prefix;
        int code;
    } map[] = {
        {"08", ConnectionLost}, {"57P", ConnectionLost}, {"23", Constraint}, {"22001", TooBig},  {"22003", Range},
        {"22", Mismatch},       {"53100", Full},         {"53200", NoMem},   {"42501", Perm},    {"25006", ReadOnly},
        {"40", Busy},           {"55P03", Busy},         {"XX001", Corrupt}, {"XX002", Corrupt}, {"58", IoErr},
    };
    // The first matching prefix wins, which is why "22001" and "22003" precede "22": "22001" gives
    // TooBig, "22P02" gives Mismatch, and an unlisted state gives 1.
    for (const auto &m : map)
        if (state.startsWith(QLatin1String(m.prefix)))
            return m.code;
    return 1;
}

int codeOf(const QSqlError &e)
{
    const QString native = e.nativeErrorCode();
    // SQLite's codes are numbers of at most four digits; an SQLSTATE is
    // always five characters ("08006", "42P01").
    if (native.size() == 5)
        return fromSqlState(native);
    bool ok = false;
    // An empty or non-numeric native code gives 0.
    const int code = native.toInt(&ok);
    return ok ? code : 0;
}

QString causeText(int code)
{
    switch (primary(code)) {
    case Full:
        return QStringLiteral("原因：ディスクの空き容量が足りません。空きを作ってからやり直してください。");
    case Busy:
    case Locked:
        return QStringLiteral("原因：ほかのプログラム（もう一つのキボラや kivora-tool）がデータベースを使用中です。"
                              "しばらく待ってからやり直してください。");
    case ReadOnly:
        return QStringLiteral("原因：データベースが読み取り専用です。");
    case Perm:
        return QStringLiteral("原因：データベースへの書き込みが許可されていません。");
    case IoErr:
        return QStringLiteral("原因：ディスクの読み書きに失敗しました。");
    case Corrupt:
    case NotADb:
        return QStringLiteral("原因：データベースが壊れています。");
    case CantOpen:
        return QStringLiteral("原因：データベースのファイルを開けません。");
    case NoMem:
        return QStringLiteral("原因：メモリが足りません。");
    case Stale:
        return QStringLiteral("原因：読み込んだ後に、ほかの人（別のキボラ）がこの披露宴を保存しました。"
                              "上書きはしていません。いったん管理番号入力に戻り、読み込み直してから入力してください。");
    case ConnectionLost:
        return QStringLiteral("原因：データベースサーバーとの接続が切れました。次の操作で接続し直します。");
    default:
        return QString();
    }
}

QString withCause(const QString &text, int code)
{
    const QString cause = causeText(code);
    // CRLF puts the cause on a line of its own.
    return cause.isEmpty() ? text : text + QStringLiteral("\r\n") + cause;
}

QString withCause(const QString &text, const DbError &e) { return withCause(text, e.code()); }

bool isDamage(int code)
{
    const int p = primary(code);
    return p == Corrupt || p == NotADb;
}

} // namespace dbfail
