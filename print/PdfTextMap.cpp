/*
 * Records which glyphs were drawn in each font and completes the ToUnicode maps of a PDF written
 * from them. PdfGlyphLog::add gives each new glyph the next font code in drawing order and keeps
 * the code point of glyphs reached through surrogate pairs. completePdfTextMaps reads the file's
 * single cross-reference table and matches each Type0 font to a logged face by its BaseFont name.
 * It checks the CIDSet and every existing map entry against the log, then appends the completed
 * maps as an incremental update. A mismatch leaves that font, or the whole file, as written.
 */
#include "print/PdfTextMap.h"

#include <QMap>
#include <QtEndian>

#include <algorithm>
#include <optional>

// --- the log ---

QByteArray postScriptName(const QRawFont &raw)
{
    // Reads the OpenType 'name' table: a record count at byte 2, the string storage offset at byte
    // 4, then 12-byte records from byte 6 holding platform, name id (6 is the PostScript name),
    // length and offset.
    const QByteArray table = raw.fontTable("name");
    const auto *d = reinterpret_cast<const uchar *>(table.constData());
    const qsizetype size = table.size();
    QByteArray name;
    if (size >= 6) {
        const int count = qFromBigEndian<quint16>(d + 2);
        const int strings = qFromBigEndian<quint16>(d + 4);
        int best = -1; // Windows (UTF-16) first, then Macintosh (one byte a character)
        for (int i = 0; i < count && 6 + 12 * (i + 1) <= size; ++i) {
            const uchar *r = d + 6 + 12 * i;
            const int platform = qFromBigEndian<quint16>(r);
            const int id = qFromBigEndian<quint16>(r + 6);
            const int length = qFromBigEndian<quint16>(r + 8);
            const int offset = qFromBigEndian<quint16>(r + 10);
            if (id != 6 || strings + offset + length > size || (platform != 3 && platform != 1 && platform != 0))
                continue;
            // A record replaces the current name only when its platform ranks higher (Windows 2,
            // Unicode 1, Macintosh 0), so a Windows record wins over any other.
            const int rank = platform == 3 ? 2 : platform == 0 ? 1 : 0;
            if (rank <= best)
                continue;
            best = rank;
            name.clear();
            const uchar *s = d + strings + offset;
            if (platform == 1) {
                name = QByteArray(reinterpret_cast<const char *>(s), length);
            } else {
                // UTF-16 names keep the low 7 bits of each code unit; an odd last byte is ignored.
                for (int k = 0; k + 1 < length; k += 2)
                    name += char(qFromBigEndian<quint16>(s + k) & 0x7f);
            }
        }
    }
    // When no record is usable, the family name is taken without blanks: "My Font" becomes
    // "MyFont".
    if (name.isEmpty())
        name = raw.familyName().remove(QLatin1Char(' ')).toLatin1();
    return name.replace(' ', '_');
}

PdfGlyphLog::Face &PdfGlyphLog::faceOf(const QRawFont &raw)
{
    // Each QRawFont is looked up once. A new one joins the face with its PostScript name, so sizes
    // and bold variants share one glyph order.
    auto it = m_byFont.constFind(raw);
    if (it == m_byFont.constEnd()) {
        const QByteArray name = postScriptName(raw);
        auto named = m_byName.constFind(name);
        if (named == m_byName.constEnd()) {
            // The returned reference points into m_faces, so it holds only until another face is
            // appended.
            named = m_byName.insert(name, m_faces.size());
            m_faces.append(Face{});
            m_faces.last().raw = raw;
        }
        it = m_byFont.insert(raw, *named);
    }
    return m_faces[*it];
}

const PdfGlyphLog::Face *PdfGlyphLog::face(const QByteArray &postScriptName) const
{
    const auto it = m_byName.constFind(postScriptName);
    return it == m_byName.constEnd() ? nullptr : &m_faces.at(*it);
}

