/*
 * The seat-plan editor puts the drawn chart page in a scroll area, with a side list of unseated
 * guests (TGuestList) and a list of seating findings. Every edit goes to m_model: drops from the
 * page or the list, table moves, the seat count, the side swap, undo and redo, automatic seating
 * and table renames. Only when the model reports a change does changed() redraw the page through
 * DrawChart into m_doc and m_map, refill both lists and bring the buttons and option controls in
 * line with the model. Guests travel between list and page as drag data built by
 * seatplan::guestMime. Update writes m_model.toStore() and then marks the model saved, which
 * hasUnsavedChange reads.
 */
#include "forms/FrmSeatPlanU.h"

#include "chart/AutoSeat.h"
#include "forms/FormParts.h"
#include "forms/SeatPlanPage.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/GuestRules.h"
#include "store/Records.h"
#include "widgets/TNumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using seatplan::SideRef;

namespace {

// The check's lines wrap; Qt's own measure of a wrapped line can come out a
// line short for Japanese text (a bracket may not end a line), and the last
// line is then cut with an ellipsis. Each line is measured here a little
// narrower than it is drawn, so it always gets the lines it needs.
class WrappedLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Starts from the base hint, then lays the text out at the viewport width less 16 px and
    // counts the lines. The height is lines times line spacing plus 6, and the larger of that and
    // the base height wins; for example 3 lines at a spacing of 18 give 60.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        const int width = (view ? view->viewport()->width() : option.rect.width()) - 16;
        // A viewport narrower than 16 px leaves the base hint as it is.
        if (width <= 0)
            return size;
        QTextLayout layout(index.data().toString(), option.font);
        QTextOption wrap;
        // Japanese text has no spaces, so lines must be allowed to break between any two
        // characters.
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        int lines = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        const int height = lines * QFontMetrics(option.font).lineSpacing() + 6;
        return QSize(size.width(), std::max(size.height(), height));
    }
};

} // namespace

// ---------------------------------------------------------------- TGuestList

TGuestList::TGuestList(QWidget *parent) : QTableWidget(parent)
{
    // Four columns: the name, which stretches, and side, kankei and party, which fit their
    // contents.
    setColumnCount(ColumnCount);
    setHorizontalHeaderLabels({QStringLiteral("氏名"), attr::label(attr::Field::Side), attr::label(attr::Field::Kankei),
                               attr::label(attr::Field::Party)});
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    for (int c = ColSide; c < ColumnCount; ++c)
        horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Drops are still filtered by accepts(), which takes only guests dragged in from the page.
    setDragDropMode(QAbstractItemView::DragDrop); // the viewport takes drops too
    setDropIndicatorShown(false);
    setWordWrap(false);
}

