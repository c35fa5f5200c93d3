#pragma once
// The seating editor's page: the chart as the run recorded it, cached as a
// picture at the current zoom, with what only the editor shows painted over
// it (head counts, the selection, the insertion line and the table being
// dragged). It finds what lies under the mouse by the run's seat map, starts
// and takes drags of guests, drags tables along their tier, and tells the
// form what the user asked for; the form changes the model and redraws.
#include "chart/SeatMap.h"
#include "forms/SeatPlanModel.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <optional>

class QMimeData;
class TplPrev;

namespace seatplan {

// The drag payload of guests: their attendee numbers, in order.
inline const QString GuestMimeType = QStringLiteral("application/x-kivora-guests");
QMimeData *guestMime(const QList<int> &kjnNos);
// Empty when the data is not ours or names no guest.
QList<int> guestsOf(const QMimeData *mime);

// Where a drop of guests lands: a side and the place before which they go.
struct DropPlace
{
    SideRef side;
    int index = 0;
};

} // namespace seatplan

class TSeatPlanPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Margin = 12;
    TSeatPlanPage(const TplPrev &doc, const chart::SeatMap &map, const seatplan::Model &model,
                  QWidget *parent = nullptr);

    // The document and the map were drawn again.
    void pageChanged();
    // Screen pixels per page unit.
    void setScale(double pixelsPerUnit);
    double scale() const { return m_scale; }
    double scaleToFit(const QSize &box) const;
    QSize sizeHint() const override;

    // Page units <-> this widget's pixels.
    QPointF toPage(const QPointF &widget) const;
    QPoint toWidget(const QPoint &page) const;
    QRect toWidget(const QRect &page) const;

    // Selected guests, in page order as clicked; the side chosen last.
    QList<int> selection() const { return m_selection; }
    void setSelection(const QList<int> &kjnNos);
    seatplan::SideRef selectedSide() const { return m_side; }
    void selectSide(const seatplan::SideRef &s);

    // What lies under a page point: a guest, a table, where guests would land.
    int guestAt(const QPointF &page) const;
    std::optional<std::pair<int, int>> tableAt(const QPointF &page) const;
    std::optional<seatplan::DropPlace> dropPlaceAt(const QPointF &page) const;
    // TBLPOS whose centre lies nearest to page x.
    int positionNearest(int x) const;

    // The insertion line shown while guests are dragged over the page.
    std::optional<seatplan::DropPlace> insertion() const { return m_insertion; }
    // The table being dragged and where it would land.
    struct TableDrag
    {
        int row = 0, col = 0, pos = 0;
    };
    std::optional<TableDrag> tableDrag() const { return m_tableDrag; }

signals:
    void guestsDropped(const QList<int> &kjnNos, const seatplan::SideRef &to, int index);
    void unseatRequested(const QList<int> &kjnNos);
    void tableMoved(int row, int col, int pos);
    void tableActivated(int row, int col);
    void selectionChanged();
    // Ctrl+wheel: zoom by this factor.
    void zoomRequested(double factor);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void renderCache();
    void paintOverlays(QPainter &p) const;
    void paintCounts(QPainter &p) const;
    void paintSelection(QPainter &p) const;
    void paintInsertion(QPainter &p) const;
    void paintTableDrag(QPainter &p) const;
    void clickGuest(int kjnNo, Qt::KeyboardModifiers mods);
    void startGuestDrag();
    // Arrow keys: the current guest moves to the neighbour name; with Ctrl
    // the selected guests move.
    void moveCurrent(int key);
    void moveSelected(int key);
    // Repaints only what changed between two overlay rectangles.
    void repaintPageRect(const QRect &page);

    const TplPrev &m_doc;
    const chart::SeatMap &m_map;
    const seatplan::Model &m_model;
    double m_scale = 0.3;
    QImage m_cache;
    bool m_cacheValid = false;
    QList<int> m_selection;
    seatplan::SideRef m_side;
    std::optional<seatplan::DropPlace> m_insertion;
    std::optional<TableDrag> m_tableDrag;
    QPoint m_pressAt;
    int m_pressGuest = 0;
    std::optional<std::pair<int, int>> m_pressTable;
};
