/*
 * Edits the attributes of every attendee of one reception in a grid and stores them together with
 * any changed honorifics. loadInput fills one row per attendee from the attendee records and their
 * stored attributes. The planner then changes attribute cells through WordDelegate, sets one value
 * on many rows, guesses side and relation from the title lines, or accepts proposed honorifics.
 * Writes made by the code raise m_filling so the itemChanged hook stays quiet, then call
 * refreshDerived once; a cell edited by hand reaches refreshDerived through that hook.
 * bbtnExecuteClick reads every row back through rowAttributes and saves them all in one call.
 */
#include "forms/FrmSetAttrU.h"

#include "forms/FormParts.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "widgets/TNumberEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

EditFormSettings attrSettings()
{
    EditFormSettings s;
    s.executeHint = QStringLiteral("出席者属性を保存します。");
    s.inputAreaName = QStringLiteral("pnlAttr");
    s.resetByTag = false;
    return s;
}

// Maps a grid column to its field by the offset FirstAttrColumn: with it at 4, column 5 gives
// AllFields[1]. Only attribute columns, from FirstAttrColumn up to before HonorColumn, are valid
// arguments.
attr::Field fieldOfColumn(int column) { return attr::AllFields[column - TFrmSetAttr::FirstAttrColumn]; }

// Coded columns are edited with a drop-down of their words.
class WordDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The delegate is set on the whole grid, but only attribute cells are editable because
    // shownItem strips the flag from the others, so fieldOfColumn is only reached with attribute
    // columns. A field without words gets the plain text editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QStringList &w = attr::words(fieldOfColumn(index.column()));
        if (w.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->addItems(w);
        return box;
    }
    // Selects the item matching the cell's text; a text not among the words leaves the box on its
    // first item.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// A guest who is a child, to ask which honorifics children are offered.
rec::GuestAttributes childProbe()
{
    // All other attributes stay at their defaults, so only the age shapes what suggestedHonorifics
    // returns for cmbChildHonor.
    rec::GuestAttributes g;
    g.age = 1;
    return g;
}

// Honorifics as the grid shows them; no honorific reads 「なし」.
QString honorificsText(const QStringList &list)
{
    // Example: {"", "様"} reads 「なし／様」.
    QStringList shown;
    for (const QString &h : list)
        shown << (h.isEmpty() ? QStringLiteral("なし") : h);
    return shown.join(QStringLiteral("／"));
}

QTableWidgetItem *shownItem(const QVariant &value)
{
    // Holds the value itself as DisplayRole data, so column 0 is read back with toInt(). The cell
    // is read-only, which also keeps WordDelegate off the shown columns.
    auto *item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, value);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TFrmSetAttr::TFrmSetAttr(QWidget *parent) : TFrmEditBase(attrSettings(), parent)
{
    setObjectName(QStringLiteral("FrmSetAttr"));
    setWindowTitle(QStringLiteral("出席者属性"));
    setStatusTitle(QStringLiteral("出席者属性"));
    setHint(bbtnClose, QStringLiteral("終了します。"));
    buildInput();
    setMinimumSize(900, 560);
    resize(1200, 700);
}

