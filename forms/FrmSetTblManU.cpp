/*
 * Assigns a reception's attendees to table seats. A splitter holds a table panel (tier and table
 * combos, the table-name box, left and right side lists) and the unassigned list. m_board is the
 * model and the three TSeatList views mirror its lists for the slot on show; m_names and m_layout
 * hold the table names and the layout. Drag and drop, Ctrl shortcuts and the arrow buttons first
 * ask seat::drop or seat::moveInSide to change the board, and apply the same move to the views
 * only when that succeeds. TSeatList leaves each drag decision to the form through onDragOver and
 * onDragDrop. bbtnExecuteClick stores names and seats together.
 */
#include "forms/FrmSetTblManU.h"

#include "forms/FormParts.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/Records.h"
#include "widgets/TNumberEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------- TSeatList

const QString TSeatList::MimeType = QStringLiteral("application/x-kivora-seat-rows");

// A list of attendee rows with four columns whose drags carry nothing but a format tag; the form's
// callbacks decide whether a drop is allowed and perform it.
TSeatList::TSeatList(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(TFrmSetTblMan::ColumnCount);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false); // rows always land at the end
    setMinimumHeight(30);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(false);
    header()->setMinimumSectionSize(0);
}

void TSeatList::startDrag(Qt::DropActions)
{
    // One index per selected row, taken from the name column, so the label uses names.
    const QModelIndexList rows = selectionModel()->selectedRows(TFrmSetTblMan::ColName);
    if (rows.isEmpty())
        return;
    // A small label of what is carried: the first name and how many more.
    QString label = rows.first().data().toString();
    // Two or more rows add a count of the others: three selected rows give the first name followed
    // by the text for "2" more.
    if (rows.size() > 1)
        label += QStringLiteral("  他%1名").arg(rows.size() - 1);
    const QFontMetrics fm(font());
    // The pixmap is the label's width plus 12 and its height plus 6, filled with the highlight
    // colour so it looks like a selected row.
    QPixmap pixmap(fm.horizontalAdvance(label) + 12, fm.height() + 6);
    pixmap.fill(palette().color(QPalette::Highlight));
    {
        QPainter p(&pixmap);
        p.setPen(palette().color(QPalette::HighlightedText));
        p.setFont(font());
        p.drawText(pixmap.rect(), Qt::AlignCenter, label);
    }
    auto *mime = new QMimeData;
    // The payload is empty; the drop reads the source list's current selection, so only the format
    // identifies a seat drag.
    mime->setData(MimeType, QByteArray());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    // A negative hot spot keeps the pixmap 8 pixels below and to the right of the cursor.
    drag->setHotSpot(QPoint(-8, -8));
    // The drop moves the rows itself; nothing is removed here afterwards.
    drag->exec(Qt::MoveAction);
}

