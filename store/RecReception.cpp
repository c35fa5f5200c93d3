// D_HED: the reception row with its layout and print options, the reception
// as a whole (its delete), and the name of its printer settings file.
#include "store/RecRead.h"
#include "store/Records.h"

#include "base/TextRules.h"
#include "store/DataFolder.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/UntDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QVariant>

namespace rec {

namespace {

// Blank texts are stored as NULL; anything else exactly as given.
QVariant textOrNull(const QString &s) { return text::isBlank(s) ? QVariant() : QVariant(s); }

// A text that must be stored even when empty ('' rather than NULL).
QVariant textNotNull(const QString &s) { return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s); }

// Empty texts bind as NULL, as the columns read back.
QVariant textAsIs(const QString &s) { return s.isNull() ? QVariant() : QVariant(s); }

// Reads the columns a registration edits. loadReception reads PLPATH, the print options, SEATMAX
// and MUKO on top of these. The SEKICOL columns are numbered by tier from 1, so index 0 reads
// SEKICOL1.
void readSetup(const TQuery &q, ReceptionSetup &r)
{
    r.kanriNo = asInt(q, QStringLiteral("KANRINO"));
    r.kanriNm = q.AsString(QStringLiteral("KANRINM"));
    r.sinroSei = q.AsString(QStringLiteral("SINROSEI"));
    r.sinpuSei = q.AsString(QStringLiteral("SINPUSEI"));
    r.enTitle = q.AsString(QStringLiteral("ENTITLE"));
    r.hdate = q.AsString(QStringLiteral("HDATE"));
    r.sekiRow = asInt(q, QStringLiteral("SEKIROW"));
    for (int t = 0; t < MaxTiers; ++t)
        r.sekiCol[size_t(t)] = asInt(q, QStringLiteral("SEKICOL%1").arg(t + 1));
    r.tlong = asInt(q, QStringLiteral("TLONG"));
    r.bkPath = q.AsString(QStringLiteral("BKPATH"));
    r.tblPtn = asInt(q, QStringLiteral("TBLPTN"));
    r.tblPath = q.AsString(QStringLiteral("TBLPATH"));
    r.prnFont = q.AsString(QStringLiteral("PRNFONT"));
    r.dateOut = asInt(q, QStringLiteral("DATEOUT"));
}

// Reads the print options. All are integers saturated by asInt except the three texts ENDSTR,
// SIKIJO1 and SIKIJO2.
void readPrint(const TQuery &q, PrintOptions &o)
{
    o.opt1 = asInt(q, QStringLiteral("OPT1"));
    o.opt2 = asInt(q, QStringLiteral("OPT2"));
    o.endStr = q.AsString(QStringLiteral("ENDSTR"));
    o.sikijo1 = q.AsString(QStringLiteral("SIKIJO1"));
    o.sikijo2 = q.AsString(QStringLiteral("SIKIJO2"));
    o.ensz = asInt(q, QStringLiteral("ENSZ"));
    o.hinasz = asInt(q, QStringLiteral("HINASZ"));
    o.sekisz = asInt(q, QStringLiteral("SEKISZ"));
    o.katasz = asInt(q, QStringLiteral("KATASZ"));
    o.lpos = asInt(q, QStringLiteral("LPOS"));
    o.rpos = asInt(q, QStringLiteral("RPOS"));
    o.alltpos = asInt(q, QStringLiteral("ALLTPOS"));
    o.tblsz = asInt(q, QStringLiteral("TBLSZ"));
    o.tblfsz = asInt(q, QStringLiteral("TBLFSZ"));
    o.keisz = asInt(q, QStringLiteral("KEISZ"));
    o.sikisz = asInt(q, QStringLiteral("SIKISZ"));
}

// Shared by insertNew and updateExisting, so both use the same placeholders. insertNew binds
// :ENDSTR itself afterwards. Blank names and paths become NULL, HDATE goes as given, and PRNFONT
// is never NULL.
void bindSetup(TQuery &q, const ReceptionSetup &s)
{
    q.SetParam(QStringLiteral("KANRINO"), s.kanriNo);
    q.SetParam(QStringLiteral("KANRINM"), textOrNull(s.kanriNm));
    q.SetParam(QStringLiteral("SINROSEI"), textOrNull(s.sinroSei));
    q.SetParam(QStringLiteral("SINPUSEI"), textOrNull(s.sinpuSei));
    q.SetParam(QStringLiteral("ENTITLE"), textOrNull(s.enTitle));
    q.SetParam(QStringLiteral("HDATE"), s.hdate);
    q.SetParam(QStringLiteral("SEKIROW"), s.sekiRow);
    for (int t = 0; t < MaxTiers; ++t)
        q.SetParam(QStringLiteral("SEKICOL%1").arg(t + 1), s.sekiCol[size_t(t)]);
    q.SetParam(QStringLiteral("TLONG"), s.tlong);
    q.SetParam(QStringLiteral("BKPATH"), textOrNull(s.bkPath));
    q.SetParam(QStringLiteral("TBLPTN"), s.tblPtn);
    q.SetParam(QStringLiteral("TBLPATH"), textOrNull(s.tblPath));
    q.SetParam(QStringLiteral("PRNFONT"), textNotNull(s.prnFont));
    q.SetParam(QStringLiteral("DATEOUT"), s.dateOut);
}

// The registration insert: every print option starts at its default.
void insertNew(const ReceptionSetup &s)
{
    // PLPATH, SIKIJO1 and SIKIJO2 start as NULL. OPT1, OPT2 and the size and position options
    // start at 0, except TBLSZ, the eighth of the trailing values, which starts at 10. SEATMAX,
    // MUKO and REV are not named and are left to the table.
    TQuery q;
    q << QStringLiteral("INSERT INTO D_HED") << QStringLiteral(" ( KANRINO,") << QStringLiteral("   KANRINM, ")
      << QStringLiteral("   SINROSEI,") << QStringLiteral("   SINPUSEI,") << QStringLiteral("   ENTITLE,")
      << QStringLiteral("   HDATE,") << QStringLiteral("   SEKIROW,") << QStringLiteral("   SEKICOL1, ")
      << QStringLiteral("   SEKICOL2, ") << QStringLiteral("   SEKICOL3, ") << QStringLiteral("   SEKICOL4, ")
      << QStringLiteral("   SEKICOL5, ") << QStringLiteral("   TLONG,") << QStringLiteral("   BKPATH,")
      << QStringLiteral("   TBLPTN,") << QStringLiteral("   TBLPATH,") << QStringLiteral("   PLPATH,")
      << QStringLiteral("   PRNFONT,") << QStringLiteral("   ENDSTR,") << QStringLiteral("   OPT1,")
      << QStringLiteral("   OPT2,") << QStringLiteral("   DATEOUT,") << QStringLiteral("   SIKIJO1,")
      << QStringLiteral("   SIKIJO2,") << QStringLiteral("   ENSZ,") << QStringLiteral("   HINASZ,")
      << QStringLiteral("   SEKISZ,") << QStringLiteral("   KATASZ,") << QStringLiteral("   LPOS,")
      << QStringLiteral("   RPOS,") << QStringLiteral("   ALLTPOS,") << QStringLiteral("   TBLSZ,")
      << QStringLiteral("   TBLFSZ, KEISZ, SIKISZ") << QStringLiteral(" ) VALUES") << QStringLiteral(" (:KANRINO,")
      << QStringLiteral("  :KANRINM, :SINROSEI, :SINPUSEI, :ENTITLE,") << QStringLiteral("  :HDATE,")
      << QStringLiteral("  :SEKIROW, :SEKICOL1, :SEKICOL2, :SEKICOL3, :SEKICOL4, :SEKICOL5,")
      << QStringLiteral("  :TLONG,") << QStringLiteral("  :BKPATH,") << QStringLiteral("  :TBLPTN,")
      << QStringLiteral("  :TBLPATH,") << QStringLiteral("  NULL,") << QStringLiteral("  :PRNFONT,")
      << QStringLiteral("  :ENDSTR,") << QStringLiteral("  0,") << QStringLiteral("  0,")
      << QStringLiteral("  :DATEOUT,") << QStringLiteral("  NULL,") << QStringLiteral("  NULL,")
      << QStringLiteral("  0,0,0,0,0,0,0,10,0,0,0)");
    bindSetup(q, s);
    // ENDSTR is the one print option taken from the setup, and it is stored as '' when null.
    q.SetParam(QStringLiteral("ENDSTR"), textNotNull(s.endStr));
    q.ExecSQL();
}

// The registration update; 0 rows when the reception has gone meanwhile.
int updateExisting(const ReceptionSetup &s)
{
    TQuery q;
    // PLPATH is cleared on every save of the registration. The print options, SEATMAX and MUKO are
    // left as they are.
    q << QStringLiteral("UPDATE D_HED SET ") << QStringLiteral("KANRINM  = :KANRINM,")
      << QStringLiteral("SINROSEI = :SINROSEI,") << QStringLiteral("SINPUSEI = :SINPUSEI,")
      << QStringLiteral("ENTITLE  = :ENTITLE,") << QStringLiteral("HDATE = :HDATE,")
      << QStringLiteral("SEKIROW  = :SEKIROW,") << QStringLiteral("SEKICOL1 = :SEKICOL1,")
      << QStringLiteral("SEKICOL2 = :SEKICOL2,") << QStringLiteral("SEKICOL3 = :SEKICOL3,")
      << QStringLiteral("SEKICOL4 = :SEKICOL4,") << QStringLiteral("SEKICOL5 = :SEKICOL5,")
      << QStringLiteral("TLONG = :TLONG,") << QStringLiteral("BKPATH  = :BKPATH,")
      << QStringLiteral("TBLPTN  = :TBLPTN,") << QStringLiteral("TBLPATH = :TBLPATH,")
      << QStringLiteral("PLPATH  = NULL,") << QStringLiteral("DATEOUT = :DATEOUT,")
      << QStringLiteral("PRNFONT = :PRNFONT") << QStringLiteral(" WHERE KANRINO = :KANRINO");
    bindSetup(q, s);
    // saveReceptionSetup reads this row count to tell a reception deleted meanwhile from a saved
    // one.
    return q.ExecSQL();
}

} // namespace

