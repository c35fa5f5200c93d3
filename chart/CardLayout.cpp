/*
 * Computes place-card sheet geometry in 0.1 mm units and stores a user's layout as text. cardRect
 * puts each slot on a grid built from margins, card sizes and gaps. facesOf, safeArea and
 * foldDashes split and mark one card, and cutMarks derives margin marks from the edges of the
 * first row and first column. layoutText writes the Fields table as key=value lines after a magic
 * line, and parseLayout reads them back through the same table and rejects anything layoutProblem
 * objects to. loadCustomLayout falls back to defaultCustomLayout when the file is absent or
 * unusable.
 */
#include "chart/CardLayout.h"

#include "base/FileIo.h"
#include "store/DataFolder.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <set>

namespace cards {

namespace {

// The fold is drawn as 3 mm dashes with 2 mm spaces, so a new dash starts every 50 units.
constexpr int DashLength = 30;
constexpr int DashSpace = 20;
constexpr int MarkGap = 20; // between a card and its cut marks
constexpr int MarkLength = 60;
// A mark that would be shorter than this is dropped rather than drawn.
constexpr int MinMarkLength = 20;

// parseLayout requires this exact first line, and loadCustomLayout passes MaxLayoutBytes as its
// read limit.
const char *const Magic = "KivoraCardLayout 1";
constexpr qint64 MaxLayoutBytes = 4096;

// The fields of the settings file, in the order written.
struct Field
{
    const char *key;
    // A pointer to the int member lets layoutText and parseLayout share one key list and handle
    // the same fields in the same order; folded is a bool and is handled separately.
    int CardLayout::*member;
};
constexpr std::array<Field, 10> Fields{{
    {"paperW", &CardLayout::paperW},
    {"paperH", &CardLayout::paperH},
    {"columns", &CardLayout::columns},
    {"rows", &CardLayout::rows},
    {"cardW", &CardLayout::cardW},
    {"cardH", &CardLayout::cardH},
    {"marginX", &CardLayout::marginX},
    {"marginY", &CardLayout::marginY},
    {"gapX", &CardLayout::gapX},
    {"gapY", &CardLayout::gapY},
}};

// Span of count cards plus the count - 1 gaps between them, computed in 64 bits; for example 2
// columns of 910 with a gap of 100 give 1920.
qint64 extent(int count, int size, int gap) { return qint64(count) * size + qint64(count - 1) * gap; }

} // namespace

// Custom leaves the switch and reaches the common return, which also covers any value outside the
// enum.
QString layoutName(LayoutKind kind)
{
    switch (kind) {
    case LayoutKind::Tent:
        return QStringLiteral("tent");
    case LayoutKind::Meishi:
        return QStringLiteral("meishi");
    case LayoutKind::Custom:
        break;
    }
    return QStringLiteral("custom");
}

// Matches by exact comparison with layoutName, so names are case-sensitive; unknown text gives
// nullopt.
std::optional<LayoutKind> layoutKindNamed(const QString &name)
{
    for (LayoutKind k : {LayoutKind::Tent, LayoutKind::Meishi, LayoutKind::Custom})
        if (layoutName(k) == name)
            return k;
    return std::nullopt;
}

// This fits layoutProblem's check: 90 + 2 × 910 + 100 = 2010 ≤ 2100 across, and 285 + 2 × 1100 +
// 200 = 2685 ≤ 2970 down.
CardLayout tentLayout()
{
    // 91 × 110 mm flat, two across and two down, 10 mm and 20 mm between them.
    return CardLayout{.paperW = 2100,
                      .paperH = 2970,
                      .columns = 2,
                      .rows = 2,
                      .cardW = 910,
                      .cardH = 1100,
                      .marginX = 90,
                      .marginY = 285,
                      .gapX = 100,
                      .gapY = 200,
                      .folded = true};
}

CardLayout meishiLayout() { return CardLayout{}; }

CardLayout defaultCustomLayout() { return meishiLayout(); }

// Checks run in a fixed order and the first failure is returned. Messages show the limits in mm by
// dividing the unit values by ten, and a folded card needs twice MinFaceH because each face is
// half the card.
QString layoutProblem(const CardLayout &l)
{
    if (l.paperW < MinPaper || l.paperH < MinPaper || l.paperW > MaxPaper || l.paperH > MaxPaper)
        return QStringLiteral("用紙の大きさは %1～%2 mm にしてください。").arg(MinPaper / 10).arg(MaxPaper / 10);
    if (l.columns < 1 || l.rows < 1 || l.columns > MaxCount || l.rows > MaxCount)
        return QStringLiteral("列数と行数は 1～%1 にしてください。").arg(MaxCount);
    if (l.cardW < MinFaceW || l.cardH < MinFaceH * (l.folded ? 2 : 1))
        return QStringLiteral("席札が小さすぎます（%1 × %2 mm 以上、二つ折りでは高さがその倍）。")
            .arg(MinFaceW / 10)
            .arg(MinFaceH / 10);
    if (l.marginX < 0 || l.marginY < 0 || l.gapX < 0 || l.gapY < 0)
        return QStringLiteral("余白と間隔に負の値は使えません。");
    // Fit is measured from the left and top margins only, so no matching right or bottom margin is
    // required.
    if (l.marginX + extent(l.columns, l.cardW, l.gapX) > l.paperW
        || l.marginY + extent(l.rows, l.cardH, l.gapY) > l.paperH)
        return QStringLiteral("席札が用紙に収まりません。大きさ・列数・行数・余白・間隔を見直してください。");
    return QString();
}

int cardsPerSheet(const CardLayout &l) { return l.columns * l.rows; }

// Slots run across, then down: with 2 columns, slot 3 is column 1 of row 1. slot is not
// range-checked, and columns must not be zero.
Rect cardRect(const CardLayout &l, int slot)
{
    const int col = slot % l.columns;
    const int row = slot / l.columns;
    const int left = l.marginX + col * (l.cardW + l.gapX);
    const int top = l.marginY + row * (l.cardH + l.gapY);
    return Rect{left, top, left + l.cardW, top + l.cardH};
}

// Integer midpoint; with an odd height the extra unit goes to the lower half, for example 1101
// leaves 551 below the fold.
int foldY(const Rect &card) { return card.top + card.height() / 2; }

// The front is the lower half, drawn upright, and the back is the upper half, turned; an unfolded
// card is a single front face over the whole card.
QList<Face> facesOf(const CardLayout &l, const Rect &card)
{
    if (!l.folded)
        return {Face{card, true, false}};
    const int fold = foldY(card);
    return {Face{Rect{card.left, fold, card.right, card.bottom}, true, false},
            Face{Rect{card.left, card.top, card.right, fold}, false, true}};
}

Rect safeArea(const Rect &face)
{
    return Rect{face.left + SafetyMargin, face.top + SafetyMargin, face.right - SafetyMargin,
                face.bottom - SafetyMargin};
}

// The last dash is clipped at the card's right edge: a width of 910 gives dashes starting at
// offsets 0, 50, …, 900, and the last one is only 10 long.
QList<Line> foldDashes(const Rect &card)
{
    const int y = foldY(card);
    QList<Line> dashes;
    for (int x = card.left; x < card.right; x += DashLength + DashSpace)
        dashes.append(Line{x, y, std::min(x + DashLength, card.right), y});
    return dashes;
}

// x edges come from the first row and y edges from the first column, because every row and column
// share them. The sets merge duplicates, so with no gap an edge shared by two cards gives one
// mark.
QList<Line> cutMarks(const CardLayout &l)
{
    std::set<int> xs, ys;
    for (int c = 0; c < l.columns; ++c) {
        const Rect r = cardRect(l, c);
        xs.insert(r.left);
        xs.insert(r.right);
    }
    for (int row = 0; row < l.rows; ++row) {
        const Rect r = cardRect(l, row * l.columns);
        ys.insert(r.top);
        ys.insert(r.bottom);
    }
    const int gridLeft = *xs.begin(), gridRight = *xs.rbegin();
    const int gridTop = *ys.begin(), gridBottom = *ys.rbegin();
    // A mark runs from MarkGap off the cards towards the paper's edge.
    const auto length = [](int room) {
        // Room is the distance from the grid to the paper's edge: a 110 margin gives min(60, 90) =
        // 60, while a 30 margin gives 10, which is below MinMarkLength, so that side gets no
        // marks.
        return std::min(MarkLength, room - MarkGap);
    };
    QList<Line> marks;
    const int top = length(gridTop), bottom = length(l.paperH - gridBottom);
    const int left = length(gridLeft), right = length(l.paperW - gridRight);
    for (int x : xs) {
        if (top >= MinMarkLength)
            marks.append(Line{x, gridTop - MarkGap - top, x, gridTop - MarkGap});
        if (bottom >= MinMarkLength)
            marks.append(Line{x, gridBottom + MarkGap, x, gridBottom + MarkGap + bottom});
    }
    for (int y : ys) {
        if (left >= MinMarkLength)
            marks.append(Line{gridLeft - MarkGap - left, y, gridLeft - MarkGap, y});
        if (right >= MinMarkLength)
            marks.append(Line{gridRight + MarkGap, y, gridRight + MarkGap + right, y});
    }
    return marks;
}

QString customLayoutPath(int kanriNo, const QString &dataFolder)
{
    const QString folder = dataFolder.isEmpty() ? DataFolder() : dataFolder;
    // For example, reception 12 gives the folder followed by PlCard12.txt.
    return folder + QStringLiteral("PlCard") + QString::number(kanriNo) + QStringLiteral(".txt");
}

// One key=value line for each Fields entry, then folded as 0 or 1, with every line ending in a
// newline.
QByteArray layoutText(const CardLayout &l)
{
    QByteArray text = QByteArray(Magic) + '\n';
    for (const Field &f : Fields)
        text += QByteArray(f.key) + '=' + QByteArray::number(l.*f.member) + '\n';
    text += QByteArray("folded=") + (l.folded ? "1" : "0") + '\n';
    return text;
}

// The first line must equal Magic after trimming. Each later non-blank line needs a key before '='
// and an integer after it. A repeated key keeps its last value, unknown keys are ignored, every
// Fields key is required, and a missing folded reads as false.
std::optional<CardLayout> parseLayout(const QByteArray &text, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.takeFirst().trimmed() != Magic)
        return refuse(QStringLiteral("席札の設定ファイルではありません。"));
    QHash<QByteArray, int> values;
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        bool ok = false;
        // eq > 0 rejects both a line with no '=' (index -1) and a line with an empty key.
        const int v = eq > 0 ? line.mid(eq + 1).toInt(&ok) : 0;
        if (!ok)
            return refuse(QStringLiteral("読めない行があります: %1").arg(QString::fromUtf8(line.left(40))));
        values.insert(line.left(eq), v);
    }
    CardLayout l;
    for (const Field &f : Fields) {
        if (!values.contains(f.key))
            return refuse(QStringLiteral("%1 がありません。").arg(QLatin1String(f.key)));
        l.*f.member = values.value(f.key);
    }
    l.folded = values.value("folded") != 0;
    if (const QString problem = layoutProblem(l); !problem.isEmpty())
        return refuse(problem);
    return l;
}

CardLayout loadCustomLayout(const QString &path, QString *warning)
{
    if (fileio::kindOf(path, true) == fileio::Kind::Missing)
        return defaultCustomLayout();
    QByteArray bytes;
    QString reason;
    std::optional<CardLayout> l;
    // A read failure and a parse failure both leave l empty, so either one gives the default
    // layout, with the reason they report placed in the warning after the path.
    if (fileio::readRegularFile(path, MaxLayoutBytes, &bytes, &reason))
        l = parseLayout(bytes, &reason);
    if (!l && warning)
        *warning = QStringLiteral("席札の設定ファイルを使えません。初期の設定で続けます。\n%1\n%2").arg(path, reason);
    return l.value_or(defaultCustomLayout());
}

bool saveCustomLayout(const QString &path, const CardLayout &l, QString *error)
{
    return fileio::writeFile(path, layoutText(l), error);
}

} // namespace cards
