#include "import/CsvRules.h"

#include "base/TextRules.h"

#include <QStringDecoder>

namespace csv {

namespace {

const QString Blank = QStringLiteral(" ");
constexpr char16_t Replacement = 0xFFFD;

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
    QString line(QByteArrayView bytes, bool *damaged)
    {
        QString out;
        out.reserve(bytes.size());
        qsizetype run = 0; // start of the bytes not yet decoded
        auto flush = [&](qsizetype end) {
            if (end <= run)
                return;
            if (m_icu.isValid()) {
                m_icu.resetState();
                out += m_icu.decode(bytes.sliced(run, end - run));
            } else {
                // No code page 932 in this Qt: keep ASCII, mark the rest.
                for (qsizetype k = run; k < end; ++k) {
                    const uchar b = uchar(bytes[k]);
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
            flush(i);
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

bool isBlank(QChar c) { return c.unicode() <= 32; }

// One character: a single UTF-16 unit or one surrogate pair.
bool isOneCharacter(const QString &s)
{
    return s.size() == 1 || (s.size() == 2 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate());
}

} // namespace

Text decode(QByteArrayView bytes)
{
    Text text;
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    if (bytes.startsWith(QByteArrayView(Bom, 3))) {
        text.utf8 = true;
        bytes = bytes.sliced(3);
    }

    SjisDecoder sjis;
    auto addLine = [&](QByteArrayView line) {
        bool damaged = false;
        QString s;
        if (text.utf8) {
            damaged = !line.isValidUtf8();
            s = QString::fromUtf8(line); // invalid sequences become U+FFFD
        } else {
            s = sjis.line(line, &damaged);
        }
        text.lines << s;
        if (damaged)
            text.damagedLineNos << int(text.lines.size());
    };

    // CR and LF never occur inside a Shift_JIS pair (trail bytes are 0x40 and
    // above) nor inside a UTF-8 sequence, so lines are cut on the bytes.
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char b = bytes[i];
        if (b == '\r' || b == '\n') {
            addLine(bytes.sliced(start, i - start));
            i += (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        addLine(bytes.sliced(start));
    return text;
}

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
            const qsizetype start = i;
            while (i < n && !isBlank(line[i]) && line[i] != u',')
                ++i;
            fields << line.sliced(start, i - start).toString();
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
    const QString q = text::trim(qualifier);
    if (!isOneCharacter(q))
        return value;
    QString v = value;
    if (v.endsWith(q))
        v.chop(q.size());
    if (v.startsWith(q))
        v.remove(0, q.size());
    return v;
}

QString columnValue(const QStringList &fields, int column, const QString &qualifier, int maxBytes)
{
    if (column < 1 || column > fields.size())
        return Blank;
    QString v = stripQualifier(fields.at(column - 1), qualifier);
    if (text::sjisLength(v) > maxBytes)
        v = text::sjisCut(v, maxBytes);
    return v.isEmpty() ? Blank : v;
}

rec::Attendee attendeeFromFields(const QStringList &fields, const Mapping &m)
{
    rec::Attendee a;
    a.kata1 = columnValue(fields, m.kata1, m.qualifier, TextBytes);
    a.kata2 = columnValue(fields, m.kata2, m.qualifier, TextBytes);
    a.name = columnValue(fields, m.name, m.qualifier, TextBytes);
    a.keisho = m.keisho == 0 ? QStringLiteral("様") : columnValue(fields, m.keisho, m.qualifier, KeishoBytes);
    return a;
}

} // namespace csv
