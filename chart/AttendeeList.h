#pragma once
// The attendee list run: every attendee of one reception, one line each in
// seat order, laid out page by page into the preview document. Widget-free,
// so the list form and kivora-tool draw the same pages; it draws a reception
// held in memory and never reads the database.
#include "print/TplSetPrinter.h"
#include "store/Snapshot.h"

#include <QString>

class TplPrev;

namespace attendeelist {

// Page geometry of the list, in page units.
constexpr int TitleX = 150;
constexpr int TitleY = 130;
constexpr int HeadingY = 240;
constexpr int RuleY = 245;
constexpr int RuleRight = 1950;
constexpr int LineTop = 255;
constexpr int LinePitch = 45;
constexpr int BottomGap = 150; // kept free above the paper's bottom edge

// True when a line starting at y would end below the printable area or
// within BottomGap of the paper's bottom edge (device values of the printer
// the list is laid out on; kind 1 at index 0).
bool needsNewPage(int y, const DeviceValues &dv);

// "[" + number + "] " + KANRINM.
QString title(int kanriNo, const QString &kanriNm);

// The attendees of `s` with the names of their table slots, by tier, table,
// side and seat (unseated first); attendee-number order where those are equal.
QList<rec::AttendeeWithTable> bySeat(const rec::ReceptionSnapshot &s);

enum class Status {
    Done,        // the document is finished (EndDoc ran)
    NoAttendees, // the reception has no attendee; nothing drawn
    Stopped,     // the printer gives no paper geometry; nothing drawn
    Interrupted  // drawing failed part way: EndDoc ran and the pages so far remain
};

struct Result
{
    Status status = Status::Stopped;
    QString message; // Japanese text for the box or stderr; empty when Done
    bool ok() const { return status == Status::Done; }
    // The document holds pages worth showing.
    bool hasPages() const { return status == Status::Done || status == Status::Interrupted; }
};

namespace msg {
inline QString noAttendees() { return QStringLiteral("出席者が登録されていません。"); }
inline QString noPaper() { return QStringLiteral("プリンタの用紙情報を取得できません。\r\n印刷できません。"); }
} // namespace msg

// Builds the list of reception `s` in `doc` (BeginDoc .. EndDoc), breaking
// pages by `dv`. The document's paper comes from doc's own printer settings.
// Never throws.
Result draw(const rec::ReceptionSnapshot &s, TplPrev &doc, const DeviceValues &dv);

} // namespace attendeelist
