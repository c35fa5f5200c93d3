/*
 * Draws the seating chart page as a picture cached at the current zoom, paints editor-only marks
 * over it, and turns mouse, keyboard, wheel and drag input into signals. Points move between
 * widget pixels and page units through Margin and m_scale. Every hit test reads the seat map in
 * page units, and the model is read only through a const reference, so the page itself never
 * changes seats or tables. A press records the point, guest or table; moving past the drag
 * distance starts either a guest QDrag carrying attendee numbers or a table drag along its tier;
 * release and drop emit what was asked for. After the form redraws the document and map,
 * pageChanged must be called so the cache is rebuilt and the selection pruned.
 */
#include "forms/SeatPlanPage.h"

#include "print/TplPrev.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace seatplan {

// The payload is the numbers in decimal, comma-joined, as Latin-1 bytes: [12, 7] becomes "12,7".
// The returned object is handed to QDrag::setMimeData, which takes ownership of it.
QMimeData *guestMime(const QList<int> &kjnNos)
{
    QStringList numbers;
    for (int k : kjnNos)
        numbers << QString::number(k);
    auto *mime = new QMimeData;
    mime->setData(GuestMimeType, numbers.join(QLatin1Char(',')).toLatin1());
    return mime;
}

// Parts that do not parse are skipped, so "12,,x,7" yields [12, 7]. A null pointer, another
// format, or empty data yields an empty list, which dragEnterEvent and dropEvent treat as not a
// guest drag.
QList<int> guestsOf(const QMimeData *mime)
{
    QList<int> out;
    if (!mime || !mime->hasFormat(GuestMimeType))
        return out;
    for (const QByteArray &part : mime->data(GuestMimeType).split(',')) {
        bool ok = false;
        const int k = part.toInt(&ok);
        if (ok)
            out.append(k);
    }
    return out;
}

} // namespace seatplan

using seatplan::DropPlace;
using seatplan::SideRef;

namespace {
// Desk fills the widget around the paper. Chosen marks the selection, the insertion line and an
// allowed table move. Over marks full tables and refused moves; Within marks counts that fit.
const QColor Desk(128, 128, 128);
const QColor Chosen(0, 120, 215);
const QColor Over(200, 0, 0);
const QColor Within(0, 100, 60);
} // namespace

// Only references are kept, so the document, map and model must outlive the page. Strong focus
// lets the arrow keys reach keyPressEvent. The page can be opaque because paintEvent always fills
// the whole rect with Desk first.
TSeatPlanPage::TSeatPlanPage(const TplPrev &doc, const chart::SeatMap &map, const seatplan::Model &model,
                             QWidget *parent)
    : QWidget(parent), m_doc(doc), m_map(map), m_model(model)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSeatPlanPage::pageChanged()
{
    // The next paintEvent re-renders the chart because of this flag.
    m_cacheValid = false;
    // Guests no longer on the page are no longer selected there; the chosen
    // side follows the guests that moved.
    const qsizetype before = m_selection.size();
    m_selection.removeIf([&](int k) { return !m_map.guests.contains(k); });
    if (!m_selection.isEmpty())
        m_side = m_model.seatOf(m_selection.last());
    // The signal fires only when pruning actually removed someone.
    if (m_selection.size() != before)
        emit selectionChanged();
    updateGeometry();
    update();
}

void TSeatPlanPage::setScale(double pixelsPerUnit)
{
    // Same bounds as scaleToFit's floor. An unchanged scale returns early, so repeated zoom clicks
    // at a limit cost nothing.
    pixelsPerUnit = std::clamp(pixelsPerUnit, 0.02, 2.0);
    if (pixelsPerUnit == m_scale)
        return;
    m_scale = pixelsPerUnit;
    m_cacheValid = false;
    // Resizing to the new hint makes the enclosing scroll area's range follow the zoom.
    resize(sizeHint());
    updateGeometry();
    update();
}

// Takes the smaller of the width and height ratios, after the margins. For a 824×600 box and
// 2000×1400 paper: sx = 800/2000 = 0.4, sy = 576/1400 ≈ 0.411, giving 0.4. With no paper size the
// current scale is kept.
double TSeatPlanPage::scaleToFit(const QSize &box) const
{
    if (m_map.paperW <= 0 || m_map.paperH <= 0)
        return m_scale;
    const double sx = double(box.width() - 2 * Margin) / m_map.paperW;
    const double sy = double(box.height() - 2 * Margin) / m_map.paperH;
    return std::max(0.02, std::min(sx, sy));
}

