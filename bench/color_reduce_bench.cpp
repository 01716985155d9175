// The colour reducer on a 2048 x 2048 picture with many colours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "imaging/color_reduce.h"

namespace {

constexpr int kSize = 2048;

// Smooth gradients with noise, rows as stored (24 bits, padded).
const std::vector<uint8_t>& Picture() {
    // Built once, on the first call, and shared by both benchmarks; the fixed seed 1 gives every
    // run the same pixels.
    static std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kSize) * kSize * 3);
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Three bytes per pixel; a row of 2048 * 3 = 6144 bytes is already a multiple of
                // four, so no padding bytes come between rows.
                uint8_t* q = p.data() + (size_t(y) * kSize + size_t(x)) * 3;
                // The noise of up to 12 either way is clamped to 0..255; at x = y = 0, noise of -5
                // gives 0.
                q[0] = uint8_t(std::clamp((x + y) / 16 + noise(rng), 0, 255));
                q[1] = uint8_t(std::clamp(y / 8 + noise(rng), 0, 255));
                q[2] = uint8_t(std::clamp(x / 8 + noise(rng), 0, 255));
            }
        return p;
    }();
    return pixels;
}

void BM_ReduceImageColors(benchmark::State& state) {
    const std::vector<uint8_t>& source = Picture();
    // The output holds one byte per pixel.
    std::vector<uint8_t> pixels(size_t(kSize) * kSize), palette(1024);
    for (auto _ : state) {
        int ok = ReduceImageColors(source.data(), pixels.data(), kSize, kSize,
                                   reinterpret_cast<PaletteEntry*>(palette.data()),
                                   int(state.range(0)), 24, 0);
        benchmark::DoNotOptimize(ok);
    }
}
// Each Arg becomes state.range(0), the colour count passed to the reducer; times are shown in
// milliseconds.
BENCHMARK(BM_ReduceImageColors)->Arg(256)->Arg(16)->Unit(benchmark::kMillisecond);

// The merge step alone, on the same picture.
void BM_ReducerMerge(benchmark::State& state) {
    const std::vector<uint8_t>& source = Picture();
    for (auto _ : state) {
        // The Reducer calls take no handle, so they work on state kept between calls; Init through
        // WeighPixels must run before each merge and Free after it, and pausing leaves only
        // ReducerMerge in the timing.
        state.PauseTiming();
        ReducerInit(kSize, kSize, int32_t(state.range(0)), 24);
        ReducerCollectColors(source.data(), nullptr);
        ReducerPrepareNodes();
        ReducerWeighPixels(source.data(), nullptr);
        state.ResumeTiming();
        int ok = ReducerMerge();
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        ReducerFree();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReducerMerge)->Arg(256)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
