// Opening the report designer on the 80 mm receipt template: constructing the
// window, showing it and its canvas's first paint. Prints the first opening
// (fonts and styles not yet warm) and the median of the following ones.

#include "report/Report.h"
#include "report/designer/ReportDesigner.h"
#include "report/designer/ReportWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGraphicsView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Stops a loop at the first paint of the watched widget.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, &loop_, &QEventLoop::quit);  // once this paint is done
        return false;
    }

private:
    QEventLoop& loop_;
};

double openSeconds(report::Report& report)
{
    QElapsedTimer timer;
    timer.start();
    report::ReportWindows windows(report);
    report::ReportDesigner designer(windows);
    QEventLoop loop;
    FirstPaint watcher(loop);
    designer.findChild<QGraphicsView*>(QStringLiteral("canvas"))->viewport()->installEventFilter(&watcher);
    designer.show();
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a bound, should no paint come
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    designer.setModified(false);
    designer.hide();
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    report::Report report;
    if (!report.loadFromFile(QStringLiteral(TILL_SOURCE_DIR "/examples/templates/receipt80.rmf"))) {
        std::fprintf(stderr, "receipt80.rmf not found\n");
        return 1;
    }
    const double first = openSeconds(report);
    std::vector<double> rounds;
    for (int i = 0; i < 15; ++i)
        rounds.push_back(openSeconds(report));
    std::sort(rounds.begin(), rounds.end());
    std::printf("Open the designer on receipt80.rmf (construct + show + first canvas paint)\n");
    std::printf("  first opening        %8.1f ms\n", first * 1000);
    std::printf("  median of 15 after   %8.1f ms\n", rounds[rounds.size() / 2] * 1000);
    return 0;
}
