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
    const bool quiet = sinceCheck_ == 0;
    sinceTrim_ += sinceCheck_;
    sinceCheck_ = 0;
    if (quiet && sinceTrim_ >= kBurstMessages) {
        malloc_trim(0);
        sinceTrim_ = 0;
    }
}
