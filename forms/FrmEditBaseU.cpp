/*
 * The editing frame that the derived forms share. A header takes a management number, typed or
 * chosen through a search, and then "set". Below it is an input area that the derived form fills,
 * and at the bottom a cancel, action and close row. SetHeaderState switches between the two
 * states: it empties the Tag 1 inputs, loads the reception through the loadInput hook, and takes a
 * revision check and a lease, so that another program's live lease blocks saving. The state right
 * after a load is kept with inputState, so closeQuestion can ask only when something has changed.
 */
#include "forms/FrmEditBaseU.h"

#include "base/TextRules.h"
#include "forms/FormParts.h"
#include "forms/FrmSrcKanriU.h"
#include "forms/LastReception.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/Lease.h"
#include "store/Records.h"
#include "widgets/TNumberEdit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>

// Silver marks a control as locked in the current state and White as editable. Inputs are silver
// in the header state, and the number box is silver in the input state.
const QColor TFrmEditBase::Silver(192, 192, 192);
const QColor TFrmEditBase::White(255, 255, 255);

namespace {
// The header is disabled in the input state, but its number and name say
// which reception is open: they keep the normal text colour.
void keepTextReadable(QWidget *w)
{
    QPalette p = w->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    w->setPalette(p);
}

QString itemTexts(const QTreeWidgetItem *item)
{
    QStringList cells;
    for (int c = 0; c < item->columnCount(); ++c)
        cells << item->text(c);
    // The cells are joined with a separator character, so the compared text keeps the cell
    // boundaries: cells "ab","c" and "a","bc" give different strings.
    return cells.join(QChar(0x1f));
}

// What one control holds, or a null string for a control that holds no data.
QString valueOf(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (const auto *c = qobject_cast<const QComboBox *>(w))
        return QString::number(c->currentIndex()) + QLatin1Char(':') + c->currentText();
    if (const auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return s->text();
    if (const auto *s = qobject_cast<const QAbstractSlider *>(w))
        return QString::number(s->value());
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->isCheckable() ? QString::number(b->isChecked()) : QString();
    if (const auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->toPlainText();
    if (const auto *t = qobject_cast<const QTextEdit *>(w))
        return t->toPlainText();
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->property("Tag").toInt() == 1 ? l->text() : QString();
    if (const auto *t = qobject_cast<const QTreeWidget *>(w)) {
        QStringList rows;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            rows << itemTexts(t->topLevelItem(i));
        return rows.join(QChar(0x1e));
    }
    if (const auto *l = qobject_cast<const QListWidget *>(w)) {
        QStringList rows;
        for (int i = 0; i < l->count(); ++i)
            rows << l->item(i)->text();
        return rows.join(QChar(0x1e));
    }
    return QString();
}

} // namespace

TFrmEditBase::TFrmEditBase(const EditFormSettings &settings, QWidget *parent) : TFrmOBase(parent), m_settings(settings)
{
    // The header is built first. buildName decides between edtKanriNm and lblKanriNm, and the tab
    // order below and kanriName rely on that choice.
    buildHeader();
    m_input = new QWidget(centralArea());
    m_input->setObjectName(m_settings.inputAreaName);
    buildBottomRow();
    layOut();
    // A form without a name box sends Tab from the number box straight to the set button.
    setTabOrder(nedtKanriNo, edtKanriNm ? static_cast<QWidget *>(edtKanriNm) : bbtnSet);
}

void TFrmEditBase::buildHeader()
{
    pnlKanri = new QFrame(centralArea());
    pnlKanri->setObjectName(QStringLiteral("pnlKanri"));
    pnlKanri->setFrameShape(QFrame::StyledPanel);
    m_header = new QHBoxLayout(pnlKanri);

    auto *label = new QLabel(QStringLiteral("管理番号"), pnlKanri);
    nedtKanriNo = new TNumberEdit(pnlKanri);
    nedtKanriNo->setObjectName(QStringLiteral("nedtKanriNo"));
    nedtKanriNo->setFixedWidth(100);
    setHint(nedtKanriNo, QStringLiteral("管理番号"));
    label->setBuddy(nedtKanriNo);
    // Leaving the number box looks up the reception's name (nedtKanriNoExit).
    connect(nedtKanriNo, &TNumberEdit::exited, this, &TFrmEditBase::nedtKanriNoExit);

    spbKanriSrc = new QToolButton(pnlKanri);
    spbKanriSrc->setObjectName(QStringLiteral("spbKanriSrc"));
    spbKanriSrc->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // With no focus, Tab skips the search button, and clicking it leaves the focus in the number
    // box.
    spbKanriSrc->setFocusPolicy(Qt::NoFocus);
    setHint(spbKanriSrc, QStringLiteral("管理番号検索"));
    connect(spbKanriSrc, &QToolButton::clicked, this, &TFrmEditBase::spbKanriSrcClick);

    m_header->addWidget(label);
    m_header->addWidget(nedtKanriNo);
    m_header->addWidget(spbKanriSrc);
    if (!m_settings.nameCaption.isEmpty())
        m_header->addWidget(new QLabel(m_settings.nameCaption, pnlKanri));
    QWidget *name = buildName();
    m_header->addWidget(name, 1);
    bbtnSet = parts::button(QStringLiteral("bbtnSet"), QStringLiteral(" 設 定 "), pnlKanri, m_settings.setHint);
    connect(bbtnSet, &QPushButton::clicked, this, &TFrmEditBase::bbtnSetClick);
    m_header->addWidget(bbtnSet);

    keepTextReadable(nedtKanriNo);
    keepTextReadable(name);
}

// The reception's name: a box on the registration form, a label elsewhere.
QWidget *TFrmEditBase::buildName()
{
    if (m_settings.editableName) {
        edtKanriNm = parts::edit(QStringLiteral("edtKanriNm"), m_settings.nameHint, 60, pnlKanri);
        edtKanriNm->setMinimumWidth(260);
        return edtKanriNm;
    }
    lblKanriNm = new QLabel(pnlKanri);
    lblKanriNm->setObjectName(QStringLiteral("lblKanriNm"));
    lblKanriNm->setAutoFillBackground(true);
    QPalette p = lblKanriNm->palette();
    // The white background shows only because autofill is turned on above.
    p.setColor(QPalette::Window, White);
    lblKanriNm->setPalette(p);
    lblKanriNm->setFrameShape(QFrame::Panel);
    lblKanriNm->setFrameShadow(QFrame::Sunken);
    lblKanriNm->setMinimumWidth(260);
    if (!m_settings.nameHint.isEmpty())
        setHint(lblKanriNm, m_settings.nameHint);
    return lblKanriNm;
}

void TFrmEditBase::buildBottomRow()
{
    bbtnCancel = parts::button(QStringLiteral("bbtnCancel"), m_settings.cancelCaption, centralArea(),
                               QStringLiteral("入力をキャンセルします。"));
    bbtnCancel->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    connect(bbtnCancel, &QPushButton::clicked, this, &TFrmEditBase::bbtnCancelClick);

    bbtnExecute =
        parts::button(QStringLiteral("bbtnExecute"), m_settings.executeCaption, centralArea(), m_settings.executeHint);
    connect(bbtnExecute, &QPushButton::clicked, this, [this] {
        // m_heldBy is checked before the virtual action, so no derived form's save runs while
        // another program holds the reception.
        if (!m_heldBy.isEmpty()) {
            refuse(m_heldBy);
            return;
        }
        bbtnExecuteClick();
    });

    // The close button's object name differs from form to form (bbtnEnd by default).
    bbtnClose = parts::button(m_settings.closeButtonName, QStringLiteral("閉じる"), centralArea());
    connect(bbtnClose, &QPushButton::clicked, this, [this] { close(); });

    m_bottom = new QHBoxLayout;
    m_bottom->addStretch(1);
    m_bottom->addWidget(bbtnCancel);
    m_bottom->addWidget(bbtnExecute);
    m_bottom->addWidget(bbtnClose);
}

void TFrmEditBase::layOut()
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(pnlKanri);
    layout->addWidget(m_input, 1);
    layout->addLayout(m_bottom);
    setCentralLayout(layout);
}

TFrmEditBase::~TFrmEditBase()
{
    // Hiding the children while the form is torn down moves the focus out of
    // the number box; its lookup must not run on a half-destroyed form.
    disconnect(nedtKanriNo, nullptr, this, nullptr);
    // Stops the renewal timer and releases the lease and the remembered revision, so a closed form
    // leaves neither behind.
    letGoReception();
}

void TFrmEditBase::holdReception(int kanriNo)
{
    // Print forms (holdsLease false) take neither a revision nor a lease, so letGoReception finds
    // nothing to release for them.
    if (!m_settings.holdsLease)
        return;
    try {
        rec::rememberRevision(kanriNo, rec::receptionRevision(kanriNo));
        // m_remembered is set only after rememberRevision succeeds, so letGoReception forgets only
        // a revision that was actually remembered.
        m_remembered = kanriNo;
        takeLease(kanriNo);
    } catch (const DbError &) {
        // A database that takes no writes holds no leases; its saves fail on their own.
    }
}

void TFrmEditBase::takeLease(int kanriNo)
{
    // take returns the other holder when the reception is already leased. Saving is then disabled
    // and the reason is kept for refuse().
    if (const std::optional<lease::Holder> other = lease::take(kanriNo)) {
        m_heldBy = lease::heldText(*other);
        bbtnExecute->setEnabled(false);
        prompter().warning(m_heldBy);
        return;
    }
    m_leased = kanriNo;
    // The timer is created once and reused for every reception the form holds.
    if (!m_leaseTimer) {
        m_leaseTimer = new QTimer(this);
        m_leaseTimer->setInterval(lease::RenewMs);
        connect(m_leaseTimer, &QTimer::timeout, this, &TFrmEditBase::renewLease);
    }
    m_leaseTimer->start();
}

void TFrmEditBase::renewLease()
{
    try {
        // Lapsed (the machine slept) and perhaps taken over meanwhile.
        if (m_leased && !lease::renew(m_leased)) {
            const int n = m_leased;
            // The lease and the timer are cleared before takeLease. If another program now holds
            // the reception, the form ends up holding nothing, with the action disabled and the
            // holder's text shown.
            m_leased = 0;
            m_leaseTimer->stop();
            takeLease(n);
        }
    } catch (const DbError &) {
        // The next renewal tries again; the lapse is long enough for a few.
    }
}

void TFrmEditBase::letGoReception()
{
    if (m_leaseTimer)
        m_leaseTimer->stop();
    if (m_remembered)
        rec::forgetRevision(std::exchange(m_remembered, 0));
    if (m_leased) {
        try {
            // std::exchange zeroes m_leased before release runs, so a release that throws still
            // leaves the form holding nothing, and it is not tried again.
            lease::release(std::exchange(m_leased, 0));
        } catch (const DbError &) {
            // Left to lapse.
        }
    }
    // Turns back on the action that takeLease turned off when another program held the reception.
    if (!m_heldBy.isEmpty()) {
        m_heldBy.clear();
        bbtnExecute->setEnabled(true);
    }
}

void TFrmEditBase::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Only the first show enters the header state; later shows keep the form's current state and
    // inputs.
    if (!m_shownOnce) {
        m_shownOnce = true;
        SetHeaderState(true);
        nedtKanriNo->setFocus();
    }
}

