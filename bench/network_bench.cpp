/*
 * Times the reading of a zipped spreadsheet that is built in memory, so neither disk nor network
 * enters the figures. Each benchmark makes the bytes once before its loop, and every iteration
 * constructs a fresh reader over them. The second also hands the reader to the rebuild of the
 * online table, so the gap between the two results is roughly the cost of that rebuild.
 */
#include "VELDO_LocalizedString.h"
#include "VELDO_OdsReader.h"

#include "OdsFixture.h"
#include "ZipFixture.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The spreadsheet of app descriptions at full size: 300 apps, ten languages, one text each.
std::vector<std::uint8_t> zippedDescriptions() {
    // The header and the rows both follow this order, which keeps each text under its language:
    // 301 rows of 11 cells, 3,000 of them descriptions.
    const std::vector<std::string> languages = {"en", "it", "fr", "de", "es", "pt-br", "ru", "zh", "ko", "ja"};
    test::OdsFixtureTable table{"App Descriptions", {}};
    std::vector<std::string> header = {"key"};
    header.insert(header.end(), languages.begin(), languages.end());
    table.rows.push_back(header);
    for (int app = 0; app < 300; ++app) {
        std::vector<std::string> row = {"app_" + std::to_string(app)};
        for (const auto& language : languages) {
            row.push_back("Description of app " + std::to_string(app) + " in " + language +
                          ": a short paragraph a parent reads before opening the store page.");
        }
        table.rows.push_back(row);
    }
    // OpenDocument wants the mimetype as the package's first entry, so it is listed ahead of the
    // content.
    return test::makeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                          {"content.xml", test::makeOdsContent({table})}});
}

void BM_OdsReaderZipped300AppsTenLanguages(benchmark::State& state) {
    const auto bytes = zippedDescriptions();
    for (auto _ : state) {
        // The reader gets a bare pointer and a length, so the vector has to outlive it.
        VELDO_OdsReader reader(bytes.data(), static_cast<long>(bytes.size()));
        benchmark::DoNotOptimize(reader.getTables().size());
    }
    state.SetLabel(std::to_string(bytes.size()) + " bytes zipped");
}
BENCHMARK(BM_OdsReaderZipped300AppsTenLanguages)->Unit(benchmark::kMillisecond);

// Reading plus the rebuild of the online descriptions table, as a finished download does.
void BM_OnlineTableFromZipped300AppsTenLanguages(benchmark::State& state) {
    const auto bytes = zippedDescriptions();
    for (auto _ : state) {
        VELDO_OdsReader reader(bytes.data(), static_cast<long>(bytes.size()));
        createLocalizedStringOnline(&reader);
    }
}
BENCHMARK(BM_OnlineTableFromZipped300AppsTenLanguages)->Unit(benchmark::kMillisecond);

} // namespace