QSize TSeatPlanPage::sizeHint() const
{
    return {int(std::ceil(m_map.paperW * m_scale)) + 2 * Margin, int(std::ceil(m_map.paperH * m_scale)) + 2 * Margin};
}

// Inverse of toWidget. At scale 0.5, widget point (112, 62) becomes page (200, 100). The other
// direction rounds to whole pixels.
QPointF TSeatPlanPage::toPage(const QPointF &w) const { return (w - QPointF(Margin, Margin)) / m_scale; }

QPoint TSeatPlanPage::toWidget(const QPoint &p) const
{
    return QPoint(Margin + int(std::lround(p.x() * m_scale)), Margin + int(std::lround(p.y() * m_scale)));
}

QRect TSeatPlanPage::toWidget(const QRect &p) const { return QRect(toWidget(p.topLeft()), toWidget(p.bottomRight())); }

// Numbers not on the page and repeats are dropped; the given order is kept. The signal is emitted
// even when nothing changed.
void TSeatPlanPage::setSelection(const QList<int> &kjnNos)
{
    m_selection.clear();
    for (int k : kjnNos)
        if (m_map.guests.contains(k) && !m_selection.contains(k))
            m_selection.append(k);
    if (!m_selection.isEmpty())
        m_side = m_model.seatOf(m_selection.last());
    update();
    emit selectionChanged();
}

// The guest selection is left as it is; mousePressEvent clears it before calling this.
void TSeatPlanPage::selectSide(const SideRef &s)
{
    m_side = s;
    update();
    emit selectionChanged();
}

// ---------------------------------------------------------------- finding

int TSeatPlanPage::guestAt(const QPointF &page) const
{
    // The page point is rounded, and the first guest rectangle found in hash order wins. 0 means
    // no guest, which mousePressEvent uses as false.
    const QPoint p = page.toPoint();
    for (auto it = m_map.guests.cbegin(); it != m_map.guests.cend(); ++it)
        if (it.value().contains(p))
            return it.key();
    return 0;
}

// Returns the first drawn table, scanning by tier and then table number, whose rectangle holds the
// point.
std::optional<std::pair<int, int>> TSeatPlanPage::tableAt(const QPointF &page) const
{
    const QPoint p = page.toPoint();
    for (int r = 1; r <= rec::MaxTiers; ++r)
        for (int c = 1; c <= rec::MaxTables; ++c)
            if (m_map.table(r, c).drawn && m_map.table(r, c).rect.contains(p))
                return std::make_pair(r, c);
    return std::nullopt;
}

// Tables outside the model's layout never take a drop. A point on the table body lands at the end
// of the nearer side. Otherwise each side has a band reaching from half a step above its first
// block to half a step below its last slot. In that band the index is floor((y − top) / step),
// clamped to 0..n. With firstTop 100, step 20 and n = 3, the band is 90..170, and y = 125 gives
// index 1: before the second guest. An empty side still gets one slot, and its index clamps to 0.
// The step is at least 1, so the division cannot be by zero.
std::optional<DropPlace> TSeatPlanPage::dropPlaceAt(const QPointF &page) const
{
    for (int r = 1; r <= rec::MaxTiers; ++r) {
        for (int c = 1; c <= rec::MaxTables; ++c) {
            const chart::TableMap &t = m_map.table(r, c);
            if (!t.drawn || !m_model.layout().contains(r, c))
                continue;
            // On the table itself: the end of the side nearer the mouse.
            if (t.rect.contains(page.toPoint())) {
                const int rl = page.x() < t.centre.x() ? 0 : 1;
                return DropPlace{{r, c, rl}, int(t.sides[size_t(rl)].guests.size())};
            }
            for (int rl = 0; rl <= 1; ++rl) {
                const chart::SideMap &s = t.sides[size_t(rl)];
                const int n = int(s.guests.size());
                const double step = std::max(1, s.step);
                const double top = s.firstTop - step / 2;
                const double bottom = s.firstTop + std::max(n, 1) * step + step / 2;
                if (page.x() < s.x1 || page.x() > s.x2 || page.y() < top || page.y() > bottom)
                    continue;
                const int index = std::clamp(int(std::floor((page.y() - top) / step)), 0, n);
                return DropPlace{{r, c, rl}, index};
            }
        }
    }
    return std::nullopt;
}

