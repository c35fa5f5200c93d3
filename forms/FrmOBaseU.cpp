/*
 * Builds the frame every form shares: the form's own contents sit above a TStatusBar of four
 * panels (date, time, title, hint), and a one-second timer keeps the date and time panels current.
 * Status-tip events reaching the window fill the hint panel. Every key press in the application
 * passes through the form's event filter. Only plain presses inside this window's widgets are
 * kept: Esc closes, F1 opens the manual page, and Enter presses a push button or moves the focus.
 * Close and reject both go through confirmClose, whose answer lasts until the window is shown
 * again. HourGlass holds the wait cursor for its own lifetime.
 */
#include "forms/FrmOBaseU.h"

#include "forms/Help.h"
#include "print/Prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QVBoxLayout>

TStatusBar::TStatusBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("stb"));
    setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    // Panels 0 to 2 are fixed at these widths. Panel 3 only gets a minimum and stretch 1, so it
    // takes whatever width the bar has left.
    const int widths[4] = {80, 50, 100, 200};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("stbPanel%1").arg(i));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(i == 3 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        l->setMinimumWidth(widths[i]);
        if (i < 3)
            l->setFixedWidth(widths[i]);
        m_panels[size_t(i)] = l;
        row->addWidget(l, i == 3 ? 1 : 0);
    }
}

QString TStatusBar::panelText(int i) const { return m_panels.at(size_t(i))->text(); }

void TStatusBar::setPanelText(int i, const QString &text) { m_panels.at(size_t(i))->setText(text); }

QLabel *TStatusBar::addPanel(const QString &name, const QString &text)
{
    // Only direct children are searched, so asking twice for the same name reuses the label and
    // only changes its text. A new label goes to the end of the row, after the hint panel.
    auto *l = findChild<QLabel *>(name, Qt::FindDirectChildrenOnly);
    if (!l) {
        l = new QLabel(this);
        l->setObjectName(name);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        layout()->addWidget(l);
    }
    l->setText(text);
    return l;
}

void TStatusBar::setPanelWidth(int i, int width)
{
    // Keeps the constructor's rule: panels 0 to 2 stay fixed and panel 3 may grow. Any index
    // outside 0 to 3, negative ones included once cast, makes at() throw std::out_of_range.
    if (i < 3)
        m_panels.at(size_t(i))->setFixedWidth(width);
    else
        m_panels.at(size_t(i))->setMinimumWidth(width);
}

QString longHint(const QString &hint)
{
    // Splits at the first bar only: "a|b|c" gives "b|c" here and "a" as the tool tip in setHint.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QWidget *w, const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    w->setToolTip(bar < 0 ? hint : hint.left(bar));
    w->setStatusTip(longHint(hint));
    w->setProperty("Hint", hint);
}

TFrmOBase::TFrmOBase(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("キボラ"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("centralArea"));
    outer->addWidget(m_central, 1);
    m_stb = new TStatusBar(this);
    outer->addWidget(m_stb);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrmOBase::Timer1Timer);
    Timer1->start();
    // Run once now so the date and time appear at once, not a second later.
    Timer1Timer();

    // Key preview: the form sees keys before its controls do.
    qApp->installEventFilter(this);
}

TFrmOBase::~TFrmOBase() { qApp->removeEventFilter(this); }

void TFrmOBase::setCentralLayout(QLayout *layout) { m_central->setLayout(layout); }

void TFrmOBase::setStatusTitle(const QString &title) { m_stb->setPanelText(2, title); }

QString TFrmOBase::statusTitle() const { return m_stb->panelText(2); }

void TFrmOBase::Timer1Timer() { Timer1TimerAt(QDateTime::currentDateTime()); }

void TFrmOBase::Timer1TimerAt(const QDateTime &now)
{
    // The month and day are zero-padded and the time is in 24 hours without seconds, so most ticks
    // leave panel 1 unchanged until the minute turns.
    m_stb->setPanelText(0, now.toString(QStringLiteral("yyyy/MM/dd")));
    m_stb->setPanelText(1, now.toString(QStringLiteral("HH:mm")));
}

bool TFrmOBase::event(QEvent *e)
{
    // Qt delivers the status tip of the control under the mouse to its window.
    if (e->type() == QEvent::StatusTip) {
        // When the mouse leaves a control, Qt sends an empty tip, which clears the panel.
        // Returning true keeps the event from going any further.
        m_stb->setPanelText(3, static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

const QKeyEvent *plainKeyPress(const QWidget *form, QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return nullptr;
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter sits on the whole application, so it also sees the keys of message boxes and
    // other forms. Only widgets whose window is this form pass. A watched object that is not a
    // widget yields null.
    if (!w || w->window() != form)
        return nullptr;
    auto *key = static_cast<const QKeyEvent *>(event);
    // Shift is not in the mask, so Shift+Enter still counts as Enter.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return nullptr;
    return key;
}

bool pressButton(QWidget *focus)
{
    auto *button = qobject_cast<QAbstractButton *>(focus);
    // Check boxes and radio buttons are QAbstractButtons too. Leaving them out means Enter moves
    // past them instead of toggling them.
    if (!button || qobject_cast<QCheckBox *>(focus) || qobject_cast<QRadioButton *>(focus))
        return false;
    button->click();
    return true;
}

void TFrmOBase::enterPressed(QWidget *focus)
{
    // Off anything but a push button the focus moves on, like from any input.
    if (!pressButton(focus))
        focusNextChild();
}

bool TFrmOBase::eventFilter(QObject *watched, QEvent *event)
{
    const QKeyEvent *key = plainKeyPress(this, watched, event);
    if (!key)
        return QDialog::eventFilter(watched, event);
    // Returning true stops the key before it reaches the control that has the focus.
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key->key() == Qt::Key_F1) {
        help::openPageOf(this);
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The form's own focus child: right after a message box closes the
        // window may not be active again yet (no window manager to give it
        // back), and the application then reports no focus widget at all.
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != this)
            focus = focusWidget();
        // Multi-line editors keep Enter for a new line.
        if (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus))
            return QDialog::eventFilter(watched, event);
        enterPressed(focus);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFrmOBase::confirmClose()
{
    // Once the question has been answered yes, later close paths in the same showing do not ask
    // again.
    if (m_closeConfirmed)
        return true;
    const QString q = closeQuestion();
    // An empty question closes without asking. A "no" leaves the flag unset, so the next attempt
    // asks again.
    if (!q.isEmpty() && !prompter().question(q))
        return false;
    m_closeConfirmed = true;
    return true;
}

void TFrmOBase::closeEvent(QCloseEvent *e)
{
    if (!confirmClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TFrmOBase::reject()
{
    // reject does not pass through closeEvent, so it asks the question itself.
    if (!confirmClose())
        return;
    QDialog::reject();
}

void TFrmOBase::showEvent(QShowEvent *e)
{
    // Each new showing asks afresh.
    m_closeConfirmed = false;
    QDialog::showEvent(e);
}

HourGlass::HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }

HourGlass::~HourGlass() { restore(); }

void HourGlass::restore()
{
    // The flag makes sure the override cursor is popped once, even when restore() ran before the
    // destructor. Qt stacks override cursors, so a second pop would remove another caller's
    // cursor.
    if (m_active)
        QApplication::restoreOverrideCursor();
    m_active = false;
}
