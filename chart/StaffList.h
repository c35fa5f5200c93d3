#pragma once
// The staff list run: per table the guests, gift patterns, meals, children,
// chairs and allergies, the reception's totals and the travel money, laid out
// page by page into the preview document as the attendee list is. Widget-free,
// so the form and kivora-tool draw the same pages from a reception in memory.
#include "chart/AttendeeList.h"
#include "store/StaffCounts.h"

#include <QList>
#include <QString>
#include <QStringList>

class TplPrev;

namespace stafflist {

// One printed line: a heading (a table, the totals, the travel money), an
// item (a label and its text) or a travel-money line (name, table, amount).
struct Line
{
    enum Kind { Heading, Item, Money } kind = Item;
    QStringList cells;
};
// Lines that stay together on a page when they fit on one.
using Block = QList<Line>;

// The report as printed lines, block by block: one per table in seat order,
// the totals, then the travel money with its total (left out when nobody has
// any).
QList<Block> blocks(const staff::Report &r);

// "10,000円".
QString yen(int amount);

// Page geometry, in page units.
constexpr int Left = 150;
constexpr int ItemLeft = 220;
constexpr int ItemText = 520;
constexpr int MoneyTable = 900;
constexpr int MoneyRight = 1800;
constexpr int Right = 1950;

// The list of reception `s` in `doc` (BeginDoc .. EndDoc), a header line on
// every page, breaking pages by `dv` as the attendee list does. Never throws.
attendeelist::Result draw(const rec::ReceptionSnapshot &s, TplPrev &doc, const DeviceValues &dv);

// The file name the preview proposes: "<management name>_スタッフ用一覧.pdf".
QString pdfName(const QString &kanriNm);

} // namespace stafflist
