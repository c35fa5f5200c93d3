/*
 * Runs the print form for a reception's seating chart. " 設 定 " reads the reception into m_snapshot
 * (checkOnSet), then loadInput loads its printer settings, shows its facts and paper, and fills
 * the text, radio, check box and slider options. Each option change redraws a one-page picture
 * through DrawChart into m_pictureDoc. The m_pictureHeld flag holds redraws back while many
 * controls change at once. Execute checks that table positions exist and asks first. It then
 * writes the options with updateOptions, which also copies them into m_snapshot, and prints
 * through PrintChart into the preview plPrev using plSetPrinter. m_snapshot is the state shared by
 * the picture, the update and the print.
 */
#include "forms/FrmPrintU.h"

#include "base/TextRules.h"
#include "chart/DrawChart.h"
#include "forms/FormParts.h"
#include "print/Prompter.h"
#include "print/ui/TplPrevForm.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/Records.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

const QString TFrmPrint::PreviewCaption = QStringLiteral("席次表印刷");

TPrintRadioGroup::TPrintRadioGroup(const QString &name, const QString &caption, const QStringList &items,
                                   QWidget *parent)
    : QGroupBox(caption, parent)
{
    setObjectName(name);
    m_group = new QButtonGroup(this);
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        b->setObjectName(name + QString::number(i));
        m_group->addButton(b, i);
        layout->addWidget(b);
    }
    // The first item starts checked, so itemIndex is -1 only after setItemIndex is given an index
    // with no button.
    setItemIndex(0);
    // idToggled fires for both the button losing the check and the one gaining it. Filtering on
    // checked emits changed once per switch.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            emit changed();
    });
}

int TPrintRadioGroup::itemIndex() const { return m_group->checkedId(); }

void TPrintRadioGroup::setItemIndex(int index)
{
    // An index with no button, such as 5 on a two-item group, falls through and leaves every
    // button unchecked. checkedId then gives -1.
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // Nothing checked: an exclusive group will not let go of its button otherwise.
    m_group->setExclusive(false);
    if (QAbstractButton *checked = m_group->checkedButton())
        checked->setChecked(false);
    m_group->setExclusive(true);
}

QWidget *TPrintRadioGroup::focusTarget() const
{
    if (QAbstractButton *b = m_group->checkedButton())
        return b;
    // With no button checked, the first button is used. An empty group gives null.
    return m_group->buttons().value(0);
}

namespace {
EditFormSettings printSettings()
{
    EditFormSettings s;
    s.holdsLease = false; // reads and prints only
    s.cancelCaption = QStringLiteral("管理番号入力へ戻る");
    s.executeCaption = QStringLiteral(" 印 刷  ");
    s.executeHint = QStringLiteral("印刷します。");
    s.closeButtonName = QStringLiteral("bbtnEnd");
    s.inputCloseText.clear(); // this form always asks the plain question
    s.resetByTag = true;
    return s;
}

// A reception fact: shown, cleared with the inputs.
QLabel *factLabel(const QString &name, const QString &hint, int minWidth, QWidget *parent)
{
    QLabel *l = parts::display(name, parent);
    l->setProperty("Tag", 1);
    l->setMinimumWidth(minWidth);
    if (!hint.isEmpty())
        setHint(l, hint);
    return l;
}

// Track bar row: caption, the bar's value, low end label, slider, high end
// label. The value label (the bar's name + "Value") follows the bar.
QSlider *addTrackBar(QGridLayout *grid, int row, const QString &name, const QString &caption, const QString &low,
                     const QString &high, int min, int max, int value, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setSingleStep(1);
    // A page step of 1 means a click on the groove moves the bar by one, like the arrow keys.
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    // Tick spacing follows the span: a span of 50 gives a tick every 10, a span of 30 every 4, and
    // a span of 20 or less every step.
    s->setTickInterval(max - min > 40 ? 10 : (max - min > 20 ? 4 : 1));
    s->setValue(value);
    s->setMinimumWidth(220);
    setHint(s, caption);
    auto *shown = new QLabel(parent);
    shown->setObjectName(name + QStringLiteral("Value"));
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the widest value, so the bars do not move as it changes.
    shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QStringLiteral("-000")));
    QObject::connect(s, &QSlider::valueChanged, shown, qOverload<int>(&QLabel::setNum));
    // valueChanged fires only on a change, so the starting value is shown here.
    shown->setNum(s->value());
    grid->addWidget(new QLabel(caption, parent), row, 0);
    grid->addWidget(shown, row, 1);
    grid->addWidget(new QLabel(low, parent), row, 2, Qt::AlignRight);
    grid->addWidget(s, row, 3);
    grid->addWidget(new QLabel(high, parent), row, 4);
    return s;
}
} // namespace

