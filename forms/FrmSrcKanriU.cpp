/*
 * Lists every reception from rec::listReceptions in a two-column read-only grid and hands back the
 * number of the one picked, through accept(). Each show sizes the columns, reloads the rows and
 * selects the first one. A double-click, Enter on the grid and " 選 択 " all end in
 * bbtnExecuteClick, which reads the number kept in the first column's UserRole. The event filter
 * on the grid refits the columns whenever the grid is resized, and run() hands the dialog to
 * execHook instead of exec() when the hook is set.
 */
#include "forms/FrmSrcKanriU.h"

#include "forms/FormParts.h"
#include "store/Records.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// Empty until something assigns it, so run() falls back to exec().
std::function<int(TFrmSrcKanri &)> TFrmSrcKanri::execHook;

TFrmSrcKanri::TFrmSrcKanri(QWidget *parent) : TFrmOBase(parent)
{
    setObjectName(QStringLiteral("FrmSrcKanri"));
    setWindowTitle(QStringLiteral("管理番号選択"));
    setStatusTitle(QStringLiteral("管理番号選択"));
    setMinimumSize(300, 200);
    resize(420, 360);
    buildGrid();
    buildButtons();
}

void TFrmSrcKanri::buildGrid()
{
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("管理番号"), QStringLiteral("管理名称")});

    DBGKanri = new QTableView(centralArea());
    DBGKanri->setObjectName(QStringLiteral("DBGKanri"));
    DBGKanri->setModel(m_model);
    DBGKanri->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGKanri->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGKanri->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGKanri->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows are the font height plus 6 pixels tall.
    DBGKanri->verticalHeader()->setDefaultSectionSize(DBGKanri->fontMetrics().height() + 6);
    setHint(DBGKanri, QStringLiteral("現在登録されている一覧です。"));
    // The filter sees the grid's resize events, so sizeColumns follows every change of width.
    DBGKanri->installEventFilter(this);
    connect(DBGKanri, &QTableView::doubleClicked, this, [this] { bbtnExecuteClick(); });
}

// " 選 択 " and "ｷｬﾝｾﾙ" under the grid.
void TFrmSrcKanri::buildButtons()
{
    bbtnExecute = parts::button(QStringLiteral("bbtnExecute"), QStringLiteral(" 選 択 "), centralArea(),
                                QStringLiteral("選択します。"));
    connect(bbtnExecute, &QPushButton::clicked, this, [this] { bbtnExecuteClick(); });

    bbtnEnd = parts::button(QStringLiteral("bbtnEnd"), QStringLiteral("ｷｬﾝｾﾙ"), centralArea(),
                            QStringLiteral("終了します。"));
    connect(bbtnEnd, &QPushButton::clicked, this, [this] { reject(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbtnExecute);
    buttons->addWidget(bbtnEnd);
    auto *layout = new QVBoxLayout;
    layout->addWidget(DBGKanri, 1);
    layout->addLayout(buttons);
    setCentralLayout(layout);
}

std::pair<int, int> TFrmSrcKanri::columnWidths(int gridWidth)
{
    // Takes 34 pixels off the width and splits the rest 20 to 80, truncating: a grid 434 wide
    // leaves 400, giving columns of 80 and 320.
    const int w = gridWidth - 34;
    return {int(w * 0.2), int(w * 0.8)};
}

void TFrmSrcKanri::sizeColumns()
{
    const auto [c1, c2] = columnWidths(DBGKanri->width());
    // On a grid narrower than 34 pixels the widths come out zero or below and the columns keep
    // their old widths.
    if (c1 > 0)
        DBGKanri->setColumnWidth(0, c1);
    if (c2 > 0)
        DBGKanri->setColumnWidth(1, c2);
}

bool TFrmSrcKanri::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGKanri && event->type() == QEvent::Resize)
        sizeColumns();
    return TFrmOBase::eventFilter(watched, event);
}

void TFrmSrcKanri::loadRows()
{
    // Clears the rows from an earlier show so they are not listed twice.
    m_model->removeRows(0, m_model->rowCount());
    // Stays disabled when the query fails: nothing can be chosen.
    bbtnExecute->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back when the function leaves, also when listReceptions
    // throws.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    for (const rec::ReceptionListRow &r : rec::listReceptions()) {
        auto *no = new QStandardItem(QString::number(r.kanriNo));
        // The number is kept as an int in UserRole, so choosing never parses the shown text.
        no->setData(r.kanriNo, Qt::UserRole);
        no->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *nm = new QStandardItem(r.kanriNm);
        m_model->appendRow({no, nm});
    }
    bbtnExecute->setEnabled(m_model->rowCount() > 0);
    // With the first row selected, Enter or " 選 択 " takes a row at once.
    if (m_model->rowCount() > 0)
        DBGKanri->selectRow(0);
}

int TFrmSrcKanri::rowCount() const { return m_model->rowCount(); }

void TFrmSrcKanri::bbtnExecuteClick()
{
    // Guards item(row, 0), which would have no item on an empty model.
    if (m_model->rowCount() == 0)
        return;
    int row = DBGKanri->currentIndex().row();
    // With no current index the row is -1; the first row is taken then.
    if (row < 0)
        row = 0;
    SelectedNo = m_model->item(row, 0)->data(Qt::UserRole).toInt();
    accept();
}

void TFrmSrcKanri::enterPressed(QWidget *focus)
{
    if (focus == DBGKanri) {
        bbtnExecuteClick();
        return;
    }
    TFrmOBase::enterPressed(focus);
}

void TFrmSrcKanri::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // The columns get their widths before the rows come in, from the width the grid has when
    // shown.
    sizeColumns();
    loadRows();
    // The arrow keys pick a row at once, Enter takes it.
    DBGKanri->setFocus();
}

int TFrmSrcKanri::run()
{
    if (execHook)
        return execHook(*this);
    return exec();
}
