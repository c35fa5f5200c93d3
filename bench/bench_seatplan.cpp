// The seating editor with a full hall: 1,000 guests at 5 tiers of 5 tables.
// A drop (the model's change, the chart run into the page document, the page
// picture and its overlays painted) and one mouse move of a drag (the drop
// place found, the insertion line or the dragged table painted over the
// cached picture).
#include "bench/BenchEnv.h"
#include "bench/BenchPrompter.h"
#include "bench/ChartSeed.h"
#include "forms/FrmSeatPlanU.h"
#include "forms/SeatPlanPage.h"
#include "print/Prompter.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Attendees = 1000;

void seed() { bench::seedFullChart(1); }

// Shown and loaded, so the page lays out and paints as it would for the user.
std::unique_ptr<TFrmSeatPlan> openForm()
{
    auto form = std::make_unique<TFrmSeatPlan>();
    form->show();
    QApplication::processEvents();
    bench::control<TNumberEdit>(*form, "nedtKanriNo")->setValue(1);
    form->SetHeaderState(false);
    QApplication::processEvents();
    return form;
}

bool loaded(const TFrmSeatPlan &form) { return form.model().snapshot().attendees.size() == Attendees; }

// Argument: zoom in percent of the paper's real size, 0 the whole page.
void BM_Drop(benchmark::State &state)
{
    auto form = openForm();
    form->setZoomPercent(int(state.range(0)));
    auto *page = bench::control<TSeatPlanPage>(*form, "imgPage");
    int i = 0;
    for (auto _ : state) {
        // A guest of table 1/1 to the middle of table 3/3's right side, and back.
        const seatplan::SideRef to = i % 2 ? seatplan::SideRef{1, 1, 0} : seatplan::SideRef{3, 3, 1};
        form->moveGuests({1}, to, 10);
        page->repaint();
        ++i;
    }
    if (!loaded(*form) || form->seatMap().guests.size() != Attendees)
        state.SkipWithError("reception not on the page");
}
BENCHMARK(BM_Drop)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_DragMoveGuests(benchmark::State &state)
{
    auto form = openForm();
    form->setZoomPercent(int(state.range(0)));
    auto *page = bench::control<TSeatPlanPage>(*form, "imgPage");
    std::unique_ptr<QMimeData> mime(seatplan::guestMime({1, 2, 3}));
    // Between names of two sides in turn, so the line moves each time.
    const chart::SideMap &a = form->seatMap().table(2, 2).sides[0];
    const chart::SideMap &b = form->seatMap().table(4, 3).sides[1];
    const QPoint places[] = {page->toWidget(QPoint((a.x1 + a.x2) / 2, a.firstTop + 5 * a.step)),
                             page->toWidget(QPoint((b.x1 + b.x2) / 2, b.firstTop + 12 * b.step))};
    // The drag enters the page once; the moves follow.
    QDragEnterEvent enter(places[0], Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    int i = 0;
    for (auto _ : state) {
        QDragMoveEvent move(places[i++ % 2], Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &move);
        page->repaint();
    }
    if (!page->insertion())
        state.SkipWithError("no drop place found");
}
BENCHMARK(BM_DragMoveGuests)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_DragMoveTable(benchmark::State &state)
{
    auto form = openForm();
    auto *page = bench::control<TSeatPlanPage>(*form, "imgPage");
    const chart::TableMap &t = form->seatMap().table(3, 3);
    const auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButton button) {
        QMouseEvent e(type, p, page->mapToGlobal(p), button, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &e);
    };
    const QPoint start = page->toWidget(t.centre);
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(QEvent::MouseMove, start + QPoint(20, 0), Qt::NoButton);
    const QPoint places[] = {page->toWidget(QPoint(form->seatMap().cellCentreX[11], t.centre.y())),
                             page->toWidget(QPoint(form->seatMap().cellCentreX[8], t.centre.y()))};
    int i = 0;
    for (auto _ : state) {
        mouse(QEvent::MouseMove, places[i++ % 2], Qt::NoButton);
        page->repaint();
    }
    if (!page->tableDrag())
        state.SkipWithError("no table dragged");
}
BENCHMARK(BM_DragMoveTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::TempDataHome home;
    QApplication app(argc, argv);
    bench::YesPrompter yes;
    setPrompter(&yes);
    return bench::runWithFreshDatabase(argc, argv, seed);
}
