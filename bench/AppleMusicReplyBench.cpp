// How long the Music app service takes to read a library scan reply and merge it, next to the
// Music app's own time for a 400-track script (hundreds of milliseconds).

#include "services/applemusic/LibraryBatch.h"
#include "services/applemusic/LibraryScanState.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr qint64 tracksPerAlbum = 10;

// The reply of the batch script over positions first to last, with realistic field lengths.
QString batchReply(qint64 first, qint64 last) {
    const QChar sep(31);
    QStringList lines;
    for (qint64 position = first; position <= last; ++position) {
        const qint64 album = (position - 1) / tracksPerAlbum;
        lines.append(QStringList{QStringLiteral("The Album Title Number %1").arg(album),
                                 QStringLiteral("Some Performing Artist %1").arg(album % 97),
                                 position % 3 ? QString() : QStringLiteral("Album Artist"),
                                 QStringLiteral("%1")
                                     .arg(0x1F2E3D4C5B6A0000 + position, 16, 16, QLatin1Char('0'))
                                     .toUpper(),
                                 QString::number(position % 5 ? 1700000000 + position : 0),
                                 QString::number(40000 + position)}
                         .join(sep));
    }
    return lines.join(QChar(10));
}

void BM_ReadAndMerge400TrackBatch(benchmark::State& state) {
    const QString reply = batchReply(1, LibraryScanState::batchSize);
    for (auto _ : state) {
        LibraryScanState scan;
        scan.begin(LibraryScanState::batchSize);
        const LibraryBatch batch = buildLibraryBatch(parseTrackRows(reply));
        benchmark::DoNotOptimize(scan.merge(batch, *scan.nextRange()));
    }
}
BENCHMARK(BM_ReadAndMerge400TrackBatch)->Unit(benchmark::kMicrosecond);

// A whole library read batch by batch, in the scan's order, into state that grows as it goes.
void BM_ScanLibraryOf100000Tracks(benchmark::State& state) {
    const qint64 total = 100000;
    std::vector<std::pair<LibraryScanState::BatchRange, QString>> replies;
    {
        LibraryScanState plan;
        plan.begin(total);
        while (!plan.complete()) {
            const LibraryScanState::BatchRange range = *plan.nextRange();
            replies.emplace_back(range, batchReply(range.first, range.last));
            plan.merge({}, range);
        }
    }
    for (auto _ : state) {
        LibraryScanState scan;
        scan.begin(total);
        for (const auto& [range, reply] : replies)
            scan.merge(buildLibraryBatch(parseTrackRows(reply)), range);
        benchmark::DoNotOptimize(scan.albums().size());
    }
    state.counters["batches"] = double(replies.size());
    state.counters["perBatch"] =
        benchmark::Counter(double(replies.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScanLibraryOf100000Tracks)->Unit(benchmark::kMillisecond);

} // namespace
