/*
 * Turns a reception's staff counts into a printed report. staff::count supplies per-table counts,
 * totals and carfare; blocks() makes them into blocks of heading, item and money lines; layOut
 * draws those under a title repeated on each page. draw refuses to start without usable device
 * values or attendees. Otherwise it brackets the layout in BeginDoc and EndDoc, catching
 * std::exception so EndDoc runs after a failure too.
 */
#include "chart/StaffList.h"

#include "base/TextRules.h"
#include "print/TplPrev.h"
#include "store/GuestRules.h"

#include <QLocale>

#include <exception>

namespace stafflist {

namespace {

using attendeelist::LinePitch;
using attendeelist::LineTop;
constexpr int BlockGap = LinePitch / 2;

Line heading(const QString &text) { return {Line::Heading, {text}}; }
Line item(const QString &label, const QString &text) { return {Line::Item, {label, text}}; }

QString guests(int n) { return QStringLiteral("%1名").arg(n); }

// "word n" for every count above 0, joined by "、"; empty when all are 0.
QString counted(const QStringList &words, const QList<int> &counts)
{
    QStringList parts;
    for (qsizetype i = 0; i < words.size() && i < counts.size(); ++i)
        if (counts[i] > 0)
            parts << QStringLiteral("%1 %2").arg(words[i]).arg(counts[i]);
    return parts.join(QStringLiteral("、"));
}

void addIfAny(Block &b, const QString &label, const QString &text)
{
    if (!text.isEmpty())
        b << item(label, text);
}

// The lines every group has: gifts, meals, children, chairs.
Block countLines(const staff::Counts &c)
{
    Block b;
    addIfAny(b, QStringLiteral("引出物"), counted(c.gifts.keys(), c.gifts.values()));
    addIfAny(b, QStringLiteral("料理"),
             counted(attr::words(attr::Field::Meal), QList<int>(c.meals.begin(), c.meals.end())));
    addIfAny(b, QStringLiteral("お子様"),
             counted(attr::words(attr::Field::Age).mid(1), QList<int>(c.ages.begin() + 1, c.ages.end())));
    addIfAny(b, QStringLiteral("椅子"), counted(attr::words(attr::Field::Chair).mid(1), {c.wheelchairs, c.babyChairs}));
    return b;
}

// Seated tables get "<tier>段<table>列" plus their name. Each allergy is listed with its guest's
// name here, while the totals block only counts them.
Block tableBlock(const staff::TableCounts &t)
{
    QString where = staff::msg::unseated();
    if (t.seated()) {
        where = QStringLiteral("%1段%2列").arg(t.tier).arg(t.table);
        if (!t.name.isEmpty())
            where += QStringLiteral("　") + t.name;
    }
    Block b{heading(where + QStringLiteral("　") + guests(t.counts.guests))};
    b << countLines(t.counts);
    for (const staff::AllergyNote &n : t.counts.allergies)
        b << item(QStringLiteral("アレルギー"), n.name + QStringLiteral("　") + n.allergy);
    return b;
}

Block totalsBlock(const staff::Counts &c)
{
    Block b{heading(staff::msg::total() + QStringLiteral("　") + guests(c.guests))};
    b << countLines(c);
    addIfAny(b, QStringLiteral("アレルギー"), c.allergies.isEmpty() ? QString() : guests(int(c.allergies.size())));
    return b;
}

// One money line per guest, then a total line with the number of guests and the summed amount.
Block carfareBlock(const QList<staff::CarfareLine> &lines)
{
    Block b{heading(QStringLiteral("お車代"))};
    int total = 0;
    for (const staff::CarfareLine &l : lines) {
        b << Line{Line::Money, {l.name, l.table, yen(l.amount)}};
        total += l.amount;
    }
    b << Line{Line::Money, {staff::msg::total(), guests(int(lines.size())), yen(total)}};
    return b;
}

void drawHeader(TplPrev &doc, const QString &title)
{
    doc.SetFontStyle(0);
    doc.SetFontHeight(50);
    doc.TextLeftTop(attendeelist::TitleX, attendeelist::TitleY, title);
    doc.DrawLine(attendeelist::TitleX, Right, attendeelist::RuleY, attendeelist::RuleY);
}

void drawLine(TplPrev &doc, int y, const Line &l)
{
    // Every line is LinePitch high from y, in a 40-unit font. A money amount is right-aligned at
    // MoneyRight and vertically centred in the line. The table cell stops 300 short of MoneyRight
    // to leave the amount room.
    const int bottom = y + LinePitch;
    doc.SetFontHeight(40);
    switch (l.kind) {
    case Line::Heading:
        doc.SetFontStyle(fsBold);
        doc.TextInRectLeft(Left, Right, y, bottom, l.cells.value(0));
        doc.SetFontStyle(0);
        return;
    case Line::Item:
        doc.TextInRectLeft(ItemLeft, ItemText, y, bottom, l.cells.value(0));
        doc.TextInRectLeft(ItemText, Right, y, bottom, l.cells.value(1));
        return;
    case Line::Money:
        doc.TextInRectLeft(ItemLeft, MoneyTable, y, bottom, l.cells.value(0));
        doc.TextInRectLeft(MoneyTable, MoneyRight - 300, y, bottom, l.cells.value(1));
        doc.TextRightTop(MoneyRight, y + (LinePitch - 40) / 2, l.cells.value(2));
        return;
    }
}

// Lays the blocks out; a block that does not fit on what is left of a page
// starts the next one, and one longer than a page breaks where it must.
void layOut(TplPrev &doc, const QList<Block> &list, const QString &title, const DeviceValues &dv)
{
    drawHeader(doc, title);
    int y = LineTop;
    for (const Block &b : list) {
        // A block goes to a new page when its last line would not fit. At the top of a page (y ==
        // LineTop) it stays, so an overlong block still starts, and the per-line check below
        // breaks it.
        if (y > LineTop && attendeelist::needsNewPage(y + int(b.size() - 1) * LinePitch, dv)) {
            doc.NewPage();
            drawHeader(doc, title);
            y = LineTop;
        }
        for (const Line &l : b) {
            if (y > LineTop && attendeelist::needsNewPage(y, dv)) {
                doc.NewPage();
                drawHeader(doc, title);
                y = LineTop;
            }
            drawLine(doc, y, l);
            y += LinePitch;
        }
        y += BlockGap;
    }
}

} // namespace

QList<Block> blocks(const staff::Report &r)
{
    QList<Block> out;
    for (const staff::TableCounts &t : r.tables)
        out << tableBlock(t);
    out << totalsBlock(r.totals);
    if (!r.carfare.isEmpty())
        out << carfareBlock(r.carfare);
    return out;
}

// The English locale groups thousands with commas: 12000 gives "12,000円".
QString yen(int amount) { return QLocale(QLocale::English).toString(amount) + QStringLiteral("円"); }

attendeelist::Result draw(const rec::ReceptionSnapshot &s, TplPrev &doc, const DeviceValues &dv)
{
    using attendeelist::Status;
    // Either device value not positive stops before BeginDoc, so nothing is recorded.
    if (dv[1] <= 0 || dv[3] <= 0)
        return {Status::Stopped, attendeelist::msg::noPaper()};
    if (s.attendees.isEmpty())
        return {Status::NoAttendees, attendeelist::msg::noAttendees()};

    const QString title =
        attendeelist::title(s.reception.kanriNo, s.reception.kanriNm) + QStringLiteral("　") + staff::msg::title();
    doc.BeginDoc();
    attendeelist::Result result{Status::Done, QString()};
    try {
        layOut(doc, blocks(staff::count(s)), title, dv);
    } catch (const std::exception &e) {
        result = {Status::Interrupted, QString::fromLocal8Bit(e.what())};
    }
    doc.EndDoc();
    return result;
}

QString pdfName(const QString &kanriNm)
{
    // A name with nothing left after fileNameSafe gets no prefix or underscore, only the title and
    // ".pdf".
    const QString name = text::fileNameSafe(kanriNm);
    return (name.isEmpty() ? QString() : name + QLatin1Char('_')) + staff::msg::title() + QStringLiteral(".pdf");
}

} // namespace stafflist
