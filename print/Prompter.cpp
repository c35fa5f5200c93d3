/*
 * Keeps the one installed Prompter behind a pointer it does not own; prompter() throws logic_error
 * until setPrompter has given it one.
 */
#include "print/Prompter.h"

#include <stdexcept>

namespace {
Prompter *g_prompter = nullptr;
}

Prompter &prompter()
{
    if (!g_prompter)
        throw std::logic_error("no prompter installed");
    return *g_prompter;
}

void setPrompter(Prompter *p) { g_prompter = p; }

namespace {
class SilentProgress : public ProgressWindow
{
public:
    // Always returns true, so a task shown through it never stops, whatever step count it reports.
    bool setProgress(int) override { return true; }
};
} // namespace

std::unique_ptr<ProgressWindow> Prompter::progress(const QString &, int) { return std::make_unique<SilentProgress>(); }