// A drag is accepted only with the seat format, a set onDragOver callback and that callback's
// approval; anything else is ignored, and an accepted drag is always a move.
bool TSeatList::accepts(QDropEvent *e)
{
    if (!e->mimeData()->hasFormat(MimeType) || !onDragOver || !onDragOver(this, e->source())) {
        e->ignore();
        return false;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
    return true;
}

void TSeatList::dragEnterEvent(QDragEnterEvent *e) { accepts(e); }

void TSeatList::dragMoveEvent(QDragMoveEvent *e) { accepts(e); }

void TSeatList::dropEvent(QDropEvent *e)
{
    // Drops are checked again here, so a drop is applied only while onDragOver still allows it and
    // onDragDrop is set.
    if (accepts(e) && onDragDrop)
        onDragDrop(this, e->source());
}

// ---------------------------------------------------------------- TFrmSetTblMan

namespace {

// idOf tells the three lists apart by these object names.
const QString NameLeft = QStringLiteral("lstvLeft");
const QString NameRight = QStringLiteral("lstvRight");
const QString NameMenber = QStringLiteral("lstvMenber");

QPushButton *makeArrow(const QString &name, QStyle::StandardPixmap icon, const QString &hint, QWidget *parent)
{
    QPushButton *b = parts::button(name, QString(), parent, hint);
    b->setIcon(parent->style()->standardIcon(icon));
    // NoFocus keeps the arrow buttons out of the tab order, so clicking one leaves the focus on
    // the list.
    b->setFocusPolicy(Qt::NoFocus); // outside the tab order; the list keeps the focus
    return b;
}

// One side: its label and buttons in a column beside its list.
QHBoxLayout *sideLayout(QLabel *label, QPushButton *up, QPushButton *down, QTreeWidget *list)
{
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(label, 0, Qt::AlignHCenter);
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addLayout(buttons);
    row->addWidget(list, 1);
    return row;
}

// Repainting suspended while lists are refilled or rows move.
class Freeze
{
public:
    // Turns updates off on each widget and turns them back on in the destructor, so painting
    // resumes on every way out of the enclosing scope, including an exception.
    explicit Freeze(std::initializer_list<QWidget *> widgets) : m_widgets(widgets)
    {
        for (QWidget *w : m_widgets)
            w->setUpdatesEnabled(false);
    }
    ~Freeze()
    {
        for (QWidget *w : m_widgets)
            w->setUpdatesEnabled(true);
    }
    Freeze(const Freeze &) = delete;
    Freeze &operator=(const Freeze &) = delete;

private:
    QList<QWidget *> m_widgets;
};

EditFormSettings tblManSettings()
{
    EditFormSettings s;
    s.executeHint = QStringLiteral("出席者割付を更新します。");
    // pnlInput is the table panel inside it, so this name points TFrmEditBase at the outer panel.
    s.inputAreaName = QStringLiteral("pnlMain"); // pnlInput is the table panel inside it
    // resetInputs below empties a fixed list of controls.
    s.resetByTag = false;                        // a fixed list of controls is emptied instead
    return s;
}

} // namespace

TFrmSetTblMan::TFrmSetTblMan(QWidget *parent) : TFrmEditBase(tblManSettings(), parent)
{
    setObjectName(QStringLiteral("FrmSetTblMan"));
    setWindowTitle(QStringLiteral("出席者テーブル割付"));
    setStatusTitle(QStringLiteral("出席者割付"));
    setHint(bbtnClose, QStringLiteral("終了します。"));
    setMinimumSize(640, 480);
    resize(860, 600);

    Splitter1 = new QSplitter(Qt::Horizontal, inputArea());
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // Both panels are created before addMoveActions runs, because the Up and Down actions capture
    // the side buttons made in createTablePanel.
    createTablePanel();
    createMenberPanel();
    layOut();
    for (TSeatList *l : {lstvMenber, lstvLeft, lstvRight})
        addMoveActions(l);
    connectHandlers();
    setTabOrders();
}

// Table panel: slot, table name, the two sides with their labels and buttons.
void TFrmSetTblMan::createTablePanel()
{
    pnlInput = new QWidget(Splitter1);
    pnlInput->setObjectName(QStringLiteral("pnlInput"));
    pnlInput->setMinimumWidth(192);
    QLayout *slotControls = createSlotControls();

    lstvLeft = makeList(NameLeft,
                        QStringLiteral("テーブル一覧[左]|指定テーブル左側に印刷する一覧です。"
                                       "　Ctrl+R:右へ　Ctrl+U:未割へ　Ctrl+↑↓:順番"),
                        pnlInput);
    lstvRight = makeList(NameRight,
                         QStringLiteral("テーブル一覧[右]|指定テーブル右側に印刷する一覧です。"
                                        "　Ctrl+L:左へ　Ctrl+U:未割へ　Ctrl+↑↓:順番"),
                         pnlInput);
    lblLeft = new QLabel(QStringLiteral("左"), pnlInput);
    lblLeft->setObjectName(QStringLiteral("lblLeft"));
    lblLeft->setBuddy(lstvLeft);
    lblRight = new QLabel(QStringLiteral("右"), pnlInput);
    lblRight->setObjectName(QStringLiteral("lblRight"));
    lblRight->setBuddy(lstvRight);
    bbtnLUp = makeArrow(QStringLiteral("bbtnLUp"), QStyle::SP_ArrowUp, QStringLiteral("順番上移動"), pnlInput);
    bbtnLDown = makeArrow(QStringLiteral("bbtnLDown"), QStyle::SP_ArrowDown, QStringLiteral("順番下移動"), pnlInput);
    bbtnRUp = makeArrow(QStringLiteral("bbtnRUp"), QStyle::SP_ArrowUp, QStringLiteral("順番上移動"), pnlInput);
    bbtnRDown = makeArrow(QStringLiteral("bbtnRDown"), QStyle::SP_ArrowDown, QStringLiteral("順番下移動"), pnlInput);

    // The two sides share the height below in equal halves, left on top;
    // each side's label and buttons stay beside its list.
    auto *tableLayout = new QVBoxLayout(pnlInput);
    tableLayout->setContentsMargins(0, 0, 4, 0);
    tableLayout->addLayout(slotControls);
    tableLayout->addLayout(sideLayout(lblLeft, bbtnLUp, bbtnLDown, lstvLeft), 1);
    tableLayout->addLayout(sideLayout(lblRight, bbtnRUp, bbtnRDown, lstvRight), 1);
}

// The tier and table combos and the table-name box, in a grid.
QLayout *TFrmSetTblMan::createSlotControls()
{
    auto *lblTbl = new QLabel(QStringLiteral("設定テーブル"), pnlInput);
    cmbRow = new QComboBox(pnlInput);
    cmbRow->setObjectName(QStringLiteral("cmbRow"));
    cmbCol = new QComboBox(pnlInput);
    cmbCol->setObjectName(QStringLiteral("cmbCol"));
    // Five placeholder items per combo, labelled with the full-width digits 1 to 5; loadInput
    // replaces them with items built from the loaded layout.
    for (int n = 1; n <= 5; ++n) {
        const QChar digit(0xFF10 + n); // full-width digit
        cmbRow->addItem(QString(digit) + QStringLiteral("　段目"));
        cmbCol->addItem(QString(digit) + QStringLiteral("　列目"));
    }
    setHint(cmbRow, QStringLiteral("設定席段数"));
    setHint(cmbCol, QStringLiteral("設定席列数"));
    for (QComboBox *c : {cmbRow, cmbCol})
        c->setProperty("Tag", 1);
    lblTbl->setBuddy(cmbRow);

    auto *lblTblNm = new QLabel(QStringLiteral("テーブル名"), pnlInput);
    // The table-name box is limited to seat::TableNameBytes.
    edtTblNm = parts::edit(QStringLiteral("edtTblNm"), QStringLiteral("テーブル名"), seat::TableNameBytes, pnlInput,
                           parts::Reset::WithInputs);
    lblTblNm->setBuddy(edtTblNm);

    auto *grid = new QGridLayout;
    grid->addWidget(lblTbl, 0, 0);
    grid->addWidget(cmbRow, 0, 1);
    grid->addWidget(cmbCol, 0, 2);
    grid->addWidget(lblTblNm, 1, 0);
    grid->addWidget(edtTblNm, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    return grid;
}

// Unassigned panel: its label over its list.
void TFrmSetTblMan::createMenberPanel()
{
    pnlInput2 = new QWidget(Splitter1);
    pnlInput2->setObjectName(QStringLiteral("pnlInput2"));
    lstvMenber =
        makeList(NameMenber, QStringLiteral("出席者一覧|出席者の一覧です。　Ctrl+L:左へ　Ctrl+R:右へ"), pnlInput2);
    auto *lblMenber = new QLabel(QStringLiteral("未割出席者"), pnlInput2);
    lblMenber->setObjectName(QStringLiteral("lblMenber"));
    lblMenber->setBuddy(lstvMenber);
    auto *menberLayout = new QVBoxLayout(pnlInput2);
    menberLayout->setContentsMargins(4, 0, 0, 0);
    menberLayout->addWidget(lblMenber);
    menberLayout->addWidget(lstvMenber, 1);
}

// Splitter: table panel on the left, unassigned panel on the right.
void TFrmSetTblMan::layOut()
{
    Splitter1->addWidget(pnlInput);
    Splitter1->addWidget(pnlInput2);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 1);
    auto *areaLayout = new QVBoxLayout(inputArea());
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(Splitter1);
}

void TFrmSetTblMan::connectHandlers()
{
    // Both combos use the one handler, which tells them apart by the sender's object name.
    connect(cmbRow, &QComboBox::currentIndexChanged, this, [this] { cmbRowChange(cmbRow); });
    connect(cmbCol, &QComboBox::currentIndexChanged, this, [this] { cmbRowChange(cmbCol); });
    // Kept as typed, so the name is the slot's whichever way the box is left.
    connect(edtTblNm, &QLineEdit::textEdited, this, &TFrmSetTblMan::edtTblNmExit);
    connect(edtTblNm, &QLineEdit::editingFinished, this, &TFrmSetTblMan::edtTblNmExit);
    connect(bbtnLUp, &QPushButton::clicked, this, [this] { bbtnLUpClick(bbtnLUp); });
    connect(bbtnRUp, &QPushButton::clicked, this, [this] { bbtnLUpClick(bbtnRUp); });
    connect(bbtnLDown, &QPushButton::clicked, this, [this] { bbtnLDownClick(bbtnLDown); });
    connect(bbtnRDown, &QPushButton::clicked, this, [this] { bbtnLDownClick(bbtnRDown); });
}

void TFrmSetTblMan::setTabOrders()
{
    setTabOrder(bbtnSet, cmbRow);
    setTabOrder(cmbRow, cmbCol);
    setTabOrder(cmbCol, edtTblNm);
    setTabOrder(edtTblNm, lstvLeft);
    setTabOrder(lstvLeft, lstvRight);
    setTabOrder(lstvRight, lstvMenber);
    setTabOrder(lstvMenber, bbtnExecute);
    setTabOrder(bbtnExecute, bbtnClose);
}

TFrmSetTblMan::~TFrmSetTblMan()
{
    // Children torn down after this point may still signal (focus leaving
    // the name box, combos emptied); nothing of this form may answer.
    for (QObject *o : std::initializer_list<QObject *>{cmbRow, cmbCol, edtTblNm})
        disconnect(o, nullptr, this, nullptr);
    for (TSeatList *l : {lstvMenber, lstvLeft, lstvRight}) {
        l->viewport()->removeEventFilter(this);
        l->onDragOver = nullptr;
        l->onDragDrop = nullptr;
    }
}

TSeatList *TFrmSetTblMan::makeList(const QString &name, const QString &hint, QWidget *parent)
{
    auto *l = new TSeatList(parent);
    l->setObjectName(name);
    // Column order is name, the two titles and the hidden attendee number, which makeItem fills
    // from kjnNo.
    l->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("肩書き１"), QStringLiteral("肩書き２"), QString()});
    l->headerItem()->setTextAlignment(ColKata1, Qt::AlignCenter);
    l->headerItem()->setTextAlignment(ColKata2, Qt::AlignCenter);
    l->setColumnHidden(ColNumber, true);
    setHint(l, hint);
    // The callbacks capture this form; the destructor clears them so a list that outlives the
    // form's members no longer calls back.
    l->onDragOver = [this](TSeatList *target, QObject *source) {
        return lstvMenberDragOver(target, source);
    };
    l->onDragDrop = [this](TSeatList *target, QObject *source) {
        lstvMenberDragDrop(target, source);
    };
    // The form watches each viewport so that its column widths follow its resizes.
    l->viewport()->installEventFilter(this);
    return l;
}