// Tiers count from 1. A tier beyond MaxTiers or beyond the stored tier count sekiRow has no
// tables: with sekiRow = 2, tablesOfTier(3) is 0 whatever sekiCol[2] holds.
int Reception::tablesOfTier(int t) const
{
    if (t < 1 || t > MaxTiers || t > sekiRow)
        return 0;
    return sekiCol[size_t(t - 1)];
}

// True whenever a row matches, even when its name is empty, because receptionName only checks that
// a row came back.
bool receptionExists(int kanriNo) { return receptionName(kanriNo).has_value(); }

namespace {
// Holds, by KANRINO, the REV each reception was loaded with. An entry turns on the check in
// stampRevision; with no entry the check is off.
QHash<int, int> g_loadedRevision;
}

// Returns 0 when there is no such row.
int receptionRevision(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT REV FROM D_HED WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.Open();
    const int rev = q.Eof() ? 0 : asInt(q, QStringLiteral("REV"));
    q.Close();
    return rev;
}

// Call this after loading, with receptionRevision's value, so later saves refuse if someone else
// wrote in between.
void rememberRevision(int kanriNo, int revision) { g_loadedRevision.insert(kanriNo, revision); }

// With the entry gone, stampRevision still raises REV but no longer checks it.
void forgetRevision(int kanriNo) { g_loadedRevision.remove(kanriNo); }

