#pragma once
// The template market: the template service's market page in a window of its
// own. The page may reach the host in one way only: a navigation to
// "qorv://moban/?..." picks a template, which is downloaded into the report's
// template folder; the window then closes with that choice as its result.
// Pop-up windows are refused for the first seconds after the page is recognised.

#include "templates/MarketChoice.h"
#include "templates/MarketText.h"

#include <QDialog>
#include <QString>
#include <memory>

class Dialogs;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QTimer;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

class TemplateMarketWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kRecognisedText = "沃岚软件模板市场";

    struct Request {
        QString marketPage;       // the market's address without parameters
        std::string signingText;  // code page
        QString folder;           // the report's template folder, no trailing separator
        QString file;             // the report's current file
        MarketRequest market;
    };

    // Makes "qorv:" an address the browser hands to the window instead of
    // dropping it; must run before the application object exists.
    static void registerScheme();

    TemplateMarketWindow(Dialogs& dialogs, Request request, QWidget* parent = nullptr);
    ~TemplateMarketWindow() override;

    // Opens the market maximised and waits until the window closes; true when
    // a template was downloaded.
    bool run();
    // Opens the market without waiting.
    void open();

    bool hasResult() const;
    QString file() const { return request_.file; }  // the downloaded template, after a result
    const MarketChoice& result() const { return result_; }

    QWebEnginePage* page() const;
    QWidget* loadingPanel() const;
    QWidget* downloadPanel() const;
    QLabel* downloadLabel() const { return downloadLabel_; }
    bool popupsAllowed() const { return popupsAllowed_; }

    // A navigation the page asked for; true lets it go on.
    bool allowNavigation(const QUrl& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildPanels();
    void checkLoaded();
    void countPopupTick();
    void chooseTemplate(const std::string& encodedAddress);
    void downloadFailed();

    Dialogs& dialogs_;
    Request request_;
    MarketChoice result_;
    std::unique_ptr<QWebEngineProfile> profile_;
    QWebEngineView* view_ = nullptr;
    QFrame* loadingPanel_ = nullptr;
    QFrame* downloadPanel_ = nullptr;
    QLabel* downloadLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QCheckBox* resultBox_ = nullptr;
    QTimer* loadTimer_ = nullptr;
    QTimer* popupTimer_ = nullptr;
    bool loaded_ = false;
    bool popupsAllowed_ = false;
    int popupTicks_ = 0;
};
