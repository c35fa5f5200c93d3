#pragma once
// kivora-tool subcommands "backup" and "restore".
#include <QStringList>

int cmdBackup(const QStringList &args);
int cmdRestore(const QStringList &args);
// Their one-line usages.
QString backupUsageLine();
QString restoreUsageLine();