// Raises REV by one, with a NULL REV counting as 0. With a remembered revision, the update only
// matches while the stored one is unchanged. Example: loaded 4 and stored 4 gives 1 row and REV
// becomes 5; stored 5 gives 0 rows and Stale is thrown.
void stampRevision(int kanriNo)
{
    const auto loaded = g_loadedRevision.constFind(kanriNo);
    const bool checked = loaded != g_loadedRevision.constEnd();
    TQuery q;
    q << QStringLiteral("UPDATE D_HED SET REV = COALESCE(REV, 0) + 1 WHERE KANRINO = :KANRINO");
    if (checked)
        q << QStringLiteral(" AND COALESCE(REV, 0) = :REV");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    if (checked)
        q.SetParam(QStringLiteral("REV"), *loaded);
    const int rows = q.ExecSQL();
    q.Close();
    if (!checked)
        return;
    // A reception deleted since loading also gives 0 rows, and it too comes out as the stale
    // error.
    if (rows == 0)
        throw DbError(QStringLiteral("この披露宴は、読み込んだ後にほかの人が変更しています。"), dbfail::Stale);
    const int next = *loaded + 1;
    // The memory moves on only through afterCommit, so a save that rolls back leaves it at the
    // loaded value. The entry is rewritten only if it still exists, so a forgetRevision in between
    // stays in effect.
    TTransaction::afterCommit(q.database(), [kanriNo, next] {
        if (g_loadedRevision.contains(kanriNo))
            g_loadedRevision.insert(kanriNo, next);
    });
}