// cellCentreX[p−1] is the centre of TBLPOS p. The strict < keeps the lower position on a tie.
int TSeatPlanPage::positionNearest(int x) const
{
    int best = 1;
    for (int p = 1; p <= int(m_map.cellCentreX.size()); ++p)
        if (std::abs(m_map.cellCentreX[size_t(p - 1)] - x) < std::abs(m_map.cellCentreX[size_t(best - 1)] - x))
            best = p;
    return best;
}

// ---------------------------------------------------------------- painting

void TSeatPlanPage::renderCache()
{
    // The image is the scaled paper, at least 1×1, and is reallocated only when that size changes.
    // The painter is scaled so page 0 draws in page units. White shows when the document has no
    // page.
    const QSize size(std::max(1, int(std::ceil(m_map.paperW * m_scale))),
                     std::max(1, int(std::ceil(m_map.paperH * m_scale))));
    if (m_cache.size() != size)
        m_cache = QImage(size, QImage::Format_RGB32);
    m_cache.fill(Qt::white);
    if (m_doc.pageCount() > 0) {
        QPainter p(&m_cache);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.scale(m_scale, m_scale);
        m_doc.paintPage(p, 0);
    }
    m_cacheValid = true;
}

void TSeatPlanPage::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setClipRegion(e->region());
    p.fillRect(rect(), Desk);
    if (m_map.paperW <= 0)
        return; // nothing drawn: the desk alone
    if (!m_cacheValid)
        renderCache();
    // A dark offset rectangle drawn under the image gives the paper a 3-pixel shadow.
    p.fillRect(QRect(QPoint(Margin + 3, Margin + 3), m_cache.size()), QColor(64, 64, 64));
    p.drawImage(QPoint(Margin, Margin), m_cache);
    paintOverlays(p);
}

void TSeatPlanPage::paintOverlays(QPainter &p) const
{
    // Later overlays draw on top, so a dragged table's ghost covers counts and selection.
    p.setRenderHint(QPainter::Antialiasing, true);
    paintSelection(p);
    paintCounts(p);
    paintInsertion(p);
    paintTableDrag(p);
}

// Each table in the layout gets a "seated/capacity" tag centred just above it. Its colour comes
// from overCapacity, which the model judges side by side rather than against this total.
void TSeatPlanPage::paintCounts(QPainter &p) const
{
    // Small enough to sit between a table's two name blocks at the whole-page zoom.
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    p.setFont(f);
    const QFontMetrics fm(f);
    for (int r = 1; r <= rec::MaxTiers; ++r) {
        for (int c = 1; c <= rec::MaxTables; ++c) {
            const chart::TableMap &t = m_map.table(r, c);
            if (!t.drawn || !m_model.layout().contains(r, c))
                continue;
            const QString text = QStringLiteral("%1/%2").arg(m_model.seatedAt(r, c)).arg(m_model.capacity());
            const QRect table = toWidget(t.rect);
            QRect box(0, 0, fm.horizontalAdvance(text) + 4, fm.height());
            box.moveCenter(QPoint(table.center().x(), table.top() - box.height() / 2 - 2));
            const bool over = m_model.overCapacity(r, c);
            p.setPen(over ? Over : Within);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawRoundedRect(box, 3, 3);
            p.drawText(box, Qt::AlignCenter, text);
        }
    }
}

