#pragma once
// The attribute values of a guest as the planner says them (words), read
// back from words or numbers, and the guesses made from a guest's title
// lines (肩書きから推定).
#include "store/Records.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace attr {

enum class Field { Side, Kankei, Party, Age, Gift, Meal, Allergy, Chair, Carfare, Locked, Note };

// The words of a coded field, indexed by the stored value; empty for a
// field that holds a number or a text.
const QStringList &words(Field f);
// The column's name as a header line says it ("側", "間柄" …) and in D_ATTR.
QString label(Field f);
QString columnName(Field f);
constexpr Field AllFields[] = {Field::Side,    Field::Kankei, Field::Party,   Field::Age,    Field::Gift, Field::Meal,
                               Field::Allergy, Field::Chair,  Field::Carfare, Field::Locked, Field::Note};

// A value as text: the word of a coded field, the number or the text.
QString shown(const rec::GuestAttributes &a, Field f);
// Sets field f of a from text: a word, a number within the field's range
// (blank: the default), or a text within its byte length. False, leaving a
// unchanged, when the text is not understood.
bool set(rec::GuestAttributes &a, Field f, const QString &text);

// What the title lines say: a side and a relation, 0 where they say nothing.
struct Guess
{
    int side = 0;
    int kankei = 0;
};
Guess guess(const QString &kata1, const QString &kata2);

// Fills side and relation of each guest where they are not set (0) from
// his title lines; never changes a value that is set. `titles` holds the
// two lines of each guest in the order of `list`. Returns the guests changed.
int fillFromTitles(QList<rec::GuestAttributes> &list, const QList<QPair<QString, QString>> &titles);

// Honorifics to offer (never forced): none for parents, くん / ちゃん for
// children; empty when there is nothing to suggest.
QStringList suggestedHonorifics(const rec::GuestAttributes &a);

} // namespace attr
