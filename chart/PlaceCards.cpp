#include "chart/PlaceCards.h"

#include "base/TextRules.h"
#include "chart/AttendeeList.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"

#include <QPageSize>

#include <cmath>
#include <exception>

namespace cards {

namespace {

// Shares of the usable height of a face.
constexpr double TitleShare = 0.13;    // each title line
constexpr double NameShare = 0.34;     // the name
constexpr double TableShare = 0.12;    // the table name
constexpr double KeishoRatio = 0.6;    // honorific to name height
constexpr double KeishoGapRatio = 0.2; // between name and honorific, of the name height

constexpr int AlignLeft = 0;
constexpr int AlignCentre = 1;

// Lays out a face upright in its own frame; a turned face maps every
// rectangle through its centre and turns each text with it.
class FacePen
{
public:
    FacePen(TplPrev &doc, const Face &face) : m_doc(doc), m_face(face.area), m_turned(face.turned) {}

    void text(Rect r, int align, const QString &s)
    {
        if (m_turned)
            r = Rect{m_face.left + m_face.right - r.right, m_face.top + m_face.bottom - r.bottom,
                     m_face.left + m_face.right - r.left, m_face.top + m_face.bottom - r.top};
        m_doc.TextInRectFit(r.left, r.right, r.top, r.bottom, align, m_turned ? 180 : 0, s);
    }

private:
    TplPrev &m_doc;
    Rect m_face;
    bool m_turned;
};

int units(double v) { return int(std::floor(v)); }

// A line of one text, its cell `h` high with its bottom at `bottom`.
void drawLine(TplPrev &doc, FacePen &pen, const Rect &safe, int bottom, int h, const QString &s)
{
    if (s.isEmpty())
        return;
    doc.SetFontHeight(h);
    pen.text(Rect{safe.left, bottom - h, safe.right, bottom}, AlignCentre, s);
}

// The name and its honorific centred together on one baseline, narrowed
// together when they are too wide for the card.
void drawName(TplPrev &doc, FacePen &pen, const Rect &safe, int bottom, int h, const CardText &t)
{
    const int hk = units(h * KeishoRatio);
    doc.SetFontHeight(h);
    const double wName = doc.textWidthF(t.name);
    const double descentName = doc.textDescentF();
    double wKeisho = 0, gap = 0, descentKeisho = 0;
    if (!t.keisho.isEmpty()) {
        doc.SetFontHeight(hk);
        wKeisho = doc.textWidthF(t.keisho);
        descentKeisho = doc.textDescentF();
        gap = h * KeishoGapRatio;
    }
    const double total = wName + gap + wKeisho;
    const double scale = total > safe.width() ? safe.width() / total : 1.0;
    const int left = safe.left + units((safe.width() - total * scale) / 2.0);
    const int nameRight = std::min(safe.right, left + units(wName * scale));
    doc.SetFontHeight(h);
    pen.text(Rect{left, bottom - h, nameRight, bottom}, AlignLeft, t.name);
    if (t.keisho.isEmpty())
        return;
    // On the name's baseline: the honorific's cell ends its smaller descent below it.
    const int keishoBottom = bottom - int(std::lround(descentName - descentKeisho));
    const int keishoLeft = std::min(safe.right, nameRight + units(gap * scale));
    doc.SetFontHeight(hk);
    pen.text(Rect{keishoLeft, keishoBottom - hk, safe.right, keishoBottom}, AlignLeft, t.keisho);
}

void drawFace(TplPrev &doc, const Face &face, const CardText &t, const CardOptions &o)
{
    const Rect safe = safeArea(face.area);
    FacePen pen(doc, face);
    const int hTitle = units(safe.height() * TitleShare);
    const int hName = units(safe.height() * NameShare);
    const int hTable = units(safe.height() * TableShare);
    int top = safe.top;
    if (o.titles) {
        drawLine(doc, pen, safe, top + hTitle, hTitle, t.kata1);
        drawLine(doc, pen, safe, top + 2 * hTitle, hTitle, t.kata2);
        top += 2 * hTitle;
    }
    // The name in the middle of what is left; drawn in reading order.
    const int bottom = o.tableName ? safe.bottom - hTable : safe.bottom;
    drawName(doc, pen, safe, bottom - (bottom - top - hName) / 2, hName, t);
    if (o.tableName)
        drawLine(doc, pen, safe, safe.bottom, hTable, t.table);
}

void drawCard(TplPrev &doc, const Rect &card, const CardText &t, const CardOptions &o)
{
    for (const Face &face : facesOf(o.layout, card))
        if (face.front || o.back)
            drawFace(doc, face, t, o);
    if (o.layout.folded)
        for (const Line &d : foldDashes(card))
            doc.DrawLine(d.x1, d.x2, d.y1, d.y2);
}

void drawSheetMarks(TplPrev &doc, const CardOptions &o)
{
    if (!o.cutMarks)
        return;
    for (const Line &m : cutMarks(o.layout))
        doc.DrawLine(m.x1, m.x2, m.y1, m.y2);
}

void setPaper(TplSetPrinter &printer, const CardLayout &l)
{
    // Paper sizes are portrait; a wide sheet is the same paper turned.
    const bool wide = l.paperW > l.paperH;
    const QSizeF mm(std::min(l.paperW, l.paperH) / 10.0, std::max(l.paperW, l.paperH) / 10.0);
    printer.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.SetLandscape(wide);
}

QString blankless(const QString &s) { return text::isBlank(s) ? QString() : text::trimRight(s); }

} // namespace

QList<rec::AttendeeWithTable> cardGuests(const rec::ReceptionSnapshot &s, bool unseated)
{
    QList<rec::AttendeeWithTable> seated, rest;
    for (const rec::AttendeeWithTable &a : attendeelist::bySeat(s)) {
        if (text::isBlank(a.name))
            continue;
        (a.tblRow != 0 && a.tblCol != 0 ? seated : rest).append(a);
    }
    if (unseated) {
        // bySeat keeps attendee-number order among the unseated.
        seated.append(rest);
    }
    return seated;
}

CardText cardText(const rec::AttendeeWithTable &a)
{
    return CardText{blankless(a.kata1), blankless(a.kata2), blankless(a.name), blankless(a.keisho),
                    a.tblRow != 0 ? blankless(a.tblNm) : QString()};
}

Result draw(const rec::ReceptionSnapshot &s, const CardOptions &o, TplPrev &doc, TplSetPrinter &printer)
{
    if (const QString problem = layoutProblem(o.layout); !problem.isEmpty())
        return {Status::BadLayout, problem, 0};
    const QList<rec::AttendeeWithTable> guests = cardGuests(s, o.unseated);
    if (guests.isEmpty())
        return {Status::NoGuests, msg::noGuests(), 0};

    setPaper(printer, o.layout);
    doc.setPrinter(&printer);
    doc.BeginDoc();
    Result result{Status::Done, QString(), 0};
    try {
        const QString face = text::isBlank(s.reception.prnFont) ? TplPrev::DefaultFace : s.reception.prnFont;
        doc.SetFontName(face);
        const int perSheet = cardsPerSheet(o.layout);
        for (qsizetype i = 0; i < guests.size(); ++i) {
            const int slot = int(i % perSheet);
            if (slot == 0) {
                if (i > 0)
                    doc.NewPage();
                drawSheetMarks(doc, o);
            }
            drawCard(doc, cardRect(o.layout, slot), cardText(guests.at(i)), o);
            ++result.cards;
        }
    } catch (const std::exception &e) {
        result = {Status::Interrupted, QString::fromLocal8Bit(e.what()), result.cards};
    }
    doc.EndDoc();
    return result;
}

} // namespace cards
