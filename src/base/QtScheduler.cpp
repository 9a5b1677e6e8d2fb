/*
 * Schedules work with Qt single-shot timers tied to a helper object on the application's thread,
 * and measures monotonic time with a QElapsedTimer started at construction.
 */
#include "base/QtScheduler.h"

#include <QCoreApplication>
#include <QTimer>

QtScheduler::QtScheduler() : m_context(new QObject) {
    m_clock.start();
    if (auto* app = QCoreApplication::instance())
        m_context->moveToThread(app->thread());
}

QtScheduler::~QtScheduler() {
    m_context->deleteLater();
}

Milliseconds QtScheduler::now() const {
    return Milliseconds(m_clock.elapsed());
}

QDateTime QtScheduler::currentDateTime() const {
    return QDateTime::currentDateTimeUtc();
}

WorkItem QtScheduler::after(Milliseconds delay, std::function<void()> work) {
    auto [item, run] = WorkItem::make(std::move(work));
    // Negative delays are clamped to zero and run as soon as possible.
    const int ms = int(std::max<Milliseconds::rep>(0, delay.count()));
    // Hop to the main thread first: a timer started on a worker thread would never fire.
    QMetaObject::invokeMethod(m_context, [context = m_context, ms, run = std::move(run)] {
        // Delays under two seconds get a precise timer; deleting m_context drops the timers not
        // yet fired.
        QTimer::singleShot(ms, ms < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer, context, run);
    });
    return item;
}
