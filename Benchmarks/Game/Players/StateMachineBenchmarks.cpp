// What one transition of the state-machine kit costs: the old state's exit, a
// look-up of the target and of its entry handler by type, the handler, the
// new state's enter, with nine states as a fighter has. Beside it, the anchor:
// one virtual call per state change through the same objects, the least any
// state machine of objects does. The allocation count per transition must be 0.

#include "Game/Players/FiniteStateMachine.h"
#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace
{
int g_work = 0;

template <int N> struct S : FiniteState<S<N>>
{
    void Enter() override { ++g_work; }
    void Exit() override { --g_work; }
};

using S0 = S<0>;
using S1 = S<1>;

template <int N> void AddAll(FiniteStateMachine& machine)
{
    machine.AddState<S<N>>();
    if constexpr (N < 8)
        AddAll<N + 1>(machine);
}

template <int To, int From> void AllowAll(FiniteStateMachine& machine)
{
    machine.Get<S<To>>().template AllowEntryFrom<S<From>>([](S<To>&, FiniteStateInterface&) { ++g_work; });
    if constexpr (From < 8)
        AllowAll<To, From + 1>(machine);
    else if constexpr (To < 8)
        AllowAll<To + 1, 0>(machine);
}

void BM_Transition(benchmark::State& state)
{
    FiniteStateMachine machine;
    AddAll<0>(machine);
    machine.Start<S0>();
    AllowAll<0, 0>(machine);
    const uint64_t before = BenchmarkSupport::AllocationCount();
    int64_t transitions = 0;
    for (auto _ : state)
    {
        machine.ChangeState<S1>();
        machine.ChangeState<S0>();
        transitions += 2;
    }
    state.counters["allocs/transition"] =
        double(BenchmarkSupport::AllocationCount() - before) / double(transitions > 0 ? transitions : 1);
    state.SetItemsProcessed(transitions);
    benchmark::DoNotOptimize(g_work);
}
BENCHMARK(BM_Transition);

// The anchor: exit and enter through the same state objects, no look-ups.
void BM_VirtualCallAnchor(benchmark::State& state)
{
    FiniteStateMachine machine;
    AddAll<0>(machine);
    machine.Start<S0>();
    FiniteStateInterface* states[2] = {&machine.Get<S0>(), &machine.Get<S1>()};
    int64_t transitions = 0;
    int at = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 2; ++i)
        {
            FiniteStateInterface* from = states[at];
            benchmark::DoNotOptimize(from);
            from->Exit();
            at ^= 1;
            FiniteStateInterface* to = states[at];
            benchmark::DoNotOptimize(to);
            to->Enter();
        }
        transitions += 2;
    }
    state.SetItemsProcessed(transitions);
    benchmark::DoNotOptimize(g_work);
}
BENCHMARK(BM_VirtualCallAnchor);
} // namespace

BENCHMARK_MAIN();