// The guest number sits in the name cell's UserRole; a row with no name item gives 0.
int TGuestList::guestAt(int row) const
{
    const QTableWidgetItem *it = item(row, ColName);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

// Rows are sorted so the guests come in list order, top to bottom, not in the order they were
// clicked.
QList<int> TGuestList::selectedGuests() const
{
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    QList<int> out;
    for (int r : rows)
        out << guestAt(r);
    return out;
}

// Replaces the default drag so the data carries guest numbers rather than table items; nothing
// leaves the list here, since the form refills it after the model changes.
void TGuestList::startDrag(Qt::DropActions)
{
    const QList<int> guests = selectedGuests();
    if (guests.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(seatplan::guestMime(guests));
    // The place it is dropped on makes the change.
    drag->exec(Qt::MoveAction);
}

// Enter, move and drop all go through this one rule, so the cursor shows exactly the drops that
// will be taken.
bool TGuestList::accepts(QDropEvent *e)
{
    // Only guests from the page: the list's own rows are unseated already.
    if (e->source() == this || seatplan::guestsOf(e->mimeData()).isEmpty()) {
        e->ignore();
        return false;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
    return true;
}

void TGuestList::dragEnterEvent(QDragEnterEvent *e) { accepts(e); }

void TGuestList::dragMoveEvent(QDragMoveEvent *e) { accepts(e); }

void TGuestList::dropEvent(QDropEvent *e)
{
    // unseatRequested is connected to TFrmSeatPlan::unseatGuests, which changes the model and
    // refills this list.
    if (accepts(e))
        emit unseatRequested(seatplan::guestsOf(e->mimeData()));
}

// ---------------------------------------------------------------- TFrmSeatPlan

namespace {

EditFormSettings seatPlanSettings()
{
    EditFormSettings s;
    s.executeHint = QStringLiteral("座席配置を更新します。");
    // The form clears its own views in resetInputs.
    s.resetByTag = false; // the form empties its own views
    return s;
}

// 0 means fit the whole page; the other values are percent of real size. The position in this list
// is also the combo index that setZoomPercent looks up.
const QList<int> ZoomPercents = {0, 50, 75, 100, 150, 200};

QPushButton *toolButton(const QString &name, const QString &caption, const QString &hint, QWidget *parent)
{
    QPushButton *b = parts::button(name, caption, parent, hint);
    // The page keeps the keyboard focus, so arrow keys keep working after a click on a tool.
    b->setFocusPolicy(Qt::NoFocus); // the page keeps the focus
    return b;
}

} // namespace

TFrmSeatPlan::TFrmSeatPlan(QWidget *parent) : TFrmEditBase(seatPlanSettings(), parent)
{
    setObjectName(QStringLiteral("FrmSeatPlan"));
    setWindowTitle(QStringLiteral("座席配置"));
    setStatusTitle(QStringLiteral("座席配置"));
    setHint(bbtnClose, QStringLiteral("終了します。"));
    setMinimumSize(800, 560);
    resize(1280, 860);
    // The page has to be built before the side panel, because buildSidePanel puts its panel into
    // the Splitter1 that buildPage makes. Both must exist before layOut places them and
    // connectSignals wires them.
    buildToolRow(inputArea());
    buildPage();
    buildSidePanel();
    layOut();
    connectSignals();
    // Narrower than its row of tools, the form would cut their texts.
    setMinimumWidth(std::max(minimumWidth(), minimumSizeHint().width()));
}

TFrmSeatPlan::~TFrmSeatPlan() = default;

void TFrmSeatPlan::buildToolRow(QWidget *area)
{
    pnlTools = new QWidget(area);
    pnlTools->setObjectName(QStringLiteral("pnlTools"));
    cmbZoom = new QComboBox(pnlTools);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    setHint(cmbZoom, QStringLiteral("表示倍率|用紙全体、または実物大に対する倍率（Ctrl+ホイールでも変わります）"));
    // Each item's data is its percent, which the activated handler reads back.
    for (int p : ZoomPercents)
        cmbZoom->addItem(p == 0 ? QStringLiteral("用紙全体") : QStringLiteral("%1%").arg(p), p);
    lblZoom = new QLabel(pnlTools);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setMinimumWidth(48);
    bbtnUndo = toolButton(QStringLiteral("bbtnUndo"), QStringLiteral("元に戻す"),
                          QStringLiteral("元に戻す|直前の変更を取り消します。(Ctrl+Z)"), pnlTools);
    bbtnRedo = toolButton(QStringLiteral("bbtnRedo"), QStringLiteral("やり直し"),
                          QStringLiteral("やり直し|取り消した変更をやり直します。(Ctrl+Y)"), pnlTools);
    bbtnAuto = toolButton(QStringLiteral("bbtnAuto"), QStringLiteral("自動割付"),
                          QStringLiteral("自動割付|出席者の属性としきたりから席を割り付けます。"), pnlTools);
    cmbAutoScope = new QComboBox(pnlTools);
    cmbAutoScope->setObjectName(QStringLiteral("cmbAutoScope"));
    cmbAutoScope->addItems({QStringLiteral("未割付の出席者のみ"), QStringLiteral("固定以外をすべて割り直す")});
    setHint(cmbAutoScope, QStringLiteral("自動割付の対象"));
    spnSeatMax = new QSpinBox(pnlTools);
    spnSeatMax->setObjectName(QStringLiteral("spnSeatMax"));
    spnSeatMax->setRange(1, seatplan::Model::MaxSeatsPerSide);
    spnSeatMax->setSuffix(QStringLiteral(" 席"));
    spnSeatMax->setKeyboardTracking(false); // "12" typed is one change, not "1" then "12"
    setHint(spnSeatMax, QStringLiteral("片側の席数|テーブルの片側に座れる人数です。1卓の席数はこの2倍です。"));
    cbMuko = new QCheckBox(QStringLiteral("左右入替（婿養子）"), pnlTools);
    cbMuko->setObjectName(QStringLiteral("cbMuko"));
    setHint(cbMuko, QStringLiteral("左右入替|新郎側の出席者を右半分、新婦側を左半分に割り付けます。"));

    auto *row = new QHBoxLayout(pnlTools);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("表示"), pnlTools));
    row->addWidget(cmbZoom);
    row->addWidget(lblZoom);
    row->addSpacing(16);
    row->addWidget(bbtnUndo);
    row->addWidget(bbtnRedo);
    row->addSpacing(16);
    row->addWidget(bbtnAuto);
    row->addWidget(cmbAutoScope);
    row->addSpacing(16);
    auto *seats = new QLabel(QStringLiteral("片側の席数"), pnlTools);
    seats->setBuddy(spnSeatMax);
    row->addWidget(seats);
    row->addWidget(spnSeatMax);
    row->addSpacing(8);
    row->addWidget(cbMuko);
    row->addStretch(1);
}

void TFrmSeatPlan::buildPage()
{
    Splitter1 = new QSplitter(Qt::Horizontal, inputArea());
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    auto *pagePanel = new QWidget(Splitter1);
    scbPage = new QScrollArea(pagePanel);
    scbPage->setObjectName(QStringLiteral("scbPage"));
    // The page keeps the size applyZoom gives it, and the scroll area scrolls it instead of
    // squeezing it.
    scbPage->setWidgetResizable(false);
    scbPage->setAlignment(Qt::AlignCenter);
    scbPage->setBackgroundRole(QPalette::Dark);
    imgPage = new TSeatPlanPage(m_doc, m_map, m_model);
    imgPage->setObjectName(QStringLiteral("imgPage"));
    setHint(imgPage,
            QStringLiteral("座席配置|出席者をドラッグして席に置きます。テーブルはドラッグで移動、ダブルクリックで"
                           "名前を付けます。矢印:選択　Ctrl+矢印:移動　Delete:未割付へ"));
    scbPage->setWidget(imgPage);
    // A child of imgPage, so the geometry editTableName computes through toWidget is in page
    // coordinates. It stays hidden until a table is activated.
    edtTblNm = parts::edit(QStringLiteral("edtTblNm"), QStringLiteral("テーブル名"), seat::TableNameBytes, imgPage);
    edtTblNm->hide();
    // Shows redraw's message whenever the chart run did not succeed.
    lblPageNote = new QLabel(pagePanel);
    lblPageNote->setObjectName(QStringLiteral("lblPageNote"));
    lblPageNote->setWordWrap(true);
    lblPageNote->hide();
    auto *box = new QVBoxLayout(pagePanel);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scbPage, 1);
    box->addWidget(lblPageNote);
}

