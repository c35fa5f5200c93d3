#pragma once
// Every modal interaction of the program (message boxes, file dialogs, the
// printer setup dialog, the preview window) goes through one Prompter. The
// application installs a real one; tests install a scripted one that answers
// and records what it was asked.
#include <QString>
#include <QStringList>

#include <memory>

class TplPrev;
class TplSetPrinter;

struct PrinterSetupChoice
{
    QStringList printers;   // printers offered, first is the default
    QString printerName;    // in: current, out: chosen
    QStringList papers;     // paper names offered for the current printer
    QString paperName;      // in: current, out: chosen
    bool landscape = false; // in: current, out: chosen
};

// The window of a long task, with a cancel button. It appears only once the
// task has run for a while, and goes when the object is destroyed.
class ProgressWindow
{
public:
    virtual ~ProgressWindow() = default;
    // Steps done so far; false once the user has asked to stop.
    virtual bool setProgress(int done) = 0;
};

class Prompter
{
public:
    virtual ~Prompter() = default;

    // Message boxes. Titles and buttons are fixed per kind: question "情報"
    // (はい/いいえ, Yes default, Esc = No), information "情報", warning "警告",
    // error "エラー". Returns true for Yes.
    virtual bool question(const QString &text) = 0;
    virtual void information(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    virtual void error(const QString &text) = 0;

    // File dialogs; an empty result means cancelled.
    virtual QString openFileName(const QString &caption, const QString &startPath, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &startPath, const QString &filter) = 0;

    // Printer / paper / orientation dialog; false when cancelled.
    virtual bool printerSetup(PrinterSetupChoice &choice) = 0;

    // The modal preview window of a finished document.
    virtual void showPreview(TplPrev &doc, TplSetPrinter *printer, const QString &caption) = 0;
    // The same, proposing pdfName (a file name without a folder) when the
    // user saves the document as PDF. Prompters that save nothing need not
    // tell the two apart.
    virtual void showPreviewAs(TplPrev &doc, TplSetPrinter *printer, const QString &caption, const QString &pdfName)
    {
        Q_UNUSED(pdfName);
        showPreview(doc, printer, caption);
    }

    // The progress window of a task of `total` steps. The default shows
    // nothing and never stops the task.
    virtual std::unique_ptr<ProgressWindow> progress(const QString &text, int total);
};

// The installed prompter. Setting one does not take ownership.
Prompter &prompter();
void setPrompter(Prompter *p);
