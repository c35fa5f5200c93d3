/*
 * Attendee entry for one reception, kept as an in-memory list and written back whole. The menber
 * helpers convert in both directions between stored records and the nine string cells of a list
 * row. loadInput fills the tree through cellsFromStored, and the register, update, delete and
 * arrow buttons change only the tree. bbtnExecuteClick asks first, then writeList turns each row
 * into a record numbered by its position and hands the whole set to rec::replaceAttendees.
 * Selecting a row copies it into the fields through lstvMenberSelectItem. inputState reports the
 * rows plus any pending field text to TFrmEditBase.
 */
#include "forms/FrmSetMenberU.h"

#include "base/TextRules.h"
#include "forms/FormParts.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/Records.h"
#include "widgets/ByteLimit.h"
#include "widgets/TNumberEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace menber {

namespace {
// The one-blank text that fills empty cells of a new row and the side cell of an unseated
// attendee; recordFromCells also stores empty titles and honorifics as this.
const QString Blank = QStringLiteral(" ");
const QString RightSide = QStringLiteral("右側");
const QString LeftSide = QStringLiteral("左側");

// A stored text for the blank rule: never a null string, so it is written
// as text and not as NULL.
QString stored(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// Trims the text and turns an empty result into the one-blank text, so a blank title or honorific
// is stored as Blank and never as an empty string.
QString blankAsSpace(const QString &s)
{
    const QString t = text::trim(s);
    return t.isEmpty() ? Blank : t;
}

// Tier and column cells stay empty for 0: numberCell(0) gives an empty text and numberCell(3)
// gives "3".
QString numberCell(int v)
{
    const QString t = QString::number(v);
    return text::trim(t) == QLatin1String("0") ? QString() : t;
}
} // namespace

// Side depends on the tier first: tblRow 0 gives Blank whatever tblRl holds; tblRow 2 with tblRl 1
// gives RightSide, and with tblRl 0 gives LeftSide. SortNo is always filled, even when it is 0.
Cells cellsFromStored(const rec::AttendeeWithTable &a)
{
    Cells c;
    c[Name] = a.name;
    c[Keisho] = text::trimRight(a.keisho);
    c[Kata1] = text::trimRight(a.kata1);
    c[Kata2] = text::trimRight(a.kata2);
    c[TableNm] = text::trimRight(a.tblNm);
    c[Row] = numberCell(a.tblRow);
    c[Col] = numberCell(a.tblCol);
    // The side is only meaningful for a seated row, so an unseated row shows Blank even when tblRl
    // is set.
    c[Side] = a.tblRow == 0 ? Blank : (a.tblRl == 0 ? LeftSide : RightSide);
    c[SortNo] = QString::number(a.sortNo);
    return c;
}

Cells newCells(const QString &name, const QString &keisho, const QString &kata1, const QString &kata2)
{
    Cells c;
    // Every cell starts as Blank, so the seat and SortNo cells of a typed row read as unseated and
    // later parse to 0 in recordFromCells.
    c.fill(Blank);
    c[Name] = name;
    c[Keisho] = keisho;
    c[Kata1] = kata1;
    c[Kata2] = kata2;
    return c;
}

QString deleteQuestion(qsizetype count, const QString &name)
{
    // One attendee: always 様 in the question, whatever his honorific.
    if (count == 1)
        return name + QStringLiteral(" 様を削除します。\r\nよろしいですか？");
    // For two or more rows the count is shown and no name is used.
    return QStringLiteral("選択した %1 名を削除しますか？").arg(count);
}

// Any text that is not a base-10 integer reads as 0: "12" gives 12, and " " or an empty cell gives
// 0. This is how Blank seat cells become tier 0 and column 0.
int cellNumber(const QString &cell)
{
    bool ok = false;
    const int v = cell.toInt(&ok, 10);
    return ok ? v : 0;
}

// The position becomes kjnNo, so the stored numbering is the list order: the third row gets kjnNo
// 3.
rec::Attendee recordFromCells(const Cells &c, int position)
{
    rec::Attendee r;
    r.kjnNo = position;
    r.tblRow = cellNumber(c[Row]);
    r.tblCol = cellNumber(c[Col]);
    r.sortNo = cellNumber(c[SortNo]);
    // Only the exact RightSide text gives 1; LeftSide and Blank both give 0.
    r.tblRl = c[Side] == RightSide ? 1 : 0;
    // stored() makes sure an empty name goes out as an empty text and not a null string.
    r.name = stored(text::trim(c[Name]));
    r.keisho = blankAsSpace(c[Keisho]);
    r.kata1 = blankAsSpace(c[Kata1]);
    r.kata2 = blankAsSpace(c[Kata2]);
    return r;
}

// Rejects an index outside the list first, then a target outside it: moveTarget(5, 2, +1) gives 3,
// moveTarget(5, 4, +1) gives -1, moveTarget(5, 0, -1) gives -1, and an index of -1 (nothing
// selected) gives -1.
int moveTarget(int count, int index, int delta)
{
    if (index < 0 || index >= count)
        return -1;
    const int to = index + delta;
    return to >= 0 && to < count ? to : -1;
}

std::array<int, CellCount> columnWidths(int w)
{
    // The shares add up to 0.99 and the hidden SortNo column gets 0. For w = 1000 the widths are
    // 200, 100, 200, 200, 100, 50, 50, 90 and 0, which leaves 10 pixels spare.
    static constexpr double share[CellCount] = {0.2, 0.1, 0.2, 0.2, 0.1, 0.05, 0.05, 0.09, 0.0};
    std::array<int, CellCount> widths{};
    for (int i = 0; i < CellCount; ++i)
        widths[size_t(i)] = qRound(w * share[i]);
    return widths;
}

} // namespace menber