void TFrmSeatPlan::buildSidePanel()
{
    pnlGuests = new QWidget(Splitter1);
    pnlGuests->setObjectName(QStringLiteral("pnlGuests"));
    cmbSide = new QComboBox(pnlGuests);
    cmbSide->setObjectName(QStringLiteral("cmbSide"));
    // "すべて" takes index 0, so fillGuestList subtracts one to get the attribute index, with -1
    // meaning no filter.
    cmbSide->addItem(QStringLiteral("すべて"));
    cmbSide->addItems(attr::words(attr::Field::Side));
    setHint(cmbSide, QStringLiteral("側で絞り込みます。"));
    cmbKankei = new QComboBox(pnlGuests);
    cmbKankei->setObjectName(QStringLiteral("cmbKankei"));
    cmbKankei->addItem(QStringLiteral("すべて"));
    cmbKankei->addItems(attr::words(attr::Field::Kankei));
    setHint(cmbKankei, QStringLiteral("間柄で絞り込みます。"));
    lstvMenber = new TGuestList(pnlGuests);
    lstvMenber->setObjectName(QStringLiteral("lstvMenber"));
    setHint(lstvMenber,
            QStringLiteral("未割付の出席者|席へドラッグします。Enter:選んだ側の末尾へ　席からここへドラッグ:未割付へ"));
    lstCheck = new QListWidget(pnlGuests);
    lstCheck->setObjectName(QStringLiteral("lstCheck"));
    lstCheck->setWordWrap(true);
    lstCheck->setTextElideMode(Qt::ElideNone);
    // Wrapped lines are measured at the width they get: a scroll bar that
    // came and went after the measuring left a long line cut at its end.
    lstCheck->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Items are laid out again when the list is resized, so the delegate measures each wrapped
    // line again at the new width.
    lstCheck->setResizeMode(QListView::Adjust);
    lstCheck->setItemDelegate(new WrappedLineDelegate(lstCheck));
    setHint(lstCheck, QStringLiteral("割付チェック|行を選ぶと該当の出席者を選択します。"));

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(attr::label(attr::Field::Side), pnlGuests));
    filters->addWidget(cmbSide, 1);
    filters->addWidget(new QLabel(attr::label(attr::Field::Kankei), pnlGuests));
    filters->addWidget(cmbKankei, 1);
    auto *box = new QVBoxLayout(pnlGuests);
    box->setContentsMargins(4, 0, 0, 0);
    box->addWidget(new QLabel(QStringLiteral("未割付の出席者"), pnlGuests));
    box->addLayout(filters);
    box->addWidget(lstvMenber, 3);
    box->addWidget(new QLabel(QStringLiteral("割付チェック"), pnlGuests));
    box->addWidget(lstCheck, 2);
}

