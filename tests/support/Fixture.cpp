/*
 * ReceptionBuilder gathers a reception, its attendees, table names, table positions and an
 * optional head table in public fields, and each setter returns the builder so calls chain.
 * write() stores the gathered set through the rec:: functions inside one TTransaction, so a throw
 * from any of them leaves none of it stored.
 */
#include "support/Fixture.h"

#include "store/UntDM.h"

ReceptionBuilder::ReceptionBuilder(int kanriNo)
{
    // The defaults give one tier whose first table count is 1 and the rest 0, and a table size of
    // 10.
    reception.kanriNo = kanriNo;
    reception.kanriNm = QStringLiteral("披露宴%1").arg(kanriNo);
    reception.sinroSei = QStringLiteral("山田");
    reception.sinpuSei = QStringLiteral("佐藤");
    reception.enTitle = QStringLiteral("御結婚披露宴");
    reception.hdate = QStringLiteral("2027-04-10");
    reception.sekiRow = 1;
    reception.sekiCol = {1, 0, 0, 0, 0};
    reception.prnFont = QStringLiteral("ＭＳ Ｐ明朝");
    reception.print.tblsz = 10;
}

ReceptionBuilder &ReceptionBuilder::bare()
{
    // Only kanriNo survives the reset, so every default and every earlier setter is dropped; call
    // bare() before the setters meant to stay.
    const int n = reception.kanriNo;
    reception = rec::Reception();
    reception.kanriNo = n;
    return *this;
}

ReceptionBuilder &ReceptionBuilder::named(const QString &name)
{
    reception.kanriNm = name;
    return *this;
}

ReceptionBuilder &ReceptionBuilder::tiers(std::initializer_list<int> tablesPerTier)
{
    return tiers(std::vector<int>(tablesPerTier));
}

ReceptionBuilder &ReceptionBuilder::tiers(const std::vector<int> &tablesPerTier)
{
    Q_ASSERT(tablesPerTier.size() <= size_t(rec::MaxTiers));
    reception.sekiRow = int(tablesPerTier.size());
    // Clearing first keeps no count from the defaults or an earlier call; tiers({2, 3}) on five
    // slots gives sekiRow 2 and sekiCol {2, 3, 0, 0, 0}, and the loop never writes past sekiCol.
    reception.sekiCol = {};
    for (size_t t = 0; t < tablesPerTier.size() && t < reception.sekiCol.size(); ++t)
        reception.sekiCol[t] = tablesPerTier[t];
    return *this;
}

ReceptionBuilder &ReceptionBuilder::with(const std::function<void(rec::Reception &)> &change)
{
    change(reception);
    return *this;
}

ReceptionBuilder &ReceptionBuilder::guest(const QString &name, int row, int col, int side, int sortNo)
{
    rec::Attendee a;
    a.name = name;
    a.tblRow = row;
    a.tblCol = col;
    a.tblRl = side;
    a.sortNo = sortNo;
    a.kata1 = QStringLiteral(" ");
    a.kata2 = QStringLiteral(" ");
    a.keisho = QStringLiteral("様");
    return guest(a);
}

ReceptionBuilder &ReceptionBuilder::guest(rec::Attendee a)
{
    // An unnumbered guest takes the counter, and the counter then passes the largest number seen:
    // guest kjnNo 5, then an unnumbered one, gives 6.
    if (a.kjnNo == 0)
        a.kjnNo = m_nextNo;
    m_nextNo = std::max(m_nextNo, a.kjnNo + 1);
    attendees.append(a);
    return *this;
}

ReceptionBuilder &ReceptionBuilder::tableName(int row, int col, const QString &name)
{
    names.append({row, col, name});
    return *this;
}

ReceptionBuilder &ReceptionBuilder::position(int row, int col, int pos)
{
    positions.append({row, col, pos});
    return *this;
}

ReceptionBuilder &ReceptionBuilder::headTable(const rec::HeadTable &h)
{
    head = h;
    return *this;
}

void ReceptionBuilder::write(bool withReception) const
{
    const int n = reception.kanriNo;
    // Inside a test's own transaction this is a savepoint of it; if it is not committed, its
    // destructor rolls everything back.
    TTransaction tx;
    if (withReception)
        rec::insertReceptionRow(reception);
    // Empty lists are skipped, so the replace functions never run and rows already stored stay as
    // they are.
    if (!attendees.isEmpty())
        rec::insertAttendeeRows(n, attendees);
    if (!names.isEmpty())
        rec::replaceTableNameRows(n, names);
    if (!positions.isEmpty())
        rec::replaceTablePositionRows(n, positions);
    if (head)
        rec::saveHeadTable(n, *head);
    tx.Commit();
}
