/*
 * Maintains a reception's seating-chart setup on top of TFrmEditBase. loadInput fills the inputs
 * for number n, either as a new reception with preset tiers and the defaults read on first show,
 * or from its stored record. bbtnExecuteClick writes them back through writeReception. Printer and
 * paper settings travel alongside in a per-reception file held in plSetPrinter, read on load and
 * saved after a successful write, while the picture block handles the table shape and wallpaper.
 * The tier count and the long-table box show or hide the per-tier column lists.
 */
#include "forms/FrmMntRoomU.h"

#include "base/TextRules.h"
#include "forms/FormParts.h"
#include "forms/PictureControls.h"
#include "print/Prompter.h"
#include "store/DataFolder.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "widgets/TDateEdit.h"
#include "widgets/TFontNameComboBox.h"
#include "widgets/TNumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Badge backgrounds; setBadge always paints the text white on them.
const QColor BadgeNew(0, 0, 255);        // "登録"
const QColor BadgeExisting(0, 128, 128); // "修正"

// Handed to TFrmEditBase before any of this form's own widgets exist.
EditFormSettings roomSettings()
{
    EditFormSettings s;
    s.editableName = true;
    s.cancelCaption = QStringLiteral("キャンセル");
    s.executeCaption = QStringLiteral(" 更 新 ");
    s.executeHint = QStringLiteral("席次表情報を更新します。");
    s.closeButtonName = QStringLiteral("bbtnClose");
    s.setHint = QStringLiteral("管理番号を登録します。");
    s.inputAreaName = QStringLiteral("pnlSeki");
    s.nameCaption = QStringLiteral("管理名称");
    s.nameHint = QStringLiteral("管理名称");
    return s;
}

// Also shows the badge, which buildHeader creates hidden; resetInputs hides it again in the header
// state.
void setBadge(QLabel *badge, const QString &text, const QColor &colour)
{
    badge->setText(text);
    QPalette p = badge->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::WindowText, Qt::white);
    badge->setPalette(p);
    badge->setVisible(true);
}

} // namespace

// A zero or negative value on either side gives an empty text, so the label stays blank; otherwise
// the result of paperSizeMm is shown.
QString paperSizeText(int dots, int dpi)
{
    if (dots <= 0 || dpi <= 0)
        return QString();
    return QString::number(paperSizeMm(dots, dpi));
}

// The first entry lists all picture types together, each type then has its own entry, and the last
// accepts any file.
const QString TFrmMntRoom::PictureFilter =
    QStringLiteral("画像ファイル (*.jpg *.jpeg *.bmp *.ico *.png *.gif);;"
                   "JPEG (*.jpg *.jpeg);;ビットマップ (*.bmp);;アイコン (*.ico);;PNG (*.png);;GIF (*.gif);;"
                   "すべてのファイル (*)");

TFrmMntRoom::TFrmMntRoom(QWidget *parent) : TFrmEditBase(roomSettings(), parent)
{
    setObjectName(QStringLiteral("FrmMntRoom"));
    setWindowTitle(QStringLiteral("キボラ"));
    setStatusTitle(QStringLiteral("席次表基本設定"));
    buildHeader();

    auto *grid = new QGridLayout(inputArea());
    int row = 0;
    buildTitleRows(grid, row);
    buildLayoutRows(grid, row);
    m_pictures = new picture::PictureBlock({.reset = parts::Reset::WithInputs}, PictureFilter, inputArea());
    // addTo returns the next free row, which the paper row takes; that last row stretches so the
    // inputs stay at the top.
    row = m_pictures->addTo(grid, row, 3);
    buildPaperRow(grid, row);
    grid->setRowStretch(row, 1);

    buildDeleteButton();
    connectSignals();
    // Tab from the name field goes straight to the set button.
    setTabOrder(edtKanriNm, bbtnSet);
}

void TFrmMntRoom::buildHeader()
{
    pnlUpdKbn = new QLabel(this);
    pnlUpdKbn->setObjectName(QStringLiteral("pnlUpdKbn"));
    pnlUpdKbn->setAutoFillBackground(true);
    pnlUpdKbn->setAlignment(Qt::AlignCenter);
    pnlUpdKbn->setMinimumWidth(50);
    // Hidden until loadInput sets a badge.
    pnlUpdKbn->setVisible(false);
    addHeaderWidget(pnlUpdKbn);
}

