#pragma once
// The place card run (席札): one card per guest of a reception, laid out on
// sheets of a card layout and recorded into the preview document.
// Widget-free and reading nothing itself, so the form and kivora-tool draw
// the same pages from the same snapshot.
#include "chart/CardLayout.h"
#include "store/Snapshot.h"

#include <QString>

class TplPrev;
class TplSetPrinter;

namespace cards {

struct CardOptions
{
    CardLayout layout = tentLayout();
    bool titles = true;    // the two title lines above the name
    bool tableName = true; // the table's name at the foot of the card
    bool cutMarks = false;
    bool unseated = false; // cards for the guests not seated too, after the others
    bool back = true;      // a folded card shows the same on its back
};

// The guests that get a card, in card order: the seated ones by tier,
// table, left side then right and order on the side; then, when asked,
// those not seated in attendee-number order. Guests without a name get none.
QList<rec::AttendeeWithTable> cardGuests(const rec::ReceptionSnapshot &s, bool unseated);

// What a card says on one line: the name with its honorific after it (none
// when stored blank), the title lines and the table name, blanks as empty.
struct CardText
{
    QString kata1, kata2, name, keisho, table;
};
CardText cardText(const rec::AttendeeWithTable &a);

enum class Status {
    Done,
    NoGuests,   // nobody to make a card for; nothing drawn
    BadLayout,  // the layout does not fit its paper; nothing drawn
    Interrupted // drawing failed part way: EndDoc ran and the pages so far remain
};

struct Result
{
    Status status = Status::NoGuests;
    QString message; // Japanese, for the box or stderr; empty when Done
    int cards = 0;
    bool ok() const { return status == Status::Done; }
};

namespace msg {
inline QString noGuests() { return QStringLiteral("席札を作る出席者がいません（席に着いた出席者がいません）。"); }
inline QString title() { return QStringLiteral("席札印刷"); }
} // namespace msg

// Sets the printer's paper to the layout's, then BeginDoc .. EndDoc in `doc`
// (linked to `printer`), one sheet per page. Never throws.
Result draw(const rec::ReceptionSnapshot &s, const CardOptions &o, TplPrev &doc, TplSetPrinter &printer);

} // namespace cards