using namespace menber;

namespace {
// A caption whose buddy is the given control, so the label's mnemonic moves the focus to that
// control.
QLabel *buddyLabel(const QString &caption, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    return l;
}

// Display labels paint their window colour; the edits their base colour.
void colorDisplay(QLabel *l, const QColor &c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    l->setPalette(p);
}

// Rows of a drop-down list tall enough for the glyphs they show: the
// Japanese ones come from a fallback face that is taller than the widget's
// own font, and a row sized from that font alone lets them overlap.
class RoomyRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics fm(option.font);
        // Measures both the font's line height and the bounding box of this item's own text, and
        // takes the taller of the two.
        const int glyphs = std::max(fm.height(), fm.boundingRect(index.data().toString()).height());
        // The row gets one and a half times that height when this is more than the default: for 16
        // pixels of glyphs the row is 24 pixels high.
        s.setHeight(std::max(s.height(), glyphs + glyphs / 2));
        return s;
    }
};

EditFormSettings menberSettings()
{
    EditFormSettings s;
    s.executeHint = QStringLiteral("出席者情報を更新します。");
    // resetInputs below empties the fields and the list.
    s.resetByTag = false; // a fixed list of controls is emptied instead
    return s;
}
} // namespace

TFrmSetMenber::TFrmSetMenber(QWidget *parent) : TFrmEditBase(menberSettings(), parent)
{
    setObjectName(QStringLiteral("FrmSetMenber"));
    setWindowTitle(QStringLiteral("出席者入力"));
    setStatusTitle(QStringLiteral("出席者入力"));
    setHint(bbtnClose, QStringLiteral("終了します。"));
    setMinimumSize(760, 540);
    resize(760, 540);

    QWidget *area = inputArea();
    createFields(area);
    createButtons(area);
    createList(area);
    layOut(area);
    connectHandlers();
    // Sets the first column widths from the viewport as it is now; later resizes arrive through
    // eventFilter.
    lstvMenberResize();
}

