/*
 * Finds seated guests the chart cannot draw and builds the message that lists them.
 * misplacedGuests checks each seated attendee, in kjnNo order, against the tier table counts, the
 * stored table positions and overlaps between positions, and records the first reason that
 * applies. notPrintedText groups the results by table and reason, caps how many names are shown,
 * and adds a line for each kind of text drawn too small.
 */
#include "chart/ChartPlacement.h"

#include "base/TextRules.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>

namespace chart {

namespace {

// Tiers, and tables per tier: one bound serves both.
static_assert(rec::MaxTiers == rec::MaxTables);
constexpr int Slots = rec::MaxTables;
constexpr int FirstCell = 1;
// Valid cells run from 1 to 19 so that the cell after a table's own still lies within the 20.
constexpr int LastCell = 19; // a table covers its cell and the next of 20

bool inSlots(int v) { return v >= 1 && v <= Slots; }

// Tier and table numbers, then the table's trimmed name in brackets when it is not blank.
QString tableLabel(const rec::Attendee &a, const QString &name)
{
    QString label = QStringLiteral("%1段目%2番テーブル").arg(a.tblRow).arg(a.tblCol);
    if (!text::isBlank(name))
        label += QStringLiteral("「%1」").arg(text::trim(name));
    return label;
}

QString reason(Misplaced why)
{
    switch (why) {
    case Misplaced::OutsideLayout:
        return QStringLiteral("段・テーブルが配置にありません");
    case Misplaced::NoPosition:
        return QStringLiteral("テーブル位置が登録されていません");
    case Misplaced::Overlap:
        return QStringLiteral("テーブル位置がほかのテーブルと重なっています");
    }
    return QString();
}

// What the user is told about one kind of text drawn too small; empty when
// it is readable or was not drawn.
QString heightLine(const QString &what, const std::optional<int> &height)
{
    // Text that was not drawn, or was drawn at MinNameHeight or more, gives nothing. Zero or below
    // and small positive heights get separate messages, and the latter shows mm to one decimal, so
    // 15 shows 1.5.
    if (!height || *height >= MinNameHeight)
        return QString();
    if (*height <= 0)
        return QStringLiteral("%1の文字の高さが0mm以下になり、印刷されません。").arg(what);
    return QStringLiteral("%1の文字の高さが2mm未満（%2mm）になり、読めない大きさで印刷されます。")
        .arg(what, QString::number(*height / 10.0, 'f', 1));
}

} // namespace

QList<MisplacedGuest> misplacedGuests(const rec::Reception &r, const QList<rec::Attendee> &attendees,
                                      const QList<rec::TableName> &names, const QList<rec::TablePosition> &positions)
{
    // Tables per tier as the chart lays them out.
    std::array<int, Slots> tables{};
    // Tier counts are clamped to 0..Slots, so a table number above its tier's count lies outside
    // the layout.
    for (int t = 1; t <= Slots; ++t)
        tables[size_t(t - 1)] = std::clamp(r.tablesOfTier(t), 0, Slots);
    const auto inLayout = [&](int row, int col) {
        return inSlots(row) && inSlots(col) && col <= tables[size_t(row - 1)];
    };

    // Stored cell of every table of the layout; 0 where none is usable.
    std::array<std::array<int, Slots>, Slots> cell{};
    // Positions outside the layout or outside cells 1..19 are ignored, and a later entry for the
    // same table replaces an earlier one.
    for (const rec::TablePosition &p : positions)
        if (inLayout(p.tblRow, p.tblCol) && p.tblPos >= FirstCell && p.tblPos <= LastCell)
            cell[size_t(p.tblRow - 1)][size_t(p.tblCol - 1)] = p.tblPos;

    // A table covers two cells: two tables closer than two cells overlap.
    std::array<std::array<bool, Slots>, Slots> overlaps{};
    // Every pair of tables in a tier is compared: cells 4 and 5 overlap, while 4 and 6 do not. A
    // table with no cell is never marked.
    for (int t = 0; t < Slots; ++t)
        for (int a = 0; a < Slots; ++a)
            for (int b = a + 1; b < Slots; ++b) {
                const int pa = cell[size_t(t)][size_t(a)];
                const int pb = cell[size_t(t)][size_t(b)];
                if (pa > 0 && pb > 0 && std::abs(pa - pb) < 2)
                    overlaps[size_t(t)][size_t(a)] = overlaps[size_t(t)][size_t(b)] = true;
            }

    QHash<qint64, QString> tableNames;
    const auto key = [](int row, int col) {
        // col goes through quint32 so that a negative value is zero-extended and cannot spill into
        // the row bits.
        return (qint64(row) << 32) ^ quint32(col);
    };
    for (const rec::TableName &n : names)
        tableNames.insert(key(n.tblRow, n.tblCol), n.tblNm);

    QList<rec::Attendee> sorted = attendees;
    // The stable sort keeps input order among equal numbers.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const rec::Attendee &x, const rec::Attendee &y) { return x.kjnNo < y.kjnNo; });
    QList<MisplacedGuest> out;
    for (const rec::Attendee &a : sorted) {
        if (a.tblRow == 0 || a.tblCol == 0)
            continue; // not seated
        MisplacedGuest m{a, tableNames.value(key(a.tblRow, a.tblCol)), Misplaced::OutsideLayout};
        // Checks run from layout to position to overlap, so each guest gets only the first reason
        // that applies; a side other than 0 or 1 counts as outside the layout, and a guest who
        // passes all checks is skipped.
        if (!inLayout(a.tblRow, a.tblCol) || (a.tblRl != 0 && a.tblRl != 1))
            m.why = Misplaced::OutsideLayout;
        else if (cell[size_t(a.tblRow - 1)][size_t(a.tblCol - 1)] == 0)
            m.why = Misplaced::NoPosition;
        else if (overlaps[size_t(a.tblRow - 1)][size_t(a.tblCol - 1)])
            m.why = Misplaced::Overlap;
        else
            continue;
        out.append(m);
    }
    return out;
}

QList<MisplacedGuest> misplacedGuests(const rec::ReceptionSnapshot &s)
{
    return misplacedGuests(s.reception, s.attendees, s.tableNames, s.positions);
}

// Sorting by tier, table and reason brings each group together; each group then gets a heading and
// a line of names. A negative maxNames means no cap. Otherwise the count runs across groups, a
// group cut short still gets its heading, and the remaining names are counted on a final line.
// Lines are joined with CRLF.
QString notPrintedText(const QList<MisplacedGuest> &guests, const DrawnHeights &heights, int maxNames)
{
    QStringList lines;
    if (!guests.isEmpty()) {
        lines << QStringLiteral("次の出席者は印刷されません：");
        // One heading per table and reason, its guests on the line below.
        QList<const MisplacedGuest *> order;
        // Pointers into guests avoid copying records while sorting and stay valid only while
        // guests is unchanged.
        for (const MisplacedGuest &m : guests)
            order << &m;
        std::stable_sort(order.begin(), order.end(), [](const MisplacedGuest *a, const MisplacedGuest *b) {
            return std::tuple(a->guest.tblRow, a->guest.tblCol, int(a->why))
                   < std::tuple(b->guest.tblRow, b->guest.tblCol, int(b->why));
        });
        qsizetype shown = 0;
        for (qsizetype i = 0; i < order.size() && (maxNames < 0 || shown < maxNames);) {
            const MisplacedGuest &head = *order[i];
            QStringList names;
            for (; i < order.size() && order[i]->guest.tblRow == head.guest.tblRow
                   && order[i]->guest.tblCol == head.guest.tblCol && order[i]->why == head.why;
                 ++i) {
                if (maxNames >= 0 && shown >= maxNames)
                    break;
                QString name = text::trim(order[i]->guest.name);
                // A blank name is replaced by a placeholder carrying the guest's number.
                if (name.isEmpty())
                    name = QStringLiteral("（名前なし・番号%1）").arg(order[i]->guest.kjnNo);
                names << name;
                ++shown;
            }
            lines << QStringLiteral("%1：%2").arg(tableLabel(head.guest, head.tableName), reason(head.why));
            lines << QStringLiteral("　") + names.join(QStringLiteral("、"));
        }
        if (shown < guests.size())
            lines << QStringLiteral("ほか %1 名").arg(guests.size() - shown);
    }
    // The height lines follow any guest lines and are added even when no guest is listed.
    for (const QString &line : {heightLine(QStringLiteral("出席者名"), heights.guestNames),
                                heightLine(QStringLiteral("タイトル・両家名"), heights.title),
                                heightLine(QStringLiteral("高砂席の名前"), heights.headNames)})
        if (!line.isEmpty())
            lines << line;
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace chart
