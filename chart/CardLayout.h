#pragma once
// Place card sheets as plain functions, in page units (0.1 mm): where each
// card lies on its sheet, its faces and the part of a face text may use, the
// fold and cut marks, and the user's own layout kept per reception.
//
// A folded (tent) card is cut from the sheet twice as tall as it stands and
// folded along the middle, printed side out, the fold at the top. The lower
// half of the flat card is the front that faces the guest: its top edge is
// the fold, so it is drawn upright. The upper half is the back: standing, its
// top is the fold too, which lies below it on the sheet, so what goes there
// is drawn turned 180°.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cards {

struct CardLayout
{
    int paperW = 2100; // portrait A4
    int paperH = 2970;
    int columns = 2;
    int rows = 5;
    int cardW = 910; // the card as cut from the sheet (a folded one: both halves)
    int cardH = 550;
    int marginX = 140; // from the paper's left edge to the first column
    int marginY = 110; // from the paper's top edge to the first row
    int gapX = 0;
    int gapY = 0;
    bool folded = false;

    bool operator==(const CardLayout &) const = default;
};

// The layouts offered by name (kivora-tool cards --layout).
enum class LayoutKind { Tent, Meishi, Custom };
QString layoutName(LayoutKind kind); // "tent", "meishi", "custom"
std::optional<LayoutKind> layoutKindNamed(const QString &name);

// Folding tent card, two per A4 row, 91 × 55 mm standing.
CardLayout tentLayout();
// Business-card size 91 × 55 mm, 2 × 5 on A4, no gaps (the usual sheets).
CardLayout meishiLayout();
// The user's layout before it was ever saved.
CardLayout defaultCustomLayout();

// Limits of a layout the user sets.
constexpr int MinPaper = 500; // 5 cm
constexpr int MaxPaper = 6000;
constexpr int MaxCount = 20; // columns, rows
constexpr int MinFaceW = 300;
constexpr int MinFaceH = 200;
// Kept free inside every face: nothing is printed this close to a fold or a cut.
constexpr int SafetyMargin = 30;

// Why the layout cannot be printed (Japanese), empty when it can.
QString layoutProblem(const CardLayout &l);

int cardsPerSheet(const CardLayout &l);

struct Rect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(const Rect &r) const
    {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    bool operator==(const Rect &) const = default;
};

// Card `slot` (0 .. cardsPerSheet - 1) of a sheet, across then down.
Rect cardRect(const CardLayout &l, int slot);

struct Face
{
    Rect area;
    bool front = true;   // the face the guest sees
    bool turned = false; // drawn upside down on the sheet
};
// The faces of a card: the front (and for a folded card the back after it).
QList<Face> facesOf(const CardLayout &l, const Rect &card);
// Where text may go on a face.
Rect safeArea(const Rect &face);
// A folded card's fold: the row across its middle.
int foldY(const Rect &card);

struct Line
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Line &) const = default;
};
// The dashes of a fold line across the card.
QList<Line> foldDashes(const Rect &card);
// Cut marks: short lines in the paper's margins on the lines of the cards'
// edges, never on a card. A margin too narrow for them gets none.
QList<Line> cutMarks(const CardLayout &l);

// The user's layout of reception n: beside its printer settings file in
// the data folder (`dataFolder` ends with a separator; empty: DataFolder()).
QString customLayoutPath(int kanriNo, const QString &dataFolder = QString());
QByteArray layoutText(const CardLayout &l);
// nullopt, with *why, for text that is not a usable layout.
std::optional<CardLayout> parseLayout(const QByteArray &text, QString *why);
// A missing file gives defaultCustomLayout() quietly; an unusable one gives
// it too, with *warning saying so.
CardLayout loadCustomLayout(const QString &path, QString *warning);
bool saveCustomLayout(const QString &path, const CardLayout &l, QString *error);

} // namespace cards
