#pragma once
// The modal preview window: built pages with zoom and page navigation, and
// print, page setup, export, open and save of prepared reports.

#include <QDialog>

class QLabel;
class QScrollArea;

namespace report {

class Report;
class ReportWindows;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(ReportWindows& windows, QWidget* parent = nullptr);

    int pageIndex() const { return page_; }
    int pageCount() const;
    double zoom() const { return zoom_; }

public slots:
    void goToPage(int index);
    void setZoom(double zoom);
    void zoomIn() { setZoom(zoom_ * 1.25); }
    void zoomOut() { setZoom(zoom_ / 1.25); }
    void fitWidth();
    void print();
    void pageSetup();
    void exportPages();
    void openPrepared();
    void savePrepared();
    void find();

public:
    // Goes to the next page, from the current one on and wrapping around,
    // whose text contains `text` (case ignored); -1 when no page has it.
    int findText(const QString& text);

private:
    void refresh();
    void showError(const QString& message);

    ReportWindows& windows_;
    Report& report_;
    QScrollArea* scroll_ = nullptr;
    QLabel* canvas_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    int page_ = 0;
    double zoom_ = 1.0;
    QString lastFind_;
};

}  // namespace report
