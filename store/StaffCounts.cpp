/*
 * Turns a reception snapshot into per-table staff counts. count sorts the attendees into seat
 * order and opens a new TableCounts whenever tier or table changes. It adds each guest both to
 * that table and to the totals, with attributes looked up by attendee number. The gift-pattern
 * list is taken from the totals only after every guest is added. header and rows then flatten the
 * finished Report into string grids whose columns line up only because both read the same
 * giftPatterns and the same fixed order.
 */
#include "store/StaffCounts.h"

#include "store/GuestRules.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace staff {

namespace {

// Both coordinates must be above 0, so a guest with tier 2 and table 0 counts as not seated.
bool isSeated(const rec::Attendee &a) { return a.tblRow > 0 && a.tblCol > 0; }

// Seated guests by tier, table, side and seat; then the others in
// attendee-number order.
QList<rec::Attendee> inSeatOrder(const QList<rec::Attendee> &attendees)
{
    QList<rec::Attendee> list = attendees;
    // Because !isSeated is the first key, every unseated guest sorts after every seated one,
    // whatever their tier and table. The stable sort keeps the incoming order among guests whose
    // keys tie.
    std::stable_sort(list.begin(), list.end(), [](const rec::Attendee &x, const rec::Attendee &y) {
        return std::make_tuple(!isSeated(x), x.tblRow, x.tblCol, x.tblRl, x.sortNo)
               < std::make_tuple(!isSeated(y), y.tblRow, y.tblCol, y.tblRl, y.sortNo);
    });
    // Half-set coordinates are reset to 0/0 so that count sees all unseated guests as one tier-0
    // group at the end, instead of opening a group per leftover pair.
    for (rec::Attendee &a : list)
        if (!isSeated(a))
            a.tblRow = a.tblCol = 0;
    return list;
}

// A coded value counted in its slot; a value no word stands for is left out.
template <size_t N>
void countCode(std::array<int, N> &counts, int value)
{
    // With N = 4, a meal code of 4 or -1 is dropped, so the meal or age columns can add up to
    // fewer than guests.
    if (value >= 0 && value < int(N))
        ++counts[size_t(value)];
}

void add(Counts &c, const rec::Attendee &a, const rec::GuestAttributes &g)
{
    ++c.guests;
    // A blank or all-space pattern counts toward guests but toward no gift column.
    if (const QString gift = g.gift.trimmed(); !gift.isEmpty())
        ++c.gifts[gift];
    countCode(c.meals, g.meal);
    countCode(c.ages, g.age);
    c.wheelchairs += g.chair == 1 ? 1 : 0;
    c.babyChairs += g.chair == 2 ? 1 : 0;
    // A negative amount adds nothing; for example, -500 counts as 0.
    c.carfare += std::max(0, g.carfare);
    if (const QString allergy = g.allergy.trimmed(); !allergy.isEmpty())
        c.allergies.append({a.name.trimmed(), allergy});
}

QString number(int n) { return QString::number(n); }

QString allergyText(const QList<AllergyNote> &notes)
{
    QStringList parts;
    for (const AllergyNote &n : notes)
        parts << n.name + QStringLiteral("（") + n.allergy + QStringLiteral("）");
    return parts.join(QStringLiteral("、"));
}

// The order here must match header: guests, one count per giftPatterns entry (0 where the table
// has none, via value's default), the four meals, the allergy count and text, the ages, then
// chairs and carfare.
QStringList countFields(const Report &r, const Counts &c)
{
    QStringList f{number(c.guests)};
    for (const QString &p : r.giftPatterns)
        f << number(c.gifts.value(p));
    for (int m : c.meals)
        f << number(m);
    f << number(int(c.allergies.size())) << allergyText(c.allergies);
    // Index 0 (adults) is skipped, matching header's mid(1) on the age words.
    for (size_t a = 1; a < c.ages.size(); ++a)
        f << number(c.ages[a]);
    f << number(c.wheelchairs) << number(c.babyChairs) << number(c.carfare);
    return f;
}

} // namespace

Report count(const rec::ReceptionSnapshot &s)
{
    // Keyed by (tier, table); if a pair appears twice, the later name replaces the earlier one.
    QHash<std::pair<int, int>, QString> names;
    for (const rec::TableName &n : s.tableNames)
        names.insert({n.tblRow, n.tblCol}, n.tblNm.trimmed());

    Report r;
    for (const rec::Attendee &a : inSeatOrder(s.attendees)) {
        // Relies on inSeatOrder: equal tier/table pairs are consecutive, so a change of either
        // starts a new group exactly once per table.
        if (r.tables.isEmpty() || r.tables.last().tier != a.tblRow || r.tables.last().table != a.tblCol)
            r.tables.append({a.tblRow, a.tblCol, names.value({a.tblRow, a.tblCol}), Counts{}});
        TableCounts &t = r.tables.last();
        // A guest without a stored attribute row gets the defaults, so they still count in guests.
        const rec::GuestAttributes g = s.attributesOf(a.kjnNo);
        add(t.counts, a, g);
        add(r.totals, a, g);
        // Only positive amounts are listed, each labelled with the group's table as tableLabel
        // names it.
        if (g.carfare > 0)
            r.carfare.append({a.name.trimmed(), tableLabel(t), g.carfare});
    }
    // QMap keys come out in ascending text order, which fixes the gift column order for header and
    // for every row.
    r.giftPatterns = r.totals.gifts.keys();
    return r;
}

QString tableLabel(const TableCounts &t)
{
    // The unseated group has tier 0, so it is labelled 未割 even if a table name was found for (0,
    // 0).
    if (!t.seated())
        return msg::unseated();
    if (!t.name.isEmpty())
        return t.name;
    return QStringLiteral("%1段%2列").arg(t.tier).arg(t.table);
}

QStringList header(const Report &r)
{
    QStringList h{QStringLiteral("段"), QStringLiteral("列"), QStringLiteral("テーブル名"), QStringLiteral("人数")};
    for (const QString &p : r.giftPatterns)
        h << QStringLiteral("引出物") + p;
    h << attr::words(attr::Field::Meal);
    h << QStringLiteral("アレルギー") << QStringLiteral("アレルギー内容");
    h << attr::words(attr::Field::Age).mid(1);
    h << attr::words(attr::Field::Chair).mid(1);
    h << attr::label(attr::Field::Carfare);
    return h;
}

QList<QStringList> rows(const Report &r)
{
    QList<QStringList> out;
    for (const TableCounts &t : r.tables) {
        // The unseated row leaves 段 and 列 blank and puts 未割 in the name column.
        QStringList row{t.seated() ? number(t.tier) : QString(), t.seated() ? number(t.table) : QString(),
                        t.seated() ? t.name : msg::unseated()};
        out << row + countFields(r, t.counts);
    }
    // The totals row is always appended, even when there are no tables.
    out << QStringList{QString(), QString(), msg::total()} + countFields(r, r.totals);
    return out;
}

} // namespace staff
