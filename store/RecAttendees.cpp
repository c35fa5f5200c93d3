// D_TABLE: the attendees of a reception and their seats.
#include "store/RecRead.h"
#include "store/Records.h"

#include "store/DbFailure.h"
#include "store/Engine.h"
#include "store/UntDM.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace rec {

namespace {

void readAttendee(const TQuery &q, Attendee &a)
{
    a.kjnNo = asInt(q, QStringLiteral("KJNNO"));
    a.tblRow = asInt(q, QStringLiteral("TBLROW"));
    a.tblCol = asInt(q, QStringLiteral("TBLCOL"));
    a.tblRl = asInt(q, QStringLiteral("TBLRL"));
    a.sortNo = asInt(q, QStringLiteral("SORTNO"));
    a.kata1 = q.AsString(QStringLiteral("KATA1"));
    a.kata2 = q.AsString(QStringLiteral("KATA2"));
    a.name = q.AsString(QStringLiteral("NAME"));
    a.keisho = q.AsString(QStringLiteral("KEISHO"));
}

QList<AttendeeWithTable> readWithTables(TQuery &q)
{
    return readRows<AttendeeWithTable>(q, [](const TQuery &row) {
        AttendeeWithTable a;
        readAttendee(row, a);
        a.tblNm = row.AsString(QStringLiteral("TBLNM"));
        return a;
    });
}

// Empty texts bind as NULL, as the columns read back.
QVariant textAsIs(const QString &s) { return s.isNull() ? QVariant() : QVariant(s); }

} // namespace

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

QList<Attendee> loadAttendees(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT * FROM D_TABLE") << QStringLiteral(" WHERE KANRINO = :KANRINO")
      << QStringLiteral(" ORDER BY KJNNO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    return readRows<Attendee>(q, [](const TQuery &row) {
        Attendee a;
        readAttendee(row, a);
        return a;
    });
}

