/*
 * Shows one reception's staff counts by table and its carfare lines in two read-only grids, then
 * prints them or saves the table counts as CSV. checkOnSet loads the reception's snapshot and
 * refuses a reception whose snapshot is missing or has no attendees. loadInput counts that
 * snapshot once and fills both grids. Printing and the CSV save each work from the kept snapshot
 * and do nothing without it. resetInputs(true) drops the snapshot and empties both grids.
 */
#include "forms/FrmStaffListU.h"

#include "chart/AttendeeList.h"
#include "chart/StaffList.h"
#include "forms/CsvSave.h"
#include "forms/FormParts.h"
#include "import/CsvExport.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/StaffCounts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Widest a grid column may grow when sized to its contents.
constexpr int MaxColumnWidth = 260; // pixels

EditFormSettings staffListSettings()
{
    EditFormSettings s;
    s.holdsLease = false; // reads and prints only
    s.executeCaption = QStringLiteral(" 印 刷 ");
    s.executeHint = QStringLiteral("スタッフ用一覧を印刷します。");
    s.closeButtonName = QStringLiteral("bbtnEnd");
    s.inputAreaName = QStringLiteral("pnlStaff");
    s.resetByTag = false; // nothing to type: the tables are views
    return s;
}

// A read-only grid that selects whole rows and shows no row numbers.
QTableWidget *viewGrid(const QString &name, QWidget *parent)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    return grid;
}

// Numbers right-aligned, texts left, as a spreadsheet shows them.
void fillGrid(QTableWidget *grid, const QStringList &header, const QList<QStringList> &rows)
{
    // clear() drops the old items and header texts before the new counts are set.
    grid->clear();
    grid->setColumnCount(int(header.size()));
    grid->setHorizontalHeaderLabels(header);
    grid->setRowCount(int(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            auto *item = new QTableWidgetItem(rows[r][c]);
            bool number = false;
            (void)rows[r][c].toInt(&number);
            item->setTextAlignment(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
            item->setToolTip(rows[r][c]); // a long allergy text is cut in its cell
            grid->setItem(int(r), int(c), item);
        }
    }
    // The counts stay in view beside a long text.
    grid->resizeColumnsToContents();
    // Caps each fitted column, so a column that wants 400 pixels gets 260.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, std::min(grid->columnWidth(c), MaxColumnWidth));
}

} // namespace

TFrmStaffList::TFrmStaffList(QWidget *parent) : TFrmEditBase(staffListSettings(), parent)
{
    setObjectName(QStringLiteral("FrmStaffList"));
    setWindowTitle(staff::msg::title());
    setStatusTitle(staff::msg::title());
    setHint(bbtnClose, QStringLiteral("終了します。"));
    buildInputs();
    setMinimumSize(800, 560);
    resize(1100, 680);

    // The preview is tied to this form's printer setup, whose device values drawing uses.
    plPrev1.setPrinter(&plSetPrinter1);
    plPrev1.setTitle(staff::msg::title());
}

void TFrmStaffList::buildInputs()
{
    QWidget *area = inputArea();
    grdStaff = viewGrid(QStringLiteral("grdStaff"), area);
    grdCarfare = viewGrid(QStringLiteral("grdCarfare"), area);
    auto *column = new QVBoxLayout(area);
    column->addWidget(new QLabel(QStringLiteral("テーブル別"), area));
    column->addWidget(grdStaff, 3);
    column->addWidget(new QLabel(QStringLiteral("お車代"), area));
    column->addWidget(grdCarfare, 2);

    bbtnCsv = parts::button(QStringLiteral("bbtnCsv"), QStringLiteral("CSV保存"), centralArea(),
                            QStringLiteral("テーブル別の表をCSVファイルに保存します。"));
    addBottomButton(bbtnCsv);
    bbtnCsv->setVisible(false); // shown with the reception set
    connect(bbtnCsv, &QPushButton::clicked, this, [this] { bbtnCsvClick(); });
}

bool TFrmStaffList::checkOnSet(int n)
{
    if (!TFrmEditBase::checkOnSet(n))
        return false;
    try {
        // A database error is reported with its cause and the reception is not set.
        m_snapshot = rec::loadSnapshot(n);
    } catch (const DbError &e) {
        prompter().error(dbfail::withCause(QStringLiteral("データ読込みエラー"), e));
        return false;
    }
    if (!m_snapshot || m_snapshot->attendees.isEmpty()) {
        // Dropping the snapshot keeps print and CSV from running on a refused reception.
        m_snapshot.reset();
        refuse(attendeelist::msg::noAttendees());
        return false;
    }
    return true;
}

void TFrmStaffList::loadInput(int)
{
    // Both grids come from this one report, so the carfare lines match the table counts.
    const staff::Report r = staff::count(*m_snapshot);
    fillCounts(r);
    fillCarfare(r);
}

void TFrmStaffList::fillCounts(const staff::Report &r) { fillGrid(grdStaff, staff::header(r), staff::rows(r)); }

void TFrmStaffList::fillCarfare(const staff::Report &r)
{
    QList<QStringList> rows;
    int total = 0;
    for (const staff::CarfareLine &l : r.carfare) {
        rows << QStringList{l.name, l.table, QString::number(l.amount)};
        total += l.amount;
    }
    // The last row holds the total label, the number of carfare lines and their sum: lines of
    // 10000, 5000 and 5000 give "3名" and 20000.
    rows << QStringList{staff::msg::total(), QStringLiteral("%1名").arg(r.carfare.size()), QString::number(total)};
    fillGrid(grdCarfare, {QStringLiteral("氏名"), QStringLiteral("テーブル"), QStringLiteral("金額（円）")}, rows);
}

void TFrmStaffList::resetInputs(bool header)
{
    TFrmEditBase::resetInputs(header);
    // The CSV button shows only while a reception is set, when header is false.
    bbtnCsv->setVisible(!header);
    // With header false the snapshot and the grids are kept.
    if (!header)
        return;
    m_snapshot.reset();
    for (QTableWidget *grid : {grdStaff, grdCarfare}) {
        grid->clear();
        grid->setRowCount(0);
        grid->setColumnCount(0);
    }
}

QWidget *TFrmStaffList::focusAfterSet() const { return bbtnExecute; }

void TFrmStaffList::bbtnExecuteClick()
{
    if (!m_snapshot)
        return;
    // The preview opens whenever pages were drawn, even when the result is not ok; an interruption
    // is then reported as an error, any other failure as a warning.
    const attendeelist::Result r = stafflist::draw(*m_snapshot, plPrev1, plSetPrinter1.deviceValues());
    if (r.hasPages())
        prompter().showPreviewAs(plPrev1, &plSetPrinter1, staff::msg::title(),
                                 stafflist::pdfName(m_snapshot->reception.kanriNm));
    if (r.status == attendeelist::Status::Interrupted)
        prompter().error(r.message);
    else if (!r.ok())
        prompter().warning(r.message);
}

QString TFrmStaffList::bbtnCsvClick()
{
    if (!m_snapshot)
        return QString();
    // The proposed file name is built from the reception's name and the list title, and the CSV is
    // counted afresh from the snapshot.
    return csvsave::saveAs(QStringLiteral("CSV保存"),
                           csvsave::proposedName(m_snapshot->reception.kanriNm, staff::msg::title()),
                           csv::exportStaffList(staff::count(*m_snapshot)), staff::msg::title());
}
