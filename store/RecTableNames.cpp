// D_TABNM: the names of a reception's table slots.
#include "store/RecRead.h"
#include "store/Records.h"

#include "store/UntDM.h"

namespace rec {

// Reads every name row of the reception; with no ORDER BY, rows come back in whatever order the
// database returns them.
QList<TableName> loadTableNames(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT DN.TBLROW, DN.TBLCOL, DN.TBLNM") << QStringLiteral("  FROM D_TABNM DN")
      << QStringLiteral(" WHERE DN.KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    return readRows<TableName>(q, [](const TQuery &row) {
        return TableName{asInt(row, QStringLiteral("TBLROW")), asInt(row, QStringLiteral("TBLCOL")),
                         row.AsString(QStringLiteral("TBLNM"))};
    });
}

// Removes every name of the reception, inside the caller's transaction.
void deleteTableNameRows(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("DELETE FROM D_TABNM") << QStringLiteral(" WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.ExecSQL();
    q.Close();
}

// Delete first, then one row per entry, so the stored names become exactly `names`; an empty list
// leaves the reception with none.
void replaceTableNameRows(int kanriNo, const QList<TableName> &names)
{
    deleteTableNameRows(kanriNo);
    TQuery q;
    // Built once; only the parameters change per row.
    q << QStringLiteral("INSERT INTO D_TABNM") << QStringLiteral(" (  KANRINO") << QStringLiteral("  , TBLROW ")
      << QStringLiteral("  , TBLCOL ") << QStringLiteral("  , TBLNM ") << QStringLiteral("  ) VALUES")
      << QStringLiteral(" ( :KANRINO") << QStringLiteral("  ,:TBLROW ") << QStringLiteral("  ,:TBLCOL ")
      << QStringLiteral("  ,:TBLNM ") << QStringLiteral("  )");
    try {
        for (const TableName &n : names) {
            q.SetParam(QStringLiteral("KANRINO"), kanriNo);
            q.SetParam(QStringLiteral("TBLROW"), n.tblRow);
            q.SetParam(QStringLiteral("TBLCOL"), n.tblCol);
            q.SetParam(QStringLiteral("TBLNM"), n.tblNm);
            q.ExecSQL();
        }
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
}

// Two passes. Example: tiers 2, seatKeep {3, 1, …}: every row of tier 3 and above goes, then tier
// 1 loses tables above 3 and tier 2 tables above 1.
void trimTableNameRows(int kanriNo, const LayoutTrim &trim)
{
    // Names of removed tiers.
    TQuery q;
    q << QStringLiteral("DELETE FROM D_TABNM") << QStringLiteral(" WHERE KANRINO = :KANRINO")
      << QStringLiteral("   AND TBLROW  > :SEKIROW");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.SetParam(QStringLiteral("SEKIROW"), trim.tiers);
    q.ExecSQL();
    // Names of removed tables in each remaining tier.
    q.Close();
    q << QStringLiteral("DELETE FROM D_TABNM") << QStringLiteral(" WHERE KANRINO = :KANRINO")
      << QStringLiteral("   AND TBLROW  = :TBLROW") << QStringLiteral("   AND TBLCOL  > :TBLCOL");
    // trim.tiers must be at most MaxTiers for seatKeep[t-1] to stay in the array; with 0 the loop
    // is skipped and the first pass alone has removed every row in tiers above 0.
    for (int t = 1; t <= trim.tiers; ++t) {
        q.SetParam(QStringLiteral("KANRINO"), kanriNo);
        q.SetParam(QStringLiteral("TBLROW"), t);
        q.SetParam(QStringLiteral("TBLCOL"), trim.seatKeep[size_t(t - 1)]);
        q.ExecSQL();
    }
    q.Close();
}

} // namespace rec