TFrmPrint::TFrmPrint(QWidget *parent) : TFrmEditBase(printSettings(), parent)
{
    setObjectName(QStringLiteral("FrmPrint"));
    setWindowTitle(QStringLiteral("席次表印刷"));
    setStatusTitle(QStringLiteral("席次表印刷"));
    setHint(bbtnClose, QStringLiteral("終了します。"));

    plPrev.setPrinter(&plSetPrinter);
    plPrev.setTitle(PreviewCaption);

    QWidget *area = inputArea();
    auto *grid = new QGridLayout(area);
    buildFacts(grid, area);
    buildPaperRow(grid, area);
    buildTextOptions(grid, area);
    PageControl1 = new QTabWidget(area);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    grid->addWidget(PageControl1, 6, 0, 1, 2);
    // Row 6 stretches, so extra height goes to the tab pages.
    grid->setRowStretch(6, 1);
    buildLayoutPage();
    buildSizePage();
    // Built after every option control because it connects them all. The tab order is set last for
    // the same reason.
    buildPagePicture(grid, area);
    setTabOrders();
    resize(1000, 600);
}

void TFrmPrint::buildFacts(QGridLayout *grid, QWidget *area)
{
    // Reception facts: the two family names one above the other, each
    // followed by "家", and the title beside them.
    lblSinroSei = factLabel(QStringLiteral("lblSinroSei"), QString(), 140, area);
    lblSinpuSei = factLabel(QStringLiteral("lblSinpuSei"), QString(), 140, area);
    lblEnTitle = factLabel(QStringLiteral("lblEnTitle"), QString(), 240, area);
    auto *names = new QGridLayout;
    names->addWidget(lblSinroSei, 0, 0);
    names->addWidget(new QLabel(QStringLiteral("家"), area), 0, 1);
    names->addWidget(lblSinpuSei, 1, 0);
    names->addWidget(new QLabel(QStringLiteral("家"), area), 1, 1);
    names->addWidget(lblEnTitle, 0, 2, 2, 1, Qt::AlignVCenter);
    names->setColumnStretch(2, 1);
    grid->addWidget(new QLabel(QStringLiteral("披露宴名"), area), 0, 0, Qt::AlignTop);
    grid->addLayout(names, 0, 1);
}

void TFrmPrint::buildPaperRow(QGridLayout *grid, QWidget *area)
{
    lblPName = factLabel(QStringLiteral("lblPName"), QStringLiteral("用紙名"), 160, area);
    lblPMuki = factLabel(QStringLiteral("lblPMuki"), QStringLiteral("印刷の向き"), 30, area);
    lblPHeight = factLabel(QStringLiteral("lblPHeight"), QStringLiteral("用紙高さ"), 50, area);
    lblPWidth = factLabel(QStringLiteral("lblPWidth"), QStringLiteral("用紙幅"), 50, area);
    lblPHeight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPWidth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *paper = new QHBoxLayout;
    paper->addWidget(lblPName, 1);
    paper->addWidget(lblPMuki);
    parts::addPaperSize(paper, lblPHeight, lblPWidth, area);
    grid->addWidget(new QLabel(QStringLiteral("用紙名"), area), 1, 0);
    grid->addLayout(paper, 1, 1);
}

void TFrmPrint::buildTextOptions(QGridLayout *grid, QWidget *area)
{
    const parts::Reset inputs = parts::Reset::WithInputs;
    edtSikijo1 = parts::edit(QStringLiteral("edtSikijo1"), QStringLiteral("式場名上段"), 120, area, inputs);
    edtSikijo2 = parts::edit(QStringLiteral("edtSikijo2"), QStringLiteral("式場名下段"), 120, area, inputs);
    edtTakasago = parts::edit(QStringLiteral("edtTakasago"), QStringLiteral("高砂名称"), 20, area, inputs);
    edtEndStr = parts::edit(QStringLiteral("edtEndStr"), QStringLiteral("末尾文"), 120, area, inputs);
    grid->addWidget(new QLabel(QStringLiteral("式場名"), area), 2, 0);
    grid->addWidget(edtSikijo1, 2, 1);
    grid->addWidget(edtSikijo2, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("高砂名称"), area), 4, 0);
    grid->addWidget(edtTakasago, 4, 1, Qt::AlignLeft);
    edtTakasago->setMinimumWidth(160);
    grid->addWidget(new QLabel(QStringLiteral("末尾文"), area), 5, 0);
    grid->addWidget(edtEndStr, 5, 1);
}

