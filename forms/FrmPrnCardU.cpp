/*
 * The seat card print form: after a reception number is set, the user picks a built-in or custom
 * card layout and card options, sees page 1 as a picture, and prints. loadInput reads the
 * reception into m_snapshot, loads both printers and the stored custom layout, then showLayout
 * fills the fields and redrawPagePicture draws into m_pictureDoc with m_picturePrinter. Every
 * control change redraws the picture, except while showLayout sets the fields under m_filling.
 * bbtnExecuteClick draws into plPrev with plSetPrinter, shows the preview and stores the custom
 * layout only after a complete run. Kinds turns a combo index into a layout kind, so the combo
 * items and Kinds must keep the same order.
 */
#include "forms/FrmPrnCardU.h"

#include "base/TextRules.h"
#include "chart/DrawChart.h"
#include "print/Prompter.h"
#include "print/ui/TplPrevForm.h"
#include "store/Snapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// One caption for the window title, the status title, the preview document title and the preview
// window.
const QString TFrmPrnCard::PreviewCaption = cards::msg::title();

namespace {

// Handed to the TFrmEditBase constructor before any control of this form is built.
EditFormSettings prnCardSettings()
{
    EditFormSettings s;
    s.holdsLease = false; // reads and prints only
    s.cancelCaption = QStringLiteral("管理番号入力へ戻る");
    s.executeCaption = QStringLiteral(" 印 刷 ");
    s.executeHint = QStringLiteral("席札を印刷します。");
    s.closeButtonName = QStringLiteral("bbtnEnd");
    s.inputAreaName = QStringLiteral("pnlCard");
    s.inputCloseText.clear(); // as the chart's print form: always the plain question
    s.resetByTag = false;
    return s;
}

// The layouts in the order of the list.
const cards::LayoutKind Kinds[] = {cards::LayoutKind::Tent, cards::LayoutKind::Meishi, cards::LayoutKind::Custom};

// The box shows millimetres with one decimal, while CardLayout holds integer tenths of a
// millimetre; units and showLayout convert between the two.
QDoubleSpinBox *mmBox(const QString &name, double max, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(1);
    box->setRange(0, max);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

QCheckBox *check(const QString &name, const QString &caption, bool on, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(on);
    return c;
}

// Rounds instead of truncating: 12.3 mm times 10 can come out as 122.99999, which lround turns
// into 123 where int() would give 122.
int units(const QDoubleSpinBox *box) { return int(std::lround(box->value() * 10)); }

// If fileNameSafe gives "abc", the name is "abc_席札.pdf"; if it gives an empty string, the name is
// "席札.pdf" with no underscore.
QString cardsPdfName(const QString &kanriNm)
{
    const QString name = text::fileNameSafe(kanriNm);
    return (name.isEmpty() ? QString() : name + QLatin1Char('_')) + QStringLiteral("席札.pdf");
}

} // namespace

TFrmPrnCard::TFrmPrnCard(QWidget *parent) : TFrmEditBase(prnCardSettings(), parent)
{
    setObjectName(QStringLiteral("FrmPrnCard"));
    setWindowTitle(PreviewCaption);
    setStatusTitle(PreviewCaption);
    setHint(bbtnClose, QStringLiteral("終了します。"));
    // The print document uses this form's printer settings, which loadInput fills before each
    // print.
    plPrev.setPrinter(&plSetPrinter);
    plPrev.setTitle(PreviewCaption);
    buildInputs();
    connectSignals();
    // At construction m_filling is set during the fill and there is no snapshot yet, so the field
    // signals connected just before draw nothing.
    showLayout();
    resize(900, 560);
}

void TFrmPrnCard::buildInputs()
{
    QWidget *area = inputArea();
    auto *grid = new QGridLayout(area);
    cmbLayout = new QComboBox(area);
    cmbLayout->setObjectName(QStringLiteral("cmbLayout"));
    cmbLayout->addItems({QStringLiteral("二つ折り（テント型・A4 に 4 枚）"),
                         QStringLiteral("名刺サイズ（A4 に 10 枚）"), QStringLiteral("ユーザー設定")});
    setHint(cmbLayout, QStringLiteral("席札の大きさと用紙への並べ方"));
    auto *layoutRow = new QHBoxLayout;
    layoutRow->addWidget(new QLabel(QStringLiteral("レイアウト"), area));
    layoutRow->addWidget(cmbLayout, 1);
    grid->addLayout(layoutRow, 0, 0);
    grid->addWidget(buildLayoutFields(area), 1, 0);

    chkTitles = check(QStringLiteral("chkTitles"), QStringLiteral("肩書きを印刷する"), true, area);
    chkTable = check(QStringLiteral("chkTable"), QStringLiteral("テーブル名を印刷する"), true, area);
    chkBack = check(QStringLiteral("chkBack"), QStringLiteral("二つ折りの裏面にも印刷する"), true, area);
    chkCutMarks = check(QStringLiteral("chkCutMarks"), QStringLiteral("トンボ（裁断の印）を印刷する"), false, area);
    chkUnseated =
        check(QStringLiteral("chkUnseated"), QStringLiteral("席が決まっていない出席者の席札も作る"), false, area);
    auto *opts = new QVBoxLayout;
    for (QCheckBox *c : {chkTitles, chkTable, chkBack, chkCutMarks, chkUnseated})
        opts->addWidget(c);
    grid->addLayout(opts, 2, 0);
    // Row 3 takes the spare height, so rows 0 to 2 stay at the top while the picture spans rows 0
    // to 3 in column 1.
    grid->setRowStretch(3, 1);
    buildPagePicture(grid, area);
}

QGroupBox *TFrmPrnCard::buildLayoutFields(QWidget *area)
{
    grpCustom = new QGroupBox(QStringLiteral("用紙と席札の寸法"), area);
    grpCustom->setObjectName(QStringLiteral("grpCustom"));
    // MaxPaper is divided by 10 because the layout values are tenths of a millimetre while the box
    // takes millimetres.
    nedtPaperW = mmBox(QStringLiteral("nedtPaperW"), cards::MaxPaper / 10.0, grpCustom);
    nedtPaperH = mmBox(QStringLiteral("nedtPaperH"), cards::MaxPaper / 10.0, grpCustom);
    nedtCardW = mmBox(QStringLiteral("nedtCardW"), cards::MaxPaper / 10.0, grpCustom);
    nedtCardH = mmBox(QStringLiteral("nedtCardH"), cards::MaxPaper / 10.0, grpCustom);
    nedtMarginX = mmBox(QStringLiteral("nedtMarginX"), cards::MaxPaper / 10.0, grpCustom);
    nedtMarginY = mmBox(QStringLiteral("nedtMarginY"), cards::MaxPaper / 10.0, grpCustom);
    nedtGapX = mmBox(QStringLiteral("nedtGapX"), cards::MaxPaper / 10.0, grpCustom);
    nedtGapY = mmBox(QStringLiteral("nedtGapY"), cards::MaxPaper / 10.0, grpCustom);
    nedtColumns = new QSpinBox(grpCustom);
    nedtColumns->setObjectName(QStringLiteral("nedtColumns"));
    nedtRows = new QSpinBox(grpCustom);
    nedtRows->setObjectName(QStringLiteral("nedtRows"));
    for (QSpinBox *b : {nedtColumns, nedtRows})
        b->setRange(1, cards::MaxCount);
    chkFolded = check(QStringLiteral("chkFolded"), QStringLiteral("二つ折り（上下に折る）"), false, grpCustom);

    auto *g = new QGridLayout(grpCustom);
    // Fills one grid row: caption, first box, a label between, second box, in columns 0 to 3.
    const auto pair = [&](int row, const QString &caption, QWidget *a, const QString &between, QWidget *b) {
        g->addWidget(new QLabel(caption, grpCustom), row, 0);
        g->addWidget(a, row, 1);
        g->addWidget(new QLabel(between, grpCustom), row, 2);
        g->addWidget(b, row, 3);
    };
    pair(0, QStringLiteral("用紙 幅"), nedtPaperW, QStringLiteral("高さ"), nedtPaperH);
    pair(1, QStringLiteral("席札 幅"), nedtCardW, QStringLiteral("高さ"), nedtCardH);
    pair(2, QStringLiteral("列数"), nedtColumns, QStringLiteral("行数"), nedtRows);
    pair(3, QStringLiteral("余白 左"), nedtMarginX, QStringLiteral("上"), nedtMarginY);
    pair(4, QStringLiteral("間隔 横"), nedtGapX, QStringLiteral("縦"), nedtGapY);
    g->addWidget(chkFolded, 5, 0, 1, 4);
    return grpCustom;
}

void TFrmPrnCard::buildPagePicture(QGridLayout *grid, QWidget *area)
{
    // No wait cursor for the picture document, since it is redrawn at every change of a control.
    m_pictureDoc.setShowsWaitCursor(false);
    imgPage = new PreviewPageWidget(m_pictureDoc, area);
    imgPage->setObjectName(QStringLiteral("imgPage"));
    imgPage->setFixedSize(340, 400);
    setHint(imgPage, QStringLiteral("印刷イメージ"));
    lblPageNote = new QLabel(area);
    lblPageNote->setObjectName(QStringLiteral("lblPageNote"));
    lblPageNote->setWordWrap(true);
    lblPageNote->setFixedWidth(340);
    auto *box = new QVBoxLayout;
    box->addWidget(new QLabel(QStringLiteral("印刷イメージ（1 ページ目）"), area));
    box->addWidget(imgPage);
    box->addWidget(lblPageNote);
    box->addStretch(1);
    grid->addLayout(box, 0, 1, 4, 1);
}

void TFrmPrnCard::connectSignals()
{
    // showLayout runs first so the fields hold the new layout before the redraw reads them; its
    // own setValue calls are muted by m_filling, so one change of layout draws once.
    connect(cmbLayout, &QComboBox::currentIndexChanged, this, [this] {
        showLayout();
        redrawPagePicture();
    });
    const auto redraw = [this] {
        redrawPagePicture();
    };
    for (QDoubleSpinBox *b :
         {nedtPaperW, nedtPaperH, nedtCardW, nedtCardH, nedtMarginX, nedtMarginY, nedtGapX, nedtGapY})
        connect(b, &QDoubleSpinBox::valueChanged, this, redraw);
    for (QSpinBox *b : {nedtColumns, nedtRows})
        connect(b, &QSpinBox::valueChanged, this, redraw);
    for (QCheckBox *c : {chkFolded, chkTitles, chkTable, chkBack, chkCutMarks, chkUnseated})
        connect(c, &QCheckBox::toggled, this, redraw);
}

// The reception is read here into m_snapshot and handed on to loadInput.
bool TFrmPrnCard::checkOnSet(int n) { return readReceptionOnSet(n, m_snapshot); }

void TFrmPrnCard::loadInput(int n)
{
    keepOrReadReception(n, m_snapshot);
    if (const QString warning = loadChartPrinter(plSetPrinter, n); !warning.isEmpty())
        prompter().warning(warning);
    // A second printer object for the picture, so drawing the picture never touches plSetPrinter;
    // its warning is dropped because the first load has already shown it.
    loadChartPrinter(m_picturePrinter, n);
    QString warning;
    // The custom layout is stored per reception number; m_custom takes whatever the load returns,
    // and a warning is shown if one is reported.
    m_custom = cards::loadCustomLayout(cards::customLayoutPath(n), &warning);
    if (!warning.isEmpty())
        prompter().warning(warning);
    // Fields first, then the picture, because redrawPagePicture reads the layout from the controls
    // through options().
    showLayout();
    redrawPagePicture();
}

void TFrmPrnCard::resetInputs(bool header)
{
    TFrmEditBase::resetInputs(header);
    // Only the header state drops the reception and the picture; other resets keep both.
    if (!header)
        return;
    m_snapshot.reset();
    // Clearing the document and repainting leaves no page of the previous reception in view.
    m_pictureDoc.clear();
    lblPageNote->clear();
    imgPage->update();
}

QWidget *TFrmPrnCard::focusAfterSet() const { return cmbLayout; }

cards::CardLayout TFrmPrnCard::customFromFields() const
{
    cards::CardLayout l;
    l.paperW = units(nedtPaperW);
    l.paperH = units(nedtPaperH);
    l.columns = nedtColumns->value();
    l.rows = nedtRows->value();
    l.cardW = units(nedtCardW);
    l.cardH = units(nedtCardH);
    l.marginX = units(nedtMarginX);
    l.marginY = units(nedtMarginY);
    l.gapX = units(nedtGapX);
    l.gapY = units(nedtGapY);
    l.folded = chkFolded->isChecked();
    return l;
}

cards::CardOptions TFrmPrnCard::options() const
{
    cards::CardOptions o;
    // max(0, ...) maps an index of -1 (no current item) to the first kind, Tent.
    switch (Kinds[std::max(0, cmbLayout->currentIndex())]) {
    case cards::LayoutKind::Tent:
        o.layout = cards::tentLayout();
        break;
    case cards::LayoutKind::Meishi:
        o.layout = cards::meishiLayout();
        break;
    case cards::LayoutKind::Custom:
        // Only the Custom kind reads the fields; for the built-in kinds the field values are
        // ignored.
        o.layout = customFromFields();
        break;
    }
    o.titles = chkTitles->isChecked();
    o.tableName = chkTable->isChecked();
    o.back = chkBack->isChecked();
    o.cutMarks = chkCutMarks->isChecked();
    o.unseated = chkUnseated->isChecked();
    return o;
}

void TFrmPrnCard::showLayout()
{
    // Custom shows m_custom, the stored layout, so choosing Custom again replaces field edits made
    // before leaving it.
    const bool custom = Kinds[std::max(0, cmbLayout->currentIndex())] == cards::LayoutKind::Custom;
    const cards::CardLayout l = custom ? m_custom : options().layout;
    {
        // While hold lives, m_filling is true and each setValue or setChecked skips the redraw;
        // the rollback restores the earlier value at the end of the block.
        const QScopedValueRollback hold(m_filling, true);
        nedtPaperW->setValue(l.paperW / 10.0);
        nedtPaperH->setValue(l.paperH / 10.0);
        nedtCardW->setValue(l.cardW / 10.0);
        nedtCardH->setValue(l.cardH / 10.0);
        nedtMarginX->setValue(l.marginX / 10.0);
        nedtMarginY->setValue(l.marginY / 10.0);
        nedtGapX->setValue(l.gapX / 10.0);
        nedtGapY->setValue(l.gapY / 10.0);
        nedtColumns->setValue(l.columns);
        nedtRows->setValue(l.rows);
        chkFolded->setChecked(l.folded);
    }
    // The built-in layouts are shown, not changed.
    for (QWidget *w : grpCustom->findChildren<QWidget *>())
        w->setEnabled(custom);
    // The back side can only be chosen for a folded layout.
    chkBack->setEnabled(l.folded);
}

void TFrmPrnCard::redrawPagePicture()
{
    // No picture while fields are being filled, in the header state or with no reception loaded.
    if (m_filling || isHeaderState() || !m_snapshot)
        return;
    const cards::CardOptions o = options();
    // Editing the custom fold box changes o.layout.folded, so the back option's enabled state is
    // refreshed at every redraw.
    chkBack->setEnabled(o.layout.folded);
    // Drawn with the picture's own document and printer, never with plPrev or plSetPrinter.
    const cards::Result r = cards::draw(*m_snapshot, o, m_pictureDoc, m_picturePrinter);
    // A run that refused to start drew nothing: no page of an earlier run stays.
    if (r.status == cards::Status::BadLayout || r.status == cards::Status::NoGuests)
        m_pictureDoc.clear();
    // With 12 cards on 2 pages the note reads "席札 12 枚、2 ページ"; on failure it shows the run's
    // message.
    lblPageNote->setText(r.ok() ? QStringLiteral("席札 %1 枚、%2 ページ").arg(r.cards).arg(m_pictureDoc.pageCount())
                                : r.message);
    // The page is rescaled to the fixed widget size and page 0 is shown after every redraw.
    imgPage->setScale(imgPage->scaleToFit(imgPage->size()));
    imgPage->setPage(0);
}

void TFrmPrnCard::saveCustomLayout()
{
    QString error;
    const cards::CardLayout l = customFromFields();
    // An unchanged layout is not written; m_custom changes only after a successful save, so a
    // failed save is tried again at the next print.
    if (l == m_custom)
        return;
    if (cards::saveCustomLayout(cards::customLayoutPath(kanriNo()), l, &error))
        m_custom = l;
    else
        prompter().warning(QStringLiteral("ユーザー設定のレイアウトを保存できません。\r\n") + error);
}

void TFrmPrnCard::bbtnExecuteClick()
{
    // Without a reception there is nothing to draw.
    if (!m_snapshot)
        return;
    const cards::CardOptions o = options();
    const cards::Result r = cards::draw(*m_snapshot, o, plPrev, plSetPrinter);
    switch (r.status) {
    case cards::Status::Done:
        // The custom layout is stored only after a complete run.
        if (Kinds[cmbLayout->currentIndex()] == cards::LayoutKind::Custom)
            saveCustomLayout();
        prompter().showPreviewAs(plPrev, &plSetPrinter, PreviewCaption, cardsPdfName(m_snapshot->reception.kanriNm));
        return;
    // The preview is shown before the error message; the custom layout is not stored.
    case cards::Status::Interrupted:
        prompter().showPreviewAs(plPrev, &plSetPrinter, PreviewCaption, cardsPdfName(m_snapshot->reception.kanriNm));
        prompter().error(r.message);
        return;
    // These runs drew nothing, so only the warning is shown and no preview opens.
    case cards::Status::NoGuests:
    case cards::Status::BadLayout:
        prompter().warning(r.message);
        return;
    }
}
