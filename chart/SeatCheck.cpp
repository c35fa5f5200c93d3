// The seating check (割付チェック): what a seating does not meet, in words.
#include "chart/AutoSeat.h"
#include "chart/AutoSeatHall.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace autoseat {

namespace {

using Key = std::tuple<int, int, int, int, int, int>;

// One attendee as the checks see him. His attributes are the first stored row for his attendee
// number, or defaults carrying only that number when none is stored. rank() treats a smaller key
// as a higher seat.
struct Seated
{
    const rec::Attendee *a = nullptr;
    rec::GuestAttributes attr;
    int side = -1; // index into the hall's sides; -1 not seated or outside the layout
    // Set in the constructor from the hall side's seatKey for his position among that side's
    // guests, counted in sortNo order; stays default for guests with side -1.
    Key key{};
    bool exit = false; // a child or a chair, or came with one: sits by the exit, not by rank
};

// The constructor builds the whole view of the seating once. run() then calls each check, and each
// appends its findings to m_out, so the findings come out in check order.
class Checker
{
public:
    explicit Checker(const rec::ReceptionSnapshot &s);
    QList<Finding> run();

private:
    QString place(int si) const;
    QString nameList(const QList<int> &kjn) const { return hall::names(kjn, m_s); }
    void overCapacity();
    void notSeated();
    void otherHalf();
    void parties();
    void relations();
    void rank();
    void exit();
    void add(const QString &text, const QList<int> &guests) { m_out << Finding{text, guests}; }

