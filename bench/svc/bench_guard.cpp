// What the firewall guard adds to a start and a stop of the tunnel: one nft transaction that
// raises (or replaces) our table, and one that removes it. Runs in a private network namespace
// of its own, so the machine's firewall is never touched; without root it reports nothing.

#include "guard.h"
#include "settings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sched.h>

namespace {

using namespace tessaro::svc;

// A list the size of a large subscription's servers.
GuardRules rules() {
    GuardRules r{tunInterface, 999, 1000, {}};
    for (int i = 0; i < 64; ++i)
        r.probeTargets.push_back({"203.0.113." + std::to_string(i + 1), 443});
    return r;
}

void raiseGuard(benchmark::State &state) {
    Guard guard(Settings{}.nft);
    const GuardRules r = rules();
    for (auto _ : state) {
        if (guard.raise(r, false)) state.SkipWithError("nft failed");
    }
    guard.lower();
}
BENCHMARK(raiseGuard)->Unit(benchmark::kMillisecond)->UseRealTime();

void raiseAndLower(benchmark::State &state) {
    Guard guard(Settings{}.nft);
    const GuardRules r = rules();
    for (auto _ : state) {
        if (guard.raise(r, false)) state.SkipWithError("nft failed");
        guard.lower();
    }
}
BENCHMARK(raiseAndLower)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    if (::unshare(CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "bench_guard: no private network namespace (needs root); skipped\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
