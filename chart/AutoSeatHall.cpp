/*
 * Builds the hall model from the reception snapshot. Each shown table in each tier becomes two
 * sides, each given its distance from the centre line and the family half it lies in; the halves
 * are flipped when muko is 1. The sides are then sorted best first, tables are numbered in that
 * order, and byPlace maps a (tier, table, rl) triple to a side index. The file also gives the
 * helpers that read a guest's relation order and exit need, and that build the labels naming
 * groups and guests.
 */
#include "chart/AutoSeatHall.h"

#include "chart/TablePositionRules.h"
#include "store/GuestRules.h"

#include <QHash>

#include <algorithm>

namespace autoseat::hall {

namespace {
// The centre line lies between cells 10 and 11 of the 20.
constexpr int CentreLeftCell = 10;

// Flattens a (tier, table, rl) triple with rl 0 or 1 into two slots per table. Tier 2, table 3, rl
// 1 gives ((MaxTables + 2) × 2 + 1).
size_t placeIndex(int tier, int table, int rl) { return size_t(((tier - 1) * rec::MaxTables + (table - 1)) * 2 + rl); }
} // namespace

int Hall::index(int tier, int table, int rl) const
{
    // Any triple out of range returns -1 without touching byPlace.
    if (tier < 1 || tier > rec::MaxTiers || table < 1 || table > rec::MaxTables || rl < 0 || rl > 1)
        return -1;
    return byPlace[placeIndex(tier, table, rl)];
}

Hall build(const rec::ReceptionSnapshot &s)
{
    Hall h;
    h.byPlace.fill(-1);
    h.seatMax = std::max(0, s.reception.seatMax);
    const bool swapped = s.reception.muko == 1;
    for (int t = 1; t <= rec::MaxTiers; ++t) {
        const QList<int> pos = tblpos::shownPositions(s.reception, s.positions, t);
        for (int j = 1; j <= pos.size(); ++j) {
            const int p = pos[j - 1];
            for (int rl = 0; rl < 2; ++rl) {
                Side side;
                side.tier = t;
                side.table = j;
                side.rl = rl;
                // With p = 10, both rl 0 (cell 10) and rl 1 (cell 11) give sideDist 1. With p = 8,
                // rl 0 gives cell 8 and sideDist 5.
                side.tableDist = std::abs(p - CentreLeftCell);
                const int cell = p + rl;
                side.sideDist = std::abs(2 * cell - (2 * CentreLeftCell + 1));
                // Cells up to 10 form the left half. A swapped layout gives that half to family 2.
                const bool leftHalf = cell <= CentreLeftCell;
                side.half = (leftHalf != swapped) ? 1 : 2;
                h.sides.push_back(side);
            }
            // Set only when a tier shows at least one table, so tiers without tables never become
            // lastTier.
            h.lastTier = t;
        }
    }
    std::stable_sort(h.sides.begin(), h.sides.end(), [](const Side &a, const Side &b) {
        // After the sort, index 0 is the best side: lowest tier first, then the table nearest the
        // centre, then the side nearest the centre.
        return std::tuple(a.tier, a.tableDist, a.sideDist, a.table, a.rl)
               < std::tuple(b.tier, b.tableDist, b.sideDist, b.table, b.rl);
    });
    QHash<int, int> tableOf;
    for (size_t i = 0; i < h.sides.size(); ++i) {
        Side &side = h.sides[i];
        // Table numbers run from 1 to MaxTables, so each key is unique to one tier and table.
        // Tables are numbered in the sorted order, which makes index 0 the best table.
        const int key = side.tier * rec::MaxTables + side.table;
        auto it = tableOf.constFind(key);
        if (it == tableOf.constEnd())
            it = tableOf.insert(key, h.tables++);
        side.tableIndex = *it;
        h.byPlace[placeIndex(side.tier, side.table, side.rl)] = int(i);
    }
    return h;
}

double relationOrder(int kankei)
{
    constexpr int Kohai = 7;
    if (kankei < 1 || kankei > 10)
        return Kohai + 0.5;
    return kankei;
}

bool nearExit(const rec::GuestAttributes &a) { return (a.age >= 1 && a.age <= 3) || a.chair == 1 || a.chair == 2; }

QString groupWord(int side, int kankei)
{
    QString out;
    const QStringList &sides = attr::words(attr::Field::Side);
    const QStringList &relations = attr::words(attr::Field::Kankei);
    // Entry 0 of each word list is skipped, and chopped(1) drops the side word's last character.
    if (side >= 1 && side < sides.size())
        out += sides[side].chopped(1); // "新郎側" without 側
    if (kankei >= 1 && kankei < relations.size())
        out += relations[kankei];
    return out;
}

QString partyWord(const rec::GuestAttributes &first)
{
    return groupWord(first.side, first.kankei) + QStringLiteral("グループ%1").arg(first.party);
}

QString names(const QList<int> &kjnNos, const rec::ReceptionSnapshot &s)
{
    constexpr int Shown = 3;
    QStringList shown;
    for (int k : kjnNos) {
        if (shown.size() == Shown)
            break;
        QString name;
        // When several attendees share a number, the last match wins. An empty name falls back to
        // "No." and the number.
        for (const rec::Attendee &a : s.attendees)
            if (a.kjnNo == k)
                name = a.name.trimmed();
        shown << (name.isEmpty() ? QStringLiteral("No.%1").arg(k) : name);
    }
    QString out = shown.join(QStringLiteral("、"));
    // Five numbers give three names followed by "ほか2名".
    if (kjnNos.size() > Shown)
        out += QStringLiteral("ほか%1名").arg(kjnNos.size() - Shown);
    return out;
}

} // namespace autoseat::hall
