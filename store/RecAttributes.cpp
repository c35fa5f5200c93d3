// D_ATTR: what the planner knows about each guest.
#include "store/RecRead.h"
#include "store/Records.h"

#include "store/Engine.h"

#include "store/UntDM.h"

#include <QVariant>

namespace rec {

namespace {

// Fills every field from one D_ATTR row. Integers pass through asInt, so a stored value outside 32
// bits saturates at INT_MIN or INT_MAX rather than wrapping. KANRINO is not read, since the one
// caller already selects by it.
void readAttributes(const TQuery &q, GuestAttributes &a)
{
    a.kjnNo = asInt(q, QStringLiteral("KJNNO"));
    a.side = asInt(q, QStringLiteral("SIDE"));
    a.kankei = asInt(q, QStringLiteral("KANKEI"));
    a.party = asInt(q, QStringLiteral("PARTY"));
    a.age = asInt(q, QStringLiteral("AGE"));
    a.gift = q.AsString(QStringLiteral("GIFT"));
    a.meal = asInt(q, QStringLiteral("MEAL"));
    a.allergy = q.AsString(QStringLiteral("ALLERGY"));
    a.chair = asInt(q, QStringLiteral("CHAIR"));
    a.carfare = asInt(q, QStringLiteral("CARFARE"));
    a.locked = asInt(q, QStringLiteral("LOCKED"));
    a.note = q.AsString(QStringLiteral("NOTE"));
}

// Texts are NOT NULL: an empty one is stored as ''.
QVariant text(const QString &s) { return QVariant(s.isNull() ? QString(QLatin1String("")) : s); }

// Binds every column but KANRINO, which the caller sets. The three texts go through text, so a
// null QString is stored as '' and never as NULL.
void bindAttributes(TQuery &q, const GuestAttributes &a)
{
    q.SetParam(QStringLiteral("KJNNO"), a.kjnNo);
    q.SetParam(QStringLiteral("SIDE"), a.side);
    q.SetParam(QStringLiteral("KANKEI"), a.kankei);
    q.SetParam(QStringLiteral("PARTY"), a.party);
    q.SetParam(QStringLiteral("AGE"), a.age);
    q.SetParam(QStringLiteral("GIFT"), text(a.gift));
    q.SetParam(QStringLiteral("MEAL"), a.meal);
    q.SetParam(QStringLiteral("ALLERGY"), text(a.allergy));
    q.SetParam(QStringLiteral("CHAIR"), a.chair);
    q.SetParam(QStringLiteral("CARFARE"), a.carfare);
    q.SetParam(QStringLiteral("LOCKED"), a.locked);
    q.SetParam(QStringLiteral("NOTE"), text(a.note));
}

} // namespace

// Compares against a default-constructed record, leaving kjnNo out of the comparison. The texts
// count as default when empty, whether null or ''. A record that is default is deleted rather than
// stored by saveAttributeRows.
bool GuestAttributes::isDefault() const
{
    GuestAttributes d;
    d.kjnNo = kjnNo;
    return d.side == side && d.kankei == kankei && d.party == party && d.age == age && gift.isEmpty() && d.meal == meal
           && allergy.isEmpty() && d.chair == chair && d.carfare == carfare && d.locked == locked && note.isEmpty();
}

// Ordered by KJNNO, the same order loadAttendees gives the attendees.
QList<GuestAttributes> loadAttributes(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("SELECT * FROM D_ATTR WHERE KANRINO = :KANRINO ORDER BY KJNNO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    return readRows<GuestAttributes>(q, [](const TQuery &row) {
        GuestAttributes a;
        readAttributes(row, a);
        return a;
    });
}

// Each listed guest's row is either written in full with the replace statement this engine builds,
// keyed on KANRINO and KJNNO, or deleted when all its values are default. D_ATTR therefore holds
// rows only for guests with something set. Guests missing from the list are left untouched.
void saveAttributeRows(int kanriNo, const QList<GuestAttributes> &list)
{
    TQuery put;
    static const QStringList keys = {QStringLiteral("KANRINO"), QStringLiteral("KJNNO")};
    static const QStringList columns =
        keys + QStringList{QStringLiteral("SIDE"),    QStringLiteral("KANKEI"), QStringLiteral("PARTY"),
                           QStringLiteral("AGE"),     QStringLiteral("GIFT"),   QStringLiteral("MEAL"),
                           QStringLiteral("ALLERGY"), QStringLiteral("CHAIR"),  QStringLiteral("CARFARE"),
                           QStringLiteral("LOCKED"),  QStringLiteral("NOTE")};
    put << engine::replaceRowSql(put.database(), QStringLiteral("D_ATTR"), keys, columns);
    TQuery drop;
    drop << QStringLiteral("DELETE FROM D_ATTR WHERE KANRINO = :KANRINO AND KJNNO = :KJNNO");
    for (const GuestAttributes &a : list) {
        // Both statements are built once before the loop. Each guest picks one of them, binds its
        // parameters and runs it.
        TQuery &q = a.isDefault() ? drop : put;
        q.SetParam(QStringLiteral("KANRINO"), kanriNo);
        if (&q == &put)
            bindAttributes(q, a);
        else
            q.SetParam(QStringLiteral("KJNNO"), a.kjnNo);
        q.ExecSQL();
    }
    put.Close();
    drop.Close();
}

// The revision is stamped first, so a reception someone else changed since loading throws before
// anything is written. The attributes and the honorifics in D_TABLE then commit together. An
// honorific whose KJNNO has no D_TABLE row updates nothing.
void saveAttributes(int kanriNo, const QList<GuestAttributes> &list, const QList<QPair<int, QString>> &keisho)
{
    TTransaction tx;
    stampRevision(kanriNo);
    saveAttributeRows(kanriNo, list);
    TQuery q;
    q << QStringLiteral("UPDATE D_TABLE SET KEISHO = :KEISHO WHERE KANRINO = :KANRINO AND KJNNO = :KJNNO");
    for (const auto &[kjnNo, text] : keisho) {
        q.SetParam(QStringLiteral("KEISHO"), text);
        q.SetParam(QStringLiteral("KANRINO"), kanriNo);
        q.SetParam(QStringLiteral("KJNNO"), kjnNo);
        q.ExecSQL();
    }
    q.Close();
    tx.Commit();
}

// Removes every attribute row of the reception. deleteAttendeeRows and deleteReceptionRows both
// call it.
void deleteAttributeRows(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("DELETE FROM D_ATTR WHERE KANRINO = :KANRINO");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.ExecSQL();
    q.Close();
}

// Drops the attributes of guests no longer in D_TABLE. This is how replaceAttendeeRows keeps the
// attributes of the attendees who stay.
void deleteOrphanAttributeRows(int kanriNo)
{
    TQuery q;
    q << QStringLiteral("DELETE FROM D_ATTR WHERE KANRINO = :KANRINO")
      << QStringLiteral("  AND KJNNO NOT IN (SELECT KJNNO FROM D_TABLE WHERE KANRINO = :KANRINO)");
    q.SetParam(QStringLiteral("KANRINO"), kanriNo);
    q.ExecSQL();
    q.Close();
}

} // namespace rec