// The three text boxes, the honorific box and the seat shown for a row.
void TFrmSetMenber::createFields(QWidget *area)
{
    edtKata1 = parts::edit(QStringLiteral("edtKata1"), QStringLiteral("肩書き１"), 30, area);
    edtKata2 = parts::edit(QStringLiteral("edtKata2"), QStringLiteral("肩書き２"), 30, area);
    edtName = parts::edit(QStringLiteral("edtName"), QStringLiteral("名前"), 30, area);
    cmbKeisho = new QComboBox(area);
    cmbKeisho->setObjectName(QStringLiteral("cmbKeisho"));
    cmbKeisho->setEditable(true);
    cmbKeisho->setInsertPolicy(QComboBox::NoInsert);
    cmbKeisho->addItems(
        {QStringLiteral("様"), QStringLiteral("くん"), QStringLiteral("ちゃん"), QStringLiteral("先生")});
    // Starts with no item chosen and an empty edit text, so a new attendee has no honorific until
    // one is chosen or typed.
    cmbKeisho->setCurrentIndex(-1);
    cmbKeisho->clearEditText();
    // The honorific text is limited to 6 through ByteLimit.
    ByteLimit::apply(cmbKeisho, 6);
    cmbKeisho->setMinimumWidth(90);
    // A plain list with rows tall enough for the Japanese glyphs.
    cmbKeisho->setView(new QListView(cmbKeisho));
    cmbKeisho->setItemDelegate(new RoomyRows(cmbKeisho));

    lblTableNm = parts::display(QStringLiteral("lblTableNm"), area);
    lblRow = parts::display(QStringLiteral("lblRow"), area);
    lblCol = parts::display(QStringLiteral("lblCol"), area);
    lblLR = parts::display(QStringLiteral("lblLR"), area);
    lblNin = parts::display(QStringLiteral("lblNin"), area);
    lblNin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TFrmSetMenber::createButtons(QWidget *area)
{
    bbtnIns = parts::button(QStringLiteral("bbtnIns"), QStringLiteral(" 登 録 "), area,
                            QStringLiteral("出席者を登録します。"));
    bbtnUpd = parts::button(QStringLiteral("bbtnUpd"), QStringLiteral(" 修 正 "), area,
                            QStringLiteral("選択されている出席者を修正します。"));
    bbtnDel = parts::button(QStringLiteral("bbtnDel"), QStringLiteral(" 削 除  "), area,
                            QStringLiteral("選択されている出席者を削除します。"));
    bbtnUp = parts::button(QStringLiteral("bbtnUp"), QString(), area, QStringLiteral("順番上移動"));
    bbtnUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    bbtnDown = parts::button(QStringLiteral("bbtnDown"), QString(), area, QStringLiteral("順番下移動"));
    bbtnDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
}

void TFrmSetMenber::createList(QWidget *area)
{
    lstvMenber = new QTreeWidget(area);
    lstvMenber->setObjectName(QStringLiteral("lstvMenber"));
    lstvMenber->setColumnCount(CellCount);
    lstvMenber->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("敬称"), QStringLiteral("肩書き１"),
                                 QStringLiteral("肩書き２"), QStringLiteral("ﾃｰﾌﾞﾙ"), QStringLiteral("段"),
                                 QStringLiteral("列"), QStringLiteral("位置"), QString()});
    lstvMenber->setRootIsDecorated(false);
    lstvMenber->setItemsExpandable(false);
    lstvMenber->setUniformRowHeights(true);
    lstvMenber->setSortingEnabled(false);
    // Several rows (Shift, Ctrl) can be deleted together.
    lstvMenber->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstvMenber->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstvMenber->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstvMenber->header()->setStretchLastSection(false);
    lstvMenber->header()->setSectionsClickable(false);
    lstvMenber->header()->setMinimumSectionSize(0);
    // SortNo is carried in every row so that writeList can store it again, but it is never shown.
    lstvMenber->setColumnHidden(SortNo, true);
    setHint(lstvMenber, QStringLiteral("出席者一覧|出席者の一覧です。"));
    Delete1 = new QAction(QStringLiteral("削除"), lstvMenber);
    Delete1->setObjectName(QStringLiteral("Delete1"));
    Delete1->setShortcut(QKeySequence::Delete);
    // With WidgetShortcut the Delete key acts only while the list has the focus, so Delete in a
    // text box still edits the text.
    Delete1->setShortcutContext(Qt::WidgetShortcut);
    lstvMenber->addAction(Delete1);
    lstvMenber->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The shares are of the room inside the frame and beside the vertical
    // scroll bar, which is what the viewport is; it changes size when the
    // bar comes or goes.
    lstvMenber->viewport()->installEventFilter(this);
}

// Fields left, seat right, the row buttons below them and the list under all.
void TFrmSetMenber::layOut(QWidget *area)
{
    auto *top = new QHBoxLayout;
    top->addLayout(fieldsLayout(area), 3);
    top->addLayout(seatLayout(area), 2);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbtnIns);
    buttons->addWidget(bbtnUpd);
    buttons->addWidget(bbtnDel);
    buttons->addStretch(1);
    buttons->addWidget(bbtnUp);
    buttons->addWidget(bbtnDown);

    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(lstvMenber, 1);

    // The tab order runs through the titles, the name and the honorific, then to the register
    // button.
    setTabOrder(edtKata1, edtKata2);
    setTabOrder(edtKata2, edtName);
    setTabOrder(edtName, cmbKeisho);
    setTabOrder(cmbKeisho, bbtnIns);
}

