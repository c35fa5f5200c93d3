#pragma once
// The guest CSV file: its lines, the fields of a line, the text qualifier and
// the cuts that fit a value into its column. Plain functions over the file's
// bytes, shared by the import dialog and kivora-tool.
#include "store/GuestRules.h"
#include "store/Records.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace csv {

enum class Encoding {
    ShiftJis, // code page 932, also plain ASCII
    Utf8,     // valid UTF-8 with non-ASCII text, no byte-order mark
    Utf8Bom,
    Utf16LE, // UTF-16 only with its byte-order mark
    Utf16BE,
};

// How the preview names an encoding ("Shift_JIS", "UTF-8", ...).
QString encodingName(Encoding e);

// A file decoded into lines.
struct Text
{
    QStringList lines;         // without their line ends
    QList<int> damagedLineNos; // 1-based numbers of the lines that held bytes
                               // invalid in the file's encoding (now U+FFFD)
    Encoding encoding = Encoding::ShiftJis;
};

// Why the bytes are plainly not a CSV text (a workbook, a PDF, a database, a
// picture, NUL bytes outside UTF-16), in words for the user; empty when they
// may be one.
QString notCsvReason(QByteArrayView bytes);

// Splits the bytes into lines and decodes them. A line ends at CR LF, a lone
// LF or a lone CR; a break at the very end adds no empty line. A byte-order
// mark names the encoding (UTF-8, UTF-16 LE or BE); without one, bytes that
// are valid UTF-8 and hold non-ASCII text are UTF-8 (Shift_JIS text is
// practically never valid UTF-8), anything else Shift_JIS (code page 932).
// Invalid bytes become U+FFFD and mark their line; nothing is dropped.
Text decode(QByteArrayView bytes);

// Why a file's lines cannot be imported, empty when they can: no line at
// all, a blank first line, or only the header line when there is one.
QString linesRefusal(const Text &text, bool header);

// The fields of one line, left to right:
// 1. blanks (codes up to 32) before the first field are skipped;
// 2. a field opening with a double quote runs to the next quote that is not
//    doubled ("" stands for one quote); without a closing quote it takes the
//    rest of the line;
// 3. any other field runs up to the next comma (or the line end); blanks
//    inside it are part of it, blanks at its end are dropped;
// 4. blanks after a field are skipped, then one comma with the blanks after
//    it; a comma that ends the line adds one empty field;
// 5. the next field starts right there, so text straight after a closing
//    quote is a field of its own.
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
    // The column of each guest attribute, by attr::Field; 0: none (default).
    std::array<int, std::size(attr::AllFields)> attributes{};

    bool hasAttributes() const;
};

// The four texts of one data line (kjnNo and the seat left at 0).
rec::Attendee attendeeFromFields(const QStringList &fields, const Mapping &m);

// The attributes of one data line. A value that is not understood is left
// at its default and its column's label goes to *notUnderstood.
rec::GuestAttributes attributesFromFields(const QStringList &fields, const Mapping &m, QStringList *notUnderstood);

// The mapping a header line names (肩書き1/肩書1/役職, 肩書き2/会社名/所属,
// 氏名/名前/お名前, 敬称, and each attribute's label or column name: 側/SIDE,
// 間柄/KANKEI …; full-width digits as half-width), the first column of each
// name winning; nullopt when no column name is known. The qualifier is left
// empty.
std::optional<Mapping> mappingFromHeader(const QStringList &labels);

} // namespace csv
