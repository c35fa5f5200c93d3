#pragma once
// Fonts and text metrics of the preview document. Texts are shaped once at a
// large reference size with unhinted outlines and scaled linearly, so the
// preview, the printer, a PDF and an image agree to 0.1 mm.
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

// Registers the IPA stand-ins for the Windows faces (and IPAmj明朝 as the
// last substitute of every face). Safe to call more than once.
void installFontSubstitutes();

// Font style flags of SetFontStyle.
enum PrevFontStyle : int {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

struct PrevFont
{
    QString face;
    int height = -37; // > 0 cell height, < 0 character height, page units
    int style = 0;    // PrevFontStyle flags
    bool bold() const { return style & fsBold; }
};

// Fonts are measured and drawn at this pixel size and scaled linearly:
// unhinted outlines at this size give the same advances on every device.
constexpr int RefPx = 1000;

// The font a PrevFont is drawn with, at the reference size.
QFont referenceFont(const PrevFont &pf);

// A font's cell height (ascent + descent) in page units.
double fontCellHeight(const PrevFont &pf);

// What shaping a text gives, in reference pixels.
struct ShapedText
{
    double advance = 0;
    QRectF ink; // the glyphs' own outline box relative to the start of the baseline
    // The shaped glyphs, baseline at y 0; empty when the text has
    // characters that only drawing the text itself places right.
    QList<QGlyphRun> runs;
};

// Where a text goes, in page units: its advance, its overhang on either
// side, its ink.
struct TextPlan
{
    double width = 0;
    double overL = 0;
    double overR = 0;
    double cell = 0;
    double ascent = 0;
    double em = 0;
    QRectF ink; // relative to the origin on the baseline
    QList<QGlyphRun> runs;
};

// Shaping results of one document's texts: a text measured before it is
// drawn, or drawn again (honorifics, title lines), is shaped once. The
// height only scales them, so it is not in the key.
struct PrevTextCache
{
    struct Key
    {
        QString face;
        int style = 0;
        QString text;
        bool operator==(const Key &o) const { return style == o.style && text == o.text && face == o.face; }
        friend size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, k.face, k.style, k.text); }
    };
    // Keeps a document of very many different texts from growing without end.
    static constexpr qsizetype MaxTexts = 8192;
    QHash<Key, ShapedText> texts;

    // The advance of `text` in page units.
    double width(const PrevFont &pf, const QString &text);
    TextPlan plan(const PrevFont &pf, const QString &text);
};
