/*
 * Implements Prompter with modal Qt dialogs parented to owner(), which is the active modal widget
 * or else the active window. Message boxes carry one OK button that answers both Enter and Escape.
 * question returns true only when はい was clicked. progress wraps a QProgressDialog in a
 * ProgressWindow whose setProgress reports whether the work should go on.
 */
#include "forms/QtPrompter.h"

#include "print/ui/PrintDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace {
QWidget *owner()
{
    // With no active window this is null and the dialogs open top-level.
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

void box(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox mb(icon, title, QtPrompter::displayText(text), QMessageBox::NoButton, owner());
    QPushButton *ok = mb.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    mb.setDefaultButton(ok);
    mb.setEscapeButton(ok);
    mb.exec();
}
} // namespace

QString QtPrompter::displayText(const QString &text)
{
    QString t = text;
    // "\r\n" must go first: replacing lone '\r' first would turn "a\r\nb" into "a\n\nb", two
    // breaks instead of one.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

bool QtPrompter::question(const QString &text)
{
    QMessageBox mb(QMessageBox::Question, QStringLiteral("情報"), displayText(text), QMessageBox::NoButton, owner());
    QPushButton *yes = mb.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton *no = mb.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    mb.setDefaultButton(yes);
    // Escape, or closing the box, reports the いいえ button as clicked, so the answer is false.
    mb.setEscapeButton(no);
    mb.exec();
    return mb.clickedButton() == yes;
}

void QtPrompter::information(const QString &text) { box(QMessageBox::Information, QStringLiteral("情報"), text); }

void QtPrompter::warning(const QString &text) { box(QMessageBox::Warning, QStringLiteral("警告"), text); }

void QtPrompter::error(const QString &text) { box(QMessageBox::Critical, QStringLiteral("エラー"), text); }

QString QtPrompter::openFileName(const QString &caption, const QString &startPath, const QString &filter)
{
    return QFileDialog::getOpenFileName(owner(), caption, startPath, filter);
}

QString QtPrompter::saveFileName(const QString &caption, const QString &startPath, const QString &filter)
{
    return QFileDialog::getSaveFileName(owner(), caption, startPath, filter);
}

bool QtPrompter::printerSetup(PrinterSetupChoice &choice) { return execPrinterSetupDialog(owner(), choice); }

void QtPrompter::showPreview(TplPrev &doc, TplSetPrinter *printer, const QString &caption)
{
    execPreviewWindow(owner(), doc, printer, caption);
}

void QtPrompter::showPreviewAs(TplPrev &doc, TplSetPrinter *printer, const QString &caption, const QString &pdfName)
{
    execPreviewWindow(owner(), doc, printer, caption, pdfName);
}

namespace {
class DialogProgress : public ProgressWindow
{
public:
    DialogProgress(const QString &text, int total)
        : m_dlg(text, QStringLiteral("キャンセル"), 0, qMax(total, 1), owner())
    {
        QWidget *o = owner();
        m_dlg.setWindowTitle(o ? o->windowTitle() : QStringLiteral("キボラ"));
        m_dlg.setWindowModality(Qt::WindowModal);
        // Short tasks finish before the window would even appear.
        m_dlg.setMinimumDuration(500);
        // With neither auto close nor auto reset, reaching the maximum neither hides the dialog
        // nor resets its cancel state; it goes away when this object is destroyed.
        m_dlg.setAutoClose(false);
        m_dlg.setAutoReset(false);
        m_dlg.setValue(0);
    }

    bool setProgress(int done) override
    {
        // A count above the total shows as full instead of going past the maximum.
        m_dlg.setValue(qMin(done, m_dlg.maximum()));
        // false once the user has pressed キャンセル; stopping is up to the caller.
        return !m_dlg.wasCanceled();
    }

private:
    QProgressDialog m_dlg;
};
} // namespace

std::unique_ptr<ProgressWindow> QtPrompter::progress(const QString &text, int total)
{
    return std::make_unique<DialogProgress>(text, total);
}