// Returns nullopt only when no row matches; a row without a name still gives a value.
std::optional<QString> receptionName(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT KANRINM FROM D_HED WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.Open();
    std::optional<QString> name;
    if (!q.Eof())
        name = q.AsString(QStringLiteral("KANRINM"));
    q.Close();
    return name;
}

// Reads the setup, PLPATH, the print options and the seating options of one row. Returns nullopt
// when there is no such row.
std::optional<Reception> loadReception(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT * FROM D_HED WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.Open();
    std::optional<Reception> r;
    if (!q.Eof()) {
        r.emplace();
        readSetup(q, *r);
        r->plPath = q.AsString(QStringLiteral("PLPATH"));
        readPrint(q, r->print);
        r->seatMax = asInt(q, QStringLiteral("SEATMAX"));
        r->muko = asInt(q, QStringLiteral("MUKO"));
    }
    q.Close();
    return r;
}

// Only the number and the name of each row are kept.
QList<ReceptionListRow> listReceptions()
{
    TQuery q;
    q << QStringLiteral("SELECT * FROM D_HED") << QStringLiteral("ORDER BY KANRINO");
    QList<ReceptionListRow> rows;
    for (q.Open(); !q.Eof(); q.Next())
        rows.append({asInt(q, QStringLiteral("KANRINO")), q.AsString(QStringLiteral("KANRINM"))});
    q.Close();
    return rows;
}

// Row 0 is the unseated state trimSeatRows resets to, so it is never dropped. A row past the new
// tier count always is; otherwise a seat drops when its table number is past those kept. Example:
// with tiers = 2 and seatKeep[1] = 3, (2, 4) and (3, 1) drop while (2, 3) stays.
bool LayoutTrim::dropsSeat(int row, int col) const
{
    if (row < 1)
        return false;
    if (row > tiers)
        return true;
    return col > seatKeep[size_t(row - 1)];
}

// Applies the same rule against posKeep, which keeps fewer tables than seatKeep when a tier gained
// tables.
bool LayoutTrim::dropsPosition(int row, int col) const
{
    if (row < 1)
        return false;
    if (row > tiers)
        return true;
    return col > posKeep[size_t(row - 1)];
}

