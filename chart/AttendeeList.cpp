/*
 * Draws the attendee list into a TplPrev in two steps. bySeat joins each attendee with its
 * table-slot name and sorts the result by seat. draw checks the paper geometry and the list's
 * emptiness before BeginDoc, then writes a page header and one line per attendee, starting a new
 * page whenever needsNewPage says the next line would not fit. All positions are in page units
 * (0.1 mm). Device values arrive in dots and are converted with the vertical dpi. An exception
 * while drawing ends as Interrupted, and EndDoc still runs.
 */
#include "chart/AttendeeList.h"

#include "print/TplPrev.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

namespace attendeelist {

namespace {

// Dots to page units (0.1 mm), to the nearest unit.
int dotsToUnits(int dots, int dpi) { return int(std::lround(double(dots) * 254.0 / dpi)); }

void drawHeader(TplPrev &doc, const QString &title)
{
    // The title is drawn at height 50 and the headings at 40; the font is left at 40, so every
    // attendee line drawn after the header uses that height.
    doc.SetFontHeight(50);
    doc.TextLeftTop(TitleX, TitleY, title);
    doc.SetFontHeight(40);
    doc.TextLeftBottom(150, HeadingY, QStringLiteral("テーブル"));
    doc.TextLeftBottom(350, HeadingY, QStringLiteral("段"));
    doc.TextLeftBottom(450, HeadingY, QStringLiteral("列"));
    doc.TextLeftBottom(650, HeadingY, QStringLiteral("名　前"));
    doc.TextLeftBottom(1150, HeadingY, QStringLiteral("肩書き1"));
    doc.TextLeftBottom(1550, HeadingY, QStringLiteral("肩書き2"));
    doc.DrawLine(TitleX, RuleRight, RuleY, RuleY);
}

// Each line fills a band LinePitch (45 units, 4.5 mm) tall under y. A seated attendee shows the
// slot name, tier, table and side; an unseated one (tblRow 0) shows only 未割 in the table column.
void drawLine(TplPrev &doc, int y, const rec::AttendeeWithTable &a)
{
    const int bottom = y + LinePitch;
    if (a.tblRow != 0) {
        doc.TextInRectLeft(150, 350, y, bottom, a.tblNm);
        doc.TextInRectLeft(350, 450, y, bottom, QString::number(a.tblRow));
        doc.TextInRectLeft(450, 550, y, bottom, QString::number(a.tblCol));
        // Only tblRl 0 prints 左; any other value prints 右.
        doc.TextInRectLeft(550, 650, y, bottom, a.tblRl == 0 ? QStringLiteral("左") : QStringLiteral("右"));
    } else {
        doc.TextInRectLeft(150, 350, y, bottom, QStringLiteral("未割"));
    }
    // The honorific is never printed.
    doc.TextInRectLeft(650, 1150, y, bottom, a.name);
    doc.TextInRectLeft(1150, 1550, y, bottom, a.kata1);
    doc.TextInRectLeft(1550, 1950, y, bottom, a.kata2);
}

QString errorText(const std::exception &e) { return QString::fromLocal8Bit(e.what()); }

} // namespace

bool needsNewPage(int y, const DeviceValues &dv)
{
    // Index 1 holds kind 2, the value used here as the vertical dpi. Example: at 600 dpi with
    // dv[3] = 7016 dots, the paper is 7016 × 254 / 600 ≈ 2970 units, so a break comes once y + 45
    // exceeds 2820 or passes the printable bottom.
    const int dpiY = dv[1];
    // A non-positive dpi would divide by zero in dotsToUnits, so it never asks for a break; draw
    // rejects that case before reaching here.
    if (dpiY <= 0)
        return false;
    const int bottom = dotsToUnits(dv[7], dpiY); // kind 8: top offset + printable height
    const int paper = dotsToUnits(dv[3], dpiY);  // kind 4: paper height
    // Both limits apply, so whichever of the printable bottom or the paper bottom minus BottomGap
    // is higher up decides the break.
    return y + LinePitch > bottom || y + LinePitch > paper - BottomGap;
}

QString title(int kanriNo, const QString &kanriNm)
{
    return QStringLiteral("[") + QString::number(kanriNo) + QStringLiteral("] ") + kanriNm;
}

QList<rec::AttendeeWithTable> bySeat(const rec::ReceptionSnapshot &s)
{
    // Keyed by (tier, table). For a duplicate slot the later name replaces the earlier one.
    // Attendees whose slot has no entry, including unseated ones at (0, 0), get an empty name.
    QHash<std::pair<int, int>, QString> names;
    for (const rec::TableName &n : s.tableNames)
        names.insert({n.tblRow, n.tblCol}, n.tblNm);
    QList<rec::AttendeeWithTable> list;
    list.reserve(s.attendees.size());
    for (const rec::Attendee &a : s.attendees) {
        rec::AttendeeWithTable w;
        // Copies the attendee part into the joined record; only tblNm is added afterwards.
        static_cast<rec::Attendee &>(w) = a;
        w.tblNm = names.value({a.tblRow, a.tblCol});
        list.append(w);
    }
    // The sort is stable, so attendees with equal seat keys keep the order they had in the
    // snapshot. Unseated attendees (tblRow 0) sort before all seated ones.
    std::stable_sort(list.begin(), list.end(), [](const rec::Attendee &x, const rec::Attendee &y) {
        return std::tie(x.tblRow, x.tblCol, x.tblRl, x.sortNo) < std::tie(y.tblRow, y.tblCol, y.tblRl, y.sortNo);
    });
    return list;
}

Result draw(const rec::ReceptionSnapshot &s, TplPrev &doc, const DeviceValues &dv)
{
    // Checked before BeginDoc, so a Stopped result leaves the document untouched.
    if (dv[1] <= 0 || dv[3] <= 0)
        return {Status::Stopped, msg::noPaper()};

    const QString heading = title(s.reception.kanriNo, s.reception.kanriNm);
    const QList<rec::AttendeeWithTable> list = bySeat(s);
    // Also returned before BeginDoc: no empty document is started.
    if (list.isEmpty())
        return {Status::NoAttendees, msg::noAttendees()};

    doc.BeginDoc();
    Result result{Status::Done, QString()};
    try {
        bool needHeader = true;
        // Each page's header resets y to LineTop (255), so page two starts at the same height as
        // page one.
        int y = LineTop;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (needHeader) {
                drawHeader(doc, heading);
                y = LineTop;
                needHeader = false;
            }
            drawLine(doc, y, list.at(i));
            y += LinePitch;
            // The i + 1 test stops an empty page with only a header from being started after the
            // last line.
            if (i + 1 < list.size() && needsNewPage(y, dv)) {
                doc.NewPage();
                needHeader = true;
            }
        }
    } catch (const std::exception &e) {
        // Pages drawn before the throw stay in the document, and EndDoc below still closes it.
        result = {Status::Interrupted, errorText(e)};
    }
    doc.EndDoc();
    return result;
}

} // namespace attendeelist
