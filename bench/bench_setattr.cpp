// Guest attributes with a large reception: loading and showing 1,000
// guests, one value set on all of them at once, and saving them.
#include "bench/BenchEnv.h"
#include "bench/BenchPrompter.h"
#include "forms/FrmSetAttrU.h"
#include "print/Prompter.h"
#include "store/Records.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The count that BM_LoadAndShow checks against the grid's rows and BM_Save checks against the
// saved attribute rows.
constexpr int Guests = 1000;

void seed()
{
    rec::Reception r;
    r.kanriNo = 1;
    r.kanriNm = QStringLiteral("大披露宴");
    rec::insertReceptionRow(r);
    QList<rec::Attendee> guests;
    QList<rec::GuestAttributes> attributes;
    // Odd numbers get 新郎友人 and even numbers 新婦上司. Only every third guest gets a stored attribute
    // row, so 333 of the 1,000 start with attributes. Example: i = 3 gives side 2 and kankei 4.
    for (int i = 1; i <= Guests; ++i) {
        guests.append({.kjnNo = i,
                       .kata1 = i % 2 ? QStringLiteral("新郎友人") : QStringLiteral("新婦上司"),
                       .kata2 = QStringLiteral("株式会社山田商事"),
                       .name = QStringLiteral("出席者 %1").arg(i),
                       .keisho = QStringLiteral("様")});
        if (i % 3 == 0) {
            rec::GuestAttributes a;
            a.kjnNo = i;
            a.side = 1 + i % 2;
            a.kankei = 1 + i % 10;
            a.gift = QStringLiteral("A");
            attributes.append(a);
        }
    }
    rec::insertAttendeeRows(1, guests);
    rec::saveAttributeRows(1, attributes);
}

// Sets the reception number between SetHeaderState(true) and SetHeaderState(false); the second
// call is the step BM_LoadAndShow times as the load.
void open(TFrmSetAttr &form)
{
    form.SetHeaderState(true);
    bench::control<TNumberEdit>(form, "nedtKanriNo")->setValue(1);
    form.SetHeaderState(false);
}

void BM_LoadAndShow(benchmark::State &state)
{
    TFrmSetAttr form;
    form.show();
    auto *number = bench::control<TNumberEdit>(form, "nedtKanriNo");
    for (auto _ : state) {
        // Untimed: back to header state and reception 1. Only leaving header state and the
        // painting that follows are timed.
        state.PauseTiming();
        form.SetHeaderState(true);
        number->setValue(1);
        state.ResumeTiming();
        form.SetHeaderState(false);
        QApplication::processEvents(); // painted
    }
    // Checked once after the loop: the grid must show every guest.
    if (bench::control<QTableWidget>(form, "grdAttr")->rowCount() != Guests)
        state.SkipWithError("guests not loaded");
}
BENCHMARK(BM_LoadAndShow)->Unit(benchmark::kMillisecond);

void BM_BulkSet(benchmark::State &state)
{
    TFrmSetAttr form;
    open(form);
    auto *grid = bench::control<QTableWidget>(form, "grdAttr");
    // The Gift column is chosen once; each iteration then only changes the value and applies it.
    bench::control<QComboBox>(form, "cmbField")->setCurrentIndex(int(attr::Field::Gift));
    auto *value = bench::control<QComboBox>(form, "cmbValue");
    int round = 0;
    for (auto _ : state) {
        // The value alternates C on even rounds and B on odd ones, so each pass writes something
        // different from what the grid holds; the first pass replaces the seeded A.
        value->setCurrentText(round++ % 2 ? QStringLiteral("B") : QStringLiteral("C"));
        grid->selectAll();
        // A refused value marks the run skipped, but the loop keeps going.
        if (!form.applyToSelection())
            state.SkipWithError("value refused");
    }
}
BENCHMARK(BM_BulkSet)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &state)
{
    TFrmSetAttr form;
    auto *update = bench::control<QPushButton>(form, "bbtnExecute");
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration reloads reception 1 and sets a party value on every row, all untimed;
        // only the click of bbtnExecute is timed.
        open(form);
        auto *grid = bench::control<QTableWidget>(form, "grdAttr");
        bench::control<QComboBox>(form, "cmbField")->setCurrentIndex(int(attr::Field::Party));
        // iterations() counts the passes so far, so the value cycles through 1 to 9.
        bench::control<QComboBox>(form, "cmbValue")->setCurrentText(QString::number(1 + state.iterations() % 9));
        grid->selectAll();
        form.applyToSelection();
        state.ResumeTiming();
        update->click();
    }
    try {
        // After the saves, every guest must have an attribute row, not only the third seeded with
        // one.
        if (rec::loadAttributes(1).size() != Guests)
            state.SkipWithError("attributes not saved");
    } catch (const DbError &e) {
        state.SkipWithError(qPrintable(e.message()));
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::TempDataHome home;
    QApplication app(argc, argv);
    bench::YesPrompter yes;
    setPrompter(&yes);
    return bench::runWithFreshDatabase(argc, argv, seed);
}
