#pragma once
// kivora-tool list: the attendee list of a reception without a window.
#include <QStringList>

int cmdList(const QStringList &args);
// The one-line usage of "list".
QString listUsageLine();
