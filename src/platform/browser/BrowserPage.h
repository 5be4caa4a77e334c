#pragma once
// The page of the embedded browser: hands console messages and script dialogs
// to the host instead of showing them itself.

#include <QWebEnginePage>
#include <functional>

class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    // Gets the text of an alert, confirm or prompt. The page's dialog call
    // returns only after the handler has returned.
    using DialogHandler = std::function<void(const QString& text)>;

    explicit BrowserPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    void setDialogHandler(DialogHandler handler) { dialogHandler_ = std::move(handler); }

Q_SIGNALS:
    void consoleMessage(const QString& message);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& sourceId) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    // Pages may open windows (window.open, target=_blank): each gets a window of its own.
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    DialogHandler dialogHandler_;
};