// newTiers is clamped to 0..MaxTiers. Entries past it stay as constructed, and the drop checks
// never read them because those rows count as removed. Example: a tier loaded with 4 tables and
// now at 6 keeps all 6 seats but only table 1's position; one going from 6 to 4 keeps the seats
// and positions of tables 1 to 4.
LayoutTrim layoutTrim(const std::array<int, MaxTiers> &loadedCounts, int newTiers,
                      const std::array<int, MaxTiers> &newCounts)
{
    LayoutTrim trim;
    trim.tiers = qBound(0, newTiers, MaxTiers);
    for (int t = 0; t < trim.tiers; ++t) {
        const int now = newCounts[size_t(t)];
        trim.seatKeep[size_t(t)] = now;
        // Positions of a tier that gained tables no longer spread evenly:
        // keep the first table's and let the others take their defaults.
        trim.posKeep[size_t(t)] = now > loadedCounts[size_t(t)] ? 1 : now;
    }
    return trim;
}

// Reports failures instead of throwing. WriteFailed means the header row could not be written or
// the transaction could not begin; TrimFailed means the trimming, or the commit of an edit,
// failed. errorCode, when given, receives the DbError's code. A new reception is inserted without
// stamping and skips trimming.
SetupSaveResult saveReceptionSetup(const ReceptionSetup &setup, bool isNew, const LayoutTrim &trim, int *errorCode)
{
    const auto failed = [&](SetupSaveResult result, const DbError &e) {
        if (errorCode)
            *errorCode = e.code();
        return result;
    };
    // The header row and the trimming that follows it stand or fall together.
    try {
        TTransaction tx;
        try {
            if (isNew) {
                insertNew(setup);
            } else if (updateExisting(setup) == 0) {
                // No row (the reception was deleted meanwhile): nothing was
                // saved, which must not be reported as success.
                return SetupSaveResult::WriteFailed;
            } else {
                // A stale revision throws here and is reported as WriteFailed with the Stale code.
                stampRevision(setup.kanriNo);
            }
        } catch (const DbError &e) {
            return failed(SetupSaveResult::WriteFailed, e);
        }
        if (!isNew) {
            try {
                // Trims in a fixed order inside the one transaction: seats, then table names, then
                // table positions, all against the same trim.
                trimSeatRows(setup.kanriNo, trim);
                trimTableNameRows(setup.kanriNo, trim);
                trimTablePositionRows(setup.kanriNo, trim);
            } catch (const DbError &e) {
                return failed(SetupSaveResult::TrimFailed, e);
            }
        }
        try {
            tx.Commit();
        } catch (const DbError &e) {
            // A failed commit is reported against the last step that ran: the insert for a new
            // reception, the trimming otherwise.
            return failed(isNew ? SetupSaveResult::WriteFailed : SetupSaveResult::TrimFailed, e);
        }
    } catch (const DbError &e) {
        return failed(SetupSaveResult::WriteFailed, e); // the transaction could not even begin
    }
    return SetupSaveResult::Ok;
}

