/*
 * Runs a dialog that imports attendees from a CSV file into one reception. Choosing a file reads
 * it once, checks it, keeps its lines and encoding, and fills every column list from the first
 * line's fields. The mapping comes from recognised header names, or else from the list indexes
 * saved by the last completed import. Any change to a list, the qualifier or the header box
 * redraws a preview of up to five mapped lines. The import button rereads the file, confirms that
 * the reception exists and asks first, then runs csv::importAttendees under a progress window;
 * only a Done status saves the mapping and accepts.
 */
#include "forms/FrmInpMenberU.h"

#include "base/TextRules.h"
#include "forms/FormParts.h"
#include "forms/FrmOBaseU.h"
#include "forms/FrmSrcKanriU.h"
#include "forms/Help.h"
#include "forms/LastReception.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/Records.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Passed to prompter().openFileName when a file is chosen, together with the filter below.
const QString TFrmInpMenber::FileTitle = QStringLiteral("相手先ＣＳＶ指定");
const QString TFrmInpMenber::FileFilter = QStringLiteral("相手先ＣＳＶ (*.csv)");

namespace {

// First entry of every mapping list except the honorific one, so index 0 means no column and index
// k names the k-th field of the first line, counting from 1.
const QString NoColumn = QStringLiteral("対象項目無し");
// The honorific list's first entry in place of NoColumn; it still sits at index 0, so mapping()
// reports it as 0 like any other list with no column.
const QString Sama = QStringLiteral("様");
// Used by dbFailureText when dbfail::causeText has no words for the error code.
const QString UnknownDbCause = QStringLiteral("原因：データベースの処理が予期せず失敗しました。");
// Rows filled by showPreview; the table's fixed height is sized for exactly this many.
constexpr int PreviewRows = 5;

// The last import's choice, offered again for the next file.
const QString MappingKeys[] = {QStringLiteral("import/kata1"), QStringLiteral("import/kata2"),
                               QStringLiteral("import/name"), QStringLiteral("import/keisho")};
// The qualifier from cmbText, saved as text. fillLists restores it even when the header names
// decide the columns.
const QString QualifierKey = QStringLiteral("import/qualifier");

// One key per attribute field, built from its column name, so each entry in attr::AllFields gets
// its own saved index.
QString attributeKey(attr::Field f) { return QStringLiteral("import/attr/") + attr::columnName(f); }

// Shared setup for the mapping and attribute lists; the object name and tool tip come from the
// caller.
QComboBox *makeList(const QString &name, const QString &hint, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setToolTip(hint);
    c->setMinimumWidth(260);
    c->setMaxVisibleItems(20);
    return c;
}

// A parts::display label with its window colour forced to white; used for the reception name and
// the file path.
QLabel *whiteBox(const QString &name, QWidget *parent)
{
    QLabel *l = parts::display(name, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    return l;
}

// "2, 5, 9 …": the first few line numbers of a list.
QString lineList(const QList<int> &lines)
{
    // At most ten numbers are joined. For example, {3, 7} gives "3, 7", while twelve entries give
    // the first ten followed by " …".
    constexpr int Shown = 10;
    QStringList parts;
    for (int i = 0; i < lines.size() && i < Shown; ++i)
        parts << QString::number(lines[i]);
    return parts.join(QStringLiteral(", ")) + (lines.size() > Shown ? QStringLiteral(" …") : QString());
}

} // namespace

// The parts are built before layOut, because layOut places widgets made by them (tbtnAttr, cbHead,
// cbDelete). The width is at least 640 and the height follows the size hint; the size is then
// fixed, so only showAttributeLists changes it.
TFrmInpMenber::TFrmInpMenber(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmInpMenber"));
    setWindowTitle(QStringLiteral("出席者取込"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    QLayout *kanriRow = buildKanriRow();
    QLayout *fileRow = buildFileRow();
    QLayout *mapping = buildMapping();
    QWidget *attributes = buildAttributeLists();
    // Built after the mapping and attribute lists because it connects their signals, and those of
    // cbText and cbHead, to showPreview.
    QLayout *preview = buildPreview();
    QLayout *buttons = buildButtons();
    layOut(kanriRow, fileRow, mapping, attributes, preview, buttons);
    // Needs every control to exist, including the attribute lists.
    setTabOrders();
    setFixedSize(qMax(sizeHint().width(), 640), sizeHint().height());

    // Key preview: the dialog sees Enter before its controls do.
    qApp->installEventFilter(this);
}

// Management number, search button and the reception's name.
QLayout *TFrmInpMenber::buildKanriRow()
{
    auto *kanriLabel = new QLabel(QStringLiteral("管理番号"), this);
    nedtKanriNo = new TNumberEdit(this);
    nedtKanriNo->setObjectName(QStringLiteral("nedtKanriNo"));
    nedtKanriNo->setToolTip(QStringLiteral("管理番号"));
    nedtKanriNo->setFixedWidth(100);
    kanriLabel->setBuddy(nedtKanriNo);
    // Leaving the number box looks up the reception's name; the destructor cuts this connection.
    connect(nedtKanriNo, &TNumberEdit::exited, this, &TFrmInpMenber::nedtKanriNoExit);
    spbKanriSrc = new QToolButton(this);
    spbKanriSrc->setObjectName(QStringLiteral("spbKanriSrc"));
    spbKanriSrc->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    spbKanriSrc->setToolTip(QStringLiteral("管理番号検索"));
    // The search button takes no focus, so Tab goes from the number box straight to the file
    // button, as setTabOrders also lists it.
    spbKanriSrc->setFocusPolicy(Qt::NoFocus);
    connect(spbKanriSrc, &QToolButton::clicked, this, &TFrmInpMenber::spbKanriSrcClick);
    lblKanriNm = whiteBox(QStringLiteral("lblKanriNm"), this);
    auto *kanriRow = new QHBoxLayout;
    kanriRow->addWidget(kanriLabel);
    kanriRow->addWidget(nedtKanriNo);
    kanriRow->addWidget(spbKanriSrc);
    kanriRow->addWidget(lblKanriNm, 1);
    return kanriRow;
}

// The file: a flat button with a folder picture, and the chosen path.
QLayout *TFrmInpMenber::buildFileRow()
{
    ssbCsvOpen = new QToolButton(this);
    ssbCsvOpen->setObjectName(QStringLiteral("ssbCsvOpen"));
    ssbCsvOpen->setAutoRaise(true);
    ssbCsvOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    ssbCsvOpen->setIconSize(QSize(24, 24));
    ssbCsvOpen->setFocusPolicy(Qt::StrongFocus); // reachable with Tab and Enter
    connect(ssbCsvOpen, &QToolButton::clicked, this, &TFrmInpMenber::ssbCsvOpenClick);
    lblFName = whiteBox(QStringLiteral("lblFName"), this);
    // A long path must not widen the fixed dialog; its tool tip shows it whole.
    lblFName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Matches the button's height so the row keeps its height while the label is empty.
    lblFName->setMinimumHeight(ssbCsvOpen->sizeHint().height());
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(ssbCsvOpen);
    fileRow->addWidget(lblFName, 1);
    return fileRow;
}

// Which column feeds each attendee text, the qualifier and the two options.
QLayout *TFrmInpMenber::buildMapping()
{
    cmbKata1 = makeList(QStringLiteral("cmbKata1"), QStringLiteral("肩書き１"), this);
    cmbKata2 = makeList(QStringLiteral("cmbKata2"), QStringLiteral("肩書き２"), this);
    cmbName = makeList(QStringLiteral("cmbName"), QStringLiteral("名前"), this);
    cmbKeisho = makeList(QStringLiteral("cmbKeisho"), QStringLiteral("敬称"), this);
    // Editable so any qualifier can be typed. NoInsert keeps typed text out of the list, whose
    // fixed items come from fillLists.
    cmbText = new QComboBox(this);
    cmbText->setObjectName(QStringLiteral("cmbText"));
    cmbText->setEditable(true);
    cmbText->setInsertPolicy(QComboBox::NoInsert);
    cmbText->setFixedWidth(80);
    auto *grid = new QGridLayout;
    // An empty first column of 16 pixels indents the captions. Column 3 stretches, so the lists
    // keep their width on the left.
    grid->setColumnMinimumWidth(0, 16);
    int row = 0;
    for (auto [caption, box] :
         {std::pair{QStringLiteral("肩書き１"), cmbKata1}, std::pair{QStringLiteral("肩書き２"), cmbKata2},
          std::pair{QStringLiteral("名　前"), cmbName}, std::pair{QStringLiteral("敬    称"), cmbKeisho},
          std::pair{QStringLiteral("テキスト区切記号"), cmbText}}) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(box);
        grid->addWidget(label, row, 1);
        grid->addWidget(box, row, 2, Qt::AlignLeft);
        ++row;
    }
    grid->setColumnStretch(3, 1);

    // The two check boxes are made here but placed by layOut, below the attribute section rather
    // than in this grid.
    cbHead = new QCheckBox(QStringLiteral("ヘッダー有り"), this);
    cbHead->setObjectName(QStringLiteral("cbHead"));
    cbDelete = new QCheckBox(QStringLiteral("現在の出席者をクリアしてから取込"), this);
    cbDelete->setObjectName(QStringLiteral("cbDelete"));
    return grid;
}

QWidget *TFrmInpMenber::buildAttributeLists()
{
    tbtnAttr = new QToolButton(this);
    tbtnAttr->setObjectName(QStringLiteral("tbtnAttr"));
    tbtnAttr->setText(QStringLiteral("属性の列"));
    tbtnAttr->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbtnAttr->setAutoRaise(true);
    tbtnAttr->setCheckable(true);
    tbtnAttr->setArrowType(Qt::RightArrow);
    tbtnAttr->setFocusPolicy(Qt::StrongFocus);
    pnlAttr = new QWidget(this);
    pnlAttr->setObjectName(QStringLiteral("pnlAttr"));
    auto *grid = new QGridLayout(pnlAttr);
    grid->setContentsMargins(16, 0, 0, 0);
    // Two fields per row, label then list. For example, field 3 goes to row 1, columns 2 and 3,
    // and field 0 goes to row 0, columns 0 and 1.
    constexpr int PerRow = 2;
    // cmbAttrs has one slot per attr::AllFields entry, so f indexes both the same way.
    for (size_t f = 0; f < cmbAttrs.size(); ++f) {
        const QString caption = attr::label(attr::AllFields[f]);
        QComboBox *c = makeList(QStringLiteral("cmbAttr") + attr::columnName(attr::AllFields[f]), caption, pnlAttr);
        c->setMinimumWidth(200);
        // A long header name must not widen the fixed dialog.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(10);
        auto *label = new QLabel(caption, pnlAttr);
        label->setBuddy(c);
        const int row = int(f) / PerRow;
        const int col = int(f) % PerRow * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(c, row, col + 1);
        cmbAttrs[f] = c;
    }
    // Only the list columns stretch; the labels keep their width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Starts folded; tbtnAttr's toggled signal opens it through showAttributeLists.
    pnlAttr->hide();
    connect(tbtnAttr, &QToolButton::toggled, this, &TFrmInpMenber::showAttributeLists);
    return pnlAttr;
}

void TFrmInpMenber::showAttributeLists(bool shown)
{
    tbtnAttr->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    pnlAttr->setVisible(shown);
    // The dialog is of fixed size: it grows and shrinks with the section.
    layout()->activate();
    setFixedSize(width(), sizeHint().height());
}

// What the chosen mapping makes of the first data lines.
QLayout *TFrmInpMenber::buildPreview()
{
    lblPreview = new QLabel(this);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    // Four columns, one for each attendee text that attendeeFromFields fills.
    lstvPreview = new QTableWidget(0, 4, this);
    lstvPreview->setObjectName(QStringLiteral("lstvPreview"));
    lstvPreview->setHorizontalHeaderLabels(
        {QStringLiteral("肩書き１"), QStringLiteral("肩書き２"), QStringLiteral("名前"), QStringLiteral("敬称")});
    lstvPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstvPreview->setSelectionMode(QAbstractItemView::NoSelection);
    lstvPreview->setFocusPolicy(Qt::NoFocus); // Enter and Tab go from the options to the buttons
    lstvPreview->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    lstvPreview->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    // Row height is the font height plus padding. The table's height then fits the header,
    // PreviewRows rows and a small frame margin.
    lstvPreview->verticalHeader()->setDefaultSectionSize(lstvPreview->fontMetrics().height() + 6);
    lstvPreview->setFixedHeight(lstvPreview->horizontalHeader()->sizeHint().height()
                                + PreviewRows * lstvPreview->verticalHeader()->defaultSectionSize() + 4);
    auto *box = new QVBoxLayout;
    box->addWidget(new QLabel(QStringLiteral("取り込まれる内容（先頭 %1 件）").arg(PreviewRows), this));
    box->addWidget(lstvPreview);
    box->addWidget(lblPreview);
    // Every control that changes the mapping redraws the preview. cmbText is followed by its text,
    // since its value can be typed rather than picked.
    for (QComboBox *c : {cmbKata1, cmbKata2, cmbName, cmbKeisho})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmInpMenber::showPreview);
    for (QComboBox *c : cmbAttrs)
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmInpMenber::showPreview);
    connect(cmbText, &QComboBox::currentTextChanged, this, &TFrmInpMenber::showPreview);
    connect(cbHead, &QCheckBox::toggled, this, &TFrmInpMenber::showPreview);
    return box;
}