void PdfGlyphLog::add(const QGlyphRun &run, const QString &text)
{
    const QRawFont raw = run.rawFont();
    Face &face = faceOf(raw);
    const QList<quint32> glyphs = run.glyphIndexes();
    for (const quint32 g : glyphs) {
        // A glyph seen for the first time gets the next code. With order starting as {0}, glyphs
        // 57, 12, 57 give 57 code 1 and 12 code 2.
        if (!face.cid.contains(g)) {
            face.cid.insert(g, face.order.size());
            face.order.append(g);
        }
    }
    // Only characters beyond U+FFFF: the writer maps every other one itself.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (!text.at(i).isHighSurrogate() || !text.at(i + 1).isLowSurrogate())
            continue;
        const QChar pair[2] = {text.at(i), text.at(i + 1)};
        quint32 g[2] = {0, 0};
        int n = 2; // room for as many glyphs as characters
        // A code point is kept only when the pair shapes to one real glyph that this run drew and
        // that has no code point yet, so the first character to reach a glyph wins.
        if (raw.glyphIndexesForChars(pair, 2, g, &n) && n == 1 && g[0] != 0 && glyphs.contains(g[0])
            && !face.code.contains(g[0]))
            face.code.insert(g[0], QChar::surrogateToUcs4(pair[0], pair[1]));
        ++i;
    }
}

// --- reading the file Qt wrote ---

namespace {

// Holds a reference to the file's bytes and must not outlive them. offsets are indexed by object
// number.
struct Pdf
{
    const QByteArray &bytes;
    QList<qint64> offsets; // by object number; 0: not in use
    QByteArray trailer;
    qint64 xrefAt = -1;