QLayout *TFrmSetMenber::fieldsLayout(QWidget *area)
{
    auto *fields = new QGridLayout;
    fields->addWidget(buddyLabel(QStringLiteral("肩書き１"), edtKata1, area), 0, 0);
    fields->addWidget(edtKata1, 0, 1, 1, 2);
    fields->addWidget(buddyLabel(QStringLiteral("肩書き２"), edtKata2, area), 1, 0);
    fields->addWidget(edtKata2, 1, 1, 1, 2);
    fields->addWidget(buddyLabel(QStringLiteral("名　　前"), edtName, area), 2, 0);
    fields->addWidget(edtName, 2, 1);
    fields->addWidget(cmbKeisho, 2, 2);
    fields->setColumnStretch(1, 1);
    return fields;
}

QLayout *TFrmSetMenber::seatLayout(QWidget *area)
{
    auto *seat = new QGridLayout;
    seat->addWidget(buddyLabel(QStringLiteral("テーブル名"), lblTableNm, area), 0, 0);
    seat->addWidget(lblTableNm, 0, 1, 1, 5);
    seat->addWidget(buddyLabel(QStringLiteral("段"), lblRow, area), 1, 0);
    seat->addWidget(lblRow, 1, 1);
    seat->addWidget(buddyLabel(QStringLiteral("列"), lblCol, area), 1, 2);
    seat->addWidget(lblCol, 1, 3);
    seat->addWidget(buddyLabel(QStringLiteral("左右"), lblLR, area), 1, 4);
    seat->addWidget(lblLR, 1, 5);
    seat->addWidget(buddyLabel(QStringLiteral("人数"), lblNin, area), 2, 0);
    seat->addWidget(lblNin, 2, 1, 1, 2);
    return seat;
}

void TFrmSetMenber::connectHandlers()
{
    connect(bbtnIns, &QPushButton::clicked, this, &TFrmSetMenber::bbtnInsClick);
    connect(bbtnUpd, &QPushButton::clicked, this, &TFrmSetMenber::bbtnUpdClick);
    connect(bbtnDel, &QPushButton::clicked, this, &TFrmSetMenber::bbtnDelClick);
    connect(Delete1, &QAction::triggered, this, &TFrmSetMenber::bbtnDelClick);
    connect(bbtnUp, &QPushButton::clicked, this, &TFrmSetMenber::bbtnUpClick);
    connect(bbtnDown, &QPushButton::clicked, this, &TFrmSetMenber::bbtnDownClick);
    connect(lstvMenber, &QTreeWidget::itemSelectionChanged, this, &TFrmSetMenber::lstvMenberSelectItem);
}

TFrmSetMenber::~TFrmSetMenber() = default;

bool TFrmSetMenber::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the list's viewport recompute the column widths; every event still goes on
    // to the base filter.
    if (lstvMenber && watched == lstvMenber->viewport() && event->type() == QEvent::Resize)
        lstvMenberResize();
    return TFrmEditBase::eventFilter(watched, event);
}

void TFrmSetMenber::lstvMenberResize()
{
    // The widths come from the viewport width and not the widget width, so the columns fit beside
    // the vertical scroll bar.
    const auto widths = columnWidths(lstvMenber->viewport()->width());
    for (int i = 0; i < CellCount; ++i)
        lstvMenber->setColumnWidth(i, widths[size_t(i)]);
}

void TFrmSetMenber::resetInputs(bool header)
{
    // Silver while the header (reception number) is being entered, White while the input area is
    // in use.
    const QColor c = header ? Silver : White;
    for (QLineEdit *e : {edtKata1, edtKata2, edtName}) {
        e->clear();
        setInputColor(e, c);
    }
    // The honorific box is only recoloured here; its edit text is kept.
    setInputColor(cmbKeisho, c);
    for (QLabel *l : {lblTableNm, lblRow, lblCol, lblLR, lblNin}) {
        l->clear();
        colorDisplay(l, c);
    }
    setInputColor(lstvMenber, c);
    lstvMenber->clear();
}