void TFrmPrint::buildLayoutPage()
{
    auto *page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto *p1 = new QVBoxLayout(page1);
    rdgPict =
        new TPrintRadioGroup(QStringLiteral("rdgPict"), QStringLiteral("　背景画像　"),
                             {QStringLiteral("印刷可能枠にあわせる"), QStringLiteral("用紙サイズにあわせる")}, page1);
    lblStr1 = new QLabel(
        QStringLiteral("＊「印刷可能枠にあわせる」を指定しても、プリンタの印刷可能範囲以上は印刷されません。"), page1);
    lblStr1->setObjectName(QStringLiteral("lblStr1"));
    lblStr1->setWordWrap(true);
    rdgLayout = new TPrintRadioGroup(QStringLiteral("rdgLayout"), QStringLiteral("　席内名称揃え　"),
                                     {QStringLiteral("上揃え"), QStringLiteral("均等揃え")}, page1);
    cbSSprint = new QCheckBox(QStringLiteral("ひな壇の名前上「新郎」「新婦」の文字を印刷しない場合チェック"), page1);
    cbSSprint->setObjectName(QStringLiteral("cbSSprint"));
    p1->addWidget(rdgPict);
    p1->addWidget(lblStr1);
    p1->addWidget(rdgLayout);
    p1->addWidget(cbSSprint);
    p1->addStretch(1);
    PageControl1->addTab(page1, QStringLiteral("背景・揃え"));
}

void TFrmPrint::buildSizePage()
{
    auto *page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto *p2 = new QGridLayout(page2);
    const QString small = QStringLiteral("小"), big = QStringLiteral("大");
    const QString left = QStringLiteral("左"), right = QStringLiteral("右");
    trkEn = addTrackBar(p2, 0, QStringLiteral("trkEn"), QStringLiteral("披露宴名サイズ"), small, big,
                        chartrange::Size.min, chartrange::Size.max, 0, page2);
    trkHina = addTrackBar(p2, 1, QStringLiteral("trkHina"), QStringLiteral("雛壇名サイズ"), small, big,
                          chartrange::Size.min, chartrange::Size.max, 0, page2);
    trkSeki = addTrackBar(p2, 2, QStringLiteral("trkSeki"), QStringLiteral("出席者名サイズ"), small, big,
                          chartrange::Size.min, chartrange::Size.max, 0, page2);
    trkKata = addTrackBar(p2, 3, QStringLiteral("trkKata"), QStringLiteral("肩書きサイズ"), small, big,
                          chartrange::Size.min, chartrange::Size.max, 0, page2);
    trkTblS = addTrackBar(p2, 4, QStringLiteral("trkTblS"), QStringLiteral("テーブルサイズ"), small, big,
                          chartrange::TableSize.min, chartrange::TableSize.max, 2, page2);
    trkTblN = addTrackBar(p2, 5, QStringLiteral("trkTblN"), QStringLiteral("テーブル名サイズ"), small, big,
                          chartrange::FontAdjust.min, chartrange::FontAdjust.max, 0, page2);
    trkSiki = addTrackBar(p2, 6, QStringLiteral("trkSiki"), QStringLiteral("式場名サイズ"), small, big,
                          chartrange::FontAdjust.min, chartrange::FontAdjust.max, 0, page2);
    trkLNm = addTrackBar(p2, 7, QStringLiteral("trkLNm"), QStringLiteral("左名前位置"), left, right,
                         chartrange::Offset.min, chartrange::Offset.max, 0, page2);
    trkRNm = addTrackBar(p2, 8, QStringLiteral("trkRNm"), QStringLiteral("右名前位置"), left, right,
                         chartrange::Offset.min, chartrange::Offset.max, 0, page2);
    trkTbl = addTrackBar(p2, 9, QStringLiteral("trkTbl"), QStringLiteral("テーブル全体位置"), left, right,
                         chartrange::Offset.min, chartrange::Offset.max, 0, page2);
    chkKei = new QCheckBox(QStringLiteral("敬称が一文字以上はサイズを小さくする。"), page2);
    chkKei->setObjectName(QStringLiteral("chkKei"));
    p2->addWidget(chkKei, 10, 0, 1, 5);
    p2->setColumnStretch(3, 1);
    PageControl1->addTab(page2, QStringLiteral("位置・フォントサイズ調整"));
}

