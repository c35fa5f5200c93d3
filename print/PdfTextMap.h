#pragma once
// Completing the text map (ToUnicode) of the fonts in a PDF that Qt's writer
// made, so that copying or searching the PDF gives the printed text.
//
// Qt numbers the glyphs of each embedded font in the order they are first
// drawn and builds the map by asking the font for every character of the
// Basic Multilingual Plane only: a glyph that only a character beyond it
// reaches (𠮷, U+20BB7) is left out and drops from the text, and the space
// comes back as a tab. We know which glyphs we drew, in which order, and
// which characters they came from, so the map is completed after writing.
#include <QByteArray>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>

class PdfGlyphLog
{
public:
    // Glyphs handed to the writer, in drawing order, with the text they show.
    void add(const QGlyphRun &run, const QString &text);
    // A text the writer shaped itself: its glyph order is not known.
    void addUnknown() { m_complete = false; }
    bool complete() const { return m_complete; }

    struct Face
    {
        QRawFont raw;
        QList<quint32> order{0}; // glyph of each font code (CID); 0 is always .notdef
        QHash<quint32, qsizetype> cid{{0, 0}};
        QHash<quint32, char32_t> code; // glyphs reached through characters beyond U+FFFF
    };
    // By PostScript name, as the PDF names the font (blanks as "_").
    const Face *face(const QByteArray &postScriptName) const;
    bool isEmpty() const { return m_faces.isEmpty(); }

private:
    Face &faceOf(const QRawFont &raw);

    QList<Face> m_faces;
    QHash<QByteArray, qsizetype> m_byName;
    QHash<QRawFont, qsizetype> m_byFont; // a face at any size, regular or made bold
    bool m_complete = true;
};

// The PostScript name of a font from its 'name' table (name 6), blanks as
// "_"; the family without blanks when it has none.
QByteArray postScriptName(const QRawFont &raw);

struct PdfTextMapResult
{
    QByteArray pdf; // the completed file, or the input when nothing changed
    int fontsChanged = 0;
    int codesAdded = 0; // font codes that had no text and now have one
};

// Appends the completed maps as an incremental update. A font whose glyphs
// do not agree with the log (a file not written from it) is left as it is.
PdfTextMapResult completePdfTextMaps(const QByteArray &pdf, const PdfGlyphLog &log);
