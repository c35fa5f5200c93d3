#pragma once
// A document of several pages written as the list commands write it: one PDF,
// or one PNG per page (FILE-1.png, FILE-2.png, …), with the recording beside
// it when asked.
#include <QString>

class TplPrev;

namespace toolio {

// Writes `doc` to outPath (".pdf" or ".png", as the caller checked) and its
// recording to opsPath when not empty; prints each file written. 0, or 1
// with the reason on stderr.
int writePages(const TplPrev &doc, const QString &outPath, const QString &opsPath);

} // namespace toolio