// Returns the rows changed, 0 when the reception is missing. No revision is stamped here, and the
// texts are bound exactly as given.
int updatePrintOptions(int kanriNo, const PrintOptions &o)
{
    TQuery q;
    q << QStringLiteral("UPDATE D_HED SET OPT1 = :OPT1, OPT2 = :OPT2, ENDSTR = :ENDSTR")
      << QStringLiteral("     , SIKIJO1 = :SIKIJO1, SIKIJO2 = :SIKIJO2")
      << QStringLiteral("     , ENSZ = :ENSZ, HINASZ = :HINASZ, SEKISZ = :SEKISZ, KATASZ = :KATASZ")
      << QStringLiteral("     , LPOS = :LPOS, RPOS = :RPOS, ALLTPOS = :ALLTPOS")
      << QStringLiteral("     , TBLSZ = :TBLSZ, TBLFSZ = :TBLFSZ, KEISZ = :KEISZ, SIKISZ = :SIKISZ")
      << QStringLiteral(" WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("OPT1"), o.opt1);
    q.SetParam(QStringLiteral("OPT2"), o.opt2);
    q.SetParam(QStringLiteral("ENDSTR"), o.endStr);
    q.SetParam(QStringLiteral("SIKIJO1"), o.sikijo1);
    q.SetParam(QStringLiteral("SIKIJO2"), o.sikijo2);
    q.SetParam(QStringLiteral("ENSZ"), o.ensz);
    q.SetParam(QStringLiteral("HINASZ"), o.hinasz);
    q.SetParam(QStringLiteral("SEKISZ"), o.sekisz);
    q.SetParam(QStringLiteral("KATASZ"), o.katasz);
    q.SetParam(QStringLiteral("LPOS"), o.lpos);
    q.SetParam(QStringLiteral("RPOS"), o.rpos);
    q.SetParam(QStringLiteral("ALLTPOS"), o.alltpos);
    q.SetParam(QStringLiteral("TBLSZ"), o.tblsz);
    q.SetParam(QStringLiteral("TBLFSZ"), o.tblfsz);
    q.SetParam(QStringLiteral("KEISZ"), o.keisz);
    q.SetParam(QStringLiteral("SIKISZ"), o.sikisz);
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    const int rows = q.ExecSQL();
    q.Close();
    return rows;
}

// Deletes the header and then the rows of every child table. It has no transaction of its own, so
// a caller that needs all or nothing wraps it, as deleteReception does.
void deleteReceptionRows(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("DELETE FROM D_HED WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.ExecSQL();
    q.Close();
    deleteHeadTableRows(kanriNo);
    deleteAttendeeRows(kanriNo);
    deleteAttributeRows(kanriNo);
    deleteTablePositionRows(kanriNo);
    deleteTableNameRows(kanriNo);
}

void deleteReception(int kanriNo)
{
    // A reception goes with all its rows or not at all.
    TTransaction tx;
    deleteReceptionRows(kanriNo);
    tx.Commit();
}

// Writes a whole Reception with every column named, unlike the registration insert. Texts keep the
// difference between null and empty: a null QString binds NULL and an empty one binds ''. REV is
// not among the columns.
void insertReceptionRow(const Reception &r)
{
    TQuery q;
    q << QStringLiteral("INSERT INTO D_HED (KANRINO, KANRINM, SINROSEI, SINPUSEI, ENTITLE, HDATE,")
      << QStringLiteral("  SEKIROW, SEKICOL1, SEKICOL2, SEKICOL3, SEKICOL4, SEKICOL5, TLONG, BKPATH, TBLPTN,")
      << QStringLiteral("  TBLPATH, PLPATH, PRNFONT, ENDSTR, OPT1, OPT2, DATEOUT, SIKIJO1, SIKIJO2, ENSZ, HINASZ,")
      << QStringLiteral("  SEKISZ, KATASZ, LPOS, RPOS, ALLTPOS, TBLSZ, TBLFSZ, KEISZ, SIKISZ, SEATMAX, MUKO)")
      << QStringLiteral(" VALUES (:KANRINO, :KANRINM, :SINROSEI, :SINPUSEI, :ENTITLE, :HDATE,")
      << QStringLiteral("  :SEKIROW, :SEKICOL1, :SEKICOL2, :SEKICOL3, :SEKICOL4, :SEKICOL5, :TLONG, :BKPATH, :TBLPTN,")
      << QStringLiteral(
             "  :TBLPATH, :PLPATH, :PRNFONT, :ENDSTR, :OPT1, :OPT2, :DATEOUT, :SIKIJO1, :SIKIJO2, :ENSZ, :HINASZ,")
      << QStringLiteral(
             "  :SEKISZ, :KATASZ, :LPOS, :RPOS, :ALLTPOS, :TBLSZ, :TBLFSZ, :KEISZ, :SIKISZ, :SEATMAX, :MUKO)");
    q.SetParam(QStringLiteral("KANRINO"), r.kanriNo);
    q.SetParam(QStringLiteral("KANRINM"), textAsIs(r.kanriNm));
    q.SetParam(QStringLiteral("SINROSEI"), textAsIs(r.sinroSei));
    q.SetParam(QStringLiteral("SINPUSEI"), textAsIs(r.sinpuSei));
    q.SetParam(QStringLiteral("ENTITLE"), textAsIs(r.enTitle));
    q.SetParam(QStringLiteral("HDATE"), textAsIs(r.hdate));
    q.SetParam(QStringLiteral("SEKIROW"), r.sekiRow);
    for (int t = 0; t < MaxTiers; ++t)
        q.SetParam(QStringLiteral("SEKICOL%1").arg(t + 1), r.sekiCol[size_t(t)]);
    q.SetParam(QStringLiteral("TLONG"), r.tlong);
    q.SetParam(QStringLiteral("BKPATH"), textAsIs(r.bkPath));
    q.SetParam(QStringLiteral("TBLPTN"), r.tblPtn);
    q.SetParam(QStringLiteral("TBLPATH"), textAsIs(r.tblPath));
    q.SetParam(QStringLiteral("PLPATH"), textAsIs(r.plPath));
    q.SetParam(QStringLiteral("PRNFONT"), textAsIs(r.prnFont));
    q.SetParam(QStringLiteral("ENDSTR"), textAsIs(r.print.endStr));
    q.SetParam(QStringLiteral("OPT1"), r.print.opt1);
    q.SetParam(QStringLiteral("OPT2"), r.print.opt2);
    q.SetParam(QStringLiteral("DATEOUT"), r.dateOut);
    q.SetParam(QStringLiteral("SIKIJO1"), textAsIs(r.print.sikijo1));
    q.SetParam(QStringLiteral("SIKIJO2"), textAsIs(r.print.sikijo2));
    q.SetParam(QStringLiteral("ENSZ"), r.print.ensz);
    q.SetParam(QStringLiteral("HINASZ"), r.print.hinasz);
    q.SetParam(QStringLiteral("SEKISZ"), r.print.sekisz);
    q.SetParam(QStringLiteral("KATASZ"), r.print.katasz);
    q.SetParam(QStringLiteral("LPOS"), r.print.lpos);
    q.SetParam(QStringLiteral("RPOS"), r.print.rpos);
    q.SetParam(QStringLiteral("ALLTPOS"), r.print.alltpos);
    q.SetParam(QStringLiteral("TBLSZ"), r.print.tblsz);
    q.SetParam(QStringLiteral("TBLFSZ"), r.print.tblfsz);
    q.SetParam(QStringLiteral("KEISZ"), r.print.keisz);
    q.SetParam(QStringLiteral("SIKISZ"), r.print.sikisz);
    q.SetParam(QStringLiteral("SEATMAX"), r.seatMax);
    q.SetParam(QStringLiteral("MUKO"), r.muko);
    q.ExecSQL();
    q.Close();
}

// Returns the rows changed. saveSeatPlan calls it inside its transaction after stamping the
// revision.
int updateSeatingOptions(int kanriNo, int seatMax, int muko)
{
    TQuery q;
    q << QStringLiteral("UPDATE D_HED SET SEATMAX = :SEATMAX, MUKO = :MUKO WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("SEATMAX"), seatMax);
    q.SetParam(QStringLiteral("MUKO"), muko);
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    const int rows = q.ExecSQL();
    q.Close();
    return rows;
}

// An empty dataFolder means DataFolder(). The folder is joined without a separator, so it must end
// in one: reception 7 gives the folder followed by PlPrint7.plv.
QString printerSettingsPath(int kanriNo, const QString &dataFolder)
{
    const QString folder = dataFolder.isEmpty() ? DataFolder() : dataFolder;
    return folder + QStringLiteral("PlPrint") + QString::number(kanriNo) + QStringLiteral(".plv");
}

// The file sits in a Print folder beside the executable and has no extension: Print/PlPrint7 for
// reception 7.
QString legacyPrinterSettingsPath(int kanriNo)
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("Print/PlPrint") + QString::number(kanriNo));
}

} // namespace rec