// Groom's and bride's houses with the title, and the date.
void TFrmMntRoom::buildTitleRows(QGridLayout *grid, int &row)
{
    QWidget *pnlSeki = inputArea();
    grid->addWidget(new QLabel(QStringLiteral("披露宴名"), pnlSeki), row, 0);
    auto *names = new QHBoxLayout;
    const auto reset = parts::Reset::WithInputs;
    edtSinro = parts::edit(QStringLiteral("edtSinro"), QStringLiteral("新郎姓"), 20, pnlSeki, reset);
    edtSinpu = parts::edit(QStringLiteral("edtSinpu"), QStringLiteral("新婦姓"), 20, pnlSeki, reset);
    edtTitle = parts::edit(QStringLiteral("edtTitle"), QStringLiteral("披露宴タイトル"), 60, pnlSeki, reset);
    names->addWidget(edtSinro);
    names->addWidget(new QLabel(QStringLiteral("家"), pnlSeki));
    names->addWidget(edtSinpu);
    names->addWidget(new QLabel(QStringLiteral("家"), pnlSeki));
    names->addWidget(edtTitle, 2);
    grid->addLayout(names, row++, 1, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("日　付"), pnlSeki), row, 0);
    auto *date = new QHBoxLayout;
    dtpHDate = new TDateEdit(pnlSeki);
    dtpHDate->setObjectName(QStringLiteral("dtpHDate"));
    dtpHDate->setProperty("Tag", 1);
    setHint(dtpHDate, QStringLiteral("披露宴日付"));
    chkDateOut = new QCheckBox(QStringLiteral("日付を印字しない場合チェック"), pnlSeki);
    chkDateOut->setObjectName(QStringLiteral("chkDateOut"));
    date->addWidget(dtpHDate);
    date->addWidget(chkDateOut);
    date->addStretch(1);
    grid->addLayout(date, row++, 1, 1, 3);
}

// Tiers, long tables, tables per tier and the print font.
void TFrmMntRoom::buildLayoutRows(QGridLayout *grid, int &row)
{
    QWidget *pnlSeki = inputArea();
    grid->addWidget(new QLabel(QStringLiteral("席 段 数"), pnlSeki), row, 0);
    auto *tiers = new QHBoxLayout;
    cmbRow = new QComboBox(pnlSeki);
    cmbRow->setObjectName(QStringLiteral("cmbRow"));
    cmbRow->addItems({QStringLiteral("１段"), QStringLiteral("２段"), QStringLiteral("３段"), QStringLiteral("４段"),
                      QStringLiteral("５段")});
    cmbRow->setProperty("Tag", 1);
    setHint(cmbRow, QStringLiteral("席段数"));
    chkLong = new QCheckBox(QStringLiteral("長テーブル"), pnlSeki);
    chkLong->setObjectName(QStringLiteral("chkLong"));
    setHint(chkLong, QStringLiteral("長テーブル|縦長のテーブル。一段の設定になります。"));
    tiers->addWidget(cmbRow);
    tiers->addWidget(chkLong);
    tiers->addStretch(1);
    grid->addLayout(tiers, row++, 1, 1, 3);

    // One label and list per possible tier, all five built at once; cmbRowChange hides those
    // beyond the chosen count. List index i means i + 1 columns.
    static const char *const tierNames[5] = {"１段目", "２段目", "３段目", "４段目", "５段目"};
    for (int t = 0; t < 5; ++t) {
        lblDan[size_t(t)] = new QLabel(QString::fromUtf8(tierNames[t]), pnlSeki);
        lblDan[size_t(t)]->setObjectName(QStringLiteral("lblDan%1").arg(t + 1));
        auto *c = new QComboBox(pnlSeki);
        c->setObjectName(QStringLiteral("cmbCol%1").arg(t + 1));
        c->addItems({QStringLiteral("１　列"), QStringLiteral("２　列"), QStringLiteral("３　列"),
                     QStringLiteral("４　列"), QStringLiteral("５　列")});
        c->setProperty("Tag", 1);
        setHint(c, QStringLiteral("テーブルレイアウト"));
        cmbCol[size_t(t)] = c;
        grid->addWidget(lblDan[size_t(t)], row, 1);
        grid->addWidget(c, row++, 2);
    }

    grid->addWidget(new QLabel(QStringLiteral("印刷フォント"), pnlSeki), row, 0);
    cmbFont = new TFontNameComboBox(pnlSeki);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setProperty("Tag", 1);
    setHint(cmbFont, QStringLiteral("印刷フォント|印刷に使用するフォントを選択します。"));
    grid->addWidget(cmbFont, row++, 1, 1, 2);
}

