// M_SYSTEM: the defaults a new reception starts from (row 1).
#include "store/RecRead.h"
#include "store/Records.h"

#include "base/TextRules.h"
#include "store/UntDM.h"

#include <QVariant>

namespace rec {

// Reads the single defaults row, CD = 1. Returns nullopt when that row is not there, so a caller
// can tell a missing row from one holding zeros and empty texts.
std::optional<Defaults> loadDefaults()
{
    TQuery q;
    q << QStringLiteral("SELECT * FROM M_SYSTEM WHERE CD = 1");
    q.Open();
    std::optional<Defaults> d;
    if (!q.Eof()) {
        d.emplace();
        d->num1 = asInt(q, QStringLiteral("NUM1"));
        d->num2 = asInt(q, QStringLiteral("NUM2"));
        d->str1 = q.AsString(QStringLiteral("STR1"));
        d->str2 = q.AsString(QStringLiteral("STR2"));
        d->str3 = q.AsString(QStringLiteral("STR3"));
    }
    q.Close();
    return d;
}

// Only updates and never inserts, so the result is 0 when row 1 is missing. Texts that
// text::isBlank calls blank are stored as NULL.
int updateDefaults(const Defaults &d)
{
    const auto textOrNull = [](const QString &s) {
        return text::isBlank(s) ? QVariant() : QVariant(s);
    };
    TQuery q;
    q << QStringLiteral("UPDATE M_SYSTEM SET NUM1 = :NUM1, NUM2 = :NUM2,")
      << QStringLiteral(" STR1 = :STR1, STR2 = :STR2, STR3 = :STR3") << QStringLiteral(" WHERE CD = 1");
    q.SetParam(QStringLiteral("NUM1"), d.num1);
    q.SetParam(QStringLiteral("NUM2"), d.num2);
    q.SetParam(QStringLiteral("STR1"), textOrNull(d.str1));
    q.SetParam(QStringLiteral("STR2"), textOrNull(d.str2));
    q.SetParam(QStringLiteral("STR3"), textOrNull(d.str3));
    const int rows = q.ExecSQL();
    q.Close();
    return rows;
}

} // namespace rec
