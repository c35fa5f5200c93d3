// Attendee entry with a large reception: loading 1,000 attendees into the
// list and writing them back.
#include "bench/BenchEnv.h"
#include "bench/BenchPrompter.h"
#include "forms/FrmSetMenberU.h"
#include "print/Prompter.h"
#include "store/Records.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Both the list's row count and the highest attendee number after writing back must equal this.
constexpr int Attendees = 1000;

void seed()
{
    rec::Reception r;
    r.kanriNo = 1;
    r.kanriNm = QStringLiteral("大披露宴");
    rec::insertReceptionRow(r);

    QList<rec::Attendee> attendees;
    for (int i = 1; i <= Attendees; ++i) {
        // Every fourth attendee is unseated, with all seat fields 0. The others spread over tiers
        // and tables 1 to 5. Example: i = 7 gives tier 3, table 2, side 1, sortNo 1.
        const bool seated = i % 4 != 0;
        attendees.append({.kjnNo = i,
                          .tblRow = seated ? 1 + i % 5 : 0,
                          .tblCol = seated ? 1 + (i / 5) % 5 : 0,
                          .tblRl = seated ? i % 2 : 0,
                          .sortNo = seated ? i / 50 + 1 : 0,
                          .kata1 = QStringLiteral("新郎友人"),
                          .kata2 = i % 3 ? QStringLiteral(" ") : QStringLiteral("株式会社山田商事"),
                          .name = QStringLiteral("出席者 %1").arg(i),
                          .keisho = QStringLiteral("様")});
    }
    rec::insertAttendeeRows(1, attendees);

    // One name per slot, 25 in all; tier 2, table 3 is named 卓23.
    QList<rec::TableName> names;
    for (int t = 1; t <= 5; ++t)
        for (int c = 1; c <= 5; ++c)
            names.append({t, c, QStringLiteral("卓%1%2").arg(t).arg(c)});
    rec::replaceTableNameRows(1, names);
}

void BM_LoadList(benchmark::State &state)
{
    TFrmSetMenber form;
    auto *number = bench::control<TNumberEdit>(form, "nedtKanriNo");
    for (auto _ : state) {
        // Untimed: re-entering the number in header state; only leaving header state, which must
        // fill the list, is timed.
        state.PauseTiming();
        form.SetHeaderState(true);
        number->setValue(1);
        state.ResumeTiming();
        form.SetHeaderState(false);
    }
    // After the loop, the list must hold every attendee.
    if (bench::control<QTreeWidget>(form, "lstvMenber")->topLevelItemCount() != Attendees)
        state.SkipWithError("list not loaded");
}
BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond);

void BM_UpdateList(benchmark::State &state)
{
    TFrmSetMenber form;
    auto *number = bench::control<TNumberEdit>(form, "nedtKanriNo");
    auto *update = bench::control<QPushButton>(form, "bbtnExecute");
    for (auto _ : state) {
        // Untimed: loads reception 1 so there is a list to write. Only the click of bbtnExecute is
        // timed.
        state.PauseTiming();
        number->setValue(1);
        form.SetHeaderState(false);
        state.ResumeTiming();
        update->click();
    }
    try {
        // After the writes, all 1,000 attendees must remain and the highest number must still be
        // 1,000.
        if (rec::loadAttendees(1).size() != Attendees || rec::maxAttendeeNo(1) != Attendees)
            state.SkipWithError("attendees not written back");
    } catch (const DbError &e) {
        state.SkipWithError(qPrintable(e.message()));
    }
}
BENCHMARK(BM_UpdateList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::TempDataHome home;
    QApplication app(argc, argv);
    bench::YesPrompter yes;
    setPrompter(&yes);
    return bench::runWithFreshDatabase(argc, argv, seed);
}