// "　用紙設定" with the paper's size.
void TFrmMntRoom::buildPaperRow(QGridLayout *grid, int &row)
{
    QWidget *pnlSeki = inputArea();
    bbtnPaper =
        parts::button(QStringLiteral("bbtnPaper"), QStringLiteral("　用紙設定"), pnlSeki, QStringLiteral("用紙設定"));
    const auto sizeLabel = [pnlSeki](const QString &name, const QString &hint) {
        QLabel *l = parts::display(name, pnlSeki);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(50);
        l->setProperty("Tag", 1);
        setHint(l, hint);
        return l;
    };
    lblPHeight = sizeLabel(QStringLiteral("lblPHeight"), QStringLiteral("用紙高さ"));
    lblPWidth = sizeLabel(QStringLiteral("lblPWidth"), QStringLiteral("用紙幅"));
    auto *line = new QHBoxLayout;
    line->addWidget(bbtnPaper);
    parts::addPaperSize(line, lblPHeight, lblPWidth, pnlSeki);
    line->addStretch(1);
    grid->addLayout(line, row++, 1, 1, 3);
}

// " 削 除  " sits before " 更 新 " in the bottom row.
void TFrmMntRoom::buildDeleteButton()
{
    bbtnDelete = parts::button(QStringLiteral("bbtnDelete"), QStringLiteral(" 削 除  "), centralArea(),
                               QStringLiteral("対象管理番号のデータを削除します。"));
    bbtnDelete->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    addBottomButton(bbtnDelete);
    // Hidden at first; resetInputs shows it outside the header state.
    bbtnDelete->setVisible(false);
}

void TFrmMntRoom::connectSignals()
{
    connect(cmbRow, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) // an emptied list (header state) leaves the tiers alone
            cmbRowChange();
    });
    connect(chkLong, &QCheckBox::toggled, this, [this] { chkLongClick(); });
    connect(bbtnPaper, &QPushButton::clicked, this, &TFrmMntRoom::bbtnPaperClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmMntRoom::bbtnDeleteClick);
}

TFrmMntRoom::~TFrmMntRoom() = default;

void TFrmMntRoom::showEvent(QShowEvent *e)
{
    // Read once per form on the first show, not in the constructor; later shows reuse the values.
    if (!m_defaultsLoaded) {
        m_defaultsLoaded = true;
        LoadDefaults();
    }
    TFrmEditBase::showEvent(e); // first show: header state
}

void TFrmMntRoom::LoadDefaults()
{
    setWindowTitle(QStringLiteral("キボラ"));
    setStatusTitle(QStringLiteral("席次表基本設定"));
    defDateOut = false;
    defTableShape = 0;
    defEndStr.clear();
    defTablePath.clear();
    defBackPath.clear();
    // With no stored defaults, the cleared values above stay: date box unticked, shape 0 and empty
    // strings.
    if (const std::optional<rec::Defaults> d = rec::loadDefaults()) {
        defDateOut = d->num1 != 0;
        defTableShape = d->num2;
        defEndStr = d->str1;
        defTablePath = d->str2;
        defBackPath = d->str3;
    }
    // This is the only place where the date is set to today.
    dtpHDate->setDate(QDate::currentDate());
}

// These four forward to the picture block.
int TFrmMntRoom::tableShape() const { return m_pictures->tableShape(); }

void TFrmMntRoom::setTableShape(int index) { m_pictures->setTableShape(index); }

QString TFrmMntRoom::wallPaperFile() const { return m_pictures->wallPaperFile(); }

QString TFrmMntRoom::tableFile() const { return m_pictures->tableFile(); }

