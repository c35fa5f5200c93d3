#pragma once
// The guest CSV written out: every guest of a reception with his seat, his
// texts and every attribute as words, under a header line whose names the
// import maps back by themselves.
#include "store/Snapshot.h"
#include "store/StaffCounts.h"

#include <QByteArray>
#include <QStringList>

namespace csv {

// The header line's names, in column order.
QStringList exportHeader();
// One CSV line per guest in attendee-number order, after the header; lines
// end in CR LF. UTF-8 with a byte-order mark, or Shift_JIS (code page 932):
// then a guest with a character code page 932 has no (𠮷 …) is not written
// but listed in *unwritable ("25 𠮷田 健一") and nothing is returned, as
// when this Qt has no code page 932.
QByteArray exportGuests(const rec::ReceptionSnapshot &s, bool shiftJis, QStringList *unwritable = nullptr);

// The staff list's table (staff::header, staff::rows): the header line, one
// line per table and the totals line, UTF-8 with a byte-order mark, lines
// ending in CR LF.
QByteArray exportStaffList(const staff::Report &r);

} // namespace csv