int TFrmEditBase::kanriNo() const { return nedtKanriNo->value(); }

// buildName creates exactly one of edtKanriNm and lblKanriNm, chosen by editableName.
QString TFrmEditBase::kanriName() const { return edtKanriNm ? edtKanriNm->text() : lblKanriNm->text(); }

void TFrmEditBase::addHeaderWidget(QWidget *w)
{
    w->setParent(pnlKanri);
    m_header->addWidget(w);
}

void TFrmEditBase::addBottomButton(QPushButton *button)
{
    button->setParent(centralArea());
    // Each button is inserted at the action button's current index, so buttons added one after
    // another keep their call order, all before the action button.
    m_bottom->insertWidget(m_bottom->indexOf(bbtnExecute), button);
}

void TFrmEditBase::setInputColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

QColor TFrmEditBase::inputColor(const QWidget *w) { return w->palette().color(QPalette::Base); }

void TFrmEditBase::resetTagged(QWidget *w, bool header)
{
    setInputColor(w, header ? Silver : White);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->clear();
    else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // An editable combo loses its typed text; a fixed list gets index -1, so nothing is
        // selected.
        if (c->isEditable())
            c->clearEditText();
        else
            c->setCurrentIndex(-1);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->clear();
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->clear();
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->clear();
}

