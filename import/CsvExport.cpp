/*
 * Builds the CSV bytes for a reception's guest list and for the staff list. Each row becomes a
 * list of strings, field() quotes each string where needed, and line() joins them with commas and
 * ends the row in CR LF. The whole text is encoded once, at the end. For Shift_JIS, each guest
 * line is first tried on its own with fitsShiftJis so that the guests who cannot be written can be
 * named; if any of them fails, no bytes are returned.
 */
#include "import/CsvExport.h"

#include "store/GuestRules.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace csv {

namespace {

// Quoted when it holds a comma, a quote, a line break or blanks at its ends.
QString field(const QString &value)
{
    // Blanks at either end force quotes because splitFields drops the blanks around an unquoted
    // field, so " 田中" comes back unchanged only when it is written inside quotes.
    const bool plain = !value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"'))
                       && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'))
                       && value.trimmed() == value;
    if (plain)
        return value;
    QString v = value;
    // Inner quotes are doubled: a"b becomes "a""b", which splitFields reads back as a"b.
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString tableName(const rec::ReceptionSnapshot &s, int row, int col)
{
    for (const rec::TableName &t : s.tableNames)
        if (t.tblRow == row && t.tblCol == col)
            return t.tblNm.trimmed();
    return QString();
}

QStringList guestFields(const rec::ReceptionSnapshot &s, const rec::Attendee &a)
{
    // An unseated guest (tblRow 0 or less) gets five empty seat columns, so every line keeps the
    // header's column count; tblRl 0 is written as 左 and any other value as 右.
    const bool seated = a.tblRow > 0;
    QStringList f = {seated ? QString::number(a.tblRow) : QString(),
                     seated ? QString::number(a.tblCol) : QString(),
                     seated ? tableName(s, a.tblRow, a.tblCol) : QString(),
                     seated ? (a.tblRl == 0 ? QStringLiteral("左") : QStringLiteral("右")) : QString(),
                     seated ? QString::number(a.sortNo) : QString(),
                     a.kata1.trimmed(),
                     a.kata2.trimmed(),
                     a.name.trimmed(),
                     a.keisho.trimmed()};
    const rec::GuestAttributes g = s.attributesOf(a.kjnNo);
    // Attributes follow AllFields, the same order in which exportHeader lists their labels.
    for (attr::Field field : attr::AllFields)
        f << attr::shown(g, field);
    return f;
}

// Code page 932 holds every character of the text: it comes back unchanged.
bool fitsShiftJis(const QString &text)
{
    QStringEncoder encoder("windows-31j");
    QStringDecoder decoder("windows-31j");
    // Without code page 932 nothing fits, so every guest ends up listed as unwritable.
    if (!encoder.isValid() || !decoder.isValid())
        return false;
    const QByteArray bytes = encoder.encode(text);
    // A text fits only when encoding reports no error and decoding gives the same text back.
    return !encoder.hasError() && QString(decoder.decode(bytes)) == text;
}

QString line(const QStringList &values)
{
    QStringList quoted;
    for (const QString &v : values)
        quoted << field(v);
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// A spreadsheet reads UTF-8 as such only after the byte-order mark.
QByteArray withByteOrderMark(const QString &text) { return QByteArray("\xEF\xBB\xBF") + text.toUtf8(); }

} // namespace

QStringList exportHeader()
{
    QStringList h = {QStringLiteral("段"),    QStringLiteral("列"),   QStringLiteral("テーブル名"),
                     QStringLiteral("左右"),  QStringLiteral("順"),   QStringLiteral("肩書1"),
                     QStringLiteral("肩書2"), QStringLiteral("氏名"), QStringLiteral("敬称")};
    for (attr::Field f : attr::AllFields)
        h << attr::label(f);
    return h;
}

QByteArray exportGuests(const rec::ReceptionSnapshot &s, bool shiftJis, QStringList *unwritable)
{
    QString text = line(exportHeader());
    QStringList lost;
    for (const rec::Attendee &a : s.attendees) {
        const QString guest = line(guestFields(s, a));
        // The line is appended either way; only the lost list decides below whether any bytes come
        // out.
        if (shiftJis && !fitsShiftJis(guest))
            lost << QStringLiteral("%1 %2").arg(a.kjnNo).arg(a.name.trimmed());
        text += guest;
    }
    if (!shiftJis)
        return withByteOrderMark(text);
    // Only the Shift_JIS path sets *unwritable; the UTF-8 return above leaves it untouched.
    if (unwritable)
        *unwritable = lost;
    QStringEncoder encoder("windows-31j");
    // Empty bytes mean failure: either a guest did not fit, or this Qt has no code page 932.
    return encoder.isValid() && lost.isEmpty() ? QByteArray(encoder.encode(text)) : QByteArray();
}

QByteArray exportStaffList(const staff::Report &r)
{
    QString text = line(staff::header(r));
    for (const QStringList &row : staff::rows(r))
        text += line(row);
    return withByteOrderMark(text);
}

} // namespace csv
