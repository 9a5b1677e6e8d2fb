// Decoding one cover as a card asks for it: a 600-pixel JPEG from the artwork store, to fill a
// square twice the card's side (small, medium and big panels), next to decoding it whole.

#include "model/Cover.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// A photograph-like cover: smooth gradients under soft shapes, so that JPEG does its usual work.
Cover photoCover() {
    QImage image(600, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 600, 600);
    gradient.setColorAt(0, QColor(200, 120, 60));
    gradient.setColorAt(1, QColor(30, 50, 110));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(7);
    for (int i = 0; i < 60; ++i) {
        QRadialGradient spot(random.bounded(600), random.bounded(600), 20 + random.bounded(80));
        spot.setColorAt(0, QColor::fromHsv(random.bounded(360), 180, 230, 200));
        spot.setColorAt(1, Qt::transparent);
        painter.fillRect(image.rect(), spot);
    }
    painter.end();
    return Cover::encode(image).value();
}

void decodeToFill(benchmark::State& state) {
    const Cover cover = photoCover();
    const QSize box(int(state.range(0)), int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(cover.decodeToFill(box));
}
// Twice the card side of the small, medium and big panels, and the whole cover.
BENCHMARK(decodeToFill)->Arg(346)->Arg(438)->Arg(524)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
