/*
 * Every Prompter call is first appended to `asked` as a kind and a text, so a test can check the
 * order and the wording of what was shown. Answers come from the front of the scripted queues or
 * from the optional callbacks, and clear() empties all of them between tests.
 */
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

bool ScriptedPrompter::question(const QString &text)
{
    asked.append({QStringLiteral("question"), text});
    // An unscripted question records a failure without stopping the test and answers No, so the
    // code under test goes on down its No path.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedPrompter::information(const QString &text) { asked.append({QStringLiteral("information"), text}); }
void ScriptedPrompter::warning(const QString &text) { asked.append({QStringLiteral("warning"), text}); }
void ScriptedPrompter::error(const QString &text) { asked.append({QStringLiteral("error"), text}); }

QString ScriptedPrompter::openFileName(const QString &caption, const QString &, const QString &filter)
{
    asked.append({QStringLiteral("open"), caption + QStringLiteral(" | ") + filter});
    // Open and save dialogs draw from the one files queue in call order, and an empty queue
    // returns a null string, as a cancelled dialog does.
    if (files.empty())
        return QString();
    const QString f = files.front();
    files.pop_front();
    return f;
}

QString ScriptedPrompter::saveFileName(const QString &caption, const QString &startPath, const QString &filter)
{
    asked.append({QStringLiteral("save"), caption + QStringLiteral(" | ") + filter});
    // The start path is recorded even when the dialog is cancelled, so there is exactly one entry
    // per save prompt.
    saveStarts.append(startPath);
    if (files.empty())
        return QString();
    const QString f = files.front();
    files.pop_front();
    return f;
}

bool ScriptedPrompter::printerSetup(PrinterSetupChoice &choice)
{
    asked.append({QStringLiteral("printer"), choice.printerName});
    // With no callback the dialog counts as cancelled.
    return onPrinterSetup ? onPrinterSetup(choice) : false;
}

void ScriptedPrompter::showPreview(TplPrev &doc, TplSetPrinter *printer, const QString &caption)
{
    // The empty name keeps previewPdfNames at one entry per preview.
    showPreviewAs(doc, printer, caption, QString());
}

void ScriptedPrompter::showPreviewAs(TplPrev &doc, TplSetPrinter *printer, const QString &caption,
                                     const QString &pdfName)
{
    asked.append({QStringLiteral("preview"), caption});
    previewPdfNames.append(pdfName);
    if (onPreview)
        onPreview(doc, printer, caption);
}

namespace {
class ScriptedProgress : public ProgressWindow
{
public:
    ScriptedProgress(std::function<bool(int, int)> answer, int total) : m_answer(std::move(answer)), m_total(total) {}
    // Without a callback every step continues; otherwise the callback gets the steps done and the
    // total passed to progress().
    bool setProgress(int done) override { return !m_answer || m_answer(done, m_total); }

private:
    std::function<bool(int, int)> m_answer;
    int m_total;
};
} // namespace

std::unique_ptr<ProgressWindow> ScriptedPrompter::progress(const QString &text, int total)
{
    asked.append({QStringLiteral("progress"), text});
    // The callback is copied when the window is made, so changing onProgress afterwards does not
    // reach windows that already exist.
    return std::make_unique<ScriptedProgress>(onProgress, total);
}

QStringList ScriptedPrompter::texts(const QString &kind) const
{
    QStringList out;
    for (const Prompt &p : asked)
        if (p.kind == kind)
            out << p.text;
    return out;
}

QStringList ScriptedPrompter::all() const
{
    QStringList out;
    for (const Prompt &p : asked)
        out << p.kind + QStringLiteral(": ") + p.text;
    return out;
}

void ScriptedPrompter::clear()
{
    asked.clear();
    answers.clear();
    files.clear();
    previewPdfNames.clear();
    saveStarts.clear();
    onPrinterSetup = nullptr;
    onPreview = nullptr;
    onProgress = nullptr;
}
