/*
 * Lets the user place the tables of each tier of one reception along a row of cells, by dragging a
 * table or with the arrow keys, and shows every tier at once in a smaller overview below. A table
 * takes two neighbouring cells, a left and a right half; TTblCell draws one half and starts or
 * takes drags, and TTblRow holds the shown tier's cells and turns arrow keys into choosing or
 * moving a table, both calling back into TFrmSetTblPos. The form keeps per-tier table counts,
 * positions (m_pos) and names, and m_cells, the shown tier's cell layout, rebuilt from m_pos by
 * showTier and written back to m_pos after each drop. checkOnSet finds the reception before
 * loadInput reads it, and Execute replaces the stored positions with allPositions().
 */
#include "forms/FrmSetTblPosU.h"

#include "base/TextRules.h"
#include "forms/TablePictures.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {
// Cells of the shown tier at twice the pictures' design size, overview cells
// at the design size.
constexpr QSize CellSize(32, 64);
constexpr QSize OverviewCellSize(16, 32);
// Space between the overview frame's edge and its cells, counted on both sides in the frame's
// fixed size.
constexpr int OverviewMargin = 4;
// The head table's bar above the overview's tiers.
constexpr int HeadHeight = 22;

// Marks a drag started by a table cell; the payload is the source cell's object name, but the drop
// handlers find the source through e->source(), not through this data.
const QString CellMime = QStringLiteral("application/x-kivora-table-cell");

// Passed in the constructor's initializer, so it is built before the base form exists.
EditFormSettings tblPosSettings()
{
    EditFormSettings s;
    s.executeHint = QStringLiteral("テーブル位置情報を更新します。");
    s.setHint = QStringLiteral("テーブル位置設定を行います。");
    s.inputAreaName = QStringLiteral("pnlSeki");
    s.resetByTag = false; // the tier combo and the cells are reset by the form
    return s;
}

// The frame around the keyboard-chosen table.
class ChosenMark : public QWidget
{
public:
    // Transparent to the mouse so presses and drags reach the cells under the frame; no focus so
    // the row keeps the keyboard.
    explicit ChosenMark(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Highlight), 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Inset by one pixel so the outer half of the 2-pixel pen is not clipped at the widget's
        // edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
};
} // namespace

// ------------------------------------------------------------------ TTblCell

TTblCell::TTblCell(TFrmSetTblPos *form, bool draggable, QWidget *parent)
    : QWidget(parent), m_form(form), m_draggable(draggable)
{
    // The "Tag" property mirrors the value given to setState, so code reading properties sees the
    // cell's state.
    setProperty("Tag", 0);
    setFocusPolicy(Qt::NoFocus);
    // Only cells of the shown tier take drops; overview cells are drawn only.
    setAcceptDrops(draggable);
    setFixedSize(draggable ? CellSize : OverviewCellSize);
}

QSize TTblCell::sizeHint() const { return m_draggable ? CellSize : OverviewCellSize; }

void TTblCell::setState(int state)
{
    // An unchanged state costs no repaint and no cursor change.
    if (m_state == state)
        return;
    m_state = state;
    setProperty("Tag", state);
    if (m_draggable)
        setCursor(state == tblpos::Empty ? Qt::ArrowCursor : Qt::OpenHandCursor);
    update();
}

void TTblCell::setCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    update();
}

void TTblCell::paintEvent(QPaintEvent *)
{
    // Drawn at the cell's size on the screen's own pixels, so the picture
    // stays sharp on a high-density screen.
    QPainter p(this);
    tblpic::draw(p, QRectF(rect()), tblpic::forCellState(m_state));
    // An empty cell and a table without a caption get the picture alone.
    if (m_caption.isEmpty() || m_state == tblpos::Empty)
        return;
    // The caption is laid out over the whole table; the right half draws the
    // same text moved left by its width, so the two halves join up.
    const int w = width();
    // Worked example with w = 32: the left half lays the text over x 0..64 and the right half over
    // x -32..32, so each half paints its own side of one centred caption.
    const QRect table(m_state == tblpos::RightHalf ? -w : 0, 0, 2 * w, height());
    QFont f = font();
    // A shown-tier cell of height 64 gets 64 / 5 = 12 px; an overview cell of height 32 would get
    // 6, so it is raised to 10.
    f.setPixelSize(std::max(10, height() / 5)); // 10 px: the smallest a kanji stays legible
    p.setFont(f);
    const QFontMetrics fm(f);
    const QString text = fm.elidedText(m_caption, Qt::ElideRight, table.width() - 4);
    // The label sits an eighth of the height down, 8 px for a 64 px cell, one line tall across the
    // whole table less a pixel each side.
    const QRect box(table.left() + 1, table.top() + height() / 8, table.width() - 2, fm.height());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 215));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, text);
}

