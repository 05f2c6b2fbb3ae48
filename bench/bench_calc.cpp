// Side-by-side timings of the core's conversions against glibc's strtold
// and snprintf. Run through ratios.py, which prints the ratios.
#include "CalculationRequest.h"
#include "NumberText.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Default-constructed format settings, passed to every calc:: call here.
const calc::NumberFormatSettings kFormat;
// Five entry texts converted on each timed iteration, so one iteration is five conversions on
// either side.
const std::array<const char*, 5> kEntryTexts = {"8.27", "100", "0.125", "12345.6789", "17"};
const std::array<long double, 3> kPrices = {11.4289110056945612L, 12.0807783358653981L, 12.1880330264985857L};
// Twelve entry texts in letter order A to L, shared by CalculatePrices and CalculateWithLibc so
// both start from the same input.
const std::array<const char*, 12> kWorkedExample = {"100", "17", "17", "10", "100", "10",
                                                    "500", "8.27", "300", "8", "10", "3"};

void NumberFromText(benchmark::State& state)
{
    // DoNotOptimize keeps each result from being discarded as unused.
    for (auto _ : state)
        for (const char* text : kEntryTexts)
            benchmark::DoNotOptimize(calc::NumberFromText(text, kFormat));
}

void Strtold(benchmark::State& state)
{
    for (auto _ : state)
        for (const char* text : kEntryTexts)
            benchmark::DoNotOptimize(std::strtold(text, nullptr));
}

// Prints each price with 19 significant digits and reads it back through NumberFromText, so the
// formatting benchmark starts from Extended values; this runs once, outside the timed loop.
std::array<calc::Extended, 3> extendedPrices()
{
    std::array<calc::Extended, 3> prices;
    for (std::size_t i = 0; i < prices.size(); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%.19Lg", kPrices[i]);
        prices[i] = calc::NumberFromText(text, kFormat);
    }
    return prices;
}

void FormatResultText(benchmark::State& state)
{
    const auto prices = extendedPrices();
    for (auto _ : state)
        for (const calc::Extended& price : prices)
            benchmark::DoNotOptimize(calc::FormatResultText(price, kFormat));
}

void Snprintf(benchmark::State& state)
{
    for (auto _ : state)
        for (long double price : kPrices) {
            char text[64];
            // Eight digits after the point; the copy into std::string adds the allocation a
            // returned string costs.
            std::snprintf(text, sizeof text, "%.8Lf", price);
            benchmark::DoNotOptimize(std::string(text));
        }
}

void CalculatePrices(benchmark::State& state)
{
    // Filled once before the loop, so only CalculatePrices is timed.
    calc::EntrySet entries;
    for (std::size_t i = 0; i < entries.texts.size(); ++i)
        entries.texts[i] = kWorkedExample[i];
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::CalculatePrices(entries, kFormat));
}

// The same work with the C library: twelve strtold, the formulas in long
// double, three snprintf.
void CalculateWithLibc(benchmark::State& state)
{
    std::array<std::string, 12> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = kWorkedExample[i];
    for (auto _ : state) {
        std::array<double, 12> v;
        for (std::size_t i = 0; i < texts.size(); ++i)
            v[i] = static_cast<double>(std::strtold(texts[i].c_str(), nullptr));
        // B, C, F, K and L are divided by 100 and J by 1000 before the formulas, and each quotient
        // is rounded back to double by the array.
        for (std::size_t i : {1, 2, 5, 10, 11})
            v[i] = static_cast<double>(v[i] / 100.0L);
        v[9] = static_cast<double>(v[9] / 1000.0L);
        const long double A = v[0], B = v[1], C = v[2], D = v[3], E = v[4], F = v[5], G = v[6], H = v[7], I = v[8],
                          J = v[9], K = v[10], L = v[11];
        // The formulas in long double; cfi divides by 1 - (1 + K) * J using cfr rounded to double.
        const long double n = (1 - B / (1 + C)) * A * D * E * (F + 1) + G;
        const long double fob = n / (D * E * H);
        const long double cfr = (1 + L) * (n / H + I) / (D * E);
        const long double cfi = static_cast<double>(cfr) / (1 - (1 + K) * J);
        std::array<std::string, 3> results;
        std::size_t r = 0;
        for (long double price : {fob, cfr, cfi}) {
            char text[64];
            std::snprintf(text, sizeof text, "%.8Lf", price);
            results[r++] = text;
        }
        benchmark::DoNotOptimize(results);
    }
}

} // namespace

// Each registered function is timed separately, and BENCHMARK_MAIN supplies main.
BENCHMARK(NumberFromText);
BENCHMARK(Strtold);
BENCHMARK(FormatResultText);
BENCHMARK(Snprintf);
BENCHMARK(CalculatePrices);
BENCHMARK(CalculateWithLibc);

BENCHMARK_MAIN();