QLayout *TFrmInpMenber::buildButtons()
{
    bbtnUpdate = parts::button(QStringLiteral("bbtnUpdate"), QStringLiteral(" 取　　込"), this);
    bbtnUpdate->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmInpMenber::bbtnUpdateClick);
    bbtnEnd = parts::button(QStringLiteral("bbtnEnd"), QStringLiteral("キャンセル"), this);
    bbtnEnd->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Cancel rejects at once; nothing is written before bbtnUpdateClick.
    connect(bbtnEnd, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbtnUpdate);
    buttons->addWidget(bbtnEnd);
    return buttons;
}

void TFrmInpMenber::layOut(QLayout *kanriRow, QLayout *fileRow, QLayout *mapping, QWidget *attributes, QLayout *preview,
                           QLayout *buttons)
{
    // Made on the dialog itself, so layout() in showAttributeLists returns this layout.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(kanriRow);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("出席者ＣＳＶファイルを指定して下さい。"), this));
    layout->addLayout(fileRow);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("CSVの各項目を下記のどの項目とするかを設定します。"), this));
    layout->addWidget(new QLabel(QStringLiteral("CSV側に対象項目がない場合「対象項目無し」を選択して下さい。"), this));
    layout->addLayout(mapping);
    layout->addWidget(tbtnAttr, 0, Qt::AlignLeft);
    layout->addWidget(attributes);
    layout->addSpacing(4);
    layout->addWidget(cbHead);
    layout->addWidget(cbDelete);
    layout->addSpacing(8);
    layout->addLayout(preview);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

