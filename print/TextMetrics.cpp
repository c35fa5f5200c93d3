#include "print/TextMetrics.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <vector>

namespace {
const char *const kLastResort = "IPAmjMincho";
} // namespace

void installFontSubstitutes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const struct
    {
        const char *face;
        const char *ipa;
    } map[] = {
        {"ＭＳ Ｐ明朝", "IPAPMincho"},  {"ＭＳ 明朝", "IPAMincho"},   {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"ＭＳ ゴシック", "IPAGothic"}, {"MS PMincho", "IPAPMincho"}, {"MS Mincho", "IPAMincho"},
        {"MS PGothic", "IPAPGothic"},   {"MS Gothic", "IPAGothic"},
    };
    for (const auto &m : map)
        QFont::insertSubstitutions(QString::fromUtf8(m.face),
                                   {QString::fromUtf8(m.ipa), QString::fromLatin1(kLastResort)});
    // The IPA faces themselves lack some name kanji (𠮷) that IPAmj has.
    for (const char *ipa : {"IPAPMincho", "IPAMincho", "IPAPGothic", "IPAGothic"})
        QFont::insertSubstitution(QString::fromLatin1(ipa), QString::fromLatin1(kLastResort));
}

QFont referenceFont(const PrevFont &pf)
{
    QFont f;
    // Qt tries a list's own families before their substitutes: the stand-in
    // faces go ahead of the last resort, or every face would draw in it.
    QStringList families{pf.face};
    families += QFont::substitutes(pf.face);
    families << QString::fromLatin1(kLastResort);
    f.setFamilies(families);
    f.setPixelSize(RefPx);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferAntialias));
    f.setBold(pf.style & fsBold);
    f.setItalic(pf.style & fsItalic);
    f.setUnderline(pf.style & fsUnderline);
    f.setStrikeOut(pf.style & fsStrikeOut);
    f.setKerning(true);
    return f;
}

namespace {

// Outline boxes of glyphs at the reference size. The font engine keeps no
// glyphs this large, so every QRawFont::boundingRect loads the outline
// again; a face has a bounded number of glyphs, so they are kept.
class GlyphBoxes
{
public:
    using Table = QHash<quint32, QRectF>;

    // The boxes of one glyph run's face (a fallback face for glyphs the
    // chosen one lacks) under the requested style (bold may be synthesised).
    // Valid until the next call.
    Table &table(const QFont &ref, const QRawFont &raw)
    {
        // Faces are told apart by their font engine (what QRawFont compares
        // and hashes), not by their names: the engine Qt falls back on for
        // characters no font has carries no family name, and asking for it
        // reads the first entry of an empty list inside Qt 6.4.
        Key key{ref.families().value(0), ref.bold(), ref.italic(), raw};
        if (m_faces.size() >= kMaxFaces && !m_faces.contains(key))
            m_faces.clear();
        return m_faces[key];
    }

    static QRectF box(Table &table, const QRawFont &raw, quint32 glyph)
    {
        const auto it = table.constFind(glyph);
        if (it != table.constEnd())
            return *it;
        const QRectF b = raw.boundingRect(glyph);
        table.insert(glyph, b);
        return b;
    }

private:
    struct Key
    {
        QString face;
        bool bold = false;
        bool italic = false;
        QRawFont run; // holds its engine while the key is kept
        bool operator==(const Key &o) const
        {
            return bold == o.bold && italic == o.italic && face == o.face && run == o.run;
        }
        friend size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, k.face, k.bold, k.italic, k.run); }
    };
    static constexpr qsizetype kMaxFaces = 32;
    QHash<Key, Table> m_faces;
};

GlyphBoxes &glyphBoxes()
{
    thread_local GlyphBoxes boxes;
    return boxes;
}

// A font's metrics in page units.
struct Metrics
{
    QFont ref;
    QFontMetricsF fm;
    double scale; // page units per reference pixel

