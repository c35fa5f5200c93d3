/*
 * Implements the shared text rules: blank tests and trimming, Shift_JIS byte counting and cutting,
 * dropping control characters for display, and cleaning text into a file name. The byte-length
 * functions step through the string one code point at a time with codePointAt, so a surrogate pair
 * is measured once, as 2 bytes. sjisCut applies the same measure as sjisLength, which keeps a cut
 * text within the same limit that validation counts.
 */
#include "base/TextRules.h"

#include <algorithm>

namespace text {

// Every code from 0 to 32 counts as blank, so NUL, tab, CR and LF are trimmed along with the
// space.
bool isBlankChar(QChar c) { return c.unicode() <= 32; }

bool isBlank(const QString &s)
{
    for (QChar c : s)
        if (!isBlankChar(c))
            return false;
    // An empty string counts as blank.
    return true;
}

QString trim(const QString &s) { return trimLeft(trimRight(s)); }

QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && isBlankChar(s.at(n - 1)))
        --n;
    return s.left(n);
}

QString trimLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && isBlankChar(s.at(i)))
        ++i;
    return s.mid(i);
}

int sjisCharLength(char32_t u)
{
    if (u < 0x80)
        return 1;
    // Only this range is single-byte besides ASCII: "ｱ" counts 1, "ア" and "あ" count 2.
    if (u >= 0xFF61 && u <= 0xFF9F) // half-width katakana
        return 1;
    return 2;
}

namespace {
// Length in UTF-16 units and code point of the character starting at i.
char32_t codePointAt(const QString &s, qsizetype i, int *units)
{
    const QChar c = s.at(i);
    // A high surrogate at the end of the string, or one without a low surrogate after it, is taken
    // alone as one unit; its code is 0x80 or above, so it counts 2.
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}
} // namespace

int sjisLength(const QString &s)
{
    int bytes = 0;
    for (qsizetype i = 0; i < s.size();) {
        int units = 1;
        bytes += sjisCharLength(codePointAt(s, i, &units));
        i += units;
    }
    return bytes;
}

QString sjisCut(const QString &s, int maxBytes)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        int units = 1;
        const int len = sjisCharLength(codePointAt(s, i, &units));
        // With "aあ" and maxBytes 2, "a" brings the count to 1, then "あ" would make it 3, so "a" is
        // returned; a maxBytes of 0 or less gives an empty string.
        if (bytes + len > maxBytes)
            break;
        bytes += len;
        i += units;
    }
    return s.left(i);
}

QString withoutControls(const QString &s)
{
    const auto isControl = [](QChar c) {
        return c.unicode() < 0x20;
    };
    if (std::none_of(s.cbegin(), s.cend(), isControl))
        return s; // the usual case: shared, no copy
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!isControl(c))
            out.append(c);
    return out;
}

QString fileNameSafe(const QString &s)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        out += (c.unicode() < 32 || c.unicode() == 127 || forbidden.contains(c)) ? QLatin1Char('_') : c;
    qsizetype from = 0, to = out.size();
    const auto dropped = [](QChar c) {
        return c == QLatin1Char('.') || isBlankChar(c);
    };
    // " ..a b. " becomes "a b"; text made only of dots and blanks comes back empty because from
    // reaches to.
    while (from < to && dropped(out.at(from)))
        ++from;
    while (to > from && dropped(out.at(to - 1)))
        --to;
    return out.mid(from, to - from);
}

} // namespace text
