#pragma once

#include <functional>
#include <qcoro/qcorotask.h>

class Scheduler;

// Starts something playing. After a failure it waits 0.3 s and asks whether it plays anyway;
// when it does not, it waits 0.5 s more and tries once again. The errors of both attempts are
// dropped: the panel is gone by then and nobody could be told. Each callable looks up the
// service in use when it is called.
QCoro::Task<> playWithRetry(Scheduler& scheduler, std::function<QCoro::Task<>()> play,
                            std::function<QCoro::Task<bool>()> isPlaying);