void TFrmSeatPlan::layOut()
{
    // On resize the page gets three parts of the width and the guest panel one.
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({900, 340});
    auto *box = new QVBoxLayout(inputArea());
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(pnlTools);
    box->addWidget(Splitter1, 1);
}

void TFrmSeatPlan::connectSignals()
{
    connect(imgPage, &TSeatPlanPage::guestsDropped, this, &TFrmSeatPlan::moveGuests);
    connect(imgPage, &TSeatPlanPage::unseatRequested, this, &TFrmSeatPlan::unseatGuests);
    connect(imgPage, &TSeatPlanPage::tableMoved, this, &TFrmSeatPlan::moveTable);
    connect(imgPage, &TSeatPlanPage::tableActivated, this, &TFrmSeatPlan::editTableName);
    // In fit mode there is no set percent, so the scale that fit gives is the starting point. For
    // example 63 % times 1.25 gives 79 %, and the result is held between 10 and 400.
    connect(imgPage, &TSeatPlanPage::zoomRequested, this, [this](double factor) {
        const int now = m_zoomPercent > 0 ? m_zoomPercent : fitScalePercent();
        setZoomPercent(std::clamp(int(std::lround(now * factor)), 10, 400));
    });
    connect(lstvMenber, &TGuestList::unseatRequested, this, &TFrmSeatPlan::unseatGuests);
    // activated fires only for a choice the user makes. setZoomPercent sets the index itself, and
    // it does so under a signal blocker.
    connect(cmbZoom, &QComboBox::activated, this, [this](int i) { setZoomPercent(cmbZoom->itemData(i).toInt()); });
    connect(bbtnUndo, &QPushButton::clicked, this, &TFrmSeatPlan::bbtnUndoClick);
    connect(bbtnRedo, &QPushButton::clicked, this, &TFrmSeatPlan::bbtnRedoClick);
    connect(bbtnAuto, &QPushButton::clicked, this, &TFrmSeatPlan::bbtnAutoClick);
    // With keyboard tracking off, this fires once per finished entry, not once per digit.
    connect(spnSeatMax, &QSpinBox::valueChanged, this, &TFrmSeatPlan::setSeatMax);
    connect(cbMuko, &QCheckBox::toggled, this, &TFrmSeatPlan::setSidesSwapped);
    connect(lstCheck, &QListWidget::currentRowChanged, this, &TFrmSeatPlan::lstCheckClick);
    // currentRowChanged does not fire when the row already current is clicked again, so a click
    // selects that row's guests once more.
    connect(lstCheck, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *it) { lstCheckClick(lstCheck->row(it)); });
    // Changing either filter only refills the list; the model is left alone.
    for (QComboBox *c : {cmbSide, cmbKankei})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmSeatPlan::fillGuestList);
    connect(edtTblNm, &QLineEdit::editingFinished, this, &TFrmSeatPlan::takeTableName);
    // The filter catches Esc in the name box; see eventFilter.
    edtTblNm->installEventFilter(this);
    auto *undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, &TFrmSeatPlan::bbtnUndoClick);
    // Redo is tied to Ctrl+Y, as the button hint says, and not to the platform's redo key.
    auto *redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this);
    connect(redo, &QShortcut::activated, this, &TFrmSeatPlan::bbtnRedoClick);
}