void TFrmSetTblMan::addMoveActions(TSeatList *list)
{
    const seat::ListId self = idOf(list);
    // Registers one action with a widget-only shortcut, shown in the context menu and connected to
    // the given slot.
    auto add = [&](const QString &name, const QString &text, const QKeySequence &key, auto slot) {
        auto *a = new QAction(text, list);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcutVisibleInContextMenu(true);
        connect(a, &QAction::triggered, this, slot);
        list->addAction(a);
    };
    // No list gets an action to move rows into itself, and only the two side lists get Ctrl+U,
    // Ctrl+Up and Ctrl+Down.
    if (self != seat::Left)
        add(QStringLiteral("actToLeft"), QStringLiteral("左へ移動"), QKeySequence(Qt::CTRL | Qt::Key_L),
            [this, list] { moveSelected(list, lstvLeft); });
    if (self != seat::Right)
        add(QStringLiteral("actToRight"), QStringLiteral("右へ移動"), QKeySequence(Qt::CTRL | Qt::Key_R),
            [this, list] { moveSelected(list, lstvRight); });
    if (self != seat::Menber) {
        add(QStringLiteral("actToMenber"), QStringLiteral("未割に戻す"), QKeySequence(Qt::CTRL | Qt::Key_U),
            [this, list] { moveSelected(list, lstvMenber); });
        // The side's own arrow button is passed so that moveInSide can work out the side from its
        // object name.
        QPushButton *up = self == seat::Left ? bbtnLUp : bbtnRUp;
        QPushButton *down = self == seat::Left ? bbtnLDown : bbtnRDown;
        add(QStringLiteral("actUp"), QStringLiteral("順番上移動"), QKeySequence(Qt::CTRL | Qt::Key_Up),
            [this, list, up] {
                // From the keyboard the current row counts as selected, so Ctrl+Up works right
                // after tabbing into the list.
                selectCurrentIfNone(list);
                bbtnLUpClick(up);
            });
        add(QStringLiteral("actDown"), QStringLiteral("順番下移動"), QKeySequence(Qt::CTRL | Qt::Key_Down),
            [this, list, down] {
                selectCurrentIfNone(list);
                bbtnLDownClick(down);
            });
    }
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QAction *TFrmSetTblMan::listAction(QTreeWidget *list, const QString &name) const
{
    // Returns the first action on the list with that object name, or null when there is none.
    for (QAction *a : list->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

bool TFrmSetTblMan::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // Any of the three viewports resizing resets that list's column widths; the event always
        // goes on to the base filter.
        for (TSeatList *l : {lstvMenber, lstvLeft, lstvRight})
            if (l && watched == l->viewport())
                lstvMenberResize(l);
    }
    return TFrmEditBase::eventFilter(watched, event);
}

void TFrmSetTblMan::lstvMenberResize(QTreeWidget *list)
{
    // Widths follow the viewport, the room inside the frame beside the vertical scroll bar.
    const auto widths = seat::columnWidths(list->viewport()->width());
    for (int i = 0; i < ColumnCount; ++i)
        list->setColumnWidth(i, widths[size_t(i)]);
}

TSeatList *TFrmSetTblMan::listOf(seat::ListId id) const
{
    switch (id) {
    case seat::Left:
        return lstvLeft;
    case seat::Right:
        return lstvRight;
    default:
        return lstvMenber;
    }
}

// True only for the three list objects; null is never a list.
bool TFrmSetTblMan::isList(const QObject *o) const { return o && (o == lstvMenber || o == lstvLeft || o == lstvRight); }

seat::ListId TFrmSetTblMan::idOf(const QObject *list) const
{
    if (list->objectName() == NameMenber)
        return seat::Menber;
    // Any object not named as the unassigned or left list counts as the right side.
    return list->objectName() == NameLeft ? seat::Left : seat::Right;
}

// ---------------------------------------------------------------- states and loading

void TFrmSetTblMan::resetInputs(bool header)
{
    const QColor c = header ? Silver : White;
    edtTblNm->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{edtTblNm, lstvMenber, lstvLeft, lstvRight, cmbRow, cmbCol})
        setInputColor(w, c);
    for (TSeatList *l : {lstvMenber, lstvLeft, lstvRight})
        l->clear();
    // In header state the splitter and both panels are disabled, and inputStateForClose relies on
    // that.
    Splitter1->setEnabled(!header);
    pnlInput->setEnabled(!header);
    pnlInput2->setEnabled(!header);
    if (header) {
        // Header state drops the loaded names, board and layout.
        m_names = {};
        m_board = {};
        m_layout = {};
        // The combos keep their numbers, not the names and counts left behind.
        for (int i = 0; i < cmbCol->count(); ++i)
            cmbCol->setItemText(i, seat::tableItems(i + 1).value(i));
    }
}