void TFrmMntRoom::resetTagged(QWidget *w, bool header)
{
    // A drop-down list that cannot be typed into paints its face with the
    // button colour, so that is where its silver grey or white must go.
    if (qobject_cast<QComboBox *>(w)) {
        QPalette p = w->palette();
        p.setColor(QPalette::Button, header ? Silver : White);
        w->setPalette(p);
    }
    // The font and the date keep their value; only the colour changes.
    if (w == cmbFont || w == dtpHDate) {
        setInputColor(w, header ? Silver : White);
        return;
    }
    // Labels get their window colour after the base reset, so this colour is the one that stays.
    TFrmEditBase::resetTagged(w, header);
    if (qobject_cast<QLabel *>(w)) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, header ? Silver : White);
        w->setPalette(p);
    }
}

void TFrmMntRoom::resetInputs(bool header)
{
    // In the header state the option boxes and the shape are disabled; inputStateForClose reads
    // chkLong's enabled state for this.
    chkLong->setEnabled(!header);
    chkDateOut->setEnabled(!header);
    m_pictures->setShapeEnabled(!header);

    // All tiers are shown first. chkLongClick with the box now unticked only re-enables cmbRow, so
    // the lists stay shown until cmbRowChange runs.
    for (int t = 0; t < 5; ++t) {
        lblDan[size_t(t)]->setVisible(true);
        cmbCol[size_t(t)]->setVisible(true);
    }
    chkLong->setChecked(false);
    chkLongClick();
    setTableShape(0);

    TFrmEditBase::resetInputs(header);

    // The name field turns white again in the header state; loadInput turns it silver.
    if (header) {
        setInputColor(edtKanriNm, White);
        pnlUpdKbn->setVisible(false);
    }
    bbtnDelete->setVisible(!header);
}

void TFrmMntRoom::loadInput(int n)
{
    // Start from the default printer and paper, so that a paper setup made
    // for another reception, or made and then cancelled, does not carry over.
    const QString plv = printerSettingsPath(n);
    plSetPrinter = TplSetPrinter();
    // With no usable file, the fresh settings are set to landscape.
    if (!loadPrinterSettings(plv))
        plSetPrinter.SetLandscape(true);

    setInputColor(edtKanriNm, Silver);

    const std::optional<rec::Reception> stored = rec::loadReception(n);
    // Kept for the save, which is told whether the reception is new, and for the message after it.
    IsNewReception = !stored;
    if (IsNewReception) {
        setBadge(pnlUpdKbn, QStringLiteral("登録"), BadgeNew);
        // A new reception starts with three tiers of 4, 3 and 4 columns (indexes 3, 2 and 3).
        // Tiers 4 and 5 stay hidden with their earlier choices.
        cmbRow->setCurrentIndex(2);
        cmbRowChange();
        cmbCol[0]->setCurrentIndex(3);
        cmbCol[1]->setCurrentIndex(2);
        cmbCol[2]->setCurrentIndex(3);
        edtTitle->setText(QStringLiteral("御結婚披露宴"));
        chkDateOut->setChecked(defDateOut);
        setTableShape(defTableShape);
        // Only shape 2 uses a table picture, so the default table path is shown for that shape
        // alone; the wallpaper is shown for any shape.
        if (defTableShape == 2)
            m_pictures->showTable(defTablePath);
        m_pictures->showWallPaper(defBackPath);
    } else {
        loadExisting(*stored, n);
    }
    // Runs after all printer settings are settled, including the older file read by loadExisting.
    ShowPaperSize();
}

