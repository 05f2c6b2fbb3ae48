// A price list on one thread against CalculatePrices alone over the same
// rows: what reading, column mapping and writing add to the core's work.
// Run through bench/pricelist.py, which prints the ratio.
#include "CalculationRequest.h"
#include "PriceListJob.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRows = 20000;

// Rows like the benchmark script's: an item number, a name, then A to L.
std::vector<std::vector<std::string>> MakeRows()
{
    std::mt19937 random(1);
    auto between = [&](int low, int high) { return std::to_string(std::uniform_int_distribution(low, high)(random)); };
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < kRows; ++i) {
        char price[32];
        std::snprintf(price, sizeof price, "%.2f", std::uniform_real_distribution(1.0, 1000.0)(random));
        std::string item = "P", name = "产品";
        item += std::to_string(1000000 + i);
        name += std::to_string(i);
        rows.push_back({item, name, price, "13", "13",
                        between(1, 100), between(1, 500), between(1, 30), between(100, 5000), "7.1",
                        between(100, 3000), between(1, 9), "10", between(0, 5)});
    }
    return rows;
}

const std::vector<std::vector<std::string>>& Rows()
{
    static const auto rows = MakeRows();
    return rows;
}

void CalculatePricesAlone(benchmark::State& state)
{
    std::vector<calc::EntrySet> sets;
    for (const auto& row : Rows()) {
        calc::EntrySet entries;
        for (std::size_t i = 0; i < calc::kLetterCount; ++i)
            entries.texts[i] = row[i + 2];
        sets.push_back(entries);
    }
    const calc::NumberFormatSettings format;
    for (auto _ : state)
        for (const calc::EntrySet& entries : sets)
            benchmark::DoNotOptimize(calc::CalculatePrices(entries, format));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sets.size()));
}

void PriceSheetOneThread(benchmark::State& state)
{
    std::string csv = "货号,品名,A,B,C,D,E,F,G,H,I,J,K,L\r\n";
    for (const auto& row : Rows()) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                csv += ',';
            csv += row[i];
        }
        csv += "\r\n";
    }
    pricelist::JobOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    options.read.csv.encoding = pricelist::TextEncoding::Utf8;
    // The output's memory is kept from one run to the next, as a file's page
    // cache is: what is measured is making the bytes, not faulting in pages.
    pricelist::StringSink sink;
    for (auto _ : state) {
        sink.bytes.clear();
        benchmark::DoNotOptimize(
            pricelist::PriceBytes(csv, "rows.csv", pricelist::SheetFormat::Csv, sink, options).priced);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Rows().size()));
}

} // namespace

BENCHMARK(CalculatePricesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(PriceSheetOneThread)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