// Input state is checked on close only while the table panel is enabled, that is outside header
// state.
bool TFrmSetTblMan::inputStateForClose() const { return pnlInput->isEnabled(); }

// The seats and the table names; which slot is on show is no change.
QStringList TFrmSetTblMan::inputState() const
{
    QStringList state;
    // One text per stored seat, as number:tier,table,side,order: attendee 7 at tier 2, table 3,
    // right side, order 4 gives "7:2,3,1,4". Every table name follows.
    for (const rec::Seat &s : seat::seatsToStore(m_board.seats))
        state << QStringLiteral("%1:%2,%3,%4,%5").arg(s.kjnNo).arg(s.tblRow).arg(s.tblCol).arg(s.tblRl).arg(s.sortNo);
    for (const auto &tier : m_names)
        for (const QString &name : tier)
            state << name;
    return state;
}

QWidget *TFrmSetTblMan::focusAfterSet() const { return edtTblNm; }

bool TFrmSetTblMan::checkOnSet(int n)
{
    // Refuses a reception number with no reception record, then one with no attendees, and returns
    // false in each case.
    if (!rec::loadReception(n)) {
        refuse(QStringLiteral("登録されていない管理番号です。"));
        return false;
    }
    if (!rec::hasAttendees(n)) {
        refuse(QStringLiteral("出席者が登録されていません。\r\n出席者を登録してから処理してください。"));
        return false;
    }
    return true;
}