// Each selected guest's rectangle is widened by 2 pixels. The chosen side then gets a dashed frame
// from its first block's top to its last block's bottom; an empty side is framed as one slot.
// There is no frame when no side is chosen, the side is not in the model, or its table is not
// drawn.
void TSeatPlanPage::paintSelection(QPainter &p) const
{
    QColor fill = Chosen;
    fill.setAlpha(60);
    p.setPen(QPen(Chosen, 1.5));
    p.setBrush(fill);
    for (int k : m_selection)
        p.drawRect(toWidget(m_map.guests.value(k)).adjusted(-2, -2, 2, 2));
    if (m_side.row == 0 || !m_model.hasSide(m_side) || !m_map.table(m_side.row, m_side.col).drawn)
        return;
    const chart::SideMap &s = m_map.table(m_side.row, m_side.col).sides[size_t(m_side.rl)];
    const int n = std::max<int>(1, int(s.guests.size()));
    p.setPen(QPen(Chosen, 1.5, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(toWidget(QRect(QPoint(s.x1, s.firstTop), QPoint(s.x2, s.firstTop + (n - 1) * s.step + s.blockHeight)))
                   .adjusted(-4, -4, 4, 4));
}

void TSeatPlanPage::paintInsertion(QPainter &p) const
{
    if (!m_insertion)
        return;
    const SideRef &to = m_insertion->side;
    const chart::SideMap &s = m_map.table(to.row, to.col).sides[size_t(to.rl)];
    // The line sits in the middle of the gap above block `index`. With firstTop 100, step 20,
    // blockHeight 16 and index 2, y = 140 − 2 = 138, between the block ending at 136 and the one
    // starting at 140.
    const int y = s.firstTop + m_insertion->index * s.step - (s.step - s.blockHeight) / 2;
    const QPoint a = toWidget(QPoint(s.x1, y));
    const QPoint b = toWidget(QPoint(s.x2, y));
    p.setPen(QPen(Chosen, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.drawLine(a + QPoint(0, -5), a + QPoint(0, 5));
    p.drawLine(b + QPoint(0, -5), b + QPoint(0, 5));
}

void TSeatPlanPage::paintTableDrag(QPainter &p) const
{
    if (!m_tableDrag)
        return;
    const chart::TableMap &t = m_map.table(m_tableDrag->row, m_tableDrag->col);
    // The ghost is the table's own ellipse, shifted by the distance from its centre to the target
    // cell's centre.
    const int dx = m_map.cellCentreX[size_t(m_tableDrag->pos - 1)] - t.centre.x();
    // The table's current position is always shown as allowed, so dropping it back reads as
    // harmless.
    const bool ok =
        m_tableDrag->pos == t.pos || m_model.tableMoveAllowed(m_tableDrag->row, m_tableDrag->col, m_tableDrag->pos);
    p.setPen(QPen(ok ? Chosen : Over, 2, Qt::DashLine));
    p.setBrush(QColor(ok ? Chosen : Over).lighter(180));
    p.setOpacity(0.6);
    p.drawEllipse(toWidget(t.rect.translated(dx, 0)));
    p.setOpacity(1);
}

// ---------------------------------------------------------------- mouse

void TSeatPlanPage::clickGuest(int kjnNo, Qt::KeyboardModifiers mods)
{
    const SideRef side = m_model.seatOf(kjnNo);
    if (mods & Qt::ControlModifier) {
        if (!m_selection.removeOne(kjnNo))
            m_selection.append(kjnNo);
    } else if ((mods & Qt::ShiftModifier) && !m_selection.isEmpty() && m_model.seatOf(m_selection.last()) == side) {
        // A range within one side, from the last one chosen.
        const QList<int> names = m_model.side(side);
        const qsizetype a = names.indexOf(m_selection.last());
        const qsizetype b = names.indexOf(kjnNo);
        m_selection = names.mid(std::min(a, b), std::abs(b - a) + 1);
    } else {
        m_selection = {kjnNo};
    }
    m_side = side;
    update();
    emit selectionChanged();
}

void TSeatPlanPage::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF at = toPage(e->position());
    m_pressAt = e->position().toPoint();
    m_pressGuest = guestAt(at);
    m_pressTable.reset();
    if (m_pressGuest) {
        // A plain press on an already chosen guest keeps the whole selection so it can be dragged
        // together; mouseReleaseEvent narrows it if no drag follows.
        if (!m_selection.contains(m_pressGuest) || e->modifiers() != Qt::NoModifier)
            clickGuest(m_pressGuest, e->modifiers());
        return;
    }
    if ((m_pressTable = tableAt(at)))
        return;
    // A press on a side's band, outside any name or table body, chooses that side and drops the
    // guest selection. A press on empty paper changes nothing.
    if (const auto place = dropPlaceAt(at)) {
        m_selection.clear();
        selectSide(place->side);
    }
}

void TSeatPlanPage::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    if (m_tableDrag) {
        const chart::TableMap &t = m_map.table(m_tableDrag->row, m_tableDrag->col);
        // Keeps the grabbed point under the mouse: the target x is the mouse's page x minus the
        // press point's offset from the table centre.
        const double grab = toPage(m_pressAt).x() - t.centre.x();
        const int pos = positionNearest(int(toPage(e->position()).x() - grab));
        if (pos != m_tableDrag->pos) {
            m_tableDrag->pos = pos;
            // Only the tier's band changes.
            const QRect band(QPoint(0, t.rect.top() - 100), QPoint(m_map.paperW, t.rect.bottom() + 20));
            repaintPageRect(band);
        }
        return;
    }
    // The drag starts only once the mouse has travelled the platform drag distance, measured in
    // widget pixels.
    if ((e->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    if (m_pressGuest) {
        // Cleared first so the release after the drag does not narrow the selection.
        m_pressGuest = 0;
        startGuestDrag();
    } else if (m_pressTable) {
        const auto [r, c] = *m_pressTable;
        m_tableDrag = TableDrag{r, c, m_map.table(r, c).pos};
        m_pressTable.reset();
        setCursor(Qt::ClosedHandCursor);
    }
}

void TSeatPlanPage::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A click on one of several chosen names, without a drag, chooses it alone.
    if (m_pressGuest && e->modifiers() == Qt::NoModifier && m_selection.size() > 1)
        clickGuest(m_pressGuest, Qt::NoModifier);
    m_pressGuest = 0;
    m_pressTable.reset();
    if (!m_tableDrag)
        return;
    // The model is not touched here. tableMoved is emitted only when the target differs from the
    // map's position, and the form decides whether to take it.
    const TableDrag d = *m_tableDrag;
    m_tableDrag.reset();
    unsetCursor();
    update();
    if (d.pos != m_map.table(d.row, d.col).pos)
        emit tableMoved(d.row, d.col, d.pos);
}

// A double click on any drawn table asks the form to open it, even while a single press on it only
// prepared a drag.
void TSeatPlanPage::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (const auto t = tableAt(toPage(e->position())))
        emit tableActivated(t->first, t->second);
}

void TSeatPlanPage::startGuestDrag()
{
    if (m_selection.isEmpty())
        return;
    QList<int> moving = m_selection;
    // In seat order, as they sit.
    std::stable_sort(moving.begin(), moving.end(), [&](int a, int b) {
        const rec::Attendee *x = m_model.guest(a);
        const rec::Attendee *y = m_model.guest(b);
        return std::tie(x->tblRow, x->tblCol, x->tblRl, x->sortNo)
               < std::tie(y->tblRow, y->tblCol, y->tblRl, y->sortNo);
    });
    QString label = m_model.guest(moving.first())->name;
    // The label is the first guest's name, followed by the number of the others.
    if (moving.size() > 1)
        label += QStringLiteral("  他%1名").arg(moving.size() - 1);
    const QFontMetrics fm(font());
    QPixmap pixmap(fm.horizontalAdvance(label) + 12, fm.height() + 6);
    pixmap.fill(palette().color(QPalette::Highlight));
    {
        QPainter p(&pixmap);
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(pixmap.rect(), Qt::AlignCenter, label);
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(seatplan::guestMime(moving));
    drag->setPixmap(pixmap);
    // A negative hot spot places the label below and to the right of the cursor.
    drag->setHotSpot(QPoint(-8, -8));
    // The place it is dropped on makes the change.
    drag->exec(Qt::MoveAction);
}

// The 30-pixel pad covers pen widths and the end ticks of the insertion line.
void TSeatPlanPage::repaintPageRect(const QRect &page) { update(toWidget(page).adjusted(-30, -30, 30, 30)); }

// ---------------------------------------------------------------- keyboard and wheel

void TSeatPlanPage::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Plain arrows move the current name; Ctrl+arrows move the selected guests. Keys not
        // handled here go to QWidget.
        if (e->modifiers() & Qt::ControlModifier)
            moveSelected(e->key());
        else
            moveCurrent(e->key());
        return;
    case Qt::Key_Delete:
        if (!m_selection.isEmpty())
            emit unseatRequested(m_selection);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TSeatPlanPage::moveCurrent(int key)
{
    // The current side is the last chosen guest's side, or the chosen side when no guest is
    // chosen. An unseated guest gives row 0, which falls to the first name of the page.
    SideRef side = m_selection.isEmpty() ? m_side : m_model.seatOf(m_selection.last());
    if (!m_model.hasSide(side)) {
        // Nothing chosen yet: the first name of the page.
        for (int r = 1; r <= rec::MaxTiers && !m_model.hasSide(side); ++r)
            for (SideRef s{r, 1, 0}; m_model.hasSide(s); s = m_model.neighbour(s, 1))
                if (!m_model.side(s).isEmpty()) {
                    side = s;
                    break;
                }
        if (!m_model.hasSide(side))
            return;
        setSelection({m_model.side(side).first()});
        return;
    }
    QList<int> names = m_model.side(side);
    int index = m_selection.isEmpty() ? 0 : int(names.indexOf(m_selection.last()));
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // Up and Down step within the side and stop at its ends through the clamp below.
        index += key == Qt::Key_Up ? -1 : 1;
    } else {
        // The nearest side along the tier that has names.
        const int dir = key == Qt::Key_Left ? -1 : 1;
        // Left and Right skip empty sides and keep the index, clamped to the new side. From index
        // 3 onto a side of two names, the second name is taken.
        SideRef s = m_model.neighbour(side, dir);
        while (m_model.hasSide(s) && m_model.side(s).isEmpty())
            s = m_model.neighbour(s, dir);
        if (!m_model.hasSide(s))
            return;
        side = s;
        names = m_model.side(s);
    }
    if (names.isEmpty())
        return;
    setSelection({names[std::clamp(index, 0, int(names.size()) - 1)]});
}

void TSeatPlanPage::moveSelected(int key)
{
    if (m_selection.isEmpty())
        return;
    const SideRef side = m_model.seatOf(m_selection.first());
    if (!m_model.hasSide(side))
        return;
    // Only the chosen guests sitting on the first chosen guest's side move, in their seat order.
    const QList<int> names = m_model.side(side);
    QList<int> moving;
    for (int k : names)
        if (m_selection.contains(k))
            moving.append(k); // only those of the first one's side, in their order
    const int first = int(names.indexOf(moving.first()));
    const int last = int(names.indexOf(moving.last()));
    switch (key) {
    case Qt::Key_Up:
        if (first > 0)
            emit guestsDropped(moving, side, first - 1);
        return;
    case Qt::Key_Down:
        // The index counts the side as it is now, moving guests included, so last + 2 lands after
        // the guest below. With [a, b, c, d], moving b down gives index 3: before d, which is
        // after c.
        if (last + 1 < names.size())
            emit guestsDropped(moving, side, last + 2);
        return;
    default: {
        // Left and Right send the block to the neighbouring side at the first guest's index, which
        // moveGuests caps at that side's end.
        const SideRef to = m_model.neighbour(side, key == Qt::Key_Left ? -1 : 1);
        if (m_model.hasSide(to))
            emit guestsDropped(moving, to, first);
    }
    }
}

void TSeatPlanPage::wheelEvent(QWheelEvent *e)
{
    // Without Ctrl, or with only a horizontal delta, the event is ignored so the scroll area
    // scrolls. Zooming is left to the form.
    if (!(e->modifiers() & Qt::ControlModifier) || e->angleDelta().y() == 0) {
        e->ignore(); // the scroll area scrolls
        return;
    }
    emit zoomRequested(e->angleDelta().y() > 0 ? 1.25 : 0.8);
    e->accept();
}

// ---------------------------------------------------------------- dropping guests

void TSeatPlanPage::dragEnterEvent(QDragEnterEvent *e)
{
    // Refusing here means Qt sends no move events for foreign drags, so no insertion line appears
    // for them.
    if (seatplan::guestsOf(e->mimeData()).isEmpty()) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
}

void TSeatPlanPage::dragMoveEvent(QDragMoveEvent *e)
{
    const std::optional<DropPlace> place = dropPlaceAt(toPage(e->position()));
    // The line is repainted only when the drop place changes, covering one step above and below
    // the old and the new line.
    const bool same = place.has_value() == m_insertion.has_value()
                      && (!place || (place->side == m_insertion->side && place->index == m_insertion->index));
    if (!same) {
        // Only the old and the new line are painted again.
        for (const std::optional<DropPlace> &d : {m_insertion, place})
            if (d) {
                const chart::SideMap &s = m_map.table(d->side.row, d->side.col).sides[size_t(d->side.rl)];
                const int y = s.firstTop + d->index * s.step;
                repaintPageRect(QRect(QPoint(s.x1, y - s.step), QPoint(s.x2, y + s.step)));
            }
        m_insertion = place;
    }
    // Accepting only over a drop place makes the cursor show that a drop is not possible
    // elsewhere.
    if (place) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void TSeatPlanPage::dragLeaveEvent(QDragLeaveEvent *)
{
    // The line goes when the drag leaves the page.
    m_insertion.reset();
    update();
}

void TSeatPlanPage::dropEvent(QDropEvent *e)
{
    // The place is computed again from the drop point rather than taken from m_insertion. The line
    // is cleared before any check, so a refused drop also removes it.
    const std::optional<DropPlace> place = dropPlaceAt(toPage(e->position()));
    const QList<int> guests = seatplan::guestsOf(e->mimeData());
    m_insertion.reset();
    update();
    if (!place || guests.isEmpty()) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
    emit guestsDropped(guests, place->side, place->index);
}
