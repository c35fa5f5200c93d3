#pragma once
// kivora-tool export: every guest of a reception as a CSV file.
#include <QString>
#include <QStringList>

QString exportUsageLine();
int cmdExport(const QStringList &args);