void TFrmSetMenber::loadInput(int n)
{
    // The rows come in the order rec::loadAttendeesWithTables returns them, and that order is what
    // writeList numbers on the next update.
    const QList<rec::AttendeeWithTable> stored = rec::loadAttendeesWithTables(n);
    QList<QTreeWidgetItem *> items;
    items.reserve(stored.size());
    for (const rec::AttendeeWithTable &a : stored) {
        const Cells c = cellsFromStored(a);
        // The nine cells become the item's column texts in Cell order.
        items.append(new QTreeWidgetItem(QStringList(c.begin(), c.end())));
    }
    lstvMenber->addTopLevelItems(items);
    // Updates the attendee count label after loading.
    showCount();
}

// The input area is enabled only after loading, so the focus is given here.
QWidget *TFrmSetMenber::focusAfterSet() const { return edtKata1; }

// Reads every column text of every item, including the hidden SortNo, in list order.
QList<Cells> TFrmSetMenber::rows() const
{
    QList<Cells> out;
    const int count = lstvMenber->topLevelItemCount();
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem *item = lstvMenber->topLevelItem(i);
        Cells c;
        for (int j = 0; j < CellCount; ++j)
            c[size_t(j)] = item->text(j);
        out.append(c);
    }
    return out;
}

QStringList TFrmSetMenber::inputState() const
{
    QStringList state;
    for (const Cells &c : rows())
        state << QStringList(c.begin(), c.end()).join(QChar(0x1f));
    // Fields showing the selected row, or empty ones (the honorific stays
    // for the next attendee), hold nothing that could be lost.
    const QStringList fields{edtName->text(), cmbKeisho->currentText(), edtKata1->text(), edtKata2->text()};
    // With exactly one row selected, fields that still match that row hold no pending change; any
    // difference is added to the state.
    if (const QTreeWidgetItem *item = singleSelected()) {
        const QStringList row{item->text(Name), item->text(Keisho), item->text(Kata1), item->text(Kata2)};
        if (fields != row)
            state << fields;
    } else if (!fields[0].isEmpty() || !fields[2].isEmpty() || !fields[3].isEmpty()) {
        state << fields;
    }
    return state;
}

void TFrmSetMenber::addRow(const Cells &c)
{
    lstvMenber->addTopLevelItem(new QTreeWidgetItem(QStringList(c.begin(), c.end())));
}

void TFrmSetMenber::clearFields(bool keisho)
{
    edtKata1->clear();
    edtKata2->clear();
    edtName->clear();
    if (keisho)
        cmbKeisho->clearEditText();
    lblTableNm->clear();
    lblRow->clear();
    lblCol->clear();
    lblLR->clear();
}

void TFrmSetMenber::deselect()
{
    lstvMenber->clearSelection();
    lstvMenber->setCurrentItem(nullptr);
}

void TFrmSetMenber::showCount() { lblNin->setText(QString::number(lstvMenber->topLevelItemCount())); }

bool TFrmSetMenber::nameAccepted()
{
    // A non-blank name is accepted without asking; a blank one needs a Yes from the user.
    if (!text::isBlank(edtName->text()))
        return true;
    return prompter().question(QStringLiteral("名前が未入力です。\r\nこのままでよろしいですか？"));
}

void TFrmSetMenber::bbtnInsClick()
{
    if (!nameAccepted())
        return;
    // The row is appended at the end and is not seated; the honorific is kept so it can be used
    // for the next attendee.
    addRow(newCells(edtName->text(), cmbKeisho->currentText(), edtKata1->text(), edtKata2->text()));
    deselect();
    clearFields(false);
    showCount();
    edtKata1->setFocus();
}

QTreeWidgetItem *TFrmSetMenber::singleSelected() const
{
    const QList<QTreeWidgetItem *> selected = lstvMenber->selectedItems();
    // Null both when nothing is selected and when several rows are selected.
    return selected.size() == 1 ? selected.first() : nullptr;
}

void TFrmSetMenber::bbtnUpdClick()
{
    const qsizetype selected = lstvMenber->selectedItems().size();
    QTreeWidgetItem *item = singleSelected();
    // Separate warnings for several selected rows and for none.
    if (!item) {
        prompter().warning(selected > 1 ? QStringLiteral("修正する方を 1 名だけ選択してください。")
                                        : QStringLiteral("修正する方が選択されていません。"));
        return;
    }
    if (!nameAccepted())
        return;
    // Only the four typed cells change; the seat and SortNo cells of the row are kept.
    item->setText(Name, edtName->text());
    item->setText(Keisho, cmbKeisho->currentText());
    item->setText(Kata1, edtKata1->text());
    item->setText(Kata2, edtKata2->text());
    deselect();
    // The count is not refreshed because an update never adds or removes a row.
    clearFields(false);
    edtKata1->setFocus();
}