// ---------------------------------------------------------------- loading

bool TFrmSeatPlan::checkOnSet(int n) { return readReceptionOnSet(n, m_loaded); }

void TFrmSeatPlan::loadInput(int n)
{
    // Reuses the snapshot read by checkOnSet, or reads it again; nothing left in m_loaded means
    // there is nothing to show.
    keepOrReadReception(n, m_loaded);
    if (!m_loaded)
        return;
    // A missing settings file keeps the printer as it is; an unusable one is said.
    if (const QString warning = loadChartPrinter(plSetPrinter, n); !warning.isEmpty())
        prompter().warning(warning);
    m_model.load(*m_loaded);
    // Emptied once the model holds it, so a later set never picks up this reception's stale copy.
    m_loaded.reset();
    // Each reception opens fitted to the whole page.
    m_zoomPercent = 0;
    cmbZoom->setCurrentIndex(0);
    changed();
    // Runs after changed(), so the scale is taken from the page just drawn.
    applyZoom();
}

void TFrmSeatPlan::resetInputs(bool header)
{
    // Only the header state empties the views; the edit state keeps them as they are.
    TFrmEditBase::resetInputs(header);
    if (!header)
        return;
    // The name box goes first, since the table it belongs to is about to go.
    dropTableName();
    m_model.load(rec::ReceptionSnapshot{});
    m_doc.clear();
    m_map = chart::SeatMap{};
    imgPage->setSelection({});
    imgPage->selectSide({});
    imgPage->pageChanged();
    lstvMenber->setRowCount(0);
    lstCheck->clear();
    lblPageNote->hide();
    applyZoom();
    updateButtons();
    showSeatingOptions();
}

// The header state never counts as unsaved.
bool TFrmSeatPlan::hasUnsavedChange() const { return !isHeaderState() && !m_model.isSaved(); }

QWidget *TFrmSeatPlan::focusAfterSet() const { return imgPage; }

// ---------------------------------------------------------------- changes

void TFrmSeatPlan::moveGuests(const QList<int> &kjnNos, const SideRef &to, int index)
{
    // The model returns true only when something changed, so a drop that changes nothing triggers
    // no redraw.
    if (m_model.moveGuests(kjnNos, to, index))
        changed();
}

void TFrmSeatPlan::unseatGuests(const QList<int> &kjnNos)
{
    if (m_model.unseat(kjnNos))
        changed();
}

void TFrmSeatPlan::moveTable(int row, int col, int pos)
{
    if (m_model.moveTable(row, col, pos))
        changed();
}

void TFrmSeatPlan::setSeatMax(int seats)
{
    // A refused count puts the model's value back into the box.
    if (m_model.setSeatMax(seats))
        changed();
    else
        showSeatingOptions(); // a value refused shows the one that holds
}

void TFrmSeatPlan::setSidesSwapped(bool swapped)
{
    if (m_model.setSidesSwapped(swapped))
        changed();
}

void TFrmSeatPlan::bbtnUndoClick()
{
    if (m_model.undo())
        changed();
}

void TFrmSeatPlan::bbtnRedoClick()
{
    if (m_model.redo())
        changed();
}