void TFrmEditBase::resetInputs(bool header)
{
    if (!m_settings.resetByTag)
        return;
    // The search covers the whole form, header included, so a Tag 1 control added with
    // addHeaderWidget is reset too.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->property("Tag").toInt() == 1)
            resetTagged(w, header);
    }
}

void TFrmEditBase::SetHeaderState(bool header)
{
    m_headerState = header;
    // The previous reception is let go first, so each switch of state starts with no lease or
    // revision from the last load.
    letGoReception();
    resetInputs(header);
    if (header) {
        proposeNumber();
        setInputColor(nedtKanriNo, White);
    } else {
        setInputColor(nedtKanriNo, Silver);
        try {
            loadInput(kanriNo());
        } catch (...) {
            // A load that fails leaves the form whole in the header state,
            // never half in the input state; the number stays for a retry.
            m_headerState = true;
            resetInputs(true);
            setInputColor(nedtKanriNo, White);
            showState(true);
            throw;
        }
        // These steps run only after a successful load. The number is recorded through
        // lastreception, which proposeNumber draws from. The loaded inputs become the saved
        // baseline, and then the lease is taken; taking it may show a warning.
        lastreception::remember(kanriNo());
        markSaved();
        holdReception(kanriNo());
    }
    showState(header);
}

void TFrmEditBase::proposeNumber()
{
    // The registration form keeps its number; it proposes one only when empty.
    if (m_settings.editableName && kanriNo() != 0)
        return;
    // A proposal of 0 skips the name lookup below.
    nedtKanriNo->setValue(lastreception::proposed());
    if (lblKanriNm)
        lblKanriNm->clear();
    if (kanriNo() != 0)
        nedtKanriNoExit();
    if (edtKanriNm)
        m_proposedName = edtKanriNm->text();
    nedtKanriNo->selectAll(); // typing replaces the proposal
}