void TFrmSetAttr::buildInput()
{
    QWidget *area = inputArea();
    auto *bulk = new QHBoxLayout;
    // cmbField lists AllFields in order, so its index is also the index into AllFields, which
    // fillValues and applyToSelection rely on.
    cmbField = new QComboBox(area);
    cmbField->setObjectName(QStringLiteral("cmbField"));
    for (attr::Field f : attr::AllFields)
        cmbField->addItem(attr::label(f));
    cmbValue = new QComboBox(area);
    cmbValue->setObjectName(QStringLiteral("cmbValue"));
    // Editable so any text can be tried; applyToSelection checks it with attr::set before writing.
    cmbValue->setEditable(true);
    cmbValue->setMinimumContentsLength(10);
    // Refills the value box with the chosen field's words. It is connected only after the items
    // were added, so the first field's words come from the explicit call below.
    const auto fillValues = [this](int i) {
        cmbValue->clear();
        cmbValue->addItems(attr::words(attr::AllFields[i]));
    };
    connect(cmbField, &QComboBox::currentIndexChanged, this, fillValues);
    fillValues(0);
    QPushButton *apply = parts::button(QStringLiteral("btnApply"), QStringLiteral("選択行に設定"), area,
                                       QStringLiteral("選択した行すべてに、この値を設定します。"));
    connect(apply, &QPushButton::clicked, this, [this] { applyToSelection(); });
    QPushButton *guess = parts::button(QStringLiteral("btnGuess"), QStringLiteral("肩書きから推定"), area,
                                       QStringLiteral("未設定の側と間柄を、肩書きから推定して埋めます。"));
    connect(guess, &QPushButton::clicked, this, [this] { guessFromTitles(); });
    cmbChildHonor = new QComboBox(area);
    cmbChildHonor->setObjectName(QStringLiteral("cmbChildHonor"));
    // Offers what attr::suggestedHonorifics gives a child; applyHonorifics uses this box's text
    // for rows that have more than one suggestion.
    cmbChildHonor->addItems(attr::suggestedHonorifics(childProbe()));
    cmbChildHonor->setToolTip(QStringLiteral("子供に提案する敬称です。"));
    QPushButton *honor = parts::button(QStringLiteral("btnHonor"), QStringLiteral("敬称の提案"), area,
                                       QStringLiteral("選択した行のうち、提案と異なる敬称を確認のうえ変更します。"));
    connect(honor, &QPushButton::clicked, this, [this] { applyHonorifics(); });
    edtFilter = new QLineEdit(area);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("絞り込み"));
    connect(edtFilter, &QLineEdit::textChanged, this, &TFrmSetAttr::applyFilter);
    bulk->addWidget(new QLabel(QStringLiteral("項目"), area));
    bulk->addWidget(cmbField);
    bulk->addWidget(new QLabel(QStringLiteral("値"), area));
    bulk->addWidget(cmbValue);
    bulk->addWidget(apply);
    bulk->addSpacing(16);
    bulk->addWidget(guess);
    bulk->addSpacing(16);
    bulk->addWidget(new QLabel(QStringLiteral("子供"), area));
    bulk->addWidget(cmbChildHonor);
    bulk->addWidget(honor);
    bulk->addStretch(1);
    bulk->addWidget(new QLabel(QStringLiteral("絞り込み"), area));
    bulk->addWidget(edtFilter);

    grdAttr = new QTableWidget(area);
    grdAttr->setObjectName(QStringLiteral("grdAttr"));
    // Four shown columns, matching FirstAttrColumn, then one column per field in AllFields order,
    // then HonorColumn and SuggestColumn. The header's constants depend on this order.
    QStringList headers = {QStringLiteral("番号"), QStringLiteral("氏名"), QStringLiteral("肩書1"),
                           QStringLiteral("肩書2")};
    for (attr::Field f : attr::AllFields)
        headers << attr::label(f);
    headers << QStringLiteral("敬称") << QStringLiteral("敬称の提案");
    grdAttr->setColumnCount(int(headers.size()));
    grdAttr->setHorizontalHeaderLabels(headers);
    grdAttr->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdAttr->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdAttr->setItemDelegate(new WordDelegate(grdAttr));
    // Any key starts editing, so typing over a cell replaces its content.
    grdAttr->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    grdAttr->verticalHeader()->hide();
    // Without the guard, refreshSuggestions' own writes to the suggestion column would re-enter
    // here.
    connect(grdAttr, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            refreshDerived();
    });

    lblCounts = new QLabel(area);
    lblCounts->setObjectName(QStringLiteral("lblCounts"));
    lblCounts->setWordWrap(true);
    lblCounts->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *column = new QVBoxLayout(area);
    column->addLayout(bulk);
    column->addWidget(grdAttr, 1);
    column->addWidget(lblCounts);
}

void TFrmSetAttr::fillRow(int row, const rec::Attendee &a, const rec::GuestAttributes &g)
{
    // Number, name, titles and honorific are read-only; the attribute cells stay editable; the
    // suggestion starts blank and is filled by refreshSuggestions.
    grdAttr->setItem(row, 0, shownItem(a.kjnNo));
    grdAttr->setItem(row, 1, shownItem(a.name.trimmed()));
    grdAttr->setItem(row, 2, shownItem(a.kata1.trimmed()));
    grdAttr->setItem(row, 3, shownItem(a.kata2.trimmed()));
    int column = FirstAttrColumn;
    for (attr::Field f : attr::AllFields)
        grdAttr->setItem(row, column++, new QTableWidgetItem(attr::shown(g, f)));
    grdAttr->setItem(row, HonorColumn, shownItem(a.keisho.trimmed()));
    grdAttr->setItem(row, SuggestColumn, shownItem(QString()));
}

