// The reader of a file to restore, on any file content: it hands over only
// checked rows of our tables and ends with the system row read, or says why
// it refuses the file; it never hangs on what the file defines.
#include "fuzz/FuzzEnv.h"
#include "store/BackupReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzApplication(argc, argv);
    return 0;
}

namespace {

// A value as the reader promises it for its column.
bool fits(const backupfile::Column &c, const QVariant &v)
{
    if (!v.isValid())
        return !c.key;
    return v.typeId() == (c.integer ? QMetaType::LongLong : QMetaType::QString);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("restore.mdb"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    bool systemRow = false;
    const auto sink = [&](const backupfile::Table &t, const QVariantList &values, QString *) {
        FUZZ_CHECK(values.size() == t.columns.size());
        for (qsizetype i = 0; i < values.size(); ++i)
            FUZZ_CHECK(fits(t.columns[i], values[i]));
        if (t.name == QLatin1String("M_SYSTEM") && values[0].toLongLong() == 1)
            systemRow = true;
        return true;
    };
    const QString why = backupfile::read(path, sink, QDeadlineTimer(20000));
    if (why.isEmpty())
        FUZZ_CHECK(systemRow);
    return 0;
}