    // The object's text from "N 0 obj" to "endobj".
    QByteArray object(int n) const
    {
        // Returns an empty result for a number outside the table, a free entry, or a missing
        // endobj; the text returned excludes "endobj".
        if (n <= 0 || n >= offsets.size() || offsets[n] <= 0)
            return {};
        const qint64 end = bytes.indexOf("endobj", offsets[n]);
        if (end < 0)
            return {};
        return bytes.mid(offsets[n], end - offsets[n]);
    }
};

qint64 number(const QByteArray &text, qsizetype from, bool *ok)
{
    // Skips blanks and line ends, then reads digits only; no digits sets *ok to false.
    while (from < text.size() && (text[from] == ' ' || text[from] == '\n' || text[from] == '\r'))
        ++from;
    qsizetype end = from;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return text.mid(from, end - from).toLongLong(ok);
}

// The object number of "/Key N 0 R" (or "/Key [N 0 R]").
int reference(const QByteArray &dict, const QByteArray &key)
{
    // Only the first "/Key " counts. A missing number, or one of 2^24 or more, gives 0, which
    // object() treats as no object.
    qsizetype at = dict.indexOf(key + ' ');
    if (at < 0)
        return 0;
    at += key.size();
    while (at < dict.size() && (dict[at] == ' ' || dict[at] == '['))
        ++at;
    bool ok = false;
    const qint64 n = number(dict, at, &ok);
    return ok && n > 0 && n < (1 << 24) ? int(n) : 0;
}

// The name after "/Key /".
QByteArray nameValue(const QByteArray &dict, const QByteArray &key)
{
    qsizetype at = dict.indexOf(key + " /");
    if (at < 0)
        return {};
    at += key.size() + 2;
    qsizetype end = at;
    // Stops at a blank, a line end or a delimiter: "/BaseFont /Abc+Def/X" gives "Abc+Def".
    while (end < dict.size() && !QByteArrayView(" \r\n/<>[]()").contains(dict[end]))
        ++end;
    return dict.mid(at, end - at);
}

// The data of a stream object with a direct /Length; nullopt otherwise.
std::optional<QByteArray> streamData(const QByteArray &obj)
{
    const qsizetype dictEnd = obj.indexOf("stream");
    if (dictEnd < 0)
        return std::nullopt;
    const QByteArray dict = obj.left(dictEnd);
    // A filtered stream is not read, since only raw data can be parsed here.
    if (dict.contains("/Filter"))
        return std::nullopt;
    const qsizetype at = dict.indexOf("/Length ");
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 length = number(dict, at + 8, &ok);
    // After the keyword, one optional CR and one optional LF are skipped before the data.
    qsizetype start = dictEnd + 6;
    if (start < obj.size() && obj[start] == '\r')
        ++start;
    if (start < obj.size() && obj[start] == '\n')
        ++start;
    // An indirect length such as "/Length 12 0 R", or one reaching past the object, gives nullopt.
    if (!ok || length < 0 || start + length > obj.size() || dict.mid(at + 8).trimmed().contains(" R"))
        return std::nullopt;
    return obj.mid(start, length);
}

std::optional<Pdf> readPdf(const QByteArray &bytes)
{
    const qsizetype sx = bytes.lastIndexOf("startxref");
    if (sx < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 xref = number(bytes, sx + 9, &ok);
    if (!ok || xref <= 0 || xref >= bytes.size() || !bytes.mid(xref).startsWith("xref"))
        return std::nullopt;
    Pdf pdf{bytes, {}, {}, xref};
    const qsizetype trailerAt = bytes.indexOf("trailer", xref);
    if (trailerAt < 0 || trailerAt > sx)
        return std::nullopt;
    pdf.trailer = bytes.mid(trailerAt + 7, sx - trailerAt - 7);
    if (pdf.trailer.contains("/Prev") || pdf.trailer.contains("/Encrypt"))
        return std::nullopt; // not the single table Qt writes
    // Each subsection is a line "first count" followed by count entries "offset generation n|f":
    // "0 3" fills objects 0 to 2. In-use entries keep their offset and free ones get 0; any
    // malformed line rejects the file.
    const QList<QByteArray> lines = bytes.mid(xref + 4, trailerAt - xref - 4).trimmed().split('\n');
    qsizetype i = 0;
    while (i < lines.size()) {
        const QList<QByteArray> head = lines[i].simplified().split(' ');
        if (head.size() != 2)
            return std::nullopt;
        bool okFirst = false, okCount = false;
        const int first = head[0].toInt(&okFirst);
        const int count = head[1].toInt(&okCount);
        if (!okFirst || !okCount || first < 0 || count < 0 || count > (1 << 24) || i + count >= lines.size() + 1)
            return std::nullopt;
        if (pdf.offsets.size() < first + count)
            pdf.offsets.resize(first + count);
        for (int k = 0; k < count; ++k) {
            const QList<QByteArray> e = lines.value(i + 1 + k).simplified().split(' ');
            if (e.size() != 3)
                return std::nullopt;
            pdf.offsets[first + k] = e[2] == "n" ? e[0].toLongLong() : 0;
        }
        i += 1 + count;
    }
    return pdf;
}

// A CMap's bfrange and bfchar entries: font code → UTF-16 text.
using TextMap = QMap<int, QString>;

QString utf16FromHex(const QByteArray &hex)
{
    QString s;
    // Every four hex digits make one UTF-16 unit ("0041" gives "A"), so a surrogate pair stays two
    // units; a shorter trailing group is dropped.
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        s += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
    return s;
}

std::optional<TextMap> parseCMap(const QByteArray &cmap)
{
    // Tokens: <hex>, [, ], and words.
    QList<QByteArray> tokens;
    for (qsizetype i = 0; i < cmap.size();) {
        const char c = cmap[i];
        // "<<" falls to the word branch, where '<' becomes a one-character token, so the loop
        // always advances.
        if (c == '<' && i + 1 < cmap.size() && cmap[i + 1] != '<') {
            const qsizetype end = cmap.indexOf('>', i);
            if (end < 0)
                return std::nullopt;
            tokens << cmap.mid(i, end - i + 1);
            i = end + 1;
        } else if (c == '[' || c == ']') {
            tokens << QByteArray(1, c);
            ++i;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++i;
        } else {
            qsizetype end = i;
            while (end < cmap.size() && !QByteArrayView(" \n\r\t[]<").contains(cmap[end]))
                ++end;
            if (end == i)
                end = i + 1;
            tokens << cmap.mid(i, end - i);
            i = end;
        }
    }
    const auto hex = [](const QByteArray &t) {
        return t.mid(1, t.size() - 2);
    };
    const auto isHex = [](const QByteArray &t) {
        return t.startsWith('<') && t.endsWith('>');
    };
    TextMap map;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "beginbfrange") {
            // Each bfrange entry is lo, hi and a destination. A malformed entry, or one covering
            // more than 65536 codes, rejects the whole map.
            for (++i; i < tokens.size() && tokens[i] != "endbfrange";) {
                if (i + 2 >= tokens.size() || !isHex(tokens[i]) || !isHex(tokens[i + 1]))
                    return std::nullopt;
                const int lo = int(hex(tokens[i]).toUInt(nullptr, 16));
                const int hi = int(hex(tokens[i + 1]).toUInt(nullptr, 16));
                if (hi < lo || hi - lo > 0xffff)
                    return std::nullopt;
                i += 2;
                // An array gives one text per code from lo onward. A single text is used for lo
                // and raised by one in its last unit for each following code: <0003> <0005> <0041>
                // maps 3, 4 and 5 to A, B and C.
                if (tokens[i] == "[") {
                    ++i;
                    for (int code = lo; i < tokens.size() && tokens[i] != "]"; ++i, ++code)
                        map.insert(code, utf16FromHex(hex(tokens[i])));
                    ++i;
                } else if (isHex(tokens[i])) {
                    QString dst = utf16FromHex(hex(tokens[i]));
                    ++i;
                    for (int code = lo; code <= hi && !dst.isEmpty(); ++code) {
                        map.insert(code, dst);
                        dst.back() = QChar(char16_t(dst.back().unicode() + 1));
                    }
                } else {
                    return std::nullopt;
                }
            }
        } else if (tokens[i] == "beginbfchar") {
            // bfchar entries come in pairs, code then text; a code repeated later replaces the
            // earlier text.
            for (++i; i + 1 < tokens.size() && tokens[i] != "endbfchar"; i += 2) {
                if (!isHex(tokens[i]) || !isHex(tokens[i + 1]))
                    return std::nullopt;
                map.insert(int(hex(tokens[i]).toUInt(nullptr, 16)), utf16FromHex(hex(tokens[i + 1])));
            }
        }
    }
    return map;
}