void TFrmSetAttr::loadInput(int n)
{
    const QList<rec::Attendee> guests = rec::loadAttendees(n);
    // stored.value gives a default GuestAttributes for an attendee with nothing stored, so every
    // attendee still gets a row.
    QMap<int, rec::GuestAttributes> stored;
    for (const rec::GuestAttributes &g : rec::loadAttributes(n))
        stored.insert(g.kjnNo, g);
    m_filling = true;
    m_storedKeisho.clear();
    // Sorting stays off while rows are filled. With it on, each setItem could move the row being
    // filled, and later cells would land in another row.
    grdAttr->setSortingEnabled(false);
    grdAttr->setUpdatesEnabled(false);
    grdAttr->setRowCount(int(guests.size()));
    for (int row = 0; row < guests.size(); ++row) {
        fillRow(row, guests[row], stored.value(guests[row].kjnNo));
        // The honorific as loaded and trimmed is the baseline that changedHonorifics compares
        // against.
        m_storedKeisho.insert(guests[row].kjnNo, guests[row].keisho.trimmed());
    }
    refreshSuggestions();
    grdAttr->setSortingEnabled(true);
    // Sorting comes back on only after every row is complete, and the rows then show in
    // attendee-number order.
    grdAttr->sortByColumn(0, Qt::AscendingOrder);
    grdAttr->resizeColumnsToContents();
    grdAttr->setUpdatesEnabled(true);
    m_filling = false;
    // The counts are filled here, once, after the fill guard is down.
    refreshDerived();
}

void TFrmSetAttr::resetInputs(bool header)
{
    TFrmEditBase::resetInputs(header);
    // Rows, loaded honorifics, filter and counts are dropped only on a return to the header.
    if (header) {
        grdAttr->setRowCount(0);
        m_storedKeisho.clear();
        edtFilter->clear();
        lblCounts->clear();
    }
}

QWidget *TFrmSetAttr::focusAfterSet() const { return grdAttr; }

QStringList TFrmSetAttr::inputState() const
{
    // The grid's cells, whatever the order or filter shows: sorting and
    // filtering change nothing that would be lost.
    QStringList rows;
    for (int row = 0; row < grdAttr->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grdAttr->columnCount(); ++column) {
            const QTableWidgetItem *item = grdAttr->item(row, column);
            cells << (item ? item->text() : QString());
        }
        // Cells are joined with U+001F so each row becomes one string; sorting those strings makes
        // the result independent of the row order.
        rows << cells.join(QChar(0x1f));
    }
    rows.sort();
    return rows;
}

bool TFrmSetAttr::applyToSelection()
{
    // The value is first set on a throwaway probe: attr::set says whether the field takes it, and
    // attr::shown gives the form written into the cells, so every row receives the same normalised
    // text.
    const attr::Field f = attr::AllFields[cmbField->currentIndex()];
    rec::GuestAttributes probe;
    if (!attr::set(probe, f, cmbValue->currentText())) {
        prompter().warning(
            QStringLiteral("%1 に「%2」は設定できません。").arg(attr::label(f), cmbValue->currentText()));
        return false;
    }
    const QString value = attr::shown(probe, f);
    const int column = FirstAttrColumn + cmbField->currentIndex();
    m_filling = true;
    grdAttr->setSortingEnabled(false);
    // Sorting is off so the written column cannot reorder rows while the selected indices are
    // walked. Selected rows hidden by the filter are left alone. With nothing selected, nothing
    // changes and true is still returned.
    for (const QModelIndex &index : grdAttr->selectionModel()->selectedRows())
        if (!grdAttr->isRowHidden(index.row()))
            grdAttr->item(index.row(), column)->setText(value);
    grdAttr->setSortingEnabled(true);
    m_filling = false;
    refreshDerived();
    return true;
}

bool TFrmSetAttr::rowAttributes(int row, rec::GuestAttributes *g, QString *why) const
{
    *g = rec::GuestAttributes();
    g->kjnNo = grdAttr->item(row, 0)->data(Qt::DisplayRole).toInt();
    int column = FirstAttrColumn;
    for (attr::Field f : attr::AllFields) {
        const QString text = grdAttr->item(row, column++)->text();
        // The first cell attr::set refuses stops the read; *why names its attendee number, field
        // and text.
        if (!attr::set(*g, f, text)) {
            *why = QStringLiteral("番号 %1 の%2「%3」は設定できません。").arg(g->kjnNo).arg(attr::label(f), text);
            return false;
        }
    }
    return true;
}