void TFrmSeatPlan::bbtnAutoClick()
{
    if (isHeaderState())
        return;
    // Item 1 seats again everyone not locked; item 0 seats only the guests without a seat.
    const autoseat::Scope scope =
        cmbAutoScope->currentIndex() == 1 ? autoseat::Scope::AllNotLocked : autoseat::Scope::Unseated;
    HourGlass cursor;
    // The seating is worked out on the model's snapshot, and the seats it finds are then applied
    // to the model in one call.
    const autoseat::Outcome out = autoseat::seat(m_model.snapshot(), scope);
    if (m_model.applySeats(out.seats))
        changed();
    // The hourglass goes before the message box, so the message is not shown under a busy cursor.
    cursor.restore();
    if (!out.notSeated.isEmpty())
        prompter().information(
            QStringLiteral("席が足りないため、%1名の出席者を割り付けできませんでした。").arg(out.notSeated.size()));
}

// Enter in the guest list puts the selected guests at the end of the side chosen on the page.
void TFrmSeatPlan::seatSelectedAtSide()
{
    const QList<int> guests = lstvMenber->selectedGuests();
    if (guests.isEmpty())
        return;
    const SideRef to = imgPage->selectedSide();
    if (!m_model.hasSide(to)) {
        prompter().warning(QStringLiteral("配置先のテーブルの側を選んでください。"));
        return;
    }
    // The index is the side's current size, so the guests are appended: a side holding 5 guests
    // gets the new ones from index 5 on.
    moveGuests(guests, to, int(m_model.side(to).size()));
}

void TFrmSeatPlan::changed()
{
    // Refreshes the page first, then the guest list, the findings, the buttons and the option
    // controls, all from the model.
    redraw();
    fillGuestList();
    fillCheck();
    updateButtons();
    showSeatingOptions();
}

void TFrmSeatPlan::redraw()
{
    // The chart is drawn on the printer loaded in loadInput, and m_map receives the table
    // rectangles that editTableName uses.
    const ChartResult r = DrawChart(m_model.snapshot(), ChartExtras{}, m_doc, plSetPrinter, &m_map);
    // A run that refused to start drew nothing: no page of an earlier run stays.
    if (r.status == ChartStatus::Stopped)
        m_doc.clear();
    lblPageNote->setText(r.ok() ? QString() : r.message);
    lblPageNote->setVisible(!r.ok());
    imgPage->pageChanged();
}

void TFrmSeatPlan::fillGuestList()
{
    // Index 0 is "すべて", so -1 here means every side; kankei works the same way.
    const int side = cmbSide->currentIndex() - 1; // -1: every side
    const int kankei = cmbKankei->currentIndex() - 1;
    const QList<int> before = lstvMenber->selectedGuests();
    // The refill sends no selection signals. The old selection is restored row by row from the
    // guest numbers in before.
    const QSignalBlocker block(lstvMenber);
    lstvMenber->setUpdatesEnabled(false);
    lstvMenber->clearSelection();
    lstvMenber->setRowCount(0);
    const QStringList &sides = attr::words(attr::Field::Side);
    const QStringList &kankeis = attr::words(attr::Field::Kankei);
    for (int k : m_model.unseated()) {
        const rec::GuestAttributes a = m_model.snapshot().attributesOf(k);
        if ((side >= 0 && a.side != side) || (kankei >= 0 && a.kankei != kankei))
            continue;
        const int row = lstvMenber->rowCount();
        lstvMenber->insertRow(row);
        auto *name = new QTableWidgetItem(m_model.guest(k)->name);
        name->setData(Qt::UserRole, k);
        lstvMenber->setItem(row, TGuestList::ColName, name);
        // QStringList::value gives an empty string for an index outside the word list.
        lstvMenber->setItem(row, TGuestList::ColSide, new QTableWidgetItem(sides.value(a.side)));
        lstvMenber->setItem(row, TGuestList::ColKankei, new QTableWidgetItem(kankeis.value(a.kankei)));
        // A party of 0 or less is shown blank.
        lstvMenber->setItem(row, TGuestList::ColParty,
                            new QTableWidgetItem(a.party > 0 ? QString::number(a.party) : QString()));
        if (before.contains(k))
            lstvMenber->selectRow(row);
    }
    lstvMenber->setUpdatesEnabled(true);
}

