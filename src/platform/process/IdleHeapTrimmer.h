#pragma once
// After a burst of page traffic (a page that floods the console, a long
// chunked command) the heap still holds what the burst needed: the C library
// keeps freed memory for reuse rather than giving it back. Once the burst is
// over this hands it back, so a till that went through a flood settles near
// its idle size instead of keeping its peak for the rest of the day.

#include <QObject>
#include <QTimer>

class IdleHeapTrimmer : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuietMs = 2000;          // no traffic for this long ends a burst
    static constexpr long kBurstMessages = 10000;  // smaller bursts are not worth a trim

    explicit IdleHeapTrimmer(QObject* parent = nullptr);

    // One message of page traffic.
    void noteMessage() { ++sinceCheck_; }

private:
    void check();

    QTimer timer_;
    long sinceCheck_ = 0;
    long sinceTrim_ = 0;
};