void TFrmSetAttr::guessFromTitles()
{
    // A field's column is FirstAttrColumn plus its enum value, which matches fieldOfColumn only
    // while Field values follow AllFields order; countsText relies on the same rule.
    const int sideColumn = FirstAttrColumn + int(attr::Field::Side);
    const int kankeiColumn = FirstAttrColumn + int(attr::Field::Kankei);
    int filled = 0;
    m_filling = true;
    grdAttr->setSortingEnabled(false);
    // Every row is tried, including hidden and unselected ones. A row where attr::fillFromTitles
    // changes nothing (returns 0) is skipped; otherwise both columns are rewritten from its
    // result, and filled counts such rows.
    for (int row = 0; row < grdAttr->rowCount(); ++row) {
        rec::GuestAttributes g;
        QString why;
        if (!rowAttributes(row, &g, &why))
            continue; // a cell being typed is left to the planner
        QList<rec::GuestAttributes> one{g};
        if (attr::fillFromTitles(one, {{grdAttr->item(row, 2)->text(), grdAttr->item(row, 3)->text()}}) == 0)
            continue;
        grdAttr->item(row, sideColumn)->setText(attr::shown(one[0], attr::Field::Side));
        grdAttr->item(row, kankeiColumn)->setText(attr::shown(one[0], attr::Field::Kankei));
        ++filled;
    }
    grdAttr->setSortingEnabled(true);
    m_filling = false;
    refreshDerived();
    prompter().information(QStringLiteral("%1 人の側・間柄を肩書きから推定しました。").arg(filled));
}

void TFrmSetAttr::applyFilter(const QString &text)
{
    // Example: the needle 「様」 hides every row with no cell containing it, while an empty or blank
    // needle shows all rows. The search stops at the first matching column and also looks in the
    // suggestion column.
    const QString needle = text.trimmed();
    for (int row = 0; row < grdAttr->rowCount(); ++row) {
        bool found = needle.isEmpty();
        for (int c = 0; c < grdAttr->columnCount() && !found; ++c)
            found = grdAttr->item(row, c)->text().contains(needle, Qt::CaseInsensitive);
        grdAttr->setRowHidden(row, !found);
    }
}

QString TFrmSetAttr::countsText() const
{
    // Only these four fields are counted, each in the column FirstAttrColumn + int(f).
    const attr::Field counted[] = {attr::Field::Side, attr::Field::Kankei, attr::Field::Gift, attr::Field::Meal};
    QStringList parts;
    for (attr::Field f : counted) {
        QMap<QString, int> count;
        const int column = FirstAttrColumn + int(f);
        for (int row = 0; row < grdAttr->rowCount(); ++row) {
            const QString v = grdAttr->item(row, column)->text().trimmed();
            // Blank cells are counted under 「なし」.
            ++count[v.isEmpty() ? QStringLiteral("なし") : v];
        }
        QStringList items;
        const QStringList &w = attr::words(f);
        // The field's own words come first, in their listed order, and are taken out of the map;
        // what remains, such as なし or a word not in the list, follows in QMap key order. Example:
        // cells A, A and one blank, with A among the words, give 「A 2、なし 1」 after the label.
        for (const QString &word : w)
            if (count.contains(word))
                items << QStringLiteral("%1 %2").arg(word).arg(count.take(word));
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            items << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        parts << QStringLiteral("%1：%2").arg(attr::label(f), items.join(QStringLiteral("、")));
    }
    // The total and the counts cover all rows, including those hidden by the filter.
    return QStringLiteral("%1 人　").arg(grdAttr->rowCount()) + parts.join(QStringLiteral("　"));
}

void TFrmSetAttr::refreshDerived()
{
    refreshSuggestions();
    lblCounts->setText(countsText());
}

QStringList TFrmSetAttr::rowSuggestions(int row) const
{
    rec::GuestAttributes g;
    QString why;
    // A row with a cell that attr::set refuses gets no suggestion at all.
    return rowAttributes(row, &g, &why) ? attr::suggestedHonorifics(g) : QStringList();
}

