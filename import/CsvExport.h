#pragma once
// The guest CSV written out: every guest of a reception with his seat, his
// texts and every attribute as words, under a header line whose names the
// import maps back by themselves.
#include "store/Snapshot.h"

#include <QByteArray>
#include <QStringList>

namespace csv {

// The header line's names, in column order.
QStringList exportHeader();
// One CSV line per guest in attendee-number order, after the header; lines
// end in CR LF. Shift_JIS (code page 932) or UTF-8 with a byte-order mark;
// empty when this Qt has no code page 932.
QByteArray exportGuests(const rec::ReceptionSnapshot &s, bool shiftJis);

} // namespace csv