// Gives upper-case hex of at least four digits: 0x3A becomes "003A".
QByteArray hex4(uint v) { return QByteArray::number(v, 16).toUpper().rightJustified(4, '0'); }

QByteArray writeCMap(const TextMap &map)
{
    // Builds an Identity-UCS CMap with two-byte codes. Every entry is written as a bfchar, with
    // each text as its UTF-16 units, so a character beyond U+FFFF takes eight hex digits.
    QByteArray out = "/CIDInit /ProcSet findresource begin\n"
                     "12 dict begin\n"
                     "begincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n"
                     "/CMapType 2 def\n"
                     "1 begincodespacerange\n"
                     "<0000> <FFFF>\n"
                     "endcodespacerange\n";
    // At most 100 entries a block.
    for (auto it = map.constBegin(); it != map.constEnd();) {
        QByteArray block;
        int n = 0;
        // 250 entries give blocks of 100, 100 and 50; an empty map gives no block.
        for (; it != map.constEnd() && n < 100; ++it, ++n) {
            block += '<' + hex4(uint(it.key())) + "> <";
            for (const QChar c : it.value())
                block += hex4(c.unicode());
            block += ">\n";
        }
        out += QByteArray::number(n) + " beginbfchar\n" + block + "endbfchar\n";
    }
    out += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
    return out;
}

int countBits(const QByteArray &bytes)
{
    int n = 0;
    for (const char c : bytes)
        n += qPopulationCount(quint8(c));
    return n;
}

quint32 glyphOf(const QRawFont &raw, char16_t u)
{
    const QChar c(u);
    quint32 g = 0;
    int n = 1;
    // Returns 0 when the character has no glyph or shapes to more than one.
    return raw.glyphIndexesForChars(&c, 1, &g, &n) && n == 1 ? g : 0;
}

// Completes one font's map; nullopt when the font does not agree with the log.
std::optional<TextMap> completed(const TextMap &qtMap, const PdfGlyphLog::Face &face, int *added)
{
    TextMap map = qtMap;
    const quint32 space = glyphOf(face.raw, u' ');
    bool changed = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const int code = it.key();
        // A code beyond the logged glyphs means the file was not drawn from this log.
        if (code < 0 || code >= face.order.size())
            return std::nullopt;
        const QString &text = it.value();
        // Only single, non-surrogate, non-NUL texts can be checked against the font; others are
        // kept unchecked.
        if (text.size() != 1 || text.at(0).isSurrogate() || text.at(0).unicode() == 0)
            continue;
        const char16_t u = text.at(0).unicode();
        const quint32 glyph = face.order.at(code);
        // A control character is not checked; it becomes a blank only when its glyph is the font's
        // space glyph.
        if (u < 0x20) {
            // Qt finds the space glyph through the tab first.
            if (glyph == space && space != 0) {
                it.value() = QStringLiteral(" ");
                changed = true;
            }
        } else if (glyphOf(face.raw, u) != glyph) {
            return std::nullopt; // the glyph order is not the one we logged
        }
    }
    // Code 0 is .notdef and is never filled. A code with no text, an empty text or one starting
    // with U+0000 gets its logged character beyond U+FFFF, if any.
    for (qsizetype code = 1; code < face.order.size(); ++code) {
        const auto known = map.constFind(int(code));
        if (known != map.constEnd() && !known->isEmpty() && known->at(0).unicode() != 0)
            continue;
        const auto c = face.code.constFind(face.order.at(code));
        if (c == face.code.constEnd())
            continue;
        const char32_t ucs[1] = {*c};
        map.insert(int(code), QString::fromUcs4(ucs, 1));
        ++*added;
        changed = true;
    }
    // An empty map tells the caller there is nothing to write for this font.
    if (!changed)
        return TextMap{};
    return map;
}

} // namespace