void TFrmPrint::buildPagePicture(QGridLayout *grid, QWidget *area)
{
    m_pictureDoc.setShowsWaitCursor(false);
    imgPage = new PreviewPageWidget(m_pictureDoc, area);
    imgPage->setObjectName(QStringLiteral("imgPage"));
    // The fixed size is also what redrawPagePicture scales the page to fit.
    imgPage->setFixedSize(340, 340);
    setHint(imgPage, QStringLiteral("印刷イメージ"));
    lblPageNote = new QLabel(area);
    lblPageNote->setObjectName(QStringLiteral("lblPageNote"));
    lblPageNote->setWordWrap(true);
    lblPageNote->setFixedWidth(340);
    // Not stored: every reception starts with the couple's copy.
    cbStaff = new QCheckBox(QStringLiteral("スタッフ用（記号付き）"), area);
    cbStaff->setObjectName(QStringLiteral("cbStaff"));
    setHint(cbStaff,
            QStringLiteral("スタッフ用|名前の後に引出物・料理・アレルギー・椅子の記号を付け、凡例を印刷します。"));
    auto *box = new QVBoxLayout;
    box->addWidget(new QLabel(QStringLiteral("印刷イメージ"), area));
    box->addWidget(imgPage);
    box->addWidget(lblPageNote);
    box->addWidget(cbStaff);
    box->addStretch(1);
    grid->addLayout(box, 0, 2, 7, 1);

    // Every option the chart takes follows into the picture.
    const auto redraw = [this] {
        redrawPagePicture();
    };
    for (QSlider *s : {trkEn, trkHina, trkSeki, trkKata, trkTblS, trkTblN, trkSiki, trkLNm, trkRNm, trkTbl})
        connect(s, &QSlider::valueChanged, this, redraw);
    for (QLineEdit *e : {edtSikijo1, edtSikijo2, edtTakasago, edtEndStr})
        connect(e, &QLineEdit::textChanged, this, redraw);
    for (QCheckBox *c : {cbSSprint, chkKei, cbStaff})
        connect(c, &QCheckBox::toggled, this, redraw);
    for (TPrintRadioGroup *g : {rdgLayout, rdgPict})
        connect(g, &TPrintRadioGroup::changed, this, redraw);
    // The picture starts empty until a reception is loaded.
    clearPagePicture();
}

ChartExtras TFrmPrint::extras() const
{
    ChartExtras x;
    x.takasago = edtTakasago->text();
    x.ssPrint = cbSSprint->isChecked();
    x.staff = cbStaff->isChecked();
    return x;
}

void TFrmPrint::redrawPagePicture()
{
    // Skipped while a reset or load holds it, while in the header state, or when no reception has
    // been read.
    if (m_pictureHeld || isHeaderState() || !m_snapshot)
        return;
    // This is a copy, so the options now on the controls never change the snapshot, which keeps
    // the stored values.
    rec::ReceptionSnapshot s = *m_snapshot;
    s.reception.print = options();
    const ChartResult r = DrawChart(s, extras(), m_pictureDoc, plSetPrinter);
    // A run that refused to start drew nothing: no page of an earlier run stays.
    if (r.status == ChartStatus::Stopped)
        m_pictureDoc.clear();
    lblPageNote->setText(r.status == ChartStatus::Stopped ? r.message : QString());
    // Recomputed on each redraw so the page fits the 340 by 340 box. Only the first page is shown.
    imgPage->setScale(imgPage->scaleToFit(imgPage->size()));
    imgPage->setPage(0);
}

void TFrmPrint::clearPagePicture()
{
    m_pictureDoc.clear();
    lblPageNote->clear();
    imgPage->update();
}

void TFrmPrint::setTabOrders()
{
    // Tab order follows the layout: header, the edits, the tabs, the buttons.
    setTabOrder(bbtnSet, edtSikijo1);
    setTabOrder(edtSikijo1, edtSikijo2);
    setTabOrder(edtSikijo2, edtTakasago);
    setTabOrder(edtTakasago, edtEndStr);
    setTabOrder(edtEndStr, cbStaff);
    setTabOrder(cbStaff, PageControl1);
}