QList<AttendeeWithTable> loadAttendeesWithTables(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT DT.KJNNO") << QStringLiteral("     , DT.KATA1") << QStringLiteral("     , DT.KATA2")
      << QStringLiteral("     , DT.NAME") << QStringLiteral("     , DT.TBLROW") << QStringLiteral("     , DT.TBLCOL")
      << QStringLiteral("     , DT.TBLRL") << QStringLiteral("     , DN.TBLNM") << QStringLiteral("     , DT.SORTNO")
      << QStringLiteral("     , DT.KEISHO") << QStringLiteral("  FROM D_TABLE DT")
      << QStringLiteral("  LEFT JOIN D_TABNM DN")
      << QStringLiteral("    ON DT.KANRINO = DN.KANRINO AND DT.TBLROW = DN.TBLROW AND DT.TBLCOL = DN.TBLCOL")
      << QStringLiteral(" WHERE DT.KANRINO = :KANRINO") << QStringLiteral(" ORDER BY DT.KJNNO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    return readWithTables(q);
}

int maxAttendeeNo(int kanriNo)
{
    TQuery q;
    // A stored number that is no number (text sorts above every number in
    // MAX) must not hide the highest real one.
    q << engine::maxAttendeeNoSql(q.database());
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.Open();
    const int n = q.Eof() ? 0 : asInt(q, QStringLiteral("MAXNO"));
    q.Close();
    return n;
}

namespace {
void deleteTableRows(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("DELETE FROM D_TABLE WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.ExecSQL();
    q.Close();
}
} // namespace

void deleteAttendeeRows(int kanriNo)
{
    deleteTableRows(kanriNo);
    deleteAttributeRows(kanriNo);
}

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

struct AttendeeImportInsert::Impl
{
    QSqlDatabase db;
    QSqlQuery query;
    // The savepoint statements, run as text: a server prepares no SAVEPOINT.
    QSqlQuery control;
    bool server = false;
    // Texts bound last: binding costs more than the insert itself, and
    // titles and honorifics repeat from one guest to the next.
    std::array<QString, 4> bound;
    std::array<bool, 4> isBound{};
};

namespace {
QString errorText(const QSqlError &e) { return e.databaseText().isEmpty() ? e.text() : e.databaseText(); }
DbError dbError(const QSqlError &e) { return DbError(errorText(e), dbfail::codeOf(e)); }

// The savepoint that proves the transaction still stands; a server goes
// back to it after a failed row.
const QString Mark = QStringLiteral("SAVEPOINT KIVORA_IMPORT");
const QString Release = QStringLiteral("RELEASE SAVEPOINT KIVORA_IMPORT");
const QString Undo = QStringLiteral("ROLLBACK TO SAVEPOINT KIVORA_IMPORT");

bool run(QSqlQuery &q, const QString &sql)
{
    const bool ok = q.exec(sql);
    q.finish();
    return ok;
}

// SQLite undoes just the failing statement for these and keeps the
// transaction; after any other error it may have rolled the whole of it back.
bool failsAlone(const QSqlError &e)
{
    enum { TooBig = 18, Constraint = 19, Mismatch = 20, Range = 25 };
    const int primary = dbfail::primary(dbfail::codeOf(e)); // extended codes keep it in the low byte
    return primary == Constraint || primary == TooBig || primary == Mismatch || primary == Range;
}
} // namespace

AttendeeImportInsert::AttendeeImportInsert(int kanriNo) : d(std::make_unique<Impl>())
{
    const QSqlDatabase db = QSqlDatabase::database(TdmMAIN::ConnectionName, false);
    if (!db.isOpen())
        throw DbError(QStringLiteral("データベースに接続されていません。"));
    d->db = db;
    d->query = QSqlQuery(db);
    const QStringList lines = {QStringLiteral("INSERT INTO D_TABLE"),
                               QStringLiteral(" ( KANRINO, KJNNO, KATA1, KATA2, NAME, KEISHO) VALUES"),
                               QStringLiteral(" (:KANRINO,:KJNNO,:KATA1,:KATA2,:NAME,:KEISHO)")};
    if (!d->query.prepare(lines.join(QLatin1Char('\n'))))
        throw dbError(d->query.lastError());
    // Bound values stay from one execution to the next.
    d->query.bindValue(QStringLiteral(":KANRINO"), kanriNo);
    d->control = QSqlQuery(db);
    d->server = engine::isServer(db);
    TQuery::CountStatement(db);
    if (!run(d->control, Mark))
        throw dbError(d->control.lastError());
}

AttendeeImportInsert::~AttendeeImportInsert() = default;

bool AttendeeImportInsert::renewMark()
{
    for (const QString &sql : {Release, Mark}) {
        if (!run(d->control, sql))
            throw dbError(d->control.lastError());
    }
    return true;
}

bool AttendeeImportInsert::insert(const Attendee &a, QString *why)
{
    QSqlQuery &q = d->query;
    q.bindValue(QStringLiteral(":KJNNO"), a.kjnNo);
    static const QString names[4] = {QStringLiteral(":KATA1"), QStringLiteral(":KATA2"), QStringLiteral(":NAME"),
                                     QStringLiteral(":KEISHO")};
    const QString *texts[4] = {&a.kata1, &a.kata2, &a.name, &a.keisho};
    for (size_t i = 0; i < 4; ++i) {
        const QString &t = *texts[i];
        // QString() == QString("") holds, yet one binds NULL and one a text.
        if (d->isBound[i] && d->bound[i] == t && d->bound[i].isNull() == t.isNull())
            continue;
        q.bindValue(names[i], textAsIs(t));
        d->bound[i] = t;
        d->isBound[i] = true;
    }
    TQuery::CountStatement(d->db, true);
    if (q.exec())
        return !d->server || renewMark(); // an insert run to its end leaves nothing pending
    const QSqlError e = q.lastError();
    if (!failsAlone(e))
        throw dbError(e);
    if (d->server) {
        // A server refuses every later statement of a transaction with a
        // failed one: back to the savepoint taken just before this row.
        if (!run(d->control, Undo))
            throw dbError(e);
        if (why)
            *why = errorText(e);
        return false;
    }
    // A constraint can still have rolled the whole transaction back (a
    // trigger's RAISE(ROLLBACK), ON CONFLICT ROLLBACK): then the savepoint
    // is gone with it, and going on would store the later rows one by one.
    if (!run(d->control, Release) || !run(d->control, Mark))
        throw dbError(e);
    if (why)
        *why = errorText(e);
    return false;
}

void replaceAttendeeRows(int kanriNo, const QList<Attendee> &list)
{
    // The attendees who stay keep their attributes.
    deleteTableRows(kanriNo);
    insertAttendeeRows(kanriNo, list);
    deleteOrphanAttributeRows(kanriNo);
}

void replaceAttendees(int kanriNo, const QList<Attendee> &list)
{
    // Clear and rewrite as one unit: a failure part-way keeps the stored list.
    TTransaction tx;
    stampRevision(kanriNo);
    replaceAttendeeRows(kanriNo, list);
    tx.Commit();
}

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

void trimSeatRows(int kanriNo, const LayoutTrim &trim)
{
    const QString head = QStringLiteral("UPDATE D_TABLE SET TBLROW = 0, TBLCOL = 0, TBLRL = 0, SORTNO = 0");
    // Seats in removed tiers.
    TQuery q;
    q << head << QStringLiteral(" WHERE KANRINO = :KANRINO") << QStringLiteral("   AND TBLROW  > :SEKIROW");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.SetParam(QStringLiteral("SEKIROW"), trim.tiers);
    q.ExecSQL();
    // Seats at removed tables of each remaining tier.
    q.Close();
    q << head << QStringLiteral(" WHERE KANRINO = :KANRINO") << QStringLiteral("   AND TBLROW  = :TBLROW")
      << QStringLiteral("   AND TBLCOL  > :TBLCOL");
    for (int t = 1; t <= trim.tiers; ++t) {
        q.SetParam(QStringLiteral("KANRINO"), kanriNo);
        q.SetParam(QStringLiteral("TBLROW"), t);
        q.SetParam(QStringLiteral("TBLCOL"), trim.seatKeep[size_t(t - 1)]);
        q.ExecSQL();
    }
    q.Close();
}

void saveSeating(int kanriNo, const QList<TableName> &names, const QList<Seat> &seats)
{
    // Names and seats stand or fall together.
    TTransaction tx;
    stampRevision(kanriNo);
    replaceTableNameRows(kanriNo, names);
    updateSeatRows(kanriNo, seats);
    tx.Commit();
}

void saveSeatPlan(int kanriNo, const SeatPlanRows &plan)
{
    // A seating is only whole with its tables where they were planned and
    // the capacity it was planned for.
    TTransaction tx;
    stampRevision(kanriNo);
    updateSeatingOptions(kanriNo, plan.seatMax, plan.muko);
    replaceTableNameRows(kanriNo, plan.names);
    updateSeatRows(kanriNo, plan.seats);
    replaceTablePositionRows(kanriNo, plan.positions);
    tx.Commit();
}

} // namespace rec
