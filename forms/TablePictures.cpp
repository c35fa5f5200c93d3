#include "forms/TablePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tblpic {

namespace {
// Colours of the pictures.
const QColor FloorTop(120, 196, 96);
const QColor Floor(58, 142, 58);
const QColor FloorEdge(34, 102, 40);
const QColor Cloth(252, 252, 246);
const QColor ClothShade(222, 218, 204);
const QColor Rim(110, 84, 56);
const QColor Wood(139, 94, 52);
const QColor WoodDark(96, 62, 32);

// The whole table on a 32 x 32 grid: x 0..16 is the left half, 16..32 the
// right half. Symmetric about x = 16, so the halves are mirror images.
void drawWhole(QPainter &p, bool table)
{
    // Floor strip along the bottom.
    p.fillRect(QRectF(0, 27, 32, 5), Floor);
    p.fillRect(QRectF(0, 27, 32, 1), FloorTop);
    p.fillRect(QRectF(0, 31.5, 32, 0.5), FloorEdge);
    if (!table)
        return;

    // Foot resting on the strip, then the pedestal.
    p.setPen(Qt::NoPen);
    p.setBrush(WoodDark);
    p.drawEllipse(QPointF(16, 27.2), 6.5, 1.9);
    p.setBrush(Wood);
    p.drawRect(QRectF(14.5, 15, 3, 12));
    p.setBrush(WoodDark);
    p.drawRect(QRectF(14.5, 15, 0.8, 12));
    p.drawRect(QRectF(16.7, 15, 0.8, 12));

    // Edge of the top (the cloth seen from the side), then the top itself.
    const QPen rim(Rim, 0.8);
    QPainterPath edge;
    edge.moveTo(1.5, 11.5);
    edge.lineTo(1.5, 14);
    edge.arcTo(QRectF(1.5, 9.5, 29, 9), 180, 180);
    edge.lineTo(30.5, 11.5);
    edge.closeSubpath();
    p.setPen(rim);
    p.setBrush(ClothShade);
    p.drawPath(edge);
    p.setBrush(Cloth);
    p.drawEllipse(QRectF(1.5, 7, 29, 9));
}
} // namespace

QString resourceName(Picture p)
{
    switch (p) {
    case Picture::TableL:
        return QStringLiteral("bmpTableL");
    case Picture::TableR:
        return QStringLiteral("bmpTableR");
    case Picture::TableSP:
        break;
    }
    return QStringLiteral("bmpTableSP");
}

Picture forCellState(int state)
{
    return state == 1 ? Picture::TableL : state == 2 ? Picture::TableR : Picture::TableSP;
}

void draw(QPainter &painter, const QRectF &target, Picture p)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    painter.scale(target.width() / DesignSize.width(), target.height() / DesignSize.height());
    if (p == Picture::TableR)
        painter.translate(-16, 0); // the right half of the whole picture
    drawWhole(painter, p != Picture::TableSP);
    painter.restore();
}

QPixmap pixmap(Picture p, QSize logical, qreal dpr)
{
    if (!(dpr > 0))
        dpr = 1.0;
    QPixmap pm(QSize(qCeil(logical.width() * dpr), qCeil(logical.height() * dpr)));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(logical)), p);
    return pm;
}

} // namespace tblpic
