#pragma once
// The panel that covers the main window's client area until the page is ready:
// a waiting text, a hint below it and, when the host runs unsafely, a warning
// for whoever sets the till up. If the page never answers, it tells the
// cashier to check the network.

#include <QLabel>
#include <chrono>

class QTimer;

class StartupPanel : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTimeout{10000};

    // Covers `client` and follows its size; waits `timeout` for the page before
    // it shows the network failure.
    explicit StartupPanel(QWidget* client, std::chrono::milliseconds timeout = kTimeout);

    void setWarning(const QString& warning);
    QString warning() const;
    QString hint() const;
    bool isWaiting() const;
    std::chrono::milliseconds timeout() const;
    // No page will come (the till shows its setup page): the failure texts never appear.
    void stopWaiting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLabels();
    void createTimer(std::chrono::milliseconds timeout);
    void showNetworkFailure();

    QLabel* warning_ = nullptr;
    QLabel* hint_ = nullptr;
    QTimer* timer_ = nullptr;
};