void TFrmSetTblMan::loadInput(int n)
{
    const std::optional<rec::Reception> r = rec::loadReception(n);
    // Without a reception record the default Layout is used.
    m_layout = r ? seat::layoutOf(*r) : seat::Layout{};
    m_names = seat::nameGrid(rec::loadTableNames(n));
    m_board = seat::makeBoard(seat::seatList(rec::loadAttendees(n)));

    // m_filling makes cmbRowChange return at once while the combos are cleared and refilled, since
    // each clear and add can change the current index.
    m_filling = true;
    cmbRow->clear();
    cmbRow->addItems(seat::tierItems(m_layout.tiers));
    // Picks the first item when there is one; an empty combo gives -1, which becomes 0 in showSlot
    // below.
    cmbRow->setCurrentIndex(cmbRow->count() > 0 ? 0 : -1);
    cmbCol->clear();
    cmbCol->addItems(seat::tableItems(m_layout, m_names, m_board, 1));
    cmbCol->setCurrentIndex(cmbCol->count() > 0 ? 0 : -1);
    m_filling = false;

    // Combo indexes are 0-based and slots are 1-based: the first tier and first table show slot
    // (1, 1).
    showSlot(cmbRow->currentIndex() + 1, cmbCol->currentIndex() + 1);
    edtTblNm->setText(slotName());
    // The name set by code is marked as not modified, so only typing counts as an edit.
    edtTblNm->setModified(false);
}

