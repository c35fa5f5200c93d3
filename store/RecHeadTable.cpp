// D_HINA: who sits at the head table with the couple.
#include "store/Records.h"

#include "store/UntDM.h"

namespace rec {

namespace {

// Column name and text of each of the eighteen fields.
template <typename H, typename F>
void eachField(H &h, F &&f)
{
    // The couple's two names come first, then four persons. Each person's columns carry the
    // person's number and, for the two KATA texts, the part as well: person 2 gives KATA21,
    // KATA22, NAME2 and KEISHO2.
    f(QStringLiteral("SINRONM"), h.sinroNm);
    f(QStringLiteral("SINPUNM"), h.sinpuNm);
    for (int n = 1; n <= 4; ++n) {
        auto &p = h.persons[size_t(n - 1)];
        // arg(n) fills the only placeholder and the part is appended as a character. For n = 1
        // this gives KATA11, then KATA12 on the next line.
        f(QStringLiteral("KATA%1").arg(n) + QLatin1Char('1'), p.kata1);
        f(QStringLiteral("KATA%1").arg(n) + QLatin1Char('2'), p.kata2);
        f(QStringLiteral("NAME%1").arg(n), p.name);
        f(QStringLiteral("KEISHO%1").arg(n), p.keisho);
    }
}

} // namespace

// Returns nullopt when the reception has no D_HINA row. Otherwise every field is read through
// eachField, the same list saveHeadTable binds, so loading and saving cover the same eighteen
// columns.
std::optional<HeadTable> loadHeadTable(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT * FROM D_HINA WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.Open();
    std::optional<HeadTable> h;
    if (!q.Eof()) {
        h.emplace();
        eachField(*h, [&](const QString &column, QString &value) { value = q.AsString(column); });
    }
    q.Close();
    return h;
}

void saveHeadTable(int kanriNo, const HeadTable &h)
{
    // The look and the write in one transaction: a row another program
    // inserts in between can never make this insert a second one.
    TTransaction tx;
    // Runs before anything is written, so a stale revision throws here and the transaction stores
    // nothing.
    stampRevision(kanriNo);
    // Decides between the UPDATE and the INSERT below.
    const bool exists = loadHeadTable(kanriNo).has_value();
    TQuery q;
    if (exists) {
        q << QStringLiteral("UPDATE D_HINA SET") << QStringLiteral("    KATA11 = :KATA11")
          << QStringLiteral("  , KATA12 = :KATA12") << QStringLiteral("  , KATA21 = :KATA21")
          << QStringLiteral("  , KATA22 = :KATA22") << QStringLiteral("  , KATA31 = :KATA31")
          << QStringLiteral("  , KATA32 = :KATA32") << QStringLiteral("  , KATA41 = :KATA41")
          << QStringLiteral("  , KATA42 = :KATA42") << QStringLiteral("  , NAME1  = :NAME1")
          << QStringLiteral("  , NAME2  = :NAME2") << QStringLiteral("  , NAME3  = :NAME3")
          << QStringLiteral("  , NAME4  = :NAME4") << QStringLiteral("  , SINRONM = :SINRONM")
          << QStringLiteral("  , SINPUNM = :SINPUNM") << QStringLiteral("  , KEISHO1 = :KEISHO1")
          << QStringLiteral("  , KEISHO2 = :KEISHO2") << QStringLiteral("  , KEISHO3 = :KEISHO3")
          << QStringLiteral("  , KEISHO4 = :KEISHO4") << QStringLiteral(" WHERE KANRINO = :KANRINO");
    } else {
        q << QStringLiteral("INSERT INTO D_HINA") << QStringLiteral(" (  KANRINO") << QStringLiteral("  , KATA11 ")
          << QStringLiteral("  , KATA12 ") << QStringLiteral("  , KATA21 ") << QStringLiteral("  , KATA22 ")
          << QStringLiteral("  , KATA31 ") << QStringLiteral("  , KATA32 ") << QStringLiteral("  , KATA41 ")
          << QStringLiteral("  , KATA42 ") << QStringLiteral("  , NAME1  ") << QStringLiteral("  , NAME2  ")
          << QStringLiteral("  , NAME3  ") << QStringLiteral("  , NAME4  ") << QStringLiteral("  , SINRONM")
          << QStringLiteral("  , SINPUNM") << QStringLiteral("  , KEISHO1") << QStringLiteral("  , KEISHO2")
          << QStringLiteral("  , KEISHO3") << QStringLiteral("  , KEISHO4") << QStringLiteral("  ) VALUES")
          << QStringLiteral(" ( :KANRINO") << QStringLiteral("  ,:KATA11 ") << QStringLiteral("  ,:KATA12 ")
          << QStringLiteral("  ,:KATA21 ") << QStringLiteral("  ,:KATA22 ") << QStringLiteral("  ,:KATA31 ")
          << QStringLiteral("  ,:KATA32 ") << QStringLiteral("  ,:KATA41 ") << QStringLiteral("  ,:KATA42 ")
          << QStringLiteral("  ,:NAME1  ") << QStringLiteral("  ,:NAME2  ") << QStringLiteral("  ,:NAME3  ")
          << QStringLiteral("  ,:NAME4  ") << QStringLiteral("  ,:SINRONM") << QStringLiteral("  ,:SINPUNM")
          << QStringLiteral("  ,:KEISHO1") << QStringLiteral("  ,:KEISHO2") << QStringLiteral("  ,:KEISHO3")
          << QStringLiteral("  ,:KEISHO4") << QStringLiteral("  )");
    }
    // KANRINO serves as the WHERE key of the update and as the first value of the insert.
    // eachField then binds the eighteen texts exactly as given.
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    eachField(h, [&](const QString &column, const QString &value) { q.SetParam(column, value); });
    // The statement is closed before the error leaves, so none is left open while the transaction
    // rolls back.
    try {
        q.ExecSQL();
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
    tx.Commit();
}

// Removes the head-table row of one reception. It has no transaction of its own, so
// deleteReceptionRows runs it inside the caller's.
void deleteHeadTableRows(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("DELETE FROM D_HINA WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.ExecSQL();
    q.Close();
}

} // namespace rec
