#include "store/DbFailure.h"

#include "store/UntDM.h"

#include <QSqlError>

namespace dbfail {

int primary(int code) { return code & 0xFF; }

int codeOf(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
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
    default:
        return QString();
    }
}

QString withCause(const QString &text, int code)
{
    const QString cause = causeText(code);
    return cause.isEmpty() ? text : text + QStringLiteral("\r\n") + cause;
}

QString withCause(const QString &text, const DbError &e) { return withCause(text, e.code()); }

bool isDamage(int code)
{
    const int p = primary(code);
    return p == Corrupt || p == NotADb;
}

} // namespace dbfail