QTreeWidgetItem *TFrmSetTblMan::makeItem(const rec::Attendee &a) const
{
    // The attendee number goes into the hidden fourth column.
    auto *item = new QTreeWidgetItem(QStringList{a.name, a.kata1, a.kata2, QString::number(a.kjnNo)});
    item->setTextAlignment(ColKata1, Qt::AlignCenter);
    item->setTextAlignment(ColKata2, Qt::AlignCenter);
    return item;
}

void TFrmSetTblMan::fillList(TSeatList *list, const QList<int> &kjnNos)
{
    list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(kjnNos.size());
    for (int k : kjnNos)
        items.append(makeItem(*m_board.find(k)));
    list->addTopLevelItems(items);
}

void TFrmSetTblMan::showSlot(int row, int col)
{
    // The board is switched to the slot first; the three views are then rebuilt from its lists
    // with painting suspended.
    seat::showSlot(m_board, row, col);
    const Freeze freeze{lstvMenber, lstvLeft, lstvRight};
    fillList(lstvMenber, m_board.lists[seat::Menber]);
    fillList(lstvLeft, m_board.lists[seat::Left]);
    fillList(lstvRight, m_board.lists[seat::Right]);
}

QString TFrmSetTblMan::slotName() const
{
    // Returns an empty name when no slot is shown or the slot is outside the name grid; otherwise
    // tier 2, table 3 reads m_names[1][2].
    if (!m_board.hasSlot() || m_board.row > rec::MaxTiers || m_board.col > rec::MaxTables)
        return QString();
    return m_names[size_t(m_board.row - 1)][size_t(m_board.col - 1)];
}

