/*
 * Reads a guest CSV file and stores its data lines as attendees of one reception. readFile reads a
 * regular file within MaxFileBytes, refuses content that notCsvReason recognises, and passes the
 * bytes to decode. importAttendees checks that the reception exists, then either clears the guests
 * or continues their numbering. It splits each line, builds the attendee and its attributes
 * through the Mapping, and inserts it. All of this runs inside one TTransaction, and every early
 * return leaves before Commit.
 */
#include "import/CsvImport.h"

#include "base/FileIo.h"
#include "store/Records.h"
#include "store/UntDM.h"

#include <QFile>
#include <QFileInfo>

#include <climits>

namespace csv {

std::optional<Text> readFile(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<Text> {
        if (error)
            *error = QStringLiteral("CSVファイルを読み込めません。\n%1\n(%2)").arg(path, why);
        return std::nullopt;
    };
    // Never a FIFO or a device, never blocking, never beyond the limit.
    QByteArray bytes;
    QString why;
    // An empty file is accepted here and decodes to a Text with no lines.
    if (!fileio::readRegularFile(path, MaxFileBytes, &bytes, &why, fileio::Empty::Allowed))
        return fail(why);
    // A workbook or a PDF chosen by mistake would become hundreds of junk guests.
    const QString notCsv = notCsvReason(bytes);
    if (!notCsv.isEmpty()) {
        if (error)
            *error = QStringLiteral("指定されたファイルはCSVファイルではありません。\n%1\n(%2)").arg(path, notCsv);
        return std::nullopt;
    }
    return decode(bytes);
}

namespace {
rec::GuestAttributes attributesOf(const QStringList &fields, const Mapping &m, int kjnNo, int lineNo, QStringList *bad)
{
    QStringList notUnderstood;
    rec::GuestAttributes a = attributesFromFields(fields, m, &notUnderstood);
    a.kjnNo = kjnNo;
    for (const QString &value : notUnderstood)
        *bad << QStringLiteral("%1 行目：%2").arg(lineNo).arg(value);
    return a;
}
} // namespace

ImportResult importAttendees(const ImportRequest &request, const Text &text, const Progress &progress)
{
    ImportResult result;
    const int n = request.kanriNo;
    const int first = request.header ? 1 : 0;
    // Never negative: a text holding only a header line gives 0 data lines.
    const int total = int(qMax<qsizetype>(0, text.lines.size() - first));

    // The delete and every insert stand or fall together, so a crash or a
    // cancel never leaves a half-imported list or lost guests.
    TTransaction tx;
    if (n <= 0 || !rec::receptionExists(n)) {
        result.status = ImportStatus::NoReception;
        return result;
    }
    qint64 no = 0;
    if (request.clearFirst) {
        try {
            rec::deleteAttendeeRows(n);
        } catch (const DbError &) {
            result.status = ImportStatus::DeleteFailed;
            return result;
        }
    } else {
        no = rec::maxAttendeeNo(n);
    }
    // Checked in 64 bits before anything is inserted: with a highest number of 2147483600 and 100
    // lines, the sum passes INT_MAX and the run stops.
    if (no + total > INT_MAX) {
        result.status = ImportStatus::NumbersExhausted;
        return result;
    }
    result.firstNo = int(no + 1);

    rec::stampRevision(n);
    rec::AttendeeImportInsert insert(n);
    QList<rec::GuestAttributes> attributes;
    if (progress && !progress(0, total)) {
        result.status = ImportStatus::Cancelled;
        return result;
    }
    for (int i = 0; i < total; ++i) {
        const int lineNo = first + i + 1;
        const QStringList fields = splitFields(text.lines.at(first + i));
        rec::Attendee a = attendeeFromFields(fields, request.mapping);
        // The number is taken before the insert, so a refused line still uses it up and the later
        // lines do not shift.
        a.kjnNo = int(++no);
        QString why;
        if (insert.insert(a, &why)) {
            ++result.imported;
            if (request.mapping.hasAttributes())
                attributes << attributesOf(fields, request.mapping, a.kjnNo, lineNo, &result.badValues);
        } else {
            if (result.failedLineNos.isEmpty())
                result.failure = why;
            result.failedLineNos << lineNo;
        }
        const int done = i + 1;
        // With 250 lines, progress is told at 0, 100, 200 and 250; a cancel throws away every
        // count gathered so far.
        if (progress && (done % ProgressEvery == 0 || done == total) && !progress(done, total)) {
            result = ImportResult();
            result.status = ImportStatus::Cancelled;
            return result;
        }
    }
    // Attributes are stored once, after all inserts, and only for the guests whose insert
    // succeeded.
    rec::saveAttributeRows(n, attributes);
    tx.Commit();

    result.lastNo = int(no);
    // Damaged line numbers count from the file's first line, so the header's own number is
    // dropped.
    for (int lineNo : text.damagedLineNos)
        if (lineNo > first)
            result.damagedLineNos << lineNo;
    return result;
}

} // namespace csv
