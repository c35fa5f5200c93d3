/*
 * Seeds one large reception into the database through the rec store calls, and reads it back as a
 * snapshot for the chart and card benchmarks. seedFullChart writes no transaction of its own, so
 * the caller must wrap it in one; storedChart is only useful after that seed has been committed.
 * Attendee names, titles and honorifics come from fixed tables indexed by a running counter, so
 * every run stores the same rows.
 */
#pragma once
// The full reception of the chart benchmarks: 5 tiers of 5 tables, 20
// attendees on every side (1,000 attendees, all with title lines and
// honorifics), head table, names and positions. Stored through the stored
// records inside the caller's transaction.
#include "chart/DrawChart.h"
#include "store/Records.h"
#include "store/Snapshot.h"

#include <QString>

namespace bench {

// The last family name holds a character outside the basic plane, so every tenth attendee's name
// contains a surrogate pair.
inline const char *const kFamily[] = {"山田", "佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "中村", "小林", "𠮷田"};
inline const char *const kGiven[] = {"太郎", "花子", "一郎", "美咲", "健一", "由美子", "翔", "さくら", "大輔", "恵"};
// "様" appears three times, so n % 5 gives "様" to three attendees in five.
inline const char *const kKeisho[] = {"様", "様", "様", "くん", "ちゃん"};

// What the print form adds to reception 1 as seeded below.
inline ChartExtras fullChartExtras()
{
    ChartExtras x;
    x.takasago = QStringLiteral("高　　砂");
    return x;
}

// Reception n as stored; empty (no tiers, so the run stops) when it is not.
inline rec::ReceptionSnapshot storedChart(int kanriNo)
{
    // A reception that cannot be loaded yields a default snapshot.
    return rec::loadSnapshot(kanriNo).value_or(rec::ReceptionSnapshot{});
}

inline void seedFullChart(int kanriNo)
{
    rec::Reception r;
    r.kanriNo = kanriNo;
    r.kanriNm = QStringLiteral("大披露宴");
    r.sinroSei = QStringLiteral("山田");
    r.sinpuSei = QStringLiteral("佐藤");
    r.enTitle = QStringLiteral("御結婚披露宴");
    r.hdate = QStringLiteral("2027-04-10");
    r.sekiRow = 5;
    // There is one entry per tier, five tables each, which gives the 25 tables the loops below
    // fill.
    r.sekiCol = {5, 5, 5, 5, 5};
    r.prnFont = QStringLiteral("ＭＳ Ｐ明朝");
    r.print.endStr = QStringLiteral("本日はありがとうございました");
    r.print.sikijo1 = QStringLiteral("ホテル・キボラ東京");
    r.print.sikijo2 = QStringLiteral("鳳凰の間");
    r.print.tblsz = 10;
    r.print.keisz = 1;
    rec::insertReceptionRow(r);

    rec::HeadTable h;
    h.sinroNm = QStringLiteral("山田 太郎");
    h.sinpuNm = QStringLiteral("佐藤 花子");
    h.persons = {
        {{QStringLiteral("媒酌人"), QStringLiteral("会社 社長"), QStringLiteral("高木 正人"), QStringLiteral("様")},
         {QStringLiteral("媒酌人夫人"), QStringLiteral(" "), QStringLiteral("高木 礼子"), QStringLiteral("様")},
         {QStringLiteral("主賓"), QStringLiteral("病院 院長"), QStringLiteral("﨑山 誠"), QStringLiteral("様")},
         {QStringLiteral("主賓夫人"), QStringLiteral(" "), QStringLiteral("﨑山 恵子"), QStringLiteral("様")}}};
    rec::saveHeadTable(kanriNo, h);

    // Every tier places its five tables at the same positions, taken from pos[c - 1]: column 1 at
    // 1 and column 5 at 19.
    const int pos[] = {1, 5, 10, 15, 19};
    QList<rec::TablePosition> positions;
    QList<rec::TableName> names;
    for (int t = 1; t <= 5; ++t)
        for (int c = 1; c <= 5; ++c) {
            positions.append({t, c, pos[c - 1]});
            // For example, tier 3, column 4 is named "卓34".
            names.append({t, c, QStringLiteral("卓%1%2").arg(t).arg(c)});
        }
    rec::replaceTablePositionRows(kanriNo, positions);
    rec::replaceTableNameRows(kanriNo, names);

    QList<rec::Attendee> attendees;
    // The counter n runs from 1 to 1,000 over 5 tiers × 5 tables × 2 sides × 20 seats. It serves
    // as each attendee's kjnNo and also selects the text tables.
    int n = 0;
    for (int t = 1; t <= 5; ++t)
        for (int c = 1; c <= 5; ++c)
            for (int side = 0; side <= 1; ++side)
                for (int s = 1; s <= 20; ++s) {
                    ++n;
                    attendees.append({.kjnNo = n,
                                      .tblRow = t,
                                      .tblCol = c,
                                      .tblRl = side,
                                      .sortNo = s,
                                      .kata1 = side ? QStringLiteral("新婦友人") : QStringLiteral("新郎友人"),
                                      .kata2 = QStringLiteral("株式会社キボラ 第%1営業部").arg(n % 9 + 1),
                                      .name = QString::fromUtf8(kFamily[n % 10]) + QLatin1Char(' ')
                                              + QString::fromUtf8(kGiven[(n / 10) % 10]),
                                      .keisho = QString::fromUtf8(kKeisho[n % 5])});
                }
    rec::insertAttendeeRows(kanriNo, attendees);
}

} // namespace bench
