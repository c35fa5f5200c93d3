#pragma once
// What the kitchen, the gift desk and the reception desk need to know, counted
// per table from a reception held in memory: guests, gift patterns, meals,
// allergies, children, chairs and the travel money (お車代). Plain functions,
// so the staff list's printout, its CSV, its form and kivora-tool agree.
#include "store/Snapshot.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

namespace staff {

struct AllergyNote
{
    QString name;    // the guest's name as stored, trimmed
    QString allergy; // trimmed
};

// The counts of one group of guests (a table, the guests not seated, all).
struct Counts
{
    int guests = 0;
    QMap<QString, int> gifts;   // pattern (trimmed) -> guests; guests without one are not counted
    std::array<int, 4> meals{}; // by MEAL: 通常, お子様, 幼児食, 不要
    std::array<int, 4> ages{};  // by AGE: 大人, 小学生, 幼児, 乳児
    int wheelchairs = 0;
    int babyChairs = 0;
    int carfare = 0; // yen
    QList<AllergyNote> allergies;
};

struct TableCounts
{
    int tier = 0;  // 0: the guests not seated
    int table = 0; // 0: the guests not seated
    QString name;  // the table's name, trimmed; empty when it has none
    Counts counts;
    bool seated() const { return tier > 0; }
};

struct CarfareLine
{
    QString name;
    QString table; // the table's name, "n段m列" when it has none, "未割" when not seated
    int amount = 0;
};

struct Report
{
    QList<TableCounts> tables; // by tier and table; the guests not seated last
    Counts totals;
    QList<CarfareLine> carfare; // guests with お車代, in seat order
    QStringList giftPatterns;   // every pattern found, in text order
};

// The counts of reception `s`. A guest is seated when tier and table are
// both above 0; guests are taken in seat order (tier, table, side, seat).
Report count(const rec::ReceptionSnapshot &s);

// What a table is called in the lists: its name, else "n段m列"; "未割" for the
// guests not seated.
QString tableLabel(const TableCounts &t);

// The table view of a report (the form's grid and the CSV): the header line,
// then one row per table and a totals row. Fixed columns: 段, 列, テーブル名,
// 人数, one per gift pattern found, the meal words, アレルギー (guests),
// アレルギー内容 ("name（allergy）" joined by "、"), 小学生, 幼児, 乳児, 車椅子,
// ベビーチェア, お車代.
QStringList header(const Report &r);
QList<QStringList> rows(const Report &r);

// The words of the staff list, shared by its printout and the form.
namespace msg {
inline QString unseated() { return QStringLiteral("未割"); }
inline QString total() { return QStringLiteral("合計"); }
inline QString title() { return QStringLiteral("スタッフ用一覧"); }
} // namespace msg

} // namespace staff