void TFrmMntRoom::loadExisting(const rec::Reception &r, int n)
{
    setBadge(pnlUpdKbn, QStringLiteral("修正"), BadgeExisting);
    edtSinro->setText(text::trim(r.sinroSei));
    edtSinpu->setText(text::trim(r.sinpuSei));
    edtTitle->setText(text::trim(r.enTitle));

    // The first ten characters are tried as ISO yyyy-MM-dd and then as yyyy/MM/dd; if neither
    // parses, the date field keeps its current date.
    QDate date = QDate::fromString(r.hdate.left(10), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(r.hdate.left(10), QStringLiteral("yyyy/MM/dd"));
    if (date.isValid())
        dtpHDate->setDate(date);

    // For example, a stored sekiRow of 0 or 7 becomes 1 or 5 tiers. A column count outside 1–5
    // becomes index −1, which cmbRowChange replaces with index 2 (three columns) for each shown
    // tier.
    const int tiers = qBound(1, r.sekiRow, 5);
    cmbRow->setCurrentIndex(tiers - 1);
    for (int t = 0; t < tiers; ++t) {
        const int count = r.sekiCol[size_t(t)];
        cmbCol[size_t(t)]->setCurrentIndex(count >= 1 && count <= 5 ? count - 1 : -1);
    }
    cmbRowChange();
    chkLong->setChecked(r.tlong > 0);
    chkDateOut->setChecked(r.dateOut > 0);
    m_pictures->showWallPaper(r.bkPath);
    setTableShape(r.tblPtn);
    // Only shape 2 has a table picture, read back from the block after it is set.
    if (tableShape() == 2)
        m_pictures->showTable(r.tblPath);
    cmbFont->setFontName(r.prnFont);

    // The older place only stands in for a reception that has no settings
    // file of its own yet; a saved file must not be overridden, or the saved
    // orientation would be lost on every reopening.
    if (!QFileInfo::exists(printerSettingsPath(n))) {
        // A file we cannot read counts as missing: landscape, as for no file.
        const QString legacy = legacyPrinterSettingsPath(n);
        if (!loadPrinterSettings(legacy))
            plSetPrinter.SetLandscape(true);
    }

    // The indexes as loaded, after cmbRowChange has filled any −1 in a shown tier; writeReception
    // passes them to layoutTrim as counts (index + 1).
    for (int t = 0; t < 5; ++t)
        LoadedTableCounts[size_t(t)] = cmbCol[size_t(t)]->currentIndex();
}

bool TFrmMntRoom::loadPrinterSettings(const QString &path)
{
    // No file yet is the usual case for a new reception; a file that is
    // there but cannot be used is said before the defaults take its place.
    QString why;
    switch (plSetPrinter.loadSettingsFile(path, &why)) {
    case TplSetPrinter::Load::Loaded:
        return true;
    case TplSetPrinter::Load::Unusable:
        prompter().warning(TplSetPrinter::unusableSettingsMessage(path, why));
        break;
    case TplSetPrinter::Load::Missing:
        break;
    }
    return false;
}

bool TFrmMntRoom::checkOnSet(int)
{
    // A blank name is allowed once it is confirmed; declining returns to the name field and blocks
    // the set.
    if (text::isBlank(kanriName())
        && !prompter().question(QStringLiteral("管理名称が入力されていません。\n\rよろしいですか？"))) {
        edtKanriNm->setFocus();
        return false;
    }
    return true;
}

QWidget *TFrmMntRoom::focusAfterSet() const { return edtSinro; }

// resetInputs enables the long-table box exactly when the form leaves the header state, so its
// state stands for the input state.
bool TFrmMntRoom::inputStateForClose() const { return chkLong->isEnabled(); }

void TFrmMntRoom::cmbRowChange()
{
    // An emptied list gives −1 + 1 = 0 and returns, leaving the tiers as they are.
    const int k = cmbRow->currentIndex() + 1;
    if (k < 1)
        return;
    // For example, k = 2 shows tiers 1 and 2 and hides 3 to 5; a shown tier with no choice gets
    // index 2, which is three columns.
    for (int t = 1; t <= 5; ++t) {
        QComboBox *c = cmbCol[size_t(t - 1)];
        const bool shown = t <= k;
        lblDan[size_t(t - 1)]->setVisible(shown);
        c->setVisible(shown);
        // A hidden tier keeps its choice for when the count grows again.
        if (shown && c->currentIndex() < 0)
            c->setCurrentIndex(2);
    }
}

void TFrmMntRoom::chkLongClick()
{
    if (chkLong->isChecked()) {
        // A long table is a single tier: the count is forced to one and locked until the box is
        // cleared.
        cmbRow->setCurrentIndex(0);
        cmbRowChange();
    }
    cmbRow->setEnabled(!chkLong->isChecked());
}

void TFrmMntRoom::ShowPaperSize()
{
    // Each size comes from its own pair of device values, and each is blank when paperSizeText
    // gets a non-positive value.
    lblPHeight->setText(paperSizeText(plSetPrinter.GetDeviceValue(4), plSetPrinter.GetDeviceValue(2)));
    lblPWidth->setText(paperSizeText(plSetPrinter.GetDeviceValue(3), plSetPrinter.GetDeviceValue(1)));
}

void TFrmMntRoom::bbtnPaperClick()
{
    // The sizes are redrawn only when ShowPrinterSetup returns true.
    if (plSetPrinter.ShowPrinterSetup())
        ShowPaperSize();
}

rec::SetupSaveResult TFrmMntRoom::writeReception(int n, int *errorCode)
{
    rec::ReceptionSetup r;
    r.kanriNo = n;
    r.kanriNm = kanriName();
    r.sinroSei = edtSinro->text();
    r.sinpuSei = edtSinpu->text();
    r.enTitle = edtTitle->text();
    // Stored as yyyy-MM-dd, the form that loadExisting tries first.
    r.hdate = dtpHDate->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Indexes are stored as counts: index 0 is one tier or column, and a list with no choice (−1)
    // is saved as 0.
    r.sekiRow = cmbRow->currentIndex() + 1;
    for (int t = 0; t < 5; ++t)
        r.sekiCol[size_t(t)] = cmbCol[size_t(t)]->currentIndex() + 1;
    r.tlong = chkLong->isChecked() ? 1 : 0;
    r.bkPath = m_pictures->wallPaperPath();
    r.tblPtn = tableShape();
    r.tblPath = m_pictures->tablePath();
    r.prnFont = cmbFont->fontName();
    r.dateOut = chkDateOut->isChecked() ? 1 : 0;
    // endStr is not an input; each save writes the value from the defaults.
    r.endStr = defEndStr;

    // For example, a loaded index of 3 becomes 4 columns. layoutTrim gets these old counts
    // together with the new tier count and column counts.
    std::array<int, 5> loaded{};
    for (int t = 0; t < 5; ++t)
        loaded[size_t(t)] = LoadedTableCounts[size_t(t)] + 1;
    return rec::saveReceptionSetup(r, IsNewReception, layoutTrim(loaded, r.sekiRow, r.sekiCol), errorCode);
}

void TFrmMntRoom::backToHeader()
{
    // The number and name are cleared before the header state, so the header is empty for the next
    // number.
    nedtKanriNo->setValue(0);
    edtKanriNm->clear();
    SetHeaderState(true);
    nedtKanriNo->setFocus();
}

void TFrmMntRoom::bbtnExecuteClick()
{
    if (!prompter().question(QStringLiteral("更新します。\n\rよろしいですか？")))
        return;
    const int n = kanriNo();
    int code = 0;
    // Either write failure shows the cause and closes the form; the printer settings are then not
    // saved.
    switch (writeReception(n, &code)) {
    case rec::SetupSaveResult::WriteFailed:
        prompter().error(dbfail::withCause(QStringLiteral("書き込みエラー"), code));
        close();
        return;
    case rec::SetupSaveResult::TrimFailed:
        prompter().error(dbfail::withCause(QStringLiteral("席次表テーブル情報調整エラー"), code));
        close();
        return;
    case rec::SetupSaveResult::Ok:
        break;
    }
    // The reception is saved either way; a paper setup that could not be
    // kept is said so, rather than reported as saved.
    const QString plv = printerSettingsPath(n);
    makeDataFolder();
    QString why;
    if (!plSetPrinter.SaveSettings(plv, &why))
        prompter().warning(
            QStringLiteral("用紙設定を保存できませんでした。\r\n%1\r\n（%2）").arg(QDir::toNativeSeparators(plv), why));
    // An existing reception is also reminded that changing tiers or columns needs the table
    // positions to be updated.
    if (IsNewReception)
        prompter().information(QStringLiteral("正常に更新されました。"));
    else
        prompter().information(QStringLiteral(
            "正常に更新されました。\r\n段数、列数を変更した場合は必ずテーブル位置設定の更新を行ってください。"));
    backToHeader();
}

void TFrmMntRoom::bbtnDeleteClick()
{
    const int n = kanriNo();
    // Checked before asking, so a number that was never saved gets a warning instead of a
    // question.
    if (!rec::receptionExists(n)) {
        prompter().warning(QStringLiteral("この管理番号では登録されていません。"));
        return;
    }
    if (!prompter().question(QStringLiteral("削除します。\n\rよろしいですか？")))
        return;
    // A DbError leaves the form as it was, with the cause in the warning.
    try {
        rec::deleteReception(n);
    } catch (const DbError &e) {
        prompter().warning(dbfail::withCause(QStringLiteral("削除に失敗しました。"), e));
        return;
    }
    // The printer settings file stays: registering n again starts from it.
    prompter().information(QStringLiteral("削除しました。"));
    // Only reached after a delete without errors.
    backToHeader();
}
