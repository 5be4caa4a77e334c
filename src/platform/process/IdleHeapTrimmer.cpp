/*
 * A repeating timer checks each quiet interval whether messages arrived; the first quiet tick
 * after traffic calls malloc_trim once.
 */
#include "platform/process/IdleHeapTrimmer.h"

#include <malloc.h>

IdleHeapTrimmer::IdleHeapTrimmer(QObject* parent) : QObject(parent)
{
    timer_.setInterval(kQuietMs);
    connect(&timer_, &QTimer::timeout, this, &IdleHeapTrimmer::check);
    timer_.start();
}

void IdleHeapTrimmer::check()
{
    // Traffic came in this interval, so wait for a quiet one.
    if (sinceCheck_ > 0) {
        trafficSinceTrim_ = true;
        sinceCheck_ = 0;
        return;
    }
    if (trafficSinceTrim_) {
        malloc_trim(0);
        trafficSinceTrim_ = false;
    }
}
