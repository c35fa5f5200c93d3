// D_TABPOS: where each table of a reception stands within its tier.
#include "store/RecRead.h"
#include "store/Records.h"

#include "store/UntDM.h"

namespace rec {

// Sorted by tier, then by table within it.
QList<TablePosition> loadTablePositions(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT TBLROW, TBLCOL, TBLPOS FROM D_TABPOS WHERE KANRINO = :KANRINO")
      << QStringLiteral(" ORDER BY TBLROW, TBLCOL");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    return readRows<TablePosition>(q, [](const TQuery &row) {
        return TablePosition{asInt(row, QStringLiteral("TBLROW")), asInt(row, QStringLiteral("TBLCOL")),
                             asInt(row, QStringLiteral("TBLPOS"))};
    });
}

// Removes every stored position of the reception, inside the caller's transaction.
void deleteTablePositionRows(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("DELETE FROM D_TABPOS WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.ExecSQL();
    q.Close();
}

// Delete then insert, so `positions` becomes the full stored set; an empty list leaves none. It
// runs inside the caller's transaction.
void replaceTablePositionRows(int kanriNo, const QList<TablePosition> &positions)
{
    deleteTablePositionRows(kanriNo);
    TQuery q;
    q << QStringLiteral("INSERT INTO D_TABPOS") << QStringLiteral(" (  KANRINO") << QStringLiteral("  , TBLROW ")
      << QStringLiteral("  , TBLCOL ") << QStringLiteral("  , TBLPOS ") << QStringLiteral("  ) VALUES")
      << QStringLiteral(" ( :KANRINO") << QStringLiteral("  ,:TBLROW ") << QStringLiteral("  ,:TBLCOL ")
      << QStringLiteral("  ,:TBLPOS ") << QStringLiteral("  )");
    // On a failure the query is closed and the error goes on, so the caller's transaction can undo
    // the delete too.
    try {
        for (const TablePosition &p : positions) {
            q.SetParam(QStringLiteral("KANRINO"), kanriNo);
            q.SetParam(QStringLiteral("TBLROW"), p.tblRow);
            q.SetParam(QStringLiteral("TBLCOL"), p.tblCol);
            q.SetParam(QStringLiteral("TBLPOS"), p.tblPos);
            q.ExecSQL();
        }
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
}

void replaceTablePositions(int kanriNo, const QList<TablePosition> &positions)
{
    // Delete and insert as one unit: a failure keeps the stored positions.
    TTransaction tx;
    // The revision is stamped first, so a save made elsewhere since loading throws before any row
    // is touched.
    stampRevision(kanriNo);
    replaceTablePositionRows(kanriNo, positions);
    tx.Commit();
}

// Same two passes as for names, but keeping posKeep tables per tier. Example: a tier loaded with 3
// tables and saved with 5 gets posKeep 1 (see layoutTrim), so positions of tables 2 and 3 go and
// the position form lays them out afresh.
void trimTablePositionRows(int kanriNo, const LayoutTrim &trim)
{
    // Positions of removed tiers.
    TQuery q;
    q << QStringLiteral("DELETE FROM D_TABPOS") << QStringLiteral(" WHERE KANRINO = :KANRINO")
      << QStringLiteral("   AND TBLROW  > :SEKIROW");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.SetParam(QStringLiteral("SEKIROW"), trim.tiers);
    q.ExecSQL();
    // Positions of removed (or re-spread) tables in each remaining tier.
    q.Close();
    q << QStringLiteral("DELETE FROM D_TABPOS") << QStringLiteral(" WHERE KANRINO = :KANRINO")
      << QStringLiteral("   AND TBLROW  = :TBLROW") << QStringLiteral("   AND TBLCOL  > :TBLCOL");
    // Tiers 1..trim.tiers, with posKeep indexed from 0; trim.tiers must not exceed MaxTiers.
    for (int t = 1; t <= trim.tiers; ++t) {
        q.SetParam(QStringLiteral("KANRINO"), kanriNo);
        q.SetParam(QStringLiteral("TBLROW"), t);
        q.SetParam(QStringLiteral("TBLCOL"), trim.posKeep[size_t(t - 1)]);
        q.ExecSQL();
    }
    q.Close();
}

} // namespace rec