    const rec::ReceptionSnapshot &m_s;
    hall::Hall m_hall;
    std::vector<Seated> m_guests;          // attendee-number order
    std::vector<std::vector<int>> m_sides; // indices into m_guests, in seat order
    QList<Finding> m_out;
};

// m_s is kept by reference and every Seated points into s.attendees, so the snapshot must outlive
// the Checker.
Checker::Checker(const rec::ReceptionSnapshot &s) : m_s(s), m_hall(hall::build(s))
{
    QHash<int, rec::GuestAttributes> attrs;
    for (const rec::GuestAttributes &a : s.attributes)
        if (!attrs.contains(a.kjnNo))
            attrs.insert(a.kjnNo, a);
    for (const rec::Attendee &a : s.attendees) {
        Seated g;
        g.a = &a;
        g.attr = attrs.value(a.kjnNo);
        g.attr.kjnNo = a.kjnNo;
        if (a.tblRow != 0 && a.tblCol != 0)
            g.side = m_hall.index(a.tblRow, a.tblCol, a.tblRl);
        m_guests.push_back(g);
    }
    // Sorting has to come before m_sides is filled, because m_sides stores indices into m_guests.
    std::stable_sort(m_guests.begin(), m_guests.end(),
                     [](const Seated &x, const Seated &y) { return x.a->kjnNo < y.a->kjnNo; });
    // Sitting by the exit spreads to a whole party. If one member of party 3 is a child, every
    // member of party 3 gets exit set. Party 0 is never collected, so guests with no party only
    // count through nearExit.
    QSet<int> exitParties;
    for (const Seated &g : m_guests)
        if (hall::nearExit(g.attr) && g.attr.party > 0)
            exitParties.insert(g.attr.party);
    for (Seated &g : m_guests)
        g.exit = hall::nearExit(g.attr) || exitParties.contains(g.attr.party);
    m_sides.assign(m_hall.sides.size(), {});
    for (int g = 0; g < int(m_guests.size()); ++g)
        if (m_guests[size_t(g)].side >= 0)
            m_sides[size_t(m_guests[size_t(g)].side)].push_back(g);
    for (size_t si = 0; si < m_sides.size(); ++si) {
        std::vector<int> &m = m_sides[si];
        // Stable, so guests with equal sortNo keep attendee-number order before their seat keys
        // are handed out by position k.
        std::stable_sort(m.begin(), m.end(), [this](int x, int y) {
            return m_guests[size_t(x)].a->sortNo < m_guests[size_t(y)].a->sortNo;
        });
        for (size_t k = 0; k < m.size(); ++k)
            m_guests[size_t(m[k])].key = m_hall.sides[si].seatKey(int(k));
    }
}

// "1段 2列（松）の左側"
QString Checker::place(int si) const
{
    // Takes the first non-blank trimmed name stored for the tier and table. When there is none,
    // the brackets are left out and only the tier, table and side remain.
    const hall::Side &side = m_hall.sides[size_t(si)];
    QString name;
    for (const rec::TableName &n : m_s.tableNames)
        if (n.tblRow == side.tier && n.tblCol == side.table && name.isEmpty())
            name = n.tblNm.trimmed();
    return QStringLiteral("%1段 %2列%3の%4側")
        .arg(side.tier)
        .arg(side.table)
        .arg(name.isEmpty() ? QString() : QStringLiteral("（%1）").arg(name))
        .arg(side.rl == 0 ? QStringLiteral("左") : QStringLiteral("右"));
}

void Checker::overCapacity()
{
    // Walks every tier, table and side slot so the findings come in layout order. Slots the hall
    // has no side for (index < 0) are skipped. With seatMax 8, a side holding 9 guests gives
    // "…は9名で、席数8を超えています".
    for (int t = 1; t <= rec::MaxTiers; ++t)
        for (int j = 1; j <= rec::MaxTables; ++j)
            for (int rl = 0; rl < 2; ++rl) {
                const int si = m_hall.index(t, j, rl);
                if (si < 0 || int(m_sides[size_t(si)].size()) <= m_hall.seatMax)
                    continue;
                QList<int> guests;
                for (int g : m_sides[size_t(si)])
                    guests << m_guests[size_t(g)].a->kjnNo;
                add(QStringLiteral("%1は%2名で、席数%3を超えています")
                        .arg(place(si))
                        .arg(guests.size())
                        .arg(m_hall.seatMax),
                    guests);
            }
}

void Checker::notSeated()
{
    // Two separate findings. Guests with row or column 0 have no seat at all. Guests with both set
    // whose side is -1 sit at a table the hall does not have.
    QList<int> none, outside;
    for (const Seated &g : m_guests) {
        if (g.a->tblRow == 0 || g.a->tblCol == 0)
            none << g.a->kjnNo;
        else if (g.side < 0)
            outside << g.a->kjnNo;
    }
    if (!none.isEmpty())
        add(QStringLiteral("席が決まっていない出席者%1名：%2").arg(none.size()).arg(nameList(none)), none);
    if (!outside.isEmpty())
        add(QStringLiteral("配置にないテーブルの席にいる出席者%1名：%2").arg(outside.size()).arg(nameList(outside)),
            outside);
}

void Checker::otherHalf()
{
    // Only families 1 and 2 are checked, and 3 - family names the other one. Unseated guests and
    // guests outside the layout are never reported here.
    for (int family = 1; family <= 2; ++family) {
        QList<int> away;
        for (const Seated &g : m_guests)
            if (g.side >= 0 && g.attr.side == family && m_hall.sides[size_t(g.side)].half != family)
                away << g.a->kjnNo;
        if (away.isEmpty())
            continue;
        add(QStringLiteral("%1側の出席者%2名が%3側の席にいます：%4")
                .arg(hall::groupWord(family, 0))
                .arg(away.size())
                .arg(hall::groupWord(3 - family, 0))
                .arg(nameList(away)),
            away);
    }
}

void Checker::parties()
{
    // Parties come in ascending party number. Single-member parties are skipped. Members without a
    // side are listed and counted in n, but they add no table or side.
    std::map<int, std::vector<const Seated *>> byParty;
    for (const Seated &g : m_guests)
        if (g.attr.party > 0)
            byParty[g.attr.party].push_back(&g);
    for (const auto &[party, members] : byParty) {
        if (members.size() < 2)
            continue;
        QList<int> guests;
        std::map<std::pair<int, int>, int> tables;
        std::map<int, std::pair<int, int>> sides; // side -> first and last seat
        std::map<int, int> perSide;
        for (const Seated *g : members) {
            guests << g->a->kjnNo;
            if (g->side < 0)
                continue;
            const hall::Side &side = m_hall.sides[size_t(g->side)];
            ++tables[{side.tier, side.table}];
            const int k = std::get<2>(g->key);
            // insert leaves an existing entry alone and returns it, so the pair widens to the
            // lowest and highest position seen on that side.
            auto it = sides.insert({g->side, {k, k}}).first;
            it->second = {std::min(it->second.first, k), std::max(it->second.second, k)};
            ++perSide[g->side];
        }
        const int n = int(members.size());
        const QString who = QStringLiteral("%1（%2名）").arg(hall::partyWord(members.front()->attr)).arg(n);
        // Only the first problem found is reported. The reason is added when the party exceeds two
        // full sides: with seatMax 8, 17 members give "席数を超えるため".
        if (tables.size() > 1) {
            const QString why = n > 2 * m_hall.seatMax ? QStringLiteral("席数を超えるため") : QString();
            add(QStringLiteral("%1は%2%3卓に分かれています").arg(who, why).arg(tables.size()), guests);
            continue;
        }
        // A party larger than one side may use both sides of a table, so it falls through to the
        // gap test instead.
        if (sides.size() > 1 && n <= m_hall.seatMax) {
            add(QStringLiteral("%1は同じ卓の左右に分かれています").arg(who), guests);
            continue;
        }
        // A side is gapless when its span of positions equals its member count. Positions 2, 3 and
        // 5 span 4 seats for 3 members, so the party is reported.
        const bool gaps = std::any_of(sides.begin(), sides.end(), [&](const auto &s) {
            return s.second.second - s.second.first + 1 != perSide[s.first];
        });
        if (gaps)
            add(QStringLiteral("%1は同じ卓ですが並んでいません").arg(who), guests);
    }
}

void Checker::relations()
{
    // Groups guests by family and relation, for relations 1 to 10 only.
    std::map<std::pair<int, int>, std::vector<const Seated *>> byRelation;
    for (const Seated &g : m_guests)
        if (g.attr.kankei >= 1 && g.attr.kankei <= 10)
            byRelation[{g.attr.side, g.attr.kankei}].push_back(&g);
    for (const auto &[group, members] : byRelation) {
        std::map<std::pair<int, int>, int> tables;
        QList<int> guests;
        for (const Seated *g : members) {
            guests << g->a->kjnNo;
            if (g->side >= 0)
                ++tables[{m_hall.sides[size_t(g->side)].tier, m_hall.sides[size_t(g->side)].table}];
        }
        const int n = int(members.size());
        // The fewest tables the group could use at two full sides per table, rounded up. With
        // seatMax 8, 20 guests give (20+15)/16 = 2, so the group is flagged only on 3 or more
        // tables. A seatMax of 0 counts as 1 table.
        const int fewest = m_hall.seatMax > 0 ? (n + 2 * m_hall.seatMax - 1) / (2 * m_hall.seatMax) : 1;
        if (int(tables.size()) <= fewest)
            continue;
        add(QStringLiteral("%1（%2名）は%3卓に分かれています（%4卓に収まります）")
                .arg(hall::groupWord(group.first, group.second))
                .arg(n)
                .arg(tables.size())
                .arg(fewest),
            guests);
    }
}

// In each half, a relation seated above a relation that ranks before it:
// one line per later relation, naming the first relation it sits above.
// Guests who sit by the exit are left out: the exit decides their seat.
void Checker::rank()
{
    // Each half is checked on its own.
    for (int half = 1; half <= 2; ++half) {
        // The last seat of each relation (family and relation) in this half.
        std::map<std::tuple<double, int, int>, std::pair<Key, std::vector<const Seated *>>> groups;
        for (const Seated &g : m_guests) {
            if (g.side < 0 || g.exit || m_hall.sides[size_t(g.side)].half != half || g.attr.kankei < 1
                || g.attr.kankei > 10)
                continue;
            // Map keys start with relationOrder, so groups iterate from the highest-ranking
            // relation down. entry.first keeps the largest key, which is the group's lowest seat.
            auto &entry = groups[{hall::relationOrder(g.attr.kankei), g.attr.side, g.attr.kankei}];
            if (entry.second.empty() || entry.first < g.key)
                entry.first = g.key;
            entry.second.push_back(&g);
        }
        for (const auto &[later, laterGroup] : groups)
            for (const auto &[earlier, earlierGroup] : groups) {
                // Ends the search at the first group that does not rank strictly earlier, so
                // relations of equal order are never compared.
                if (std::get<0>(earlier) >= std::get<0>(later))
                    break;
                QList<int> above;
                for (const Seated *g : laterGroup.second)
                    if (g->key < earlierGroup.first)
                        above << g->a->kjnNo;
                if (above.isEmpty())
                    continue;
                add(QStringLiteral("%1が%2より上座にいます：%3")
                        .arg(hall::groupWord(std::get<1>(later), std::get<2>(later)),
                             hall::groupWord(std::get<1>(earlier), std::get<2>(earlier)), nameList(above)),
                    above);
                break;
            }
    }
}

void Checker::exit()
{
    // Unlike rank(), this uses nearExit itself, so party companions are not reported. It flags
    // each such guest on a tier before the hall's last tier.
    QList<int> front;
    for (const Seated &g : m_guests)
        if (g.side >= 0 && hall::nearExit(g.attr) && m_hall.sides[size_t(g.side)].tier < m_hall.lastTier)
            front << g.a->kjnNo;
    if (!front.isEmpty())
        add(QStringLiteral("出口に近い後ろの段にいない子ども・車椅子の出席者%1名：%2")
                .arg(front.size())
                .arg(nameList(front)),
            front);
}

// This order is the order the findings reach the caller.
QList<Finding> Checker::run()
{
    overCapacity();
    notSeated();
    otherHalf();
    parties();
    relations();
    rank();
    exit();
    return m_out;
}

} // namespace

// A fresh Checker per call, so nothing carries over from one check to the next.
QList<Finding> check(const rec::ReceptionSnapshot &s) { return Checker(s).run(); }

} // namespace autoseat