void TFrmSeatPlan::fillCheck()
{
    const QSignalBlocker block(lstCheck);
    lstCheck->clear();
    // With no reception loaded there is nothing to check.
    if (m_model.snapshot().reception.kanriNo == 0)
        return;
    const QList<autoseat::Finding> findings = autoseat::check(m_model.snapshot());
    for (const autoseat::Finding &f : findings) {
        auto *it = new QListWidgetItem(f.text, lstCheck);
        it->setToolTip(f.text);
        QVariantList guests;
        for (int k : f.guests)
            guests << k;
        // The guests a finding concerns, kept for lstCheckClick.
        it->setData(Qt::UserRole, guests);
    }
    if (findings.isEmpty()) {
        auto *it = new QListWidgetItem(QStringLiteral("指摘はありません。"), lstCheck);
        // This placeholder cannot be selected and carries no guests.
        it->setFlags(Qt::NoItemFlags);
    }
}

void TFrmSeatPlan::lstCheckClick(int row)
{
    const QListWidgetItem *it = lstCheck->item(row);
    if (!it)
        return;
    QList<int> guests;
    for (const QVariant &v : it->data(Qt::UserRole).toList())
        guests << v.toInt();
    // The finding's guests are selected on the page, and also those of them that show as rows in
    // the unseated list. Guests that are seated or filtered out have no row there.
    imgPage->setSelection(guests);
    lstvMenber->clearSelection();
    for (int r = 0; r < lstvMenber->rowCount(); ++r)
        if (guests.contains(lstvMenber->guestAt(r)))
            lstvMenber->selectionModel()->select(lstvMenber->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TFrmSeatPlan::updateButtons()
{
    // In the header state every seating control is disabled; undo and redo also follow the model's
    // history.
    const bool input = !isHeaderState();
    bbtnUndo->setEnabled(input && m_model.canUndo());
    bbtnRedo->setEnabled(input && m_model.canRedo());
    bbtnAuto->setEnabled(input);
    spnSeatMax->setEnabled(input);
    cbMuko->setEnabled(input);
}

void TFrmSeatPlan::showSeatingOptions()
{
    const rec::Reception &r = m_model.snapshot().reception;
    // The blockers keep putting back the stored values from calling setSeatMax or setSidesSwapped
    // and so recording a change.
    const QSignalBlocker blockSeats(spnSeatMax);
    const QSignalBlocker blockMuko(cbMuko);
    spnSeatMax->setValue(r.seatMax);
    cbMuko->setChecked(r.muko == 1);
}

// ---------------------------------------------------------------- zoom

int TFrmSeatPlan::fitScalePercent() const
{
    // At 96 dpi this is about 0.378 pixels per page unit. The fit scale divided by it gives the
    // percent, so a fit scale of 0.189 gives 50 %.
    const double unit = logicalDpiX() / 254.0; // pixels per page unit at 100 %
    return int(std::lround(100 * imgPage->scaleToFit(scbPage->viewport()->size()) / unit));
}

void TFrmSeatPlan::setZoomPercent(int percent)
{
    // A negative percent becomes 0, which is fit mode.
    m_zoomPercent = std::max(0, percent);
    // A percent not in ZoomPercents, such as 79 from Ctrl+wheel, gives -1, and the combo then
    // shows no item.
    const int item = int(ZoomPercents.indexOf(m_zoomPercent));
    const QSignalBlocker block(cmbZoom);
    cmbZoom->setCurrentIndex(item);
    applyZoom();
}

void TFrmSeatPlan::applyZoom()
{
    const double unit = logicalDpiX() / 254.0;
    const double scale =
        m_zoomPercent > 0 ? unit * m_zoomPercent / 100.0 : imgPage->scaleToFit(scbPage->viewport()->size());
    imgPage->setScale(scale);
    // The scroll area does not resize its widget, so the page takes its new size here.
    imgPage->resize(imgPage->sizeHint());
    // The label shows the actual percent worked back from the scale, so fit mode shows its real
    // value too. It stays empty in the header state.
    lblZoom->setText(isHeaderState() ? QString()
                                     : QStringLiteral("%1%").arg(std::lround(100 * imgPage->scale() / unit)));
    // The name box was placed for the old scale, so it is dropped.
    dropTableName();
}

void TFrmSeatPlan::resizeEvent(QResizeEvent *e)
{
    TFrmEditBase::resizeEvent(e);
    // Only fit mode follows the window size; a set percent keeps the page as it is.
    if (m_zoomPercent == 0)
        applyZoom();
}

// ---------------------------------------------------------------- table names

void TFrmSeatPlan::editTableName(int row, int col)
{
    // Tables outside the layout, or not drawn on the page, cannot be named.
    if (!m_model.layout().contains(row, col) || !m_map.table(row, col).drawn)
        return;
    m_nameRow = row;
    m_nameCol = col;
    const QRect table = imgPage->toWidget(m_map.table(row, col).rect);
    edtTblNm->setText(m_model.tableName(row, col));
    edtTblNm->setModified(false);
    // The box is at least 90 px wide and is centred on the table.
    const int w = std::max(90, table.width());
    edtTblNm->setGeometry(table.center().x() - w / 2, table.center().y() - edtTblNm->sizeHint().height() / 2, w,
                          edtTblNm->sizeHint().height());
    edtTblNm->show();
    edtTblNm->raise();
    edtTblNm->selectAll();
    edtTblNm->setFocus();
}

void TFrmSeatPlan::takeTableName()
{
    // dropTableName leaves 0 behind, so a second editingFinished, for example when the box loses
    // focus as it is hidden, does nothing.
    if (m_nameRow == 0)
        return;
    const int row = m_nameRow;
    const int col = m_nameCol;
    const QString name = edtTblNm->text();
    // The target is cleared and the box hidden before the rename, so the redraw that follows never
    // finds a box open on a stale table.
    dropTableName();
    if (m_model.renameTable(row, col, name))
        changed();
}

void TFrmSeatPlan::dropTableName()
{
    // The target is cleared before hiding, because hiding a focused box can trigger takeTableName
    // again.
    m_nameRow = m_nameCol = 0;
    if (!edtTblNm->isVisible())
        return;
    const bool hadFocus = edtTblNm->hasFocus();
    edtTblNm->hide();
    // The focus moves to the page rather than falling to whatever widget comes next.
    if (hadFocus)
        imgPage->setFocus();
}

void TFrmSeatPlan::enterPressed(QWidget *focus)
{
    if (focus == edtTblNm) {
        takeTableName();
        return;
    }
    if (focus == lstvMenber) {
        seatSelectedAtSide();
        return;
    }
    if (focus == spnSeatMax || focus == cbMuko) {
        // Leaving the box on Enter commits the value, through the signals connected in
        // connectSignals.
        imgPage->setFocus(); // the value is taken as the box loses the focus
        return;
    }
    TFrmEditBase::enterPressed(focus);
}

bool TFrmSeatPlan::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in the name box drops the name, not the form.
    if (watched == edtTblNm && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        dropTableName();
        // Returning true consumes the key, so the form never sees this Esc.
        return true;
    }
    return TFrmEditBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------- update

void TFrmSeatPlan::bbtnExecuteClick()
{
    // A name still being typed is taken first, so it is part of what gets saved.
    takeTableName();
    if (!prompter().question(QStringLiteral("更新します。\r\nよろしいですか？")))
        return;
    HourGlass cursor;
    try {
        // The whole plan is written from the model's store form for the current reception.
        rec::saveSeatPlan(kanriNo(), m_model.toStore());
    } catch (const DbError &e) {
        // One transaction: nothing of it stays; the working state does.
        cursor.restore();
        prompter().error(dbfail::withCause(QStringLiteral("座席配置書込みエラー"), e));
        return;
    }
    cursor.restore();
    // Marked saved only after a successful write, so after a failure hasUnsavedChange still
    // reports the edits.
    m_model.markSaved();
    prompter().information(QStringLiteral("正常に更新されました。"));
}
