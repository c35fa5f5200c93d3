#pragma once
#include <QComboBox>

// Font name box: a drop-down list of the installed font families that can
// draw Japanese, each name drawn in its own face. A name that is not
// installed (a reception saved on another machine, or a Windows face the
// printing side maps to a stand-in) is still offered and handed back
// unchanged, so saving never rewrites it; its item says which installed face
// prints in its place ("ＭＳ Ｐ明朝 → IPAPMinchoで印刷").
class TFontNameComboBox : public QComboBox
{
    Q_OBJECT
public:
    static const QString InitialFont; // "ＭＳ Ｐ明朝"

    explicit TFontNameComboBox(QWidget *parent = nullptr);

    // The chosen family as it is stored (never the text shown for it).
    QString fontName() const;
    // Selects the family; a name not in the list is added as an item of its own.
    void setFontName(const QString &name);

    // Re-reads the installed families, keeping the current name.
    void reloadFonts();

    // True when the family is one the font database lists.
    static bool isInstalled(const QString &family);
    // True when the family is installed and can draw Japanese.
    static bool drawsJapanese(const QString &family);
    // The installed face that draws `family`: itself when installed, else the
    // first installed of the stand-ins the program registered for it
    // (QFont::substitutes, as printing uses them); empty when there is none.
    static QString printedFamily(const QString &family);
    // What the box shows for a stored name: the name; for one not installed
    // the name and what prints instead; for one that cannot draw Japanese
    // the name and that.
    static QString shownText(const QString &family);
};