void TFrmInpMenber::setTabOrders()
{
    // spbKanriSrc and the preview table are left out. The attribute lists follow the toggle, and
    // while the section is folded they are hidden, so focus skips them.
    QList<QWidget *> order = {nedtKanriNo, ssbCsvOpen, cmbKata1, cmbKata2, cmbName, cmbKeisho, cmbText, tbtnAttr};
    order.append(QList<QWidget *>(cmbAttrs.begin(), cmbAttrs.end()));
    order << cbHead << cbDelete << bbtnUpdate << bbtnEnd;
    // Chains each control to the next; n controls give n − 1 calls.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

TFrmInpMenber::~TFrmInpMenber()
{
    // The filter sits on the application, so it must be removed, or qApp would keep calling into
    // the destroyed dialog.
    qApp->removeEventFilter(this);
    // Hiding the children on the way out moves the focus out of the number
    // box; its lookup must not run on a half-destroyed dialog.
    disconnect(nedtKanriNo, nullptr, this, nullptr);
}

void TFrmInpMenber::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only a show requested by the program resets the dialog; a spontaneous one from the window
    // system keeps what was entered.
    if (!e->spontaneous())
        reset();
}

void TFrmInpMenber::reset()
{
    // Clearing the lines and then the file leaves showPreview, called by forgetFile, with an empty
    // table.
    m_lines.clear();
    forgetFile();
    // The lists stay empty until a file is chosen; only fillLists gives them items.
    for (QComboBox *c : {cmbKata1, cmbKata2, cmbName, cmbKeisho, cmbText})
        c->clear();
    for (QComboBox *c : cmbAttrs)
        c->clear();
    cmbText->clearEditText();
    // Clearing the present attendees is ticked on every reset. The header box starts off, and
    // fillLists ticks it when the names are recognised.
    cbDelete->setChecked(true);
    cbHead->setChecked(false);
    proposeNumber();
    nedtKanriNo->setFocus();
}

