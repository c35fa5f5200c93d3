// The reception snapshot: one read transaction over the six tables.
#include "store/Snapshot.h"

#include "store/UntDM.h"

#include <QSqlQuery>

namespace rec {

namespace {

// A deferred transaction that only reads: the first read fixes the state all
// later reads see, and no write lock is taken, so it also works on a
// write-protected file. Nothing is written, so it always ends in a rollback.
// Inside a write sequence the reads see that sequence's state already. A
// begin that fails leaves each read on its own, as the loaders are anyway.
class ReadTransaction
{
public:
    ReadTransaction() : m_db(QSqlDatabase::database(TdmMAIN::ConnectionName, false))
    {
        if (m_db.isOpen() && !TTransaction::active(m_db))
            m_open = QSqlQuery(m_db).exec(QStringLiteral("BEGIN"));
    }
    ~ReadTransaction()
    {
        if (m_open)
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace

std::optional<ReceptionSnapshot> loadSnapshot(int kanriNo)
{
    const ReadTransaction reading;
    std::optional<Reception> r = loadReception(kanriNo);
    if (!r)
        return std::nullopt;
    std::optional<ReceptionSnapshot> s{std::in_place};
    s->reception = std::move(*r);
    s->attendees = loadAttendees(kanriNo);
    s->tableNames = loadTableNames(kanriNo);
    s->positions = loadTablePositions(kanriNo);
    s->headTable = loadHeadTable(kanriNo);
    s->attributes = loadAttributes(kanriNo);
    return s;
}

GuestAttributes ReceptionSnapshot::attributesOf(int kjnNo) const
{
    for (const GuestAttributes &a : attributes)
        if (a.kjnNo == kjnNo)
            return a;
    GuestAttributes none;
    none.kjnNo = kjnNo;
    return none;
}

} // namespace rec
