// D_TABLE: the attendees of a reception and their seats.
#include "Records.h"

#include "UntDM.h"

#include <QVariant>

namespace rec {

namespace {

// Reads the D_TABLE columns shared by every attendee query; the query must stand on a row, since
// Field throws at Eof.
void readAttendee(const TQuery &q, Attendee &a)
{
    a.kjnNo = q.AsInteger(QStringLiteral("KJNNO"));
    a.tblRow = q.AsInteger(QStringLiteral("TBLROW"));
    a.tblCol = q.AsInteger(QStringLiteral("TBLCOL"));
    a.tblRl = q.AsInteger(QStringLiteral("TBLRL"));
    a.sortNo = q.AsInteger(QStringLiteral("SORTNO"));
    a.kata1 = q.AsString(QStringLiteral("KATA1"));
    a.kata2 = q.AsString(QStringLiteral("KATA2"));
    a.name = q.AsString(QStringLiteral("NAME"));
    a.keisho = q.AsString(QStringLiteral("KEISHO"));
}

// Runs q and collects each row with its table name. TBLNM comes from a LEFT JOIN, so an attendee
// without a D_TABNM row reads an empty name. On failure the query is closed before the exception
// goes on.
QList<AttendeeWithTable> readWithTables(TQuery &q)
{
    QList<AttendeeWithTable> list;
    try {
        // Open already stands on the first row, so it is read before Next; an empty result gives
        // an empty list.
        for (q.Open(); !q.Eof(); q.Next()) {
            AttendeeWithTable a;
            readAttendee(q, a);
            a.tblNm = q.AsString(QStringLiteral("TBLNM"));
            list.append(a);
        }
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
    return list;
}

// Empty texts bind as NULL, as the columns read back.
QVariant textAsIs(const QString &s) { return s.isNull() ? QVariant() : QVariant(s); }

} // namespace

// True when the reception has at least one D_TABLE row; only the first row is fetched.
bool hasAttendees(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT * FROM D_TABLE WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.Open();
    const bool found = !q.Eof();
    q.Close();
    return found;
}

// Every attendee of the reception by attendee number, without table names; empty when none are
// stored.
QList<Attendee> loadAttendees(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT * FROM D_TABLE") << QStringLiteral(" WHERE KANRINO = :KANRINO")
      << QStringLiteral(" ORDER BY KJNNO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    QList<Attendee> list;
    try {
        for (q.Open(); !q.Eof(); q.Next()) {
            Attendee a;
            readAttendee(q, a);
            list.append(a);
        }
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
    return list;
}

// The same rows and order as loadAttendees with each table's name added, selecting only the
// columns that readAttendee and TBLNM read.
QList<AttendeeWithTable> loadAttendeesWithTables(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT DT.KJNNO") << QStringLiteral("     , DT.KATA1") << QStringLiteral("     , DT.KATA2")
      << QStringLiteral("     , DT.NAME") << QStringLiteral("     , DT.TBLROW") << QStringLiteral("     , DT.TBLCOL")
      << QStringLiteral("     , DT.TBLRL") << QStringLiteral("     , DN.TBLNM") << QStringLiteral("     , DT.SORTNO")
      << QStringLiteral("     , DT.KEISHO") << QStringLiteral("  FROM D_TABLE DT") << QStringLiteral("  LEFT JOIN D_TABNM DN")
      << QStringLiteral("    ON DT.KANRINO = DN.KANRINO AND DT.TBLROW = DN.TBLROW AND DT.TBLCOL = DN.TBLCOL")
      << QStringLiteral(" WHERE DT.KANRINO = :KANRINO") << QStringLiteral(" ORDER BY DT.KJNNO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    return readWithTables(q);
}

// Attendees in seat order: tier, table, TBLRL, then SORTNO. Unseated rows, which trimSeatRows
// zeroes in these columns, sort first.
QList<AttendeeWithTable> loadAttendeesBySeat(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT D_TABLE.*, D_TABNM.TBLNM FROM D_TABLE") << QStringLiteral("  LEFT JOIN D_TABNM ON ")
      << QStringLiteral("      (D_TABLE.KANRINO = D_TABNM.KANRINO")
      << QStringLiteral("   AND D_TABLE.TBLROW  = D_TABNM.TBLROW")
      << QStringLiteral("   AND D_TABLE.TBLCOL  = D_TABNM.TBLCOL)") << QStringLiteral(" WHERE D_TABLE.KANRINO = :KANRINO")
      << QStringLiteral(" ORDER BY D_TABLE.TBLROW, D_TABLE.TBLCOL, D_TABLE.TBLRL, D_TABLE.SORTNO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    return readWithTables(q);
}

// MAX over no rows gives NULL, which AsInteger reads as 0, so a reception without attendees gives
// 0.
int maxAttendeeNo(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT MAX(KJNNO) AS MAXNO FROM D_TABLE WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.Open();
    const int n = q.Eof() ? 0 : q.AsInteger(QStringLiteral("MAXNO"));
    q.Close();
    return n;
}

void deleteAttendeeRows(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("DELETE FROM D_TABLE WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.ExecSQL();
    q.Close();
}

// Adds one row per attendee as given and clears nothing; a rewrite goes through
// replaceAttendeeRows.
void insertAttendeeRows(int kanriNo, const QList<Attendee> &list)
{
    TQuery q;
    q << QStringLiteral("INSERT INTO D_TABLE") << QStringLiteral(" (  KANRINO") << QStringLiteral("  , KJNNO ")
      << QStringLiteral("  , TBLROW ") << QStringLiteral("  , TBLCOL ") << QStringLiteral("  , TBLRL ")
      << QStringLiteral("  , KATA1 ") << QStringLiteral("  , KATA2 ") << QStringLiteral("  , NAME ")
      << QStringLiteral("  , SORTNO ") << QStringLiteral("  , KEISHO ") << QStringLiteral("  ) VALUES")
      << QStringLiteral(" ( :KANRINO") << QStringLiteral("  ,:KJNNO ") << QStringLiteral("  ,:TBLROW ")
      << QStringLiteral("  ,:TBLCOL ") << QStringLiteral("  ,:TBLRL ") << QStringLiteral("  ,:KATA1 ")
      << QStringLiteral("  ,:KATA2 ") << QStringLiteral("  ,:NAME ") << QStringLiteral("  ,:SORTNO ")
      << QStringLiteral("  ,:KEISHO ") << QStringLiteral("  )");
    // The statement text stays the same, so TQuery prepares it once; each pass binds every
    // parameter anew and runs one insert.
    try {
        for (const Attendee &a : list) {
            q.SetParam(QStringLiteral("KANRINO"), kanriNo);
            q.SetParam(QStringLiteral("KJNNO"), a.kjnNo);
            q.SetParam(QStringLiteral("TBLROW"), a.tblRow);
            q.SetParam(QStringLiteral("TBLCOL"), a.tblCol);
            q.SetParam(QStringLiteral("TBLRL"), a.tblRl);
            q.SetParam(QStringLiteral("KATA1"), textAsIs(a.kata1));
            q.SetParam(QStringLiteral("KATA2"), textAsIs(a.kata2));
            q.SetParam(QStringLiteral("NAME"), textAsIs(a.name));
            q.SetParam(QStringLiteral("SORTNO"), a.sortNo);
            q.SetParam(QStringLiteral("KEISHO"), textAsIs(a.keisho));
            q.ExecSQL();
        }
    } catch (...) {
        q.Close(); // no statement left open while the caller rolls back
        throw;
    }
    q.Close();
}

// Delete then insert with no transaction of its own: the caller must hold one, as replaceAttendees
// does, or a failed insert leaves the reception emptied.
void replaceAttendeeRows(int kanriNo, const QList<Attendee> &list)
{
    deleteAttendeeRows(kanriNo);
    insertAttendeeRows(kanriNo, list);
}

void replaceAttendees(int kanriNo, const QList<Attendee> &list)
{
    // Clear and rewrite as one unit: a failure part-way keeps the stored list.
    TTransaction tx;
    replaceAttendeeRows(kanriNo, list);
    tx.Commit();
}

// Updates only the seat columns of each listed attendee; an attendee number not in D_TABLE matches
// no row and raises no error.
void updateSeatRows(int kanriNo, const QList<Seat> &seats)
{
    TQuery q;
    q << QStringLiteral("UPDATE D_TABLE SET") << QStringLiteral("    TBLROW = :TBLROW")
      << QStringLiteral("  , TBLCOL = :TBLCOL") << QStringLiteral("  , TBLRL  = :TBLRL")
      << QStringLiteral("  , SORTNO = :SORTNO") << QStringLiteral(" WHERE KANRINO = :KANRINO")
      << QStringLiteral("   AND KJNNO   = :KJNNO");
    try {
        for (const Seat &s : seats) {
            q.SetParam(QStringLiteral("TBLROW"), s.tblRow);
            q.SetParam(QStringLiteral("TBLCOL"), s.tblCol);
            q.SetParam(QStringLiteral("TBLRL"), s.tblRl);
            q.SetParam(QStringLiteral("SORTNO"), s.sortNo);
            q.SetParam(QStringLiteral("KANRINO"), kanriNo);
            q.SetParam(QStringLiteral("KJNNO"), s.kjnNo);
            q.ExecSQL();
        }
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
}

// Unseats attendees whose tier or table no longer exists by zeroing their four seat columns, in
// two statements.
void trimSeatRows(int kanriNo, const LayoutTrim &trim)
{
    const QString head = QStringLiteral("UPDATE D_TABLE SET TBLROW = 0, TBLCOL = 0, TBLRL = 0, SORTNO = 0");
    // Seats in removed tiers.
    TQuery q;
    q << head << QStringLiteral(" WHERE KANRINO = :KANRINO") << QStringLiteral("   AND TBLROW  > :SEKIROW");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    // Every tier above trim.tiers goes; with tiers 0 all seated attendees are cleared and the loop
    // below runs no times.
    q.SetParam(QStringLiteral("SEKIROW"), trim.tiers);
    q.ExecSQL();
    // Seats at removed tables of each remaining tier.
    q.Close();
    q << head << QStringLiteral(" WHERE KANRINO = :KANRINO") << QStringLiteral("   AND TBLROW  = :TBLROW")
      << QStringLiteral("   AND TBLCOL  > :TBLCOL");
    for (int t = 1; t <= trim.tiers; ++t) {
        q.SetParam(QStringLiteral("KANRINO"), kanriNo);
        q.SetParam(QStringLiteral("TBLROW"), t);
        // seatKeep holds the tables kept per tier at index tier - 1: with seatKeep[0] = 3, seats
        // at tables 4 and up in tier 1 are cleared.
        q.SetParam(QStringLiteral("TBLCOL"), trim.seatKeep[size_t(t - 1)]);
        q.ExecSQL();
    }
    q.Close();
}

// If either write throws, TTransaction's destructor rolls both back.
void saveSeating(int kanriNo, const QList<TableName> &names, const QList<Seat> &seats)
{
    // Names and seats stand or fall together.
    TTransaction tx;
    replaceTableNameRows(kanriNo, names);
    updateSeatRows(kanriNo, seats);
    tx.Commit();
}

} // namespace rec
