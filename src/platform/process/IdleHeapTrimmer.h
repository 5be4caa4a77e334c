#pragma once
// After page traffic (start-up, a sale, a page that floods the console, a long
// chunked command) the heap still holds what the work needed: the C library
// keeps freed memory for reuse rather than giving it back. Once the page has
// been quiet for a while this hands it back, so a till settles near its idle
// size instead of keeping its peak for the rest of the day. A quiet till is
// never trimmed twice.

#include <QObject>
#include <QTimer>

class IdleHeapTrimmer : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuietMs = 2000;  // no traffic for this long ends a burst

    explicit IdleHeapTrimmer(QObject* parent = nullptr);

    // One message of page traffic.
    void noteMessage() { ++sinceCheck_; }

private:
    void check();

    QTimer timer_;
    long sinceCheck_ = 0;
    bool trafficSinceTrim_ = false;
};
