#pragma once
// kivora-tool import: the guest CSV import without a window.
#include <QString>
#include <QStringList>

QString importUsageLine();
int cmdImport(const QStringList &args);