void TFrmSetMenber::bbtnDelClick()
{
    const QList<QTreeWidgetItem *> selected = lstvMenber->selectedItems();
    if (selected.isEmpty()) {
        prompter().warning(QStringLiteral("削除する方が選択されていません。"));
        return;
    }
    if (!prompter().question(deleteQuestion(selected.size(), selected.first()->text(Name))))
        return;
    {
        // Signals are blocked so lstvMenberSelectItem does not run while the selected items are
        // being destroyed.
        const QSignalBlocker block(lstvMenber);
        qDeleteAll(selected);
    }
    deselect();
    // After a delete the honorific is cleared as well.
    clearFields(true);
    showCount();
    edtKata1->setFocus();
}

void TFrmSetMenber::moveSelected(int delta)
{
    QTreeWidgetItem *item = singleSelected();
    const int from = item ? lstvMenber->indexOfTopLevelItem(item) : -1;
    // moveTarget returns -1 when nothing or several rows are selected, or at either end, and then
    // nothing moves; the list still gets the focus.
    const int to = moveTarget(lstvMenber->topLevelItemCount(), from, delta);
    lstvMenber->setFocus();
    if (to < 0)
        return;
    // The whole row, seat cells included, travels with its attendee.
    {
        const QSignalBlocker block(lstvMenber);
        // Taking the item out drops its selection, so it is made current and selected again after
        // the insert.
        lstvMenber->takeTopLevelItem(from);
        lstvMenber->insertTopLevelItem(to, item);
    }
    lstvMenber->setCurrentItem(item);
    item->setSelected(true);
    // Copies the moved row into the fields again.
    lstvMenberSelectItem();
}

void TFrmSetMenber::bbtnUpClick() { moveSelected(-1); }

void TFrmSetMenber::bbtnDownClick() { moveSelected(+1); }

void TFrmSetMenber::lstvMenberSelectItem()
{
    if (lstvMenber->selectedItems().size() > 1) {
        // Choosing a second row clears the fields and the honorific.
        clearFields(true); // the fields show one attendee, never several
        return;
    }
    const QTreeWidgetItem *item = singleSelected();
    // A cleared selection, such as after deselect(), keeps the current field texts.
    if (!item)
        return; // a cleared selection leaves the fields as they are
    edtName->setText(item->text(Name));
    cmbKeisho->setEditText(item->text(Keisho));
    edtKata1->setText(item->text(Kata1));
    edtKata2->setText(item->text(Kata2));
    lblTableNm->setText(item->text(TableNm));
    lblRow->setText(item->text(Row));
    lblCol->setText(item->text(Col));
    lblLR->setText(item->text(Side));
}

void TFrmSetMenber::writeList(int n)
{
    const QList<Cells> list = rows();
    QList<rec::Attendee> attendees;
    attendees.reserve(list.size());
    for (int i = 0; i < list.size(); ++i) {
        // i + 1 gives the 1-based position that recordFromCells stores as kjnNo.
        attendees.append(recordFromCells(list[i], i + 1));
    }
    // Clear and rewrite as one unit: a failure part-way keeps the stored list.
    rec::replaceAttendees(n, attendees);
}

void TFrmSetMenber::bbtnExecuteClick()
{
    // Nothing is written unless the user answers Yes.
    if (!prompter().question(QStringLiteral("更新します。\r\nよろしいですか？")))
        return;
    HourGlass cursor;
    try {
        // kanriNo() is the reception number on show; writeList throws DbError when the store
        // refuses.
        writeList(kanriNo());
    } catch (const DbError &e) {
        // The wait cursor is restored before the dialog, and the form closes after the error.
        cursor.restore();
        prompter().error(dbfail::withCause(QStringLiteral("出席者情報書込みエラー"), e));
        close();
        return;
    }
    cursor.restore();
    prompter().information(QStringLiteral("正常に更新されました。"));
    // After a successful write the form goes back to header entry and the focus moves to the
    // number box.
    SetHeaderState(true);
    nedtKanriNo->setFocus();
}
