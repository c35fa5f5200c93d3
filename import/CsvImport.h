#pragma once
// The guest CSV import without a window: reading the file, and storing one
// attendee per data line. The import dialog and `kivora-tool import` both
// run it.
#include "import/CsvRules.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace csv {

// Far above any guest list; a larger file is refused rather than read.
constexpr qint64 MaxFileBytes = 32LL * 1024 * 1024;

// Reads and decodes a whole CSV file. Only a regular file is opened (a
// folder, a device or a pipe would block or never end), and one that is
// plainly not text is refused. nullopt when it cannot be used; *error then
// names the path and the reason.
std::optional<Text> readFile(const QString &path, QString *error = nullptr);

struct ImportRequest
{
    int kanriNo = 0;
    Mapping mapping;
    bool header = false;    // the first line is a header, not a guest
    bool clearFirst = true; // delete the reception's guests first
};

enum class ImportStatus {
    Done,
    NoReception,      // nothing changed
    DeleteFailed,     // the old guests could not be deleted; nothing changed
    Cancelled,        // stopped through the progress callback; nothing changed
    NumbersExhausted, // the new numbers would pass the integer range; nothing changed
};

struct ImportResult
{
    ImportStatus status = ImportStatus::Done;
    int imported = 0;          // rows stored
    int firstNo = 0;           // numbers given, firstNo..lastNo; a failed line
    int lastNo = 0;            // keeps its number, so later ones do not shift
    QList<int> failedLineNos;  // 1-based file lines the database refused
    QString failure;           // the database's text for the first of them
    QList<int> damagedLineNos; // data lines that held invalid bytes (now U+FFFD)
    // Attribute values not understood (left at their default): "12 行目：側「左」".
    QStringList badValues;
};

// Told the data lines stored so far and their total: at the start, after
// every ProgressEvery lines and after the last. Returning false stops the
// run and rolls everything back.
using Progress = std::function<bool(int done, int total)>;
constexpr int ProgressEvery = 100;

// Stores the data lines of `text` (all of them, or all but the first when
// request.header) as attendees of the reception, numbered on from the
// highest stored number, or from 1 after deleting the old guests, with the
// attributes the mapping names. All in one
// transaction: a line the database refuses is left out with its number kept
// and the rest goes on; anything else that fails (disk full, I/O) throws
// DbError and leaves the reception as it was.
ImportResult importAttendees(const ImportRequest &request, const Text &text, const Progress &progress = {});

} // namespace csv