    explicit Metrics(const PrevFont &pf) : ref(referenceFont(pf)), fm(ref), scale(1.0)
    {
        const double cell = fm.ascent() + fm.descent();
        // In double: RefPx × a huge height, or |INT_MIN|, would overflow an int.
        const double h = pf.height;
        const double em = h > 0 && cell > 0 ? RefPx * h / cell : std::abs(h);
        scale = em / RefPx;
    }
    double emSize() const { return RefPx * scale; }
    double cellHeight() const { return (fm.ascent() + fm.descent()) * scale; }
    double ascent() const { return fm.ascent() * scale; }
    // An ink box in reference pixels, in page units.
    QRectF scaled(const QRectF &u) const
    {
        if (u.isNull())
            return QRectF();
        return QRectF(u.x() * scale, u.y() * scale, u.width() * scale, u.height() * scale);
    }
    using Shaped = ShapedText;
    // One layout gives both: shaping at this size is the costly part, the
    // font engine keeping no glyphs this large. The ink is taken from the
    // laid-out glyph runs: QFontMetricsF::boundingRect is off for text that
    // mixes scripts.
    Shaped shape(const QString &t) const
    {
        Shaped s;
        if (t.isEmpty())
            return s;
        QTextLayout layout(t, ref);
        layout.setCacheEnabled(true); // keep the shaped glyphs for glyphRuns()
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid()) {
            s.advance = fm.horizontalAdvance(t);
            return s;
        }
        const bool exact = layoutAdvanceIsExact(t, line);
        s.advance = exact ? line.horizontalAdvance() : fm.horizontalAdvance(t);
        QRectF u;
        const auto runs = layout.glyphRuns();
        if (exact) {
            s.runs = runs;
            for (QGlyphRun &run : s.runs) {
                QList<QPointF> pos = run.positions();
                for (QPointF &p : pos)
                    p.ry() -= line.ascent();
                run.setPositions(pos);
            }
        }
        for (const QGlyphRun &run : runs) {
            const QRawFont raw = run.rawFont();
            GlyphBoxes::Table &boxes = glyphBoxes().table(ref, raw);
            const auto glyphs = run.glyphIndexes();
            const auto pos = run.positions();
            for (int i = 0; i < glyphs.size() && i < pos.size(); ++i) {
                const QRectF b = GlyphBoxes::box(boxes, raw, glyphs[i]);
                if (!b.isEmpty())
                    u |= b.translated(pos[i]);
            }
        }
        if (u.isNull())
            return s;
        u.translate(0, -line.ascent());
        s.ink = u;
        return s;
    }
    // The line's advance is the sum of the same shaped advances that
    // QFontMetricsF adds up, unless the text has characters a line treats
    // on its own (tabs go to tab stops, line breaks end the line) or that
    // end a measured text (U+009C).
    static bool layoutAdvanceIsExact(const QString &t, const QTextLine &line)
    {
        if (line.textStart() != 0 || line.textLength() != t.size())
            return false;
        for (const QChar c : t) {
            const char16_t u = c.unicode();
            if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || u == 0xfffc)
                return false;
        }
        return true;
    }
};

// The chart measures many texts in the same few fonts; resolving a font
// is the costly part, so the last ones are kept.
const Metrics &metricsFor(const PrevFont &pf)
{
    struct Entry
    {
        PrevFont font;
        Metrics metrics;
    };
    thread_local std::vector<Entry> cache;
    for (const Entry &e : cache)
        if (e.font.face == pf.face && e.font.height == pf.height && e.font.style == pf.style)
            return e.metrics;
    if (cache.size() >= 16)
        cache.erase(cache.begin());
    cache.push_back(Entry{pf, Metrics(pf)});
    return cache.back().metrics;
}

const ShapedText &shapedIn(QHash<PrevTextCache::Key, ShapedText> &texts, const PrevFont &pf, const Metrics &m,
                           const QString &text)
{
    PrevTextCache::Key key{pf.face, pf.style, text};
    const auto it = texts.constFind(key);
    if (it != texts.constEnd())
        return *it;
    if (texts.size() >= PrevTextCache::MaxTexts)
        texts.clear();
    return *texts.insert(std::move(key), m.shape(text));
}

} // namespace

double PrevTextCache::width(const PrevFont &pf, const QString &text)
{
    const Metrics &m = metricsFor(pf);
    return shapedIn(texts, pf, m, text).advance * m.scale;
}

TextPlan PrevTextCache::plan(const PrevFont &pf, const QString &text)
{
    const Metrics &m = metricsFor(pf);
    const ShapedText &s = shapedIn(texts, pf, m, text);
    TextPlan p;
    p.width = s.advance * m.scale;
    p.cell = m.cellHeight();
    p.ascent = m.ascent();
    p.em = m.emSize();
    p.runs = s.runs;
    if (!text.isEmpty()) {
        p.ink = m.scaled(s.ink);
        if (!p.ink.isEmpty()) {
            p.overL = std::max(0.0, -p.ink.left());
            p.overR = std::max(0.0, p.ink.right() - p.width);
        }
    }
    return p;
}

double fontCellHeight(const PrevFont &pf) { return metricsFor(pf).cellHeight(); }