void TFrmSetAttr::refreshSuggestions()
{
    // Both flags are saved and restored rather than reset, so this also works inside loadInput,
    // where filling is already raised and sorting is off. Sorting is turned off while writing
    // because the suggestion column may be the sort column.
    const bool filling = m_filling;
    const bool sorting = grdAttr->isSortingEnabled();
    m_filling = true; // the suggestion cells are no edit of the planner's
    grdAttr->setSortingEnabled(false);
    for (int row = 0; row < grdAttr->rowCount(); ++row)
        grdAttr->item(row, SuggestColumn)->setText(honorificsText(rowSuggestions(row)));
    grdAttr->setSortingEnabled(sorting);
    m_filling = filling;
}

bool TFrmSetAttr::applyHonorifics()
{
    QList<QPair<int, QString>> changes; // row, new honorific
    QStringList lines;
    QList<int> rows;
    for (const QModelIndex &index : grdAttr->selectionModel()->selectedRows())
        rows << index.row();
    // Row numbers follow the current sort, so ascending order lists the changes top to bottom as
    // displayed.
    std::sort(rows.begin(), rows.end()); // listed as the grid shows them
    for (int row : rows) {
        const QStringList offered = rowSuggestions(row);
        const QString now = grdAttr->item(row, HonorColumn)->text();
        // Skipped are rows hidden by the filter, rows with no suggestion, and rows whose honorific
        // is already one of the suggestions.
        if (grdAttr->isRowHidden(row) || offered.isEmpty() || offered.contains(now))
            continue;
        const QString next = offered.size() == 1 ? offered.first() : cmbChildHonor->currentText();
        changes << qMakePair(row, next);
        lines << QStringLiteral("%1　%2 → %3")
                     .arg(grdAttr->item(row, 1)->text(), honorificsText({now}), honorificsText({next}));
    }
    if (changes.isEmpty()) {
        prompter().information(QStringLiteral("選択した行に、敬称の提案はありません。"));
        return false;
    }
    const QString ask = QStringLiteral("次の %1 人の敬称を変更します。\r\n%2\r\nよろしいですか？")
                            .arg(changes.size())
                            .arg(lines.join(QStringLiteral("\r\n")));
    // Nothing is written unless the planner agrees; false is returned both when no row qualifies
    // and when the planner declines.
    if (!prompter().question(ask))
        return false;
    m_filling = true;
    // Sorting is off so the honorific writes cannot reorder rows and invalidate the row numbers
    // collected above.
    grdAttr->setSortingEnabled(false);
    for (const auto &[row, next] : changes)
        grdAttr->item(row, HonorColumn)->setText(next);
    grdAttr->setSortingEnabled(true);
    m_filling = false;
    refreshDerived();
    return true;
}

QList<QPair<int, QString>> TFrmSetAttr::changedHonorifics() const
{
    QList<QPair<int, QString>> changed;
    for (int row = 0; row < grdAttr->rowCount(); ++row) {
        const int kjnNo = grdAttr->item(row, 0)->data(Qt::DisplayRole).toInt();
        const QString now = grdAttr->item(row, HonorColumn)->text();
        // No honorific is stored as one blank, as the attendee entry stores it.
        if (now != m_storedKeisho.value(kjnNo))
            changed << qMakePair(kjnNo, now.isEmpty() ? QStringLiteral(" ") : now);
    }
    return changed;
}

void TFrmSetAttr::bbtnExecuteClick()
{
    QList<rec::GuestAttributes> list;
    // Every row is parsed before the question is asked. The first bad row stops the update with
    // its message, and nothing is saved.
    for (int row = 0; row < grdAttr->rowCount(); ++row) {
        rec::GuestAttributes g;
        QString why;
        if (!rowAttributes(row, &g, &why)) {
            prompter().warning(why);
            return;
        }
        list << g;
    }
    if (!prompter().question(QStringLiteral("更新します。\r\nよろしいですか？")))
        return;
    try {
        // The attributes of all rows and only the changed honorifics go to rec::saveAttributes in
        // one call.
        rec::saveAttributes(kanriNo(), list, changedHonorifics());
    } catch (const DbError &e) {
        // On a database error the message carries the cause, and the form stays as it is with the
        // edits kept.
        prompter().error(dbfail::withCause(QStringLiteral("出席者属性書込みエラー"), e));
        return;
    }
    prompter().information(QStringLiteral("正常に更新されました。"));
    SetHeaderState(true);
    nedtKanriNo->setFocus();
}
