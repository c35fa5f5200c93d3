// Table assignment with a large reception: loading 1,000 attendees, showing
// a table slot, and dropping 100 selected rows onto a side.
#include "bench/BenchEnv.h"
#include "bench/BenchPrompter.h"
#include "forms/FrmSetTblManU.h"
#include "print/Prompter.h"
#include "store/Records.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Attendees = 1000;
constexpr int Dropped = 100;

// Five tiers of five tables; two attendees in three seated across the 25
// slots, every third one not seated.
void seed()
{
    rec::Reception r;
    r.kanriNo = 1;
    r.kanriNm = QStringLiteral("大披露宴");
    r.sekiRow = 5;
    r.sekiCol = {5, 5, 5, 5, 5};
    r.prnFont = QStringLiteral("ＭＳ Ｐ明朝");
    r.print.tblsz = 10;
    QList<rec::Attendee> list;
    for (int i = 1; i <= Attendees; ++i) {
        rec::Attendee a;
        a.kjnNo = i;
        if (i % 3 != 0) {
            const int slot = i % 25;
            a.tblRow = 1 + slot / 5;
            a.tblCol = 1 + slot % 5;
            a.tblRl = (i / 25) % 2;
            a.sortNo = i / 50 + 1;
        }
        a.kata1 = QStringLiteral("新郎友人");
        a.kata2 = i % 3 ? QStringLiteral(" ") : QStringLiteral("株式会社山田商事");
        a.name = QStringLiteral("出席者 %1").arg(i);
        a.keisho = QStringLiteral("様");
        list.append(a);
    }
    QList<rec::TableName> names;
    for (int t = 1; t <= 5; ++t)
        for (int c = 1; c <= 5; ++c)
            names.append({t, c, QStringLiteral("卓%1%2").arg(t).arg(c)});
    rec::insertReceptionRow(r);
    rec::insertAttendeeRows(1, list);
    rec::replaceTableNameRows(1, names);
}

// Shown, so the lists lay out and paint as they would for the user; every
// timed step includes the events it leaves pending.
void show(TFrmSetTblMan &form)
{
    form.show();
    QApplication::processEvents();
}

void load(TFrmSetTblMan &form)
{
    form.SetHeaderState(true);
    bench::control<TNumberEdit>(form, "nedtKanriNo")->setValue(1);
    form.SetHeaderState(false);
}

void BM_Set(benchmark::State &state)
{
    TFrmSetTblMan form;
    show(form);
    auto *number = bench::control<TNumberEdit>(form, "nedtKanriNo");
    auto *set = bench::control<QPushButton>(form, "bbtnSet");
    for (auto _ : state) {
        state.PauseTiming();
        form.SetHeaderState(true);
        number->setValue(1);
        state.ResumeTiming();
        set->click();
        QApplication::processEvents();
    }
    if (form.board().seats.size() != Attendees
        || bench::control<QTreeWidget>(form, "lstvMenber")->topLevelItemCount() != 333)
        state.SkipWithError("reception not loaded");
}
BENCHMARK(BM_Set)->Unit(benchmark::kMillisecond);

void BM_ShowSlot(benchmark::State &state)
{
    TFrmSetTblMan form;
    show(form);
    load(form);
    auto *cmbCol = bench::control<QComboBox>(form, "cmbCol");
    int i = 0;
    for (auto _ : state) {
        // Another table each time, in a tier of five.
        cmbCol->setCurrentIndex(++i % 5);
        QApplication::processEvents();
    }
    if (bench::control<QTreeWidget>(form, "lstvLeft")->topLevelItemCount()
            + bench::control<QTreeWidget>(form, "lstvRight")->topLevelItemCount()
        == 0)
        state.SkipWithError("slot empty");
}
BENCHMARK(BM_ShowSlot)->Unit(benchmark::kMillisecond);

void BM_Drop100(benchmark::State &state)
{
    TFrmSetTblMan form;
    show(form);
    auto *lstvMenber = bench::control<TSeatList>(form, "lstvMenber");
    auto *lstvLeft = bench::control<TSeatList>(form, "lstvLeft");
    for (auto _ : state) {
        state.PauseTiming();
        load(form);
        // Every third of the unassigned rows, spread over the list.
        lstvMenber->clearSelection();
        for (int k = 0; k < Dropped; ++k)
            lstvMenber->topLevelItem(k * 3)->setSelected(true);
        state.ResumeTiming();
        form.lstvMenberDragDrop(lstvLeft, lstvMenber);
        QApplication::processEvents();
    }
    if (lstvMenber->topLevelItemCount() != 333 - Dropped)
        state.SkipWithError("rows not moved");
}
BENCHMARK(BM_Drop100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::TempDataHome home;
    QApplication app(argc, argv);
    bench::YesPrompter yes;
    setPrompter(&yes);
    return bench::runWithFreshDatabase(argc, argv, seed);
}