TFrmPrint::~TFrmPrint() = default;

void TFrmPrint::showEvent(QShowEvent *e)
{
    // Each showing opens on the first tab.
    PageControl1->setCurrentIndex(0);
    TFrmEditBase::showEvent(e);
}

void TFrmPrint::resetTagged(QWidget *w, bool header)
{
    TFrmEditBase::resetTagged(w, header);
    // The fact labels paint their own background.
    if (auto *l = qobject_cast<QLabel *>(w)) {
        QPalette p = l->palette();
        // Silver in the header state, when the facts are empty, and white once a reception is
        // shown.
        p.setColor(QPalette::Window, header ? Silver : White);
        l->setPalette(p);
    }
}

void TFrmPrint::resetInputs(bool header)
{
    {
        // QScopedValueRollback gives back the earlier value at the end of the block. The many
        // control changes of a reset therefore draw nothing.
        const QScopedValueRollback hold(m_pictureHeld, true);
        TFrmEditBase::resetInputs(header);
    }
    if (header) {
        // Going back to the header returns to the couple's copy and drops the picture of the
        // reception that was shown.
        cbStaff->setChecked(false);
        clearPagePicture();
    }
}

void TFrmPrint::beforeCancel() { PageControl1->setCurrentIndex(0); }

// readReceptionOnSet fills m_snapshot, and its result decides whether the input state is entered.
bool TFrmPrint::checkOnSet(int n) { return readReceptionOnSet(n, m_snapshot); }

void TFrmPrint::loadInput(int n)
{
    // One picture once everything is shown, not one per control.
    {
        // Held for the whole load, then drawn once below with every control filled.
        const QScopedValueRollback hold(m_pictureHeld, true);
        loadReception(n);
    }
    redrawPagePicture();
}

void TFrmPrint::loadReception(int n)
{
    // Read once here for every print of this reception. A missing file keeps
    // the settings the component already has; one that cannot be used keeps
    // them too, and is said.
    if (const QString warning = loadChartPrinter(plSetPrinter, n); !warning.isEmpty())
        prompter().warning(warning);
    edtTakasago->setText(defaultTakasago());

    // No resolution means no printer: the sizes have no value then.
    const int dpiX = plSetPrinter.GetDeviceValue(1);
    const int dpiY = plSetPrinter.GetDeviceValue(2);
    lblPHeight->setText(dpiY > 0 ? QString::number(paperSizeMm(plSetPrinter.GetDeviceValue(4), dpiY)) : QString());
    lblPWidth->setText(dpiX > 0 ? QString::number(paperSizeMm(plSetPrinter.GetDeviceValue(3), dpiX)) : QString());
    lblPName->setText(plSetPrinter.GetPaperName());
    lblPMuki->setText(plSetPrinter.IsLandscape() ? QStringLiteral("横") : QStringLiteral("縦"));

    // Read by checkOnSet on " 設 定 "; read here when the form was put into
    // its input state another way.
    keepOrReadReception(n, m_snapshot);
    if (!m_snapshot)
        return;
    const rec::Reception &r = m_snapshot->reception;
    lblSinroSei->setText(text::trimRight(r.sinroSei));
    lblSinpuSei->setText(text::trimRight(r.sinpuSei));
    lblEnTitle->setText(text::trimRight(r.enTitle));
    // An odd stored radio value is never written back as "nothing chosen",
    // and the sliders show their clamped values (a TBLSZ of 0 as 2).
    showOptions(shownPrintOptions(r.print));
}

rec::PrintOptions TFrmPrint::options() const
{
    rec::PrintOptions o;
    // An empty group gives -1 here, and that value is written as it stands. The caution note on
    // loading keeps a stored odd value from becoming -1.
    o.opt1 = rdgLayout->itemIndex();
    o.opt2 = rdgPict->itemIndex();
    o.endStr = edtEndStr->text();
    o.sikijo1 = edtSikijo1->text();
    o.sikijo2 = edtSikijo2->text();
    o.ensz = trkEn->value();
    o.hinasz = trkHina->value();
    o.sekisz = trkSeki->value();
    o.katasz = trkKata->value();
    o.lpos = trkLNm->value();
    o.rpos = trkRNm->value();
    o.alltpos = trkTbl->value();
    o.tblsz = trkTblS->value();
    o.tblfsz = trkTblN->value();
    // The check box is stored as 1 or 0. On loading, showOptions ticks it for any nonzero value.
    o.keisz = chkKei->isChecked() ? 1 : 0;
    o.sikisz = trkSiki->value();
    return o;
}

