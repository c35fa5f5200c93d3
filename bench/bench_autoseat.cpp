// Automatic seating of a whole reception held in memory: 120 guests in 3
// tiers of 4 tables, and 1,000 guests in 5 tiers of 5 tables, nobody seated
// yet. The counters say the cost of the rule-based start and of the result.
#include "chart/AutoSeat.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Guests as a wedding has them: the two families about even, relations in
// the usual shares (many friends, colleagues and relatives, two parents a
// family), a third of them in parties of two to four, a few children and
// chairs. Seeded, so every run seats the same reception.
rec::ReceptionSnapshot reception(int guests, int tiers, int tables, int seatMax)
{
    rec::ReceptionSnapshot s;
    s.reception.kanriNo = 1;
    s.reception.sekiRow = tiers;
    for (int t = 0; t < tiers; ++t)
        s.reception.sekiCol[size_t(t)] = tables;
    s.reception.seatMax = seatMax;
    std::mt19937 rng(7);
    const auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    // Relation shares in percent, 主賓 … 家族; 両親 are added per family.
    constexpr int shares[] = {2, 6, 3, 6, 16, 36, 6, 17, 8};
    int party = 0;
    for (int k = 1; k <= guests; ++k) {
        rec::Attendee a;
        a.kjnNo = k;
        a.name = QStringLiteral("出席者%1").arg(k);
        s.attendees << a;
        rec::GuestAttributes at;
        at.kjnNo = k;
        at.side = k % 2 + 1;
        if (k <= 4) {
            at.kankei = 10;
            at.side = k <= 2 ? 1 : 2;
        } else {
            int roll = pick(0, 99);
            at.kankei = 1;
            while (at.kankei < 9 && roll >= shares[at.kankei - 1])
                roll -= shares[at.kankei++ - 1];
        }
        at.age = pick(0, 40) == 0 ? pick(1, 3) : 0;
        at.chair = pick(0, 100) == 0 ? 1 : 0;
        s.attributes << at;
    }
    // Parties: runs of two to four guests of one family and relation.
    for (int i = 0; i + 1 < s.attributes.size(); ++i) {
        if (pick(0, 5) != 0)
            continue;
        const int size = pick(2, 4);
        ++party;
        for (int j = i; j < std::min<qsizetype>(i + size * 2, s.attributes.size()); j += 2)
            if (s.attributes[j].kankei == s.attributes[i].kankei || j == i)
                s.attributes[j].party = party;
        i += size * 2;
    }
    return s;
}

void seatAll(benchmark::State &state, const rec::ReceptionSnapshot &s)
{
    autoseat::Outcome o;
    for (auto _ : state) {
        o = autoseat::seat(s, autoseat::Scope::AllNotLocked);
        benchmark::DoNotOptimize(o);
    }
    state.counters["startCost"] = o.startCost;
    state.counters["cost"] = o.cost;
    state.counters["notSeated"] = double(o.notSeated.size());
}

void BM_Seat120(benchmark::State &state) { seatAll(state, reception(120, 3, 4, 6)); }
void BM_Seat1000(benchmark::State &state) { seatAll(state, reception(1000, 5, 5, 22)); }

BENCHMARK(BM_Seat120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Seat1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