void TFrmInpMenber::proposeNumber()
{
    // The reception worked on last, as the editing forms propose it.
    if (nedtKanriNo->value() == 0)
        nedtKanriNo->setValue(lastreception::proposed());
    // A number kept from an earlier show stays; only 0 takes the proposal. A nonzero number has
    // its name looked up at once, while 0 skips the lookup.
    if (nedtKanriNo->value() != 0)
        nedtKanriNoExit();
    nedtKanriNo->selectAll(); // typing replaces the proposal
}

bool TFrmInpMenber::eventFilter(QObject *watched, QEvent *event)
{
    // When plainKeyPress gives no key event, the event is passed on unchanged.
    const QKeyEvent *key = plainKeyPress(this, watched, event);
    if (!key)
        return QDialog::eventFilter(watched, event);
    if (key->key() == Qt::Key_Escape) {
        reject(); // no question: nothing has been changed yet
        return true;
    }
    if (key->key() == Qt::Key_F1) {
        // F1 is consumed here so the focused control does not handle it too.
        help::openPageOf(this);
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // A focused button is pressed; anywhere else the focus moves on.
        // The dialog's own focus child: the application's can be unset
        // while a closed file dialog hands the activation back.
        // The section's toggle is passed like a check box: Space opens it.
        if (focusWidget() == tbtnAttr || !pressButton(focusWidget()))
            focusNextChild();
        // Enter is consumed either way, so the focused control never sees it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmInpMenber::nedtKanriNoExit()
{
    // A reception that is not found gives an empty name. A database error also clears the name
    // before its message, so no earlier name stays beside the new number.
    try {
        const std::optional<QString> name = rec::receptionName(nedtKanriNo->value());
        lblKanriNm->setText(name ? text::trim(*name) : QString());
    } catch (const DbError &e) {
        lblKanriNm->clear();
        prompter().error(dbFailureText(e));
    }
}

void TFrmInpMenber::spbKanriSrcClick()
{
    TFrmSrcKanri dlg(this);
    // After a pick, the name is looked up and focus moves to the first mapping list; on cancel,
    // focus returns to the number box.
    if (dlg.run() == QDialog::Accepted) {
        nedtKanriNo->setValue(dlg.selectedNo());
        nedtKanriNoExit();
        cmbKata1->setFocus();
    } else {
        nedtKanriNo->setFocus();
    }
}

void TFrmInpMenber::forgetFile()
{
    m_fileName.clear();
    lblFName->clear();
    lblFName->setToolTip(QString());
    showPreview();
}

void TFrmInpMenber::ssbCsvOpenClick()
{
    // The prompt opens in the folder of the file chosen last; with none chosen yet, an empty start
    // is passed.
    const QString start = m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).absolutePath();
    const QString path = prompter().openFileName(FileTitle, start, FileFilter);
    // Cancelling the prompt keeps the earlier file, lists and preview.
    if (path.isEmpty())
        return;
    // Stored and shown with native separators; fileChosen gets the path as the prompt returned it.
    m_fileName = QDir::toNativeSeparators(path);
    lblFName->setText(m_fileName);
    lblFName->setToolTip(m_fileName);
    fileChosen(path);
    // On to the mapping; Enter on the button would open the dialog again.
    if (!m_fileName.isEmpty())
        cmbKata1->setFocus();
}

void TFrmInpMenber::fileChosen(const QString &path)
{
    QString error;
    // On failure there is no text, and error holds the message shown below.
    const std::optional<csv::Text> text = csv::readFile(path, &error);
    if (!text) {
        prompter().warning(error);
        forgetFile();
        return;
    }
    // The first line's fields label the columns, as they are (no qualifier);
    // names that say what they are make it a header.
    const QStringList labels = text->lines.isEmpty() ? QStringList() : csv::splitFields(text->lines.first());
    const std::optional<csv::Mapping> named = csv::mappingFromHeader(labels);
    // The refusal check is told whether the first line is a header: either the box is already
    // ticked, or its names mapped.
    const QString refusal = csv::linesRefusal(*text, cbHead->isChecked() || named);
    if (!refusal.isEmpty()) {
        prompter().warning(refusal);
        forgetFile();
        return;
    }
    // Kept only after the file passes, so the preview and the fileName()/lines() accessors
    // describe an accepted file.
    m_lines = text->lines;
    m_encoding = text->encoding;
    fillLists(labels, named);
    showPreview();
}

void TFrmInpMenber::fillLists(const QStringList &labels, const std::optional<csv::Mapping> &named)
{
    QComboBox *const lists[] = {cmbKata1, cmbKata2, cmbName, cmbKeisho};
    QList<QComboBox *> all(std::begin(lists), std::end(lists));
    all.append(QList<QComboBox *>(cmbAttrs.begin(), cmbAttrs.end()));
    for (QComboBox *c : all) {
        // Signals are blocked only for the clear and refill. The choices made after the loop do
        // signal showPreview, and so does the ticking of cbHead.
        const QSignalBlocker quiet(c);
        c->clear();
        c->addItem(c == cmbKeisho ? Sama : NoColumn);
        c->addItems(labels);
        c->setCurrentIndex(0);
    }
    const QSignalBlocker quiet(cmbText);
    cmbText->clear();
    // The items are none, a double quote and a single quote. Index −1 with cleared text starts the
    // box blank before the saved qualifier goes in.
    cmbText->addItems({QString(), QStringLiteral("\""), QStringLiteral("'")});
    cmbText->setCurrentIndex(-1);
    cmbText->clearEditText();

    const QSettings settings;
    cmbText->setEditText(settings.value(QualifierKey).toString());
    // Column names that say what they are choose the mapping and mark the
    // first line as a header; otherwise the last import's columns, where the
    // file has them.
    if (named) {
        // The indexes from csv::mappingFromHeader are used directly as list indexes, with the same
        // offset of 0 for the first entry.
        const int columns[] = {named->kata1, named->kata2, named->name, named->keisho};
        for (int i = 0; i < 4; ++i)
            lists[i]->setCurrentIndex(columns[i]);
        for (size_t f = 0; f < cmbAttrs.size(); ++f)
            cmbAttrs[f]->setCurrentIndex(named->attributes[f]);
        // Ticking the box also redraws the preview, with the first line skipped.
        cbHead->setChecked(true);
        return;
    }
    // A saved index is used only if 0 < k < count, so a file with fewer columns falls back to the
    // first entry. For example, a saved 6 with four labels (count 5) is ignored.
    const auto offer = [&settings](QComboBox *c, const QString &key) {
        const int k = settings.value(key, 0).toInt();
        if (k > 0 && k < c->count())
            c->setCurrentIndex(k);
    };
    for (int i = 0; i < 4; ++i)
        offer(lists[i], MappingKeys[i]);
    for (size_t f = 0; f < cmbAttrs.size(); ++f)
        offer(cmbAttrs[f], attributeKey(attr::AllFields[f]));
}

void TFrmInpMenber::showPreview()
{
    lstvPreview->setRowCount(0);
    if (m_fileName.isEmpty() || m_lines.isEmpty()) {
        lblPreview->clear();
        return;
    }
    const csv::Mapping m = mapping();
    // For example, three lines with a header give first = 1 and rows = min(5, 2) = 2, labelled 2
    // and 3. A file holding only a header gives 0 rows.
    const qsizetype first = cbHead->isChecked() ? 1 : 0;
    const qsizetype rows = qMin<qsizetype>(PreviewRows, m_lines.size() - first);
    for (qsizetype r = 0; r < rows; ++r) {
        // Each line goes through csv::splitFields and csv::attendeeFromFields with the mapping as
        // it stands now.
        const rec::Attendee a = csv::attendeeFromFields(csv::splitFields(m_lines.at(first + r)), m);
        lstvPreview->insertRow(int(r));
        // Rows are numbered as the file's lines, as the final message names them.
        lstvPreview->setVerticalHeaderItem(int(r), new QTableWidgetItem(QString::number(first + r + 1)));
        const QString values[] = {a.kata1, a.kata2, a.name, a.keisho};
        for (int c = 0; c < 4; ++c)
            lstvPreview->setItem(int(r), c, new QTableWidgetItem(values[c]));
    }
    // The count covers every line of the file, including a header.
    QString shown =
        QStringLiteral("ファイルの行数：%1 行　文字コード：%2").arg(m_lines.size()).arg(csv::encodingName(m_encoding));
    QStringList attributes;
    // Attributes whose list points at a column (index above 0) are named after the counts.
    for (size_t f = 0; f < cmbAttrs.size(); ++f)
        if (cmbAttrs[f]->currentIndex() > 0)
            attributes << attr::label(attr::AllFields[f]);
    if (!attributes.isEmpty())
        shown += QStringLiteral("　属性の列：") + attributes.join(QStringLiteral("、"));
    lblPreview->setText(shown);
}

csv::Mapping TFrmInpMenber::mapping() const
{
    csv::Mapping m;
    // qMax turns an empty list's index −1 into 0, the first-entry choice, so a mapping taken
    // before any file is loaded names no columns.
    m.kata1 = qMax(0, cmbKata1->currentIndex());
    m.kata2 = qMax(0, cmbKata2->currentIndex());
    m.name = qMax(0, cmbName->currentIndex());
    m.keisho = qMax(0, cmbKeisho->currentIndex());
    // Whatever text the box shows, typed or picked; it is empty when nothing is chosen.
    m.qualifier = cmbText->currentText();
    for (size_t f = 0; f < cmbAttrs.size(); ++f)
        m.attributes[f] = qMax(0, cmbAttrs[f]->currentIndex());
    return m;
}

// Saves list indexes, not column names, which is why fillLists checks each one against the new
// file's list size.
void TFrmInpMenber::rememberMapping() const
{
    QSettings settings;
    const csv::Mapping m = mapping();
    const int columns[] = {m.kata1, m.kata2, m.name, m.keisho};
    for (int i = 0; i < 4; ++i)
        settings.setValue(MappingKeys[i], columns[i]);
    for (size_t f = 0; f < m.attributes.size(); ++f)
        settings.setValue(attributeKey(attr::AllFields[f]), m.attributes[f]);
    settings.setValue(QualifierKey, m.qualifier);
}

QString TFrmInpMenber::dbFailureText(const DbError &e)
{
    // The cause in words; SQLite's own English text would tell the user nothing.
    const QString cause = dbfail::causeText(e.code());
    // The cause goes between the heading and the line saying that the attendees were not changed.
    return QStringLiteral("その他ＤＢオープンエラー\r\n%1\r\n出席者は変更されていません。")
        .arg(cause.isEmpty() ? UnknownDbCause : cause);
}

QString TFrmInpMenber::importQuestion(int kanriNo) const
{
    // Deleting guests typed by hand must never come as a surprise.
    const qsizetype current = cbDelete->isChecked() ? rec::loadAttendees(kanriNo).size() : 0;
    // The present attendees are loaded only when clearing is ticked. Clearing off, or no attendees
    // present, gives the plain question. The load can throw DbError, which bbtnUpdateClick
    // catches.
    if (current > 0)
        return QStringLiteral("現在の出席者 %1 名を削除してから取り込みます。よろしいですか？").arg(current);
    return QStringLiteral("出席者を取り込みます。\r\nよろしいですか？");
}

QString TFrmInpMenber::finishedText(const csv::ImportResult &r)
{
    // For example, 8 imported with failed lines {4, 9} gives the count sentence followed by
    // "取り込めなかった行: 2 行（4, 9 行目）"; each list is added only when it is not empty.
    QString t = QStringLiteral("%1 名を取り込みました。").arg(r.imported);
    if (!r.failedLineNos.isEmpty())
        t += QStringLiteral("\r\n取り込めなかった行: %1 行（%2 行目）")
                 .arg(r.failedLineNos.size())
                 .arg(lineList(r.failedLineNos));
    if (!r.damagedLineNos.isEmpty())
        t += QStringLiteral("\r\n読めない文字を「\uFFFD」にして取り込んだ行: %1 行（%2 行目）")
                 .arg(r.damagedLineNos.size())
                 .arg(lineList(r.damagedLineNos));
    return t;
}

void TFrmInpMenber::bbtnUpdateClick()
{
    if (text::trim(m_fileName).isEmpty()) {
        prompter().warning(QStringLiteral("CSVファイルが指定されていません。"));
        return;
    }
    // The file as it is now; the mapping stays as chosen from the first reading.
    QString error;
    const std::optional<csv::Text> text = csv::readFile(m_fileName, &error);
    if (!text) {
        prompter().warning(error);
        return;
    }
    // A file emptied since it was chosen stops here, before any database work.
    if (text->lines.isEmpty()) {
        prompter().warning(QStringLiteral("空のCSVファイルです。"));
        return;
    }
    const int n = nedtKanriNo->value();
    QString question;
    try {
        // 0 and a number with no reception get the same message. The lookup and importQuestion
        // share one try, so a database error ends the click with a message and no change.
        if (n == 0 || !rec::receptionName(n)) {
            prompter().warning(QStringLiteral("存在しない管理番号です。"));
            nedtKanriNo->setFocus();
            return;
        }
        question = importQuestion(n);
    } catch (const DbError &e) {
        prompter().error(dbFailureText(e));
        return;
    }
    // Declining leaves everything as it was, and the dialog stays open.
    if (!prompter().question(question))
        return;

    csv::ImportRequest request;
    request.kanriNo = n;
    request.mapping = mapping();
    request.header = cbHead->isChecked();
    request.clearFirst = cbDelete->isChecked();

    csv::ImportResult r;
    {
        HourGlass wait;
        // The progress window is made on the first callback, when the total is first known.
        // Whatever setProgress returns is handed back to importAttendees.
        std::unique_ptr<ProgressWindow> progress;
        try {
            r = csv::importAttendees(request, *text, [&](int done, int total) {
                if (!progress)
                    progress = prompter().progress(QStringLiteral("出席者を取り込んでいます…"), total);
                return progress->setProgress(done);
            });
        } catch (const DbError &e) {
            // The progress window is closed and the cursor restored before the error box appears.
            progress.reset();
            wait.restore();
            prompter().error(dbFailureText(e));
            return;
        }
    }

    // Only Done goes on; every other status returns with the dialog still open.
    switch (r.status) {
    case csv::ImportStatus::Done:
        break;
    case csv::ImportStatus::NoReception: // deleted since the check above
        prompter().warning(QStringLiteral("存在しない管理番号です。"));
        nedtKanriNo->setFocus();
        return;
    case csv::ImportStatus::DeleteFailed:
        prompter().warning(QStringLiteral("削除に失敗しました。"));
        return;
    case csv::ImportStatus::NumbersExhausted:
        prompter().warning(QStringLiteral("出席者番号が上限を超えるため取り込めません。"));
        return;
    case csv::ImportStatus::Cancelled:
        prompter().information(QStringLiteral("取込を中止しました。出席者は変更されていません。"));
        return;
    }
    // The mapping and the reception are remembered only after a completed import, so a failed or
    // cancelled run keeps the earlier choices.
    rememberMapping();
    lastreception::remember(n);
    if (!r.failedLineNos.isEmpty())
        prompter().error(QStringLiteral("その他ＤＢオープンエラー"));
    // At most ten unknown values are listed, with a line holding "…" when there are more.
    if (!r.badValues.isEmpty())
        prompter().warning(QStringLiteral("分からない値は既定値にしました。\r\n")
                           + r.badValues.mid(0, 10).join(QStringLiteral("\r\n"))
                           + (r.badValues.size() > 10 ? QStringLiteral("\r\n…") : QString()));
    prompter().information(finishedText(r));
    accept();
}