void TFrmPrint::showOptions(const rec::PrintOptions &o)
{
    edtEndStr->setText(o.endStr);
    edtSikijo1->setText(o.sikijo1);
    edtSikijo2->setText(o.sikijo2);
    rdgLayout->setItemIndex(o.opt1);
    rdgPict->setItemIndex(o.opt2);
    trkEn->setValue(o.ensz);
    trkHina->setValue(o.hinasz);
    trkSeki->setValue(o.sekisz);
    trkKata->setValue(o.katasz);
    trkLNm->setValue(o.lpos);
    trkRNm->setValue(o.rpos);
    trkTbl->setValue(o.alltpos);
    trkTblS->setValue(o.tblsz);
    trkTblN->setValue(o.tblfsz);
    trkSiki->setValue(o.sikisz);
    chkKei->setChecked(o.keisz != 0);
}

// After " 設 定 " the focus goes to the checked alignment button, or to the first one if none is
// checked.
QWidget *TFrmPrint::focusAfterSet() const { return rdgLayout->focusTarget(); }

TFrmPrint::Update TFrmPrint::updateOptions(int n, const rec::PrintOptions &o, int *errorCode)
{
    // A blank venue line is stored as one space.
    const auto orBlank = [](const QString &s) {
        // "" becomes " ", while any other text, a single space included, is stored as typed. The
        // snapshot receives this stored form, blanks included.
        return s.isEmpty() ? QStringLiteral(" ") : s;
    };
    rec::PrintOptions stored = o;
    stored.sikijo1 = orBlank(o.sikijo1);
    stored.sikijo2 = orBlank(o.sikijo2);
    try {
        // Zero rows changed means the reception was deleted after it was read. A DbError puts
        // SQLite's code into *errorCode, so callers must pass a valid pointer.
        if (rec::updatePrintOptions(n, stored) == 0)
            return Update::Gone;
    } catch (const DbError &e) {
        *errorCode = e.code();
        return Update::Failed;
    }
    if (m_snapshot)
        m_snapshot->reception.print = stored;
    return Update::Stored;
}

void TFrmPrint::drawChart(const rec::PrintOptions &o)
{
    if (!m_snapshot)
        return;
    // The stored alignment, fit and end text: the ones just written, or after
    // a failed update the ones loaded. Everything else as set here.
    const rec::PrintOptions stored = m_snapshot->reception.print;
    rec::ReceptionSnapshot s = *m_snapshot;
    s.reception.print = o;
    s.reception.print.opt1 = stored.opt1;
    s.reception.print.opt2 = stored.opt2;
    s.reception.print.endStr = stored.endStr;
    PrintChart(s, extras(), plPrev, plSetPrinter);
    // Show what the chart was drawn with.
    rdgLayout->setItemIndex(std::clamp(stored.opt1, 0, 1));
    rdgPict->setItemIndex(std::clamp(stored.opt2, 0, 1));
    edtEndStr->setText(stored.endStr);
}

void TFrmPrint::bbtnExecuteClick()
{
    // Table positions must have been stored once before a chart can be laid out.
    if (!m_snapshot || m_snapshot->positions.isEmpty()) {
        prompter().warning(QStringLiteral(
            "テーブル位置の確認が済んでいません。\r\nテーブル位置設定で位置を確認・更新後印刷してください。"));
        return;
    }

    if (!prompter().question(QStringLiteral("印刷します。\r\nよろしいですか？")))
        return;

    const rec::PrintOptions o = options();
    int code = 0;
    // kanriNo is the reception chosen in the header. code stays 0 unless the update throws.
    const Update update = updateOptions(kanriNo(), o, &code);
    if (update == Update::Failed)
        prompter().error(dbfail::withCause(QStringLiteral("席次表テーブル情報更新エラー"), code));
    if (update == Update::Gone) {
        // Deleted elsewhere since it was loaded: nothing to print.
        prompter().warning(chartmsg::noReception());
        close(); // the close question decides
    } else {
        // Drawn also after a failed update, with the stored options where the chart takes them.
        drawChart(o);
    }

    // close may have hidden the form, or the close question may have kept it open. The focus
    // returns to the first edit only in the second case.
    if (isVisible())
        edtSikijo1->setFocus();
}
