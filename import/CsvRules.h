#pragma once
// The guest CSV file: its lines, the fields of a line, the text qualifier and
// the cuts that fit a value into its column. Plain functions over the file's
// bytes, shared by the import dialog and kivora-tool.
#include "store/Records.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace csv {

// A file decoded into lines.
struct Text
{
    QStringList lines;         // without their line ends
    QList<int> damagedLineNos; // 1-based numbers of the lines that held bytes
                               // invalid in the file's encoding (now U+FFFD)
    bool utf8 = false;         // the file began with the UTF-8 byte-order mark
};

// Splits the bytes into lines and decodes them. A line ends at CR LF, a lone
// LF or a lone CR; a break at the very end adds no empty line. The bytes are
// Shift_JIS (code page 932) unless they begin with the UTF-8 byte-order mark.
// Invalid bytes become U+FFFD and mark their line; nothing is dropped.
Text decode(QByteArrayView bytes);

// The fields of one line, left to right:
// 1. blanks (codes up to 32) before the first field are skipped;
// 2. a field opening with a double quote runs to the next quote that is not
//    doubled ("" stands for one quote); without a closing quote it takes the
//    rest of the line;
// 3. any other field runs up to the next comma or blank;
// 4. blanks after a field are skipped, then one comma with the blanks after
//    it; a comma that ends the line adds one empty field;
// 5. the next field starts right there, so a blank separates like a comma
//    and text straight after a closing quote is a field of its own.
// A blank line has no fields.
QStringList splitFields(QStringView line);

// The qualifier as typed: trimmed of blanks; anything but one character
// never matches. One qualifier is stripped from the end of the value, then
// one from its start.
QString stripQualifier(const QString &value, const QString &qualifier);

constexpr int TextBytes = 30;  // KATA1, KATA2, NAME
constexpr int KeishoBytes = 6; // KEISHO

// Column k (1-based) of a line as stored: a missing column gives one blank;
// otherwise the qualifier is stripped, the value cut to maxBytes Shift_JIS
// bytes without splitting a character, and an empty result stored as one
// blank.
QString columnValue(const QStringList &fields, int column, const QString &qualifier, int maxBytes);

// Which CSV column (1-based) feeds each attendee text; 0 is the list's first
// item: no column (one blank), or "様" for the honorific.
struct Mapping
{
    int kata1 = 0;
    int kata2 = 0;
    int name = 0;
    int keisho = 0;
    QString qualifier; // the qualifier box as typed
};

// The four texts of one data line (kjnNo and the seat left at 0).
rec::Attendee attendeeFromFields(const QStringList &fields, const Mapping &m);

} // namespace csv
