#include "forms/LastReception.h"

#include "base/FileIo.h"
#include "store/DataFolder.h"
#include "store/DbError.h"
#include "store/Records.h"

namespace lastreception {
namespace {

QString filePath() { return DataFolder() + QStringLiteral("last-reception.txt"); }

struct Memory
{
    QString folder; // the data folder the number belongs to
    int number = 0;
};

Memory &memory()
{
    static Memory m;
    return m;
}

// The remembered number of the current data folder, read once per folder.
int remembered()
{
    Memory &m = memory();
    const QString folder = DataFolder();
    if (m.folder != folder) {
        m.folder = folder;
        QByteArray data;
        QString reason;
        m.number = fileio::readRegularFile(filePath(), 32, &data, &reason) ? data.trimmed().toInt() : 0;
    }
    return m.number;
}

} // namespace

int proposed()
{
    const int n = remembered();
    if (n <= 0)
        return 0;
    try {
        return rec::receptionExists(n) ? n : 0;
    } catch (const DbError &) {
        return 0; // a proposal is a convenience; the form still works without it
    }
}

void remember(int n)
{
    if (n <= 0 || n == remembered())
        return;
    memory().number = n;
    QString error;
    // Losing the note only costs retyping the number next time.
    makeDataFolder();
    fileio::writeFile(filePath(), QByteArray::number(n) + '\n', &error);
}

} // namespace lastreception
