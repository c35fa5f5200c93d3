#pragma once
#include <QString>

// The folder that holds kivora.mdb and the printer settings files: the
// platform's per-user data location followed by "Kivora" and a separator.
// It always ends in a separator.
QString DataFolder();
// The rule behind it, kept apart so it can be tested with any base path.
QString dataFolderFrom(const QString &base);
QString DatabasePath();
// Makes the data folder when it is missing: with the database on a server
// nothing else does, yet the paper setups and the last reception are kept
// there. False when it cannot be made.
bool makeDataFolder();
