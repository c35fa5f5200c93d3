#pragma once
// kivora-tool report: the staff list of a reception as pages (PDF, PNG) or as
// a table (CSV) without a window.
#include <QString>
#include <QStringList>

int cmdReport(const QStringList &args);
// The one-line usage of "report".
QString reportUsageLine();
