/*
 * Builds each guest's staff marks from their stored attributes, gathers them by attendee number
 * with the widest by Shift_JIS length, and supplies the legend text and the marks' font height.
 */
#include "chart/StaffMarks.h"

#include "base/TextRules.h"

#include <algorithm>

namespace staffmarks {

QString of(const rec::GuestAttributes &g)
{
    QString m = g.gift.trimmed();
    // Index 0 is unused: a meal of 0 or anything outside 1..3 adds no mark.
    static const char *const meals[] = {"", "子", "幼", "×"};
    if (g.meal >= 1 && g.meal <= 3)
        m += QString::fromUtf8(meals[g.meal]);
    if (!g.allergy.trimmed().isEmpty())
        m += QStringLiteral("▲");
    if (g.chair == 1)
        m += QStringLiteral("車");
    else if (g.chair == 2)
        m += QStringLiteral("ベ");
    return m;
}

Marks collect(const rec::ReceptionSnapshot &s)
{
    Marks out;
    for (const rec::Attendee &a : s.attendees) {
        const QString m = of(s.attributesOf(a.kjnNo));
        if (m.isEmpty())
            continue;
        out.byGuest.insert(a.kjnNo, m);
        // Strictly greater, so on a tie the marks of the earlier attendee stay the widest.
        if (text::sjisLength(m) > text::sjisLength(out.widest))
            out.widest = m;
    }
    return out;
}

QString legend()
{
    return QStringLiteral("記号　英字など：引出物の柄　子：お子様料理　幼：幼児食　×：料理不要　▲：アレルギー"
                          "　車：車椅子　ベ：ベビーチェア");
}

int height(int nameFont) { return std::max(1, nameFont * 6 / 10); }

} // namespace staffmarks