// ---------------------------------------------------------------- handlers

void TFrmSetTblMan::cmbRowChange(QComboBox *sender)
{
    if (m_filling)
        return;
    // A tier change refills the table combo, because its items are built for the chosen tier.
    if (sender->objectName() == QLatin1String("cmbRow")) {
        const int remembered = cmbCol->currentIndex();
        m_filling = true;
        cmbCol->clear();
        cmbCol->addItems(seat::tableItems(m_layout, m_names, m_board, cmbRow->currentIndex() + 1));
        // seat::tableIndexAfterTierChange picks the new table index from the previous index and
        // the new item count.
        cmbCol->setCurrentIndex(seat::tableIndexAfterTierChange(remembered, cmbCol->count()));
        m_filling = false;
    }
    showSlot(cmbRow->currentIndex() + 1, cmbCol->currentIndex() + 1);
    edtTblNm->setText(slotName());
    edtTblNm->setModified(false);
}

void TFrmSetTblMan::edtTblNmExit()
{
    // Same bounds as slotName, so a name is stored only in a cell of the grid that exists.
    if (!m_board.hasSlot() || m_board.row > rec::MaxTiers || m_board.col > rec::MaxTables)
        return;
    m_names[size_t(m_board.row - 1)][size_t(m_board.col - 1)] = edtTblNm->text();
    refreshTableItems();
}

void TFrmSetTblMan::refreshTableItems()
{
    // Item texts are rebuilt from the names and the board and changed in place; the combo is not
    // cleared, so its current index stays and no change signal runs.
    const QStringList items = seat::tableItems(m_layout, m_names, m_board, cmbRow->currentIndex() + 1);
    for (int i = 0; i < items.size() && i < cmbCol->count(); ++i)
        cmbCol->setItemText(i, items[i]);
}

bool TFrmSetTblMan::lstvMenberDragOver(QTreeWidget *target, QObject *source) const
{
    // A list never takes rows from itself, and only the three seat lists take part.
    if (!isList(target) || !isList(source) || target == source)
        return false;
    // A side takes rows only while a table slot is on show.
    return idOf(target) == seat::Menber || m_board.hasSlot();
}

