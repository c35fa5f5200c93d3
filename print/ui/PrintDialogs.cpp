/*
 * Thin entry points that run the printer setup dialog and the maximized modal preview window; the
 * caller's choice is overwritten only when the setup dialog is accepted.
 */
#include "print/ui/PrintDialogs.h"

#include "print/ui/PrinterSetupDialog.h"
#include "print/ui/TplPrevForm.h"

bool execPrinterSetupDialog(QWidget *parent, PrinterSetupChoice &choice)
{
    PrinterSetupDialog dialog(choice, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}

void execPreviewWindow(QWidget *parent, TplPrev &doc, TplSetPrinter *printer, const QString &caption,
                       const QString &pdfName)
{
    TplPrevForm form(doc, printer, caption, parent, pdfName);
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    form.exec();
}
