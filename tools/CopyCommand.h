#pragma once
#include <QString>
#include <QStringList>

// kivora-tool copy --from SRC --to DST [--replace]: every reception from one
// database (file or server URL) to another.
int cmdCopy(const QStringList &args);
QString copyUsageLine();