QList<int> TFrmSetTblMan::selectedPositions(const QTreeWidget *list)
{
    QList<int> rows;
    // Sorted and without repeats, so rows selected as 4, 1, 4 give [1, 4].
    for (const QModelIndex &i : list->selectionModel()->selectedRows(ColName))
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TFrmSetTblMan::lstvMenberDragDrop(QTreeWidget *target, QObject *source)
{
    if (!lstvMenberDragOver(target, source))
        return;
    // lstvMenberDragOver above has already confirmed that source is one of the three lists.
    auto *from = static_cast<TSeatList *>(source);
    const QList<int> rows = selectedPositions(from);
    // The board changes first; when seat::drop refuses, the views stay as they are.
    if (!seat::drop(m_board, idOf(target), idOf(from), rows))
        return;
    // The same move on the views: the rows go to the end in source order.
    const Freeze freeze{target, from};
    QList<QTreeWidgetItem *> moved(rows.size());
    {
        const QSignalBlocker block(from);
        // Rows are taken from the highest index down, so the lower indexes stay valid: [1, 4]
        // takes row 4 and then row 1, yet moved keeps row 1 before row 4.
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            moved[i] = from->takeTopLevelItem(rows[i]);
    }
    target->addTopLevelItems(moved);
    // The table items are rebuilt because their texts come from the board as well as the names.
    refreshTableItems();
}

void TFrmSetTblMan::selectCurrentIfNone(QTreeWidget *list)
{
    // Tabbing into a list makes a row current without selecting it; from the
    // keyboard that row is the one meant.
    if (list->selectionModel()->hasSelection())
        return;
    if (QTreeWidgetItem *current = list->currentItem())
        current->setSelected(true);
}

void TFrmSetTblMan::moveSelected(TSeatList *source, TSeatList *target)
{
    selectCurrentIfNone(source);
    // An empty selection, or a move that lstvMenberDragOver would refuse, changes nothing.
    const QList<int> rows = selectedPositions(source);
    if (rows.isEmpty() || !lstvMenberDragOver(target, source))
        return;
    lstvMenberDragDrop(target, source);
    // The keyboard user goes on from where the rows were.
    source->setFocus();
    // Selects the row now at the first moved position, or the last row when the list became
    // shorter: moving rows 2 and 3 out of six leaves four, and row 2 is selected. An emptied list
    // gives index -1 and no item.
    if (QTreeWidgetItem *next = source->topLevelItem(std::min(rows.first(), source->topLevelItemCount() - 1))) {
        source->setCurrentItem(next);
        next->setSelected(true);
    }
}

void TFrmSetTblMan::bbtnLUpClick(QObject *sender) { moveInSide(sender, -1); }

void TFrmSetTblMan::bbtnLDownClick(QObject *sender) { moveInSide(sender, +1); }

void TFrmSetTblMan::moveInSide(QObject *sender, int delta)
{
    const QString name = sender->objectName();
    // The side comes from the sender's object name; any other name means the right side.
    const bool left = name == QLatin1String("bbtnLUp") || name == QLatin1String("bbtnLDown");
    TSeatList *list = left ? lstvLeft : lstvRight;
    const QList<int> rows = selectedPositions(list);
    list->setFocus();
    if (rows.isEmpty())
        return;
    // Only the first selected row moves, even when several are selected.
    const int from = rows.first();
    // The board decides first; a negative result, such as at either end, leaves the view alone.
    const int to = seat::moveInSide(m_board, left ? seat::Left : seat::Right, from, delta);
    if (to < 0)
        return;
    QTreeWidgetItem *item = nullptr;
    {
        const Freeze freeze{list};
        const QSignalBlocker block(list);
        // Signals are blocked and painting suspended while the item is taken out and put back at
        // the new index.
        item = list->takeTopLevelItem(from);
        list->insertTopLevelItem(to, item);
    }
    // The moved attendee is the only selected and the current row.
    list->clearSelection();
    list->setCurrentItem(item);
    item->setSelected(true);
    list->scrollToItem(item);
}

void TFrmSetTblMan::bbtnExecuteClick()
{
    if (!prompter().question(QStringLiteral("更新します。\r\nよろしいですか？")))
        return;
    HourGlass cursor;
    try {
        // The names and seats are turned into stored form and written together for the reception
        // on show.
        rec::saveSeating(kanriNo(), seat::namesToStore(m_names, m_layout), seat::seatsToStore(m_board.seats));
    } catch (const DbError &e) {
        // Names and seats are written in one transaction: nothing of it stays.
        cursor.restore();
        prompter().error(dbfail::withCause(QStringLiteral("書込みエラー"), e));
        // After a write error the form closes; on success it goes back to header entry with the
        // focus on the number box.
        close();
        return;
    }
    cursor.restore();
    prompter().information(QStringLiteral("正常に更新されました。"));
    SetHeaderState(true);
    nedtKanriNo->setFocus();
}