PdfTextMapResult completePdfTextMaps(const QByteArray &bytes, const PdfGlyphLog &log)
{
    PdfTextMapResult result{bytes, 0, 0};
    // After addUnknown the glyph order is unknown, so the file is returned untouched, as it is
    // when nothing was logged.
    if (!log.complete() || log.isEmpty())
        return result;
    const std::optional<Pdf> pdf = readPdf(bytes);
    if (!pdf)
        return result;

    // New text maps by object number.
    QMap<int, QByteArray> replaced;
    // Every in-use object is scanned for Type0 fonts. A ToUnicode stream shared by several fonts
    // is rewritten once, from the first of them.
    for (int n = 1; n < pdf->offsets.size(); ++n) {
        const QByteArray font = pdf->object(n);
        if (!font.contains("/Subtype /Type0"))
            continue;
        const PdfGlyphLog::Face *face = log.face(nameValue(font, "/BaseFont"));
        const int toUnicode = reference(font, "/ToUnicode");
        if (!face || toUnicode <= 0 || replaced.contains(toUnicode))
            continue;
        // Follows DescendantFonts to the FontDescriptor and its CIDSet; a missing link gives
        // object 0, an empty text and so nullopt.
        const int descriptor = reference(pdf->object(reference(font, "/DescendantFonts")), "/FontDescriptor");
        const std::optional<QByteArray> cidSet = streamData(pdf->object(reference(pdf->object(descriptor), "/CIDSet")));
        // The CIDSet must have as many set bits as the face has codes, .notdef included: 3 drawn
        // glyphs need 4 bits.
        if (!cidSet || countBits(*cidSet) != face->order.size())
            continue;
        const std::optional<QByteArray> cmap = streamData(pdf->object(toUnicode));
        const std::optional<TextMap> qtMap = cmap ? parseCMap(*cmap) : std::nullopt;
        if (!qtMap)
            continue;
        int added = 0;
        const std::optional<TextMap> map = completed(*qtMap, *face, &added);
        if (!map || map->isEmpty())
            continue;
        replaced.insert(toUnicode, writeCMap(*map));
        ++result.fontsChanged;
        result.codesAdded += added;
    }
    if (replaced.isEmpty())
        return result;

    // An incremental update: the new maps under their old numbers, their
    // cross-reference entries, and a trailer pointing back at Qt's.
    QByteArray out = bytes;
    // The appended objects start on a line of their own.
    if (!out.endsWith('\n'))
        out += '\n';
    QMap<int, qint64> at;
    for (auto it = replaced.constBegin(); it != replaced.constEnd(); ++it) {
        // Each object keeps its old number with generation 0, so the new table entry replaces Qt's
        // for it.
        at.insert(it.key(), out.size());
        out += QByteArray::number(it.key()) + " 0 obj\n<< /Length " + QByteArray::number(it.value().size())
               + " >>\nstream\n" + it.value() + "\nendstream\nendobj\n";
    }
    const qint64 xref = out.size();
    out += "xref\n";
    // The table is made of one-entry subsections in ascending order. Each entry is a 10-digit
    // offset, generation 00000, 'n' and a blank before the line end.
    for (auto it = at.constBegin(); it != at.constEnd(); ++it)
        out += QByteArray::number(it.key()) + " 1\n" + QByteArray::number(it.value()).rightJustified(10, '0')
               + " 00000 n \n";
    QByteArray trailer = pdf->trailer.trimmed();
    // A trailer not shaped as one dictionary leaves the bytes as written.
    if (!trailer.startsWith("<<") || !trailer.endsWith(">>"))
        return result;
    // The closing >> is dropped so /Prev, the old table's offset, goes inside Qt's trailer
    // dictionary.
    trailer.chop(2);
    out += "trailer\n" + trailer + "/Prev " + QByteArray::number(pdf->xrefAt) + "\n>>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    result.pdf = out;
    return result;
}
