#pragma once
// The prompter of a benchmark: answers Yes to every question, shows nothing,
// and says on stderr what a form warned of (a benchmark that warns is wrong).
#include "print/Prompter.h"

#include <QString>
#include <cstdio>

namespace bench {

class YesPrompter : public Prompter
{
public:
    bool question(const QString &) override { return true; }
    void information(const QString &) override {}
    void warning(const QString &text) override { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); }
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    bool printerSetup(PrinterSetupChoice &) override { return false; }
    void showPreview(TplPrev &, TplSetPrinter *, const QString &) override {}
};

} // namespace bench
