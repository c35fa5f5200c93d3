#pragma once
// Reading stored integers into the records' 32-bit fields.
#include "store/UntDM.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <climits>

namespace rec {

// The database hands back 64-bit integers while every column we keep is a
// 32-bit value. One that does not fit saturates instead of wrapping, so the
// range check that follows still sees it as too large or too small
// (4294967297 must not turn into 1, nor INT64_MAX into -1).
inline int saturatedInt(qint64 v) { return int(std::clamp<qint64>(v, INT_MIN, INT_MAX)); }

inline int asInt(const TQuery &q, const QString &column) { return saturatedInt(q.AsInteger(column)); }

// Every row of the query as readRow makes it; the statement is closed
// whether or not a row fails, so none is left open while a caller rolls back.
template <class T, class ReadRow>
QList<T> readRows(TQuery &q, ReadRow readRow)
{
    QList<T> list;
    try {
        for (q.Open(); !q.Eof(); q.Next())
            list.append(readRow(q));
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
    return list;
}

} // namespace rec
