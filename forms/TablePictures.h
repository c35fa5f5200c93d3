#pragma once
// The three cell pictures of the table position form, drawn for this program:
// "bmpTableL" and "bmpTableR", the left and right half of an oval table on its
// pedestal standing on a green floor strip, and "bmpTableSP", the strip alone.
// Each is designed on a 16 x 32 grid and drawn as vector shapes, so it is
// sharp at any cell size and device pixel ratio.
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace tblpic {

enum class Picture { TableL, TableR, TableSP };

// The design size of one picture, in pixels at a device pixel ratio of 1.
inline constexpr QSize DesignSize(16, 32);

// The resource name of a picture ("bmpTableL", "bmpTableR", "bmpTableSP").
QString resourceName(Picture p);
// The picture of a cell state (0 empty, 1 left half, 2 right half).
Picture forCellState(int state);

// Draws the picture scaled into `target`.
void draw(QPainter &painter, const QRectF &target, Picture p);
// A pixmap of `logical` size rendered for a screen of ratio `dpr`.
QPixmap pixmap(Picture p, QSize logical = DesignSize, qreal dpr = 1.0);

} // namespace tblpic
