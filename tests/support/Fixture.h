#pragma once
// Builds a stored reception for a test: named fields with sensible defaults,
// written through the stored-records functions, so a test states only what
// it is about.
//
//   ReceptionBuilder(7).tiers({2, 3}).guest(QStringLiteral("山田 太郎"), 1, 2, 0, 1).write();
#include "store/Records.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class ReceptionBuilder
{
public:
    // Reception n named "披露宴n", one tier of one table, the print options
    // as the registration form stores them (TBLSZ 10).
    explicit ReceptionBuilder(int kanriNo);

    // Only the number: every text NULL and every number 0, for a row the
    // registration form did not write (a bare number and name, a planted value).
    ReceptionBuilder &bare();
    // KANRINM; a null QString stores NULL.
    ReceptionBuilder &named(const QString &name);

    // SEKIROW and SEKICOL1..n.
    ReceptionBuilder &tiers(std::initializer_list<int> tablesPerTier);
    ReceptionBuilder &tiers(const std::vector<int> &tablesPerTier);
    // Any other D_HED column.
    ReceptionBuilder &with(const std::function<void(rec::Reception &)> &change);
    // An attendee numbered 1, 2, 3… in call order; titles and honorific as
    // the attendee form stores blanks (" ") and "様".
    ReceptionBuilder &guest(const QString &name, int row = 0, int col = 0, int side = 0, int sortNo = 0);
    // An attendee as given; kjnNo 0 takes the next number.
    ReceptionBuilder &guest(rec::Attendee a);
    ReceptionBuilder &tableName(int row, int col, const QString &name);
    ReceptionBuilder &position(int row, int col, int pos);
    ReceptionBuilder &headTable(const rec::HeadTable &h);

    // Stores everything (the D_HED row only when `withReception`).
    void write(bool withReception = true) const;

    rec::Reception reception;
    QList<rec::Attendee> attendees;
    QList<rec::TableName> names;
    QList<rec::TablePosition> positions;
    std::optional<rec::HeadTable> head;

private:
    int m_nextNo = 1;
};