void TFrmEditBase::showState(bool header)
{
    bbtnSet->setVisible(header);
    bbtnCancel->setVisible(!header);
    bbtnExecute->setVisible(!header);
    // Disabling pnlKanri locks the number and the search while a reception is open.
    pnlKanri->setEnabled(header);
    m_input->setEnabled(!header);
}

void TFrmEditBase::nedtKanriNoExit()
{
    // An empty result means no reception has that number.
    if (const std::optional<QString> stored = rec::receptionName(kanriNo())) {
        const QString name = text::trim(*stored);
        if (edtKanriNm)
            edtKanriNm->setText(name);
        else
            lblKanriNm->setText(name);
    } else if (lblKanriNm) {
        lblKanriNm->clear();
    } else if (!m_proposedName.isEmpty() && edtKanriNm->text() == m_proposedName) {
        // A new number typed over the proposal does not take its name along;
        // a name the user typed stays.
        edtKanriNm->clear();
    }
    m_proposedName.clear();
}

QWidget *TFrmEditBase::focusAfterSearch() const { return edtKanriNm ? static_cast<QWidget *>(edtKanriNm) : bbtnSet; }

void TFrmEditBase::spbKanriSrcClick()
{
    // A modal search. On accept, the chosen number is looked up just like a typed one; on cancel,
    // the focus goes back to the number box.
    TFrmSrcKanri dlg(this);
    if (dlg.run() == QDialog::Accepted) {
        nedtKanriNo->setValue(dlg.selectedNo());
        nedtKanriNoExit();
        if (QWidget *w = focusAfterSearch())
            w->setFocus();
    } else {
        nedtKanriNo->setFocus();
    }
}

