/*
 * Turns the bytes of a CSV file into text lines, the lines into fields, and the fields into
 * attendee values. decode picks UTF-16 or UTF-8 from a byte-order mark, takes unmarked bytes as
 * UTF-8 when they are valid UTF-8 with a non-ASCII byte, and otherwise reads them as Shift_JIS
 * through SjisDecoder. It records each line that held broken input. splitFields splits one line;
 * columnValue, attendeeFromFields and attributesFromFields read the 1-based columns a Mapping
 * names, strip the qualifier and cut text to its Shift_JIS byte limit. mappingFromHeader builds a
 * Mapping from a header line.
 */
#include "import/CsvRules.h"

#include "base/TextRules.h"

#include <QStringDecoder>

#include <algorithm>

namespace csv {

namespace {

// Returned for a missing or empty column, so an attendee's text is never empty.
const QString Blank = QStringLiteral(" ");
constexpr char16_t Replacement = 0xFFFD;

// Bytes 0x80, 0xA0 and 0xFD to 0xFF are neither a lead byte nor a single character, so SjisDecoder
// always marks them as damage.
bool isLead(uchar b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrail(uchar b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool isHalfWidthKana(uchar b) { return b >= 0xA1 && b <= 0xDF; }
// ICU's table for code page 932 swaps these control bytes; Windows maps every
// byte below 0x80 to itself, and so do we.
bool icuRemaps(uchar b) { return b == 0x1A || b == 0x1C || b == 0x7F; }

// Shift_JIS through ICU ("windows-31j"), with the byte structure checked
// here: ICU turns a broken pair into U+001A and can hold a cut-off lead byte
// back, both of which would hide the damage.
class SjisDecoder
{
public:
    // Lets runs of ASCII, half-width kana and whole lead-trail pairs build up and hands each run
    // to ICU in one call. Any other byte closes the run and is written by itself. Bytes 41 82 20
    // give "A", then U+FFFD, because 0x20 is no trail byte, then " ". *damaged is only ever set,
    // never cleared, so the caller starts it at false.
    QString line(QByteArrayView bytes, bool *damaged)
    {
        QString out;
        out.reserve(bytes.size());
        qsizetype run = 0; // start of the bytes not yet decoded
        auto flush = [&](qsizetype end) {
            if (end <= run)
                return;
            if (m_icu.isValid()) {
                // The reset stops a lead byte held back from the previous run from joining the
                // next run's first byte.
                m_icu.resetState();
                out += m_icu.decode(bytes.sliced(run, end - run));
            } else {
                // No code page 932 in this Qt: keep ASCII, mark the rest.
                for (qsizetype k = run; k < end; ++k) {
                    const uchar b = uchar(bytes[k]);
                    // Every byte of 0x80 or above turns into U+FFFD here, so every non-ASCII line
                    // is marked damaged.
                    out += b < 0x80 ? QChar(b) : QChar(Replacement);
                }
            }
        };
        const qsizetype n = bytes.size();
        qsizetype i = 0;
        while (i < n) {
            const uchar b = uchar(bytes[i]);
            if ((b < 0x80 && !icuRemaps(b)) || isHalfWidthKana(b)) {
                ++i;
                continue;
            }
            if (isLead(b) && i + 1 < n && isTrail(uchar(bytes[i + 1]))) {
                i += 2;
                continue;
            }
            // A byte that cannot stand alone or start a pair: earlier bytes are decoded first, so
            // the output keeps its order.
            flush(i);
            // A byte below 0x80 that ICU would remap is kept as itself without going through ICU;
            // anything else is damage.
            out += b < 0x80 ? QChar(b) : QChar(Replacement);
            ++i;
            run = i;
        }
        flush(n);
        // Unassigned pairs come back from ICU as U+FFFD, which code page 932
        // itself cannot encode: every one marks damage.
        if (out.contains(QChar(Replacement)))
            *damaged = true;
        return out;
    }

private:
    QStringDecoder m_icu{"windows-31j"};
};

// Every code unit up to 32 counts as blank, including tab, so "\t田中" is read as "田中".
bool isBlank(QChar c) { return c.unicode() <= 32; }

// Calls add(start, end) for every line of a run of bytes or UTF-16 units.
template <class View, class Add>
void cutLines(View v, Add add)
{
    // CR LF, a lone CR and a lone LF each end one line; a final break adds no empty line, but a
    // blank line in between does: "a\r\n\nb" gives "a", "", "b".
    const qsizetype n = v.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const auto c = v[i];
        if (c == u'\r' || c == u'\n') {
            add(start, i);
            i += (c == u'\r' && i + 1 < n && v[i + 1] == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        add(start, n);
}

// Unpaired surrogates of a UTF-16 file become U+FFFD; true when there were any.
bool replaceLoneSurrogates(QString &s)
{
    // A whole pair is skipped in one step; any other surrogate is replaced. D800 0041 becomes
    // U+FFFD then A.
    bool bad = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (s.at(i).isSurrogate()) {
            s[i] = QChar(Replacement);
            bad = true;
        }
    }
    return bad;
}

// Units are built first and lines are cut on them afterwards, because single CR or LF bytes can
// occur inside other UTF-16 units. Little-endian 41 00 gives U+0041.
void decodeUtf16(QByteArrayView bytes, bool bigEndian, Text &text)
{
    QString all;
    all.reserve(bytes.size() / 2 + 1);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const uchar a = uchar(bytes[i]);
        const uchar b = uchar(bytes[i + 1]);
        all += QChar(char16_t(bigEndian ? (a << 8 | b) : (b << 8 | a)));
    }
    const bool oddTail = bytes.size() % 2 != 0; // a cut-off last unit
    if (oddTail)
        all += QChar(Replacement);
    cutLines(QStringView(all), [&](qsizetype start, qsizetype end) {
        QString line = all.sliced(start, end - start);
        // Only the last line can end at all.size(), so only that line is marked for the cut-off
        // unit.
        const bool damaged = replaceLoneSurrogates(line) || (oddTail && end == all.size());
        text.lines << line;
        if (damaged)
            text.damagedLineNos << int(text.lines.size());
    });
}

bool hasNonAscii(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
}

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";
constexpr char Utf16LEBom[] = "\xFF\xFE";
constexpr char Utf16BEBom[] = "\xFE\xFF";

// One character: a single UTF-16 unit or one surrogate pair.
bool isOneCharacter(const QString &s)
{
    // A qualifier longer than this is ignored by stripQualifier.
    return s.size() == 1 || (s.size() == 2 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate());
}

} // namespace

QString encodingName(Encoding e)
{
    switch (e) {
    case Encoding::ShiftJis:
        return QStringLiteral("Shift_JIS");
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom:
        return QStringLiteral("UTF-8（BOM付き）");
    case Encoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case Encoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    }
    return QString();
}

// Each signature is compared only at its offset and only when the input is long enough; the first
// match wins. Empty input is not refused.
QString notCsvReason(QByteArrayView bytes)
{
    struct Signature
    {
        qsizetype at;
        QByteArrayView magic;
        const char16_t *what;
    };
    // The explicit length keeps the literal's closing NUL among the compared bytes; a view built
    // from the literal alone would stop before it.
    static const Signature signatures[] = {
        {0, "PK\x03\x04", u"Excel などのブック（ZIP 形式）です。CSV 形式で保存し直してください。"},
        {0, "%PDF-", u"PDF ファイルです。"},
        {0, QByteArrayView("SQLite format 3\0", 16), u"データベースのファイルです。"},
        {4, "Standard Jet DB", u"データベースのファイルです。"},
        {4, "Standard ACE DB", u"データベースのファイルです。"},
        {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", u"Excel 97-2003 などのファイルです。CSV 形式で保存し直してください。"},
        {0, "\x89PNG", u"画像のファイルです。"},
        {0, "\xFF\xD8\xFF", u"画像のファイルです。"},
        {0, "GIF8", u"画像のファイルです。"},
    };
    for (const Signature &s : signatures)
        if (bytes.size() >= s.at + s.magic.size() && bytes.sliced(s.at, s.magic.size()) == s.magic)
            return QString::fromUtf16(s.what);
    // Text never holds NUL; only UTF-16 (known by its mark) is full of them.
    const bool utf16 = bytes.startsWith(Utf16LEBom) || bytes.startsWith(Utf16BEBom);
    // The NUL test is skipped only when a UTF-16 mark is present, so unmarked UTF-16 is refused.
    if (!utf16 && bytes.contains('\0'))
        return QStringLiteral("文字ではないデータ（NUL バイト）を含んでいます。");
    return QString();
}

Text decode(QByteArrayView bytes)
{
    Text text;
    // The UTF-16 marks are tested before the UTF-8 mark, and a mark is removed before decoding.
    if (bytes.startsWith(Utf16LEBom) || bytes.startsWith(Utf16BEBom)) {
        text.encoding = bytes.startsWith(Utf16LEBom) ? Encoding::Utf16LE : Encoding::Utf16BE;
        decodeUtf16(bytes.sliced(2), text.encoding == Encoding::Utf16BE, text);
        return text;
    }
    if (bytes.startsWith(Utf8Bom)) {
        text.encoding = Encoding::Utf8Bom;
        bytes = bytes.sliced(3);
    } else if (hasNonAscii(bytes) && bytes.isValidUtf8()) {
        text.encoding = Encoding::Utf8;
    }
    // True for UTF-8 with a mark too, so invalid sequences in such a file are marked damaged
    // rather than read as Shift_JIS.
    const bool utf8 = text.encoding != Encoding::ShiftJis;

    // CR and LF never occur inside a Shift_JIS pair (trail bytes are 0x40 and
    // above) nor inside a UTF-8 sequence, so lines are cut on the bytes.
    SjisDecoder sjis;
    cutLines(bytes, [&](qsizetype start, qsizetype end) {
        const QByteArrayView line = bytes.sliced(start, end - start);
        bool damaged = false;
        QString s;
        if (utf8) {
            damaged = !line.isValidUtf8();
            s = QString::fromUtf8(line); // invalid sequences become U+FFFD
        } else {
            s = sjis.line(line, &damaged);
        }
        text.lines << s;
        if (damaged)
            text.damagedLineNos << int(text.lines.size());
    });
    return text;
}

QString linesRefusal(const Text &text, bool header)
{
    if (text.lines.isEmpty())
        return QStringLiteral("空のCSVファイルです。");
    // A blank first line refuses the whole file, even when later lines hold data.
    if (text::isBlank(text.lines.first()))
        return QStringLiteral("空データです。");
    if (header && text.lines.size() == 1)
        return QStringLiteral("ヘッダのみのデータです。");
    return QString();
}

// Blanks around each field are skipped, and a trailing comma adds one empty last field. '  "a""b"
// , c ,' gives a"b, c and "". ",," gives three empty fields; an empty line gives none.
QStringList splitFields(QStringView line)
{
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(line[i]))
            ++i;
    };

    skipBlanks();
    while (i < n) {
        if (line[i] == u'"') {
            QString value;
            ++i;
            for (;;) {
                const qsizetype q = line.indexOf(u'"', i);
                if (q < 0) { // no closing quote: the rest of the line
                    value += line.sliced(i);
                    i = n;
                    break;
                }
                value += line.sliced(i, q - i);
                // A doubled quote inside quotes stands for one quote, and the field goes on.
                if (q + 1 < n && line[q + 1] == u'"') {
                    value += u'"';
                    i = q + 2;
                    continue;
                }
                i = q + 1;
                break;
            }
            fields << value;
        } else {
            // Spreadsheets write "田中 太郎" without quotes: only a comma
            // ends the field, and only the blanks at its end are dropped.
            const qsizetype start = i;
            while (i < n && line[i] != u',')
                ++i;
            qsizetype end = i;
            while (end > start && isBlank(line[end - 1]))
                --end;
            fields << line.sliced(start, end - start).toString();
        }
        skipBlanks();
        if (i < n && line[i] == u',') {
            if (i == n - 1)
                fields << QString();
            ++i;
            skipBlanks();
        }
    }
    return fields;
}

QString stripQualifier(const QString &value, const QString &qualifier)
{
    // The qualifier is trimmed first; if it is not a single character, the value is left as it is.
    const QString q = text::trim(qualifier);
    if (!isOneCharacter(q))
        return value;
    QString v = value;
    // At most one qualifier is removed from each end, the end first; a value made of the qualifier
    // alone becomes empty.
    if (v.endsWith(q))
        v.chop(q.size());
    if (v.startsWith(q))
        v.remove(0, q.size());
    return v;
}

QString columnValue(const QStringList &fields, int column, const QString &qualifier, int maxBytes)
{
    // Columns are 1-based, and 0 means unmapped: both that and a column past the line's end give
    // Blank.
    if (column < 1 || column > fields.size())
        return Blank;
    QString v = stripQualifier(fields.at(column - 1), qualifier);
    // The value is cut to a whole number of characters within maxBytes Shift_JIS bytes.
    if (text::sjisLength(v) > maxBytes)
        v = text::sjisCut(v, maxBytes);
    return v.isEmpty() ? Blank : v;
}

std::optional<Mapping> mappingFromHeader(const QStringList &labels)
{
    struct Known
    {
        int Mapping::*column;
        std::initializer_list<const char16_t *> names;
    };
    // The names that exportHeader writes for these four columns are among them; its seat columns
    // are not mapped back.
    static const Known known[] = {
        {&Mapping::kata1, {u"肩書き1", u"肩書1", u"役職"}},
        {&Mapping::kata2, {u"肩書き2", u"肩書2", u"会社名", u"所属"}},
        {&Mapping::name, {u"氏名", u"名前", u"お名前"}},
        {&Mapping::keisho, {u"敬称"}},
    };
    Mapping m;
    bool found = false;
    for (const Known &k : known) {
        // The loop stops once the column is set, so the first matching label wins.
        for (qsizetype i = 0; i < labels.size() && m.*k.column == 0; ++i) {
            // NFKC makes "肩書き１" read as "肩書き1".
            const QString label = text::trim(labels.at(i).normalized(QString::NormalizationForm_KC));
            for (const char16_t *name : k.names) {
                if (label == QStringView(name)) {
                    m.*k.column = int(i + 1);
                    found = true;
                    break;
                }
            }
        }
    }
    for (size_t f = 0; f < m.attributes.size(); ++f) {
        const QString label = attr::label(attr::AllFields[f]);
        const QString column = attr::columnName(attr::AllFields[f]);
        for (qsizetype i = 0; i < labels.size() && m.attributes[f] == 0; ++i) {
            const QString name = text::trim(labels.at(i).normalized(QString::NormalizationForm_KC));
            // An attribute matches either its label or its column name, the name compared without
            // regard to case; the loop's condition keeps the first match.
            if (name == label || name.compare(column, Qt::CaseInsensitive) == 0) {
                m.attributes[f] = int(i + 1);
                found = true;
            }
        }
    }
    // Without a single known label the line is not taken as a header.
    return found ? std::optional<Mapping>(m) : std::nullopt;
}

bool Mapping::hasAttributes() const
{
    return std::any_of(attributes.begin(), attributes.end(), [](int c) { return c > 0; });
}

rec::GuestAttributes attributesFromFields(const QStringList &fields, const Mapping &m, QStringList *notUnderstood)
{
    rec::GuestAttributes a;
    for (size_t f = 0; f < m.attributes.size(); ++f) {
        const int column = m.attributes[f];
        if (column < 1 || column > fields.size())
            continue;
        const QString value = stripQualifier(fields.at(column - 1), m.qualifier);
        // A value that attr::set does not accept leaves the attribute at its default and is listed
        // as label「value」.
        if (!attr::set(a, attr::AllFields[f], value) && notUnderstood)
            *notUnderstood << QStringLiteral("%1「%2」").arg(attr::label(attr::AllFields[f]), value.trimmed());
    }
    return a;
}

rec::Attendee attendeeFromFields(const QStringList &fields, const Mapping &m)
{
    rec::Attendee a;
    a.kata1 = columnValue(fields, m.kata1, m.qualifier, TextBytes);
    a.kata2 = columnValue(fields, m.kata2, m.qualifier, TextBytes);
    a.name = columnValue(fields, m.name, m.qualifier, TextBytes);
    // 様 is used only when no column is mapped for it; a mapped column that is empty gives Blank.
    a.keisho = m.keisho == 0 ? QStringLiteral("様") : columnValue(fields, m.keisho, m.qualifier, KeishoBytes);
    return a;
}

} // namespace csv