void TTblCell::mousePressEvent(QMouseEvent *e)
{
    // Overview cells and buttons other than the left one keep the default handling.
    if (!m_draggable || e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    m_pressed = true;
    m_pressPos = e->position().toPoint();
    // chooseAt ignores a press on an empty cell, so only a table becomes the chosen one.
    m_form->chooseAt(this); // the keyboard carries on from the table taken
}

void TTblCell::mouseMoveEvent(QMouseEvent *e)
{
    // A drag needs a press recorded in this very cell with the left button still held; an empty
    // cell has nothing to carry.
    if (!m_draggable || !m_pressed || !(e->buttons() & Qt::LeftButton) || m_state == tblpos::Empty)
        return;
    // Below the platform's drag distance the press stays a click that only chooses the table.
    if ((e->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared first so one press starts at most one drag.
    m_pressed = false;

    // The whole table follows the pointer, held where it was grabbed.
    const QSize half = size();
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels: a 32×64 half at a ratio of 2 gives a 128×128 pixmap that paints as
    // 64×64.
    QPixmap whole(QSize(half.width() * 2, half.height()) * dpr);
    whole.setDevicePixelRatio(dpr);
    // The cell's own background: without a compositor a transparent drag
    // image shows as a white box.
    whole.fill(palette().color(QPalette::Window));
    {
        QPainter p(&whole);
        tblpic::draw(p, QRectF(QPointF(0, 0), QSizeF(half)), tblpic::Picture::TableL);
        tblpic::draw(p, QRectF(QPointF(half.width(), 0), QSizeF(half)), tblpic::Picture::TableR);
    }
    auto *mime = new QMimeData;
    mime->setData(CellMime, objectName().toLatin1());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(whole);
    // On the right half the grab point is shifted by one half's width: a press at x = 5 gives a
    // hot spot at x = 37 in the whole-table image.
    drag->setHotSpot(m_pressPos + QPoint(m_state == tblpos::RightHalf ? half.width() : 0, 0));
    // The drop, if any, is handled by the target cell's dropEvent while exec runs.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void TTblCell::mouseReleaseEvent(QMouseEvent *e)
{
    m_pressed = false;
    QWidget::mouseReleaseEvent(e);
}

void TTblCell::dragEnterEvent(QDragEnterEvent *e)
{
    // The form decides by its cell layout; a source that is not one of this form's cells counts as
    // cell 0.
    if (m_form->img1DragOver(this, e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TTblCell::dragMoveEvent(QDragMoveEvent *e)
{
    if (m_form->img1DragOver(this, e->source()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TTblCell::dropEvent(QDropEvent *e)
{
    // The drop was already accepted in enter and move; img1DragDrop leaves everything as it was
    // when the drop is refused.
    m_form->img1DragDrop(this, e->source());
    e->acceptProposedAction();
}

// ------------------------------------------------------------------- TTblRow

TTblRow::TTblRow(TFrmSetTblPos *form, QWidget *parent) : QWidget(parent), m_form(form)
{
    // Takes the focus by Tab and by click so the arrow keys arrive here.
    setFocusPolicy(Qt::StrongFocus);
    m_mark = new ChosenMark(this);
    m_mark->hide();
}

void TTblRow::updateMark()
{
    const QRect chosen = m_form->chosenRect();
    // The frame shows only while the row has the focus and a table is chosen; chosenRect is empty
    // when none is.
    if (!hasFocus() || chosen.isEmpty()) {
        m_mark->hide();
        return;
    }
    m_mark->setGeometry(chosen);
    // Raised above the cells, which are siblings of the mark in this row.
    m_mark->raise();
    m_mark->show();
}

void TTblRow::keyPressEvent(QKeyEvent *e)
{
    // Left gives -1, Right gives 1; every other key goes to the default handling.
    const int direction = e->key() == Qt::Key_Left ? -1 : e->key() == Qt::Key_Right ? 1 : 0;
    if (direction == 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Ctrl or Shift with an arrow moves the chosen table; a plain arrow chooses its neighbour.
    if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        m_form->moveChosenTable(direction);
    else
        m_form->chooseTable(direction);
    e->accept();
}

void TTblRow::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // Entering the row with nothing chosen chooses a table at once, so the mark has something to
    // frame.
    if (m_form->chosenTable() == 0)
        m_form->chooseTable(1);
    updateMark();
}

void TTblRow::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    updateMark();
}

// ------------------------------------------------------------- TFrmSetTblPos

TFrmSetTblPos::TFrmSetTblPos(QWidget *parent) : TFrmEditBase(tblPosSettings(), parent)
{
    setObjectName(QStringLiteral("FrmSetTblPos"));
    setWindowTitle(QStringLiteral("テーブル位置設定"));
    setStatusTitle(QStringLiteral("テーブル位置設定"));
    setHint(bbtnClose, QStringLiteral("終了します。"));

    pnlSeki = inputArea();
    createTierChoice();
    createTierRow();
    createOverviewFrame();
    layOut();

    setTabOrder(cmbRow, pnlTier);
    setTabOrder(pnlTier, bbtnExecute);
    setTabOrder(bbtnExecute, bbtnClose);

    // Both rows of buttons take their room before the size is fixed.
    bbtnExecute->setVisible(true);
    bbtnCancel->setVisible(true);
    setFixedSize(sizeHint());
}

void TFrmSetTblPos::createTierChoice()
{
    cmbRow = new QComboBox(pnlSeki);
    cmbRow->setObjectName(QStringLiteral("cmbRow"));
    cmbRow->setEditable(false);
    cmbRow->setProperty("Tag", 1);
    // Items only until loadInput refills the combo with the loaded tier count; resetInputs empties
    // it.
    cmbRow->addItems({QStringLiteral("１段"), QStringLiteral("２段"), QStringLiteral("３段"), QStringLiteral("４段"),
                      QStringLiteral("５段")});
    cmbRow->setMinimumWidth(90);
    setHint(cmbRow, QStringLiteral("席段数"));
    // The new index is read back from the combo, so the lambda ignores the signal's argument.
    connect(cmbRow, &QComboBox::currentIndexChanged, this, [this] { cmbRowChange(); });
}

// The shown tier's twenty cells in a row that takes the keyboard.
void TFrmSetTblPos::createTierRow()
{
    pnlTier = new TTblRow(this, pnlSeki);
    pnlTier->setObjectName(QStringLiteral("pnlTier"));
    setHint(pnlTier, QStringLiteral("←→でテーブルを選び、Ctrl＋←→で移動します。"));
    auto *cells = new QHBoxLayout(pnlTier);
    cells->setContentsMargins(2, 2, 2, 2);
    cells->setSpacing(0);
    // Cells are named img1 onward in order; cellNumber relies on m_img[n - 1] being img<n>.
    for (int n = 1; n <= CellCount; ++n) {
        auto *c = new TTblCell(this, true, pnlTier);
        c->setObjectName(QStringLiteral("img%1").arg(n));
        setHint(c, QStringLiteral("ドラッグして位置を決めてください。"));
        m_img[size_t(n - 1)] = c;
        cells->addWidget(c);
    }

    // For keyboard users, who never see the cells' hint.
    lblKeys = new QLabel(QStringLiteral("キーボード：←→でテーブルを選び、Ctrl＋←→で移動します。"), pnlSeki);
    lblKeys->setObjectName(QStringLiteral("lblKeys"));
}

void TFrmSetTblPos::createOverviewFrame()
{
    auto *imgFrame = new QFrame(pnlSeki);
    imgFrame->setFrameShape(QFrame::StyledPanel);
    pnlImg = imgFrame;
    pnlImg->setObjectName(QStringLiteral("pnlImg"));
    // Room for five tiers, so the window keeps its size whatever is loaded.
    pnlImg->setFixedSize(OverviewCellSize.width() * CellCount + 2 * OverviewMargin,
                         HeadHeight + OverviewCellSize.height() * rec::MaxTiers + 2 * OverviewMargin);
    createHeadTable();
}

// The head table where the couple sit, so the overview reads as the room.
void TFrmSetTblPos::createHeadTable()
{
    auto *head = new QLabel(QStringLiteral("雛壇（高砂）"), pnlImg);
    head->setObjectName(QStringLiteral("lblHinadan"));
    head->setAlignment(Qt::AlignCenter);
    head->setFrameShape(QFrame::Box);
    head->setAutoFillBackground(true);
    QPalette p = head->palette();
    p.setColor(QPalette::Window, QColor(255, 250, 235));
    head->setPalette(p);
    // Eight overview cells wide and centred; its height stops 4 px above the first tier row, which
    // starts at OverviewMargin + HeadHeight.
    const int width = OverviewCellSize.width() * 8;
    head->setGeometry((pnlImg->width() - width) / 2, OverviewMargin, width, HeadHeight - 4);
}

// The tier choice, the row and its key help, then the overview below.
void TFrmSetTblPos::layOut()
{
    auto *lblRow = new QLabel(QStringLiteral("設　定　段"), pnlSeki);
    lblRow->setObjectName(QStringLiteral("lblRow"));
    lblRow->setBuddy(cmbRow);
    auto *lblImg = new QLabel(QStringLiteral("全体イメージ"), pnlSeki);
    lblImg->setObjectName(QStringLiteral("lblImg"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblRow);
    top->addWidget(cmbRow);
    top->addStretch(1);
    auto *overview = new QHBoxLayout;
    overview->addWidget(pnlImg);
    overview->addStretch(1);
    auto *layout = new QVBoxLayout(pnlSeki);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(top);
    layout->addWidget(pnlTier);
    layout->addWidget(lblKeys);
    layout->addSpacing(6);
    layout->addWidget(lblImg);
    layout->addLayout(overview);
}

TFrmSetTblPos::~TFrmSetTblPos()
{
    // Overview cells go before the rest of the form is torn down.
    destroyOverview();
    // The row calls back into the form when it loses the focus; it goes
    // while the form is still whole.
    delete pnlTier;
    pnlTier = nullptr;
    // The cells were children of pnlTier and went with it, so their pointers are dropped.
    m_img = {};
}

// Out of range gives nullptr, as for img(m_chosen + 1) past the last cell.
TTblCell *TFrmSetTblPos::img(int n) const { return n >= 1 && n <= CellCount ? m_img[size_t(n - 1)] : nullptr; }

QRect TFrmSetTblPos::chosenRect() const
{
    const TTblCell *left = m_chosen > 0 ? img(m_chosen) : nullptr;
    const TTblCell *right = m_chosen > 0 ? img(m_chosen + 1) : nullptr;
    // Both halves are children of pnlTier, so their united geometry is already in the coordinates
    // of the row's ChosenMark.
    return left && right ? left->geometry().united(right->geometry()) : QRect();
}

int TFrmSetTblPos::tablesOfTier(int tier) const
{
    // A tier outside 1..MaxTiers has no tables.
    return tier >= 1 && tier <= rec::MaxTiers ? m_tables[size_t(tier - 1)] : 0;
}

int TFrmSetTblPos::position(int tier, int table) const
{
    // 0 also stands for "no position" for a table outside the tier's count.
    if (table < 1 || table > tablesOfTier(tier))
        return 0;
    return m_pos[size_t(tier - 1)][size_t(table - 1)];
}

// A combo with no current item (index -1) gives tier 0.
int TFrmSetTblPos::shownTier() const { return cmbRow->currentIndex() + 1; }

int TFrmSetTblPos::overviewState(int tier, int n) const
{
    // The overview holds CellCount cells per built tier; -1 marks a tier or cell that was not
    // built.
    if (tier < 1 || tier > m_overview.size() / CellCount || n < 1 || n > CellCount)
        return -1;
    return m_overview[(tier - 1) * CellCount + n - 1]->state();
}

// Overview cells and other widgets give 0.
int TFrmSetTblPos::cellNumber(const QObject *o) const
{
    // Only this form's own cells count: the number is that of img<n>.
    for (int n = 1; n <= CellCount; ++n)
        if (m_img[size_t(n - 1)] == o)
            return n;
    return 0;
}

// ------------------------------------------------------------ states, load

void TFrmSetTblPos::resetInputs(bool header)
{
    setInputColor(cmbRow, header ? Silver : White);
    if (!header)
        return;
    {
        // Blocked so emptying the combo does not run cmbRowChange.
        const QSignalBlocker block(cmbRow);
        cmbRow->clear();
    }
    m_cells = {};
    m_chosen = 0;
    // Cells stay disabled until showTier enables them for a loaded tier.
    for (TTblCell *c : m_img) {
        c->setState(tblpos::Empty);
        c->setCaption(QString());
        c->setEnabled(false);
    }
    destroyOverview();
    m_reception.reset();
    m_tierCount = 0;
    m_tables = {};
    m_pos = {};
    m_names = {};
    // m_chosen is now 0, so the mark is hidden.
    pnlTier->updateMark();
}

bool TFrmSetTblPos::checkOnSet(int n)
{
    if (!TFrmEditBase::checkOnSet(n))
        return false;
    // The reception may have gone since the check; found here, the form
    // stays in the header state if the close question is answered No.
    m_reception = rec::loadReception(n);
    // A reception that cannot be read ends the form here, before loadInput is reached.
    if (!m_reception) {
        prompter().warning(QStringLiteral("データ異常が発生しました。処理を中断します。"));
        close();
        return false;
    }
    return true;
}

void TFrmSetTblPos::loadInput(int n)
{
    // Reuses the reception found by checkOnSet when the number matches; otherwise reads it again.
    if (!m_reception || m_reception->kanriNo != n)
        m_reception = rec::loadReception(n);
    if (!m_reception)
        throw DbError(QStringLiteral("データ異常が発生しました。処理を中断します。"));
    const rec::Reception &r = *m_reception;

    // Tier and table counts outside the layout's limits are held to them,
    // so a damaged row cannot make the form address a sixth tier or table.
    m_tierCount = std::clamp(r.sekiRow, 0, rec::MaxTiers);
    m_tables = {};
    for (int t = 1; t <= m_tierCount; ++t)
        m_tables[size_t(t - 1)] = std::clamp(r.tablesOfTier(t), 0, rec::MaxTables);

    {
        const QSignalBlocker block(cmbRow);
        cmbRow->clear();
        for (int t = 1; t <= m_tierCount; ++t)
            cmbRow->addItem(QStringLiteral("%1段").arg(t));
        // With no tiers the combo has no current item.
        cmbRow->setCurrentIndex(m_tierCount > 0 ? 0 : -1);
    }
    // Rebuilt on every load because the tier count can differ between receptions.
    createOverview();

    m_names = {};
    for (const rec::TableName &t : rec::loadTableNames(n)) {
        // Names for a slot outside the grid are dropped.
        if (t.tblRow >= 1 && t.tblRow <= rec::MaxTiers && t.tblCol >= 1 && t.tblCol <= rec::MaxTables)
            m_names[size_t(t.tblRow - 1)][size_t(t.tblCol - 1)] = t.tblNm;
    }

    std::map<std::pair<int, int>, int> stored;
    for (const rec::TablePosition &p : rec::loadTablePositions(n))
        stored.emplace(std::make_pair(p.tblRow, p.tblCol), p.tblPos);
    m_pos = {};
    for (int t = 1; t <= m_tierCount; ++t) {
        QList<int> tier;
        for (int j = 1; j <= m_tables[size_t(t - 1)]; ++j) {
            const auto it = stored.find({t, j});
            // A table with no stored row takes tblpos::defaultPosition for its tier's count.
            tier << (it != stored.end() ? it->second : tblpos::defaultPosition(m_tables[size_t(t - 1)], j));
        }
        // Only the list returned by bringApart is copied into m_pos, one entry per element.
        tier = tblpos::bringApart(tier);
        for (int j = 0; j < tier.size(); ++j)
            m_pos[size_t(t - 1)][size_t(j)] = tier[j];
    }

    // True only if every slot, after defaults and bringApart, equals a stored row: a tier of three
    // tables with two stored rows makes it false, so hasUnsavedChange reports a change before any
    // edit.
    m_storedWhole = true;
    for (const rec::TablePosition &p : allPositions()) {
        const auto it = stored.find({p.tblRow, p.tblCol});
        m_storedWhole = m_storedWhole && it != stored.end() && it->second == p.tblPos;
    }
    // With no tiers, tier 1 has no tables and every cell shows empty.
    showTier(1);
    drawOverview();
}

QWidget *TFrmSetTblPos::focusAfterSet() const { return cmbRow; }

// ------------------------------------------------------------ tiers, cells

void TFrmSetTblPos::cmbRowChange()
{
    // pnlTier is null until createTierRow has run, and index -1 means the combo is empty.
    if (pnlTier && cmbRow->currentIndex() >= 0)
        showTier(cmbRow->currentIndex() + 1);
}

void TFrmSetTblPos::showTier(int tier)
{
    QList<int> positions;
    for (int k = 1; k <= tablesOfTier(tier); ++k)
        positions << position(tier, k);
    // m_cells is rebuilt from this tier's positions in table order; m_chosen is reset since it
    // indexed the old layout.
    m_cells = tblpos::cellsOf(positions);
    m_chosen = 0;
    for (TTblCell *c : m_img)
        c->setEnabled(true);
    showCells();
    // With the keyboard on the row, a table is chosen again on the new tier.
    if (pnlTier->hasFocus())
        chooseTable(1);
}

void TFrmSetTblPos::showCells()
{
    for (int n = 1; n <= CellCount; ++n) {
        m_img[size_t(n - 1)]->setState(tblpos::state(m_cells, n));
        m_img[size_t(n - 1)]->setCaption(QString());
    }
    // Tables are numbered from the left: the k-th table shows the name of slot k.
    const QList<int> positions = tblpos::positionsOf(m_cells);
    for (int k = 0; k < positions.size(); ++k) {
        // Both halves carry the caption; img returns nullptr for a table at the last cell.
        for (TTblCell *c : {img(positions[k]), img(positions[k] + 1)}) {
            if (c)
                c->setCaption(tableCaption(shownTier(), k + 1));
        }
    }
    pnlTier->updateMark();
}

QString TFrmSetTblPos::tableCaption(int tier, int table) const
{
    if (tier < 1 || tier > rec::MaxTiers || table < 1 || table > rec::MaxTables)
        return QString();
    const QString name = text::trim(m_names[size_t(tier - 1)][size_t(table - 1)]);
    // An unnamed slot reads as tier and table, e.g. tier 2, table 3 gives "2段3列".
    return name.isEmpty() ? QStringLiteral("%1段%2列").arg(tier).arg(table) : name;
}

void TFrmSetTblPos::createOverview()
{
    destroyOverview();
    for (int t = 1; t <= m_tierCount; ++t) {
        for (int n = 1; n <= CellCount; ++n) {
            auto *c = new TTblCell(this, false, pnlImg);
            c->setObjectName(QStringLiteral("imgAll%1_%2").arg(t).arg(n));
            // Tier 2, cell 3 lands at x = 4 + 2·16 = 36, y = 4 + 22 + 32 = 58.
            c->move(OverviewMargin + (n - 1) * OverviewCellSize.width(),
                    OverviewMargin + HeadHeight + (t - 1) * OverviewCellSize.height());
            // Shown by hand because the frame may already be visible when the cells are added.
            c->show();
            m_overview << c;
        }
    }
}

void TFrmSetTblPos::destroyOverview()
{
    qDeleteAll(m_overview);
    m_overview.clear();
}

void TFrmSetTblPos::clearOverviewTier(int tier)
{
    for (int n = 1; n <= CellCount; ++n) {
        if (overviewState(tier, n) >= 0) {
            m_overview[(tier - 1) * CellCount + n - 1]->setState(tblpos::Empty);
            m_overview[(tier - 1) * CellCount + n - 1]->setCaption(QString());
        }
    }
}

void TFrmSetTblPos::drawOverview()
{
    const int rows = int(m_overview.size() / CellCount);
    for (int t = 1; t <= rows; ++t) {
        for (int k = 1; k <= tablesOfTier(t); ++k) {
            const int p = position(t, k);
            // No position (below 1) or a position at the last cell, where the right half would
            // fall outside the row, is not drawn.
            if (p < 1 || p >= CellCount)
                continue;
            TTblCell *left = m_overview[(t - 1) * CellCount + p - 1];
            TTblCell *right = m_overview[(t - 1) * CellCount + p];
            left->setState(tblpos::LeftHalf);
            right->setState(tblpos::RightHalf);
            left->setCaption(tableCaption(t, k));
            right->setCaption(tableCaption(t, k));
        }
    }
}

bool TFrmSetTblPos::img1DragOver(QObject *target, QObject *source)
{
    return tblpos::acceptDrop(m_cells, cellNumber(source), cellNumber(target));
}

void TFrmSetTblPos::img1DragDrop(QObject *target, QObject *source)
{
    const int from = cellNumber(source);
    const int to = cellNumber(target);
    const int tier = shownTier();
    // With no tiers loaded there is nothing to store the drop in.
    if (tier < 1 || tier > m_tierCount)
        return;
    // Taken before drop changes m_cells, since it is computed from the layout before the move.
    const int landing = tblpos::landingCell(m_cells, from, to);
    if (!tblpos::drop(m_cells, from, to))
        return;
    showCells();

    // Tables are numbered from the left again, whichever one moved.
    const QList<int> positions = tblpos::positionsOf(m_cells);
    auto &row = m_pos[size_t(tier - 1)];
    // The row is rewritten in left-to-right order, so the slot numbers and the names bound to them
    // follow order, not the table that was dragged.
    row = {};
    for (int k = 0; k < positions.size() && k < rec::MaxTables; ++k)
        row[size_t(k)] = positions[k];

    // drawOverview only sets table cells, so the tier is emptied first or the old halves would
    // stay.
    clearOverviewTier(tier);
    drawOverview();

    // The chosen table becomes the moved one at its landing cell.
    m_chosen = landing;
    pnlTier->updateMark();
}

// ---------------------------------------------------------------- keyboard

void TFrmSetTblPos::chooseAt(QObject *c)
{
    const int cell = cellNumber(c);
    const int s = tblpos::state(m_cells, cell);
    if (s == tblpos::Empty)
        return;
    // A right half chooses its table's left cell, the form's way of naming a table.
    m_chosen = s == tblpos::RightHalf ? cell - 1 : cell;
    pnlTier->setFocus(Qt::MouseFocusReason);
    pnlTier->updateMark();
}

void TFrmSetTblPos::chooseTable(int direction)
{
    // Keeps the current choice at the end of the row; when nothing valid is chosen, falls back to
    // the first table from the left.
    const int next = tblpos::neighbourTable(m_cells, m_chosen, direction);
    if (next > 0)
        m_chosen = next;
    else if (tblpos::state(m_cells, m_chosen) != tblpos::LeftHalf)
        m_chosen = tblpos::neighbourTable(m_cells, 0, 1);
    pnlTier->updateMark();
}

void TFrmSetTblPos::moveChosenTable(int direction)
{
    // With no table chosen, Ctrl+arrow chooses one instead of moving.
    if (tblpos::state(m_cells, m_chosen) != tblpos::LeftHalf) {
        chooseTable(1);
        return;
    }
    const int to = tblpos::keyMoveTarget(m_cells, m_chosen, direction);
    if (to > 0)
        img1DragDrop(img(to), img(m_chosen)); // the same path as a drop of its left half
}

// ------------------------------------------------------------------ update

QList<rec::TablePosition> TFrmSetTblPos::allPositions() const
{
    // Every slot of every tier in the combo, shown or not.
    QList<rec::TablePosition> out;
    // The combo's item count bounds the tiers, so slots of tiers not in the combo are neither
    // saved nor compared.
    for (int t = 1; t <= cmbRow->count() && t <= rec::MaxTiers; ++t)
        for (int j = 1; j <= tablesOfTier(t); ++j)
            out << rec::TablePosition{t, j, position(t, j)};
    return out;
}

QStringList TFrmSetTblPos::inputState() const
{
    QStringList state;
    // One string per slot as "tier,table:position", e.g. "1,2:5".
    for (const rec::TablePosition &p : allPositions())
        state << QStringLiteral("%1,%2:%3").arg(p.tblRow).arg(p.tblCol).arg(p.tblPos);
    return state;
}

// Also unsaved when the loaded positions differed from the stored rows.
bool TFrmSetTblPos::hasUnsavedChange() const { return TFrmEditBase::hasUnsavedChange() || !m_storedWhole; }

void TFrmSetTblPos::bbtnExecuteClick()
{
    if (!prompter().question(QStringLiteral("更新します。\r\nよろしいですか？")))
        return;
    try {
        // Delete and inserts in one transaction: a failure keeps what was stored.
        rec::replaceTablePositions(kanriNo(), allPositions());
    } catch (const DbError &e) {
        prompter().error(dbfail::withCause(QStringLiteral("席次表テーブル位置情報書込みエラー"), e));
        // A write failure closes the form after the message.
        close();
        return;
    }
    prompter().information(QStringLiteral("正常に更新されました。"));
    // Back to the header state with the focus on the number entry for the next reception.
    SetHeaderState(true);
    nedtKanriNo->setFocus();
}