void TFrmEditBase::refuse(const QString &text)
{
    prompter().warning(text);
    nedtKanriNo->setFocus();
}

bool TFrmEditBase::readReceptionOnSet(int n, std::optional<rec::ReceptionSnapshot> &held)
{
    held.reset();
    held = rec::loadSnapshot(n);
    if (!held) {
        refuse(QStringLiteral("登録されていない管理番号です。"));
        return false;
    }
    return true;
}

void TFrmEditBase::keepOrReadReception(int n, std::optional<rec::ReceptionSnapshot> &held)
{
    // Reuses the snapshot that checkOnSet read when it is for the same number, so no second read
    // is needed.
    if (held && held->reception.kanriNo == n)
        return;
    held.reset();
    held = rec::loadSnapshot(n);
}

bool TFrmEditBase::checkOnSet(int n)
{
    if (!rec::receptionExists(n)) {
        refuse(QStringLiteral("登録されていない管理番号です。"));
        return false;
    }
    return true;
}

void TFrmEditBase::bbtnSetClick()
{
    const int n = kanriNo();
    // A zero number is refused as not entered, before any database check.
    if (n == 0) {
        refuse(QStringLiteral("管理番号が入力されていません。"));
        return;
    }
    if (!checkOnSet(n))
        return;
    // If loadInput throws here, the exception passes on with the form back in the header state,
    // and the focus step below does not run.
    SetHeaderState(false);
    if (QWidget *w = focusAfterSet())
        w->setFocus();
}

void TFrmEditBase::bbtnCancelClick()
{
    if (!prompter().question(QStringLiteral("管理番号入力に戻りますか？")))
        return;
    // beforeCancel runs only after the user confirms, and before the inputs are reset.
    beforeCancel();
    SetHeaderState(true);
    nedtKanriNo->setFocus();
}

bool TFrmEditBase::inputStateForClose() const { return m_input->isEnabled(); }

QString TFrmEditBase::closeQuestion() const
{
    const QString &text = m_settings.inputCloseText;
    // Example with the default UnsavedText: in the header state there is no question; in the input
    // state with no change since the load or the last markSaved there is none either; after a
    // change, UnsavedText is asked. A custom text is asked throughout the input state. An empty
    // setting asks the generic question in both states.
    if (text.isEmpty())
        return QStringLiteral("終了しますか？");
    if (!inputStateForClose())
        return QString();
    if (text != EditFormSettings::UnsavedText)
        return text;
    return hasUnsavedChange() ? text : QString();
}

QStringList TFrmEditBase::inputState() const
{
    QStringList state;
    // The default reads only the input area, so header controls do not count as changes.
    for (const QWidget *w : m_input->findChildren<QWidget *>()) {
        const QString v = valueOf(w);
        // Controls that return a null value are left out; an empty but non-null text, such as a
        // cleared box, still counts.
        if (!v.isNull())
            state << w->objectName() + QLatin1Char('=') + v;
    }
    return state;
}

void TFrmEditBase::markSaved() { m_savedState = inputState(); }

// Always false in the header state, where no reception is loaded.
bool TFrmEditBase::hasUnsavedChange() const { return !m_headerState && inputState() != m_savedState; }
