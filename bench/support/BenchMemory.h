// The memory figures of this process for the benchmarks; needs neither
// program's global object.
#pragma once

#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace benchsupport {

// A field of a process's status in bytes (VmRSS, VmHWM), of this process
// unless pid names another; -1 when missing.
qint64 StatusBytes(const char* pszField, qint64 pid = 0);

// The peak of the resident memory during a stretch of code, above what was
// resident when it began. Memory freed before is handed back first, so a
// block reused from an earlier run cannot hide in the starting figure.
class PeakMeter {
public:
    void Start();
    // Bytes; -1 when the peak cannot be reset or read on this system.
    qint64 Growth() const;

private:
    qint64 m_start = -1;
    bool m_fReset = false;
};

// Runs fn on the clock, inside a benchmark's loop with the clock running, and
// gives the memory peak of that run; starting and reading the meter stay off the clock.
template <typename Fn> qint64 PeakOfTimedRun(benchmark::State& state, Fn fn)
{
    state.PauseTiming();
    PeakMeter meter;
    meter.Start();
    state.ResumeTiming();
    fn();
    state.PauseTiming();
    const qint64 peak = meter.Growth();
    state.ResumeTiming();
    return peak;
}

constexpr double kMB = 1e6;

} // namespace benchsupport
