#pragma once
// The staff copy of the chart: small marks after each guest's name telling
// the gift pattern, a meal other than the usual one, an allergy and a chair,
// and the legend that explains them. The couple's copy has none of this.
#include "store/Snapshot.h"

#include <QHash>
#include <QString>

namespace staffmarks {

// The marks of one guest: the gift pattern as stored, then 子 (お子様),
// 幼 (幼児食) or × (料理不要), ▲ (an allergy), 車 (車椅子) or ベ (ベビーチェア).
// Empty when the guest needs none.
QString of(const rec::GuestAttributes &g);

// The marks of every guest of `s` that has any, and the widest of them,
// which the chart's layout makes room for.
struct Marks
{
    QHash<int, QString> byGuest; // attendee number -> marks
    QString widest;              // most Shift_JIS bytes; empty: nobody has a mark
};
Marks collect(const rec::ReceptionSnapshot &s);

// The one line of the legend.
QString legend();

// The marks' font height beside a name of height nameFont: smaller, never 0.
int height(int nameFont);
// Room left between the honorific and the marks, in page units.
constexpr int Gap = 6;
// The legend's font height, and its distance from the printable area's
// bottom-left corner.
constexpr int LegendHeight = 28;
constexpr int LegendInset = 5;

} // namespace staffmarks
