#pragma once
// The page of the embedded browser: hands console messages and script dialogs
// to the host instead of showing them itself, but only those of frames whose
// origin the till trusts. Any other frame (an advertisement, a payment frame,
// a site the shop page links to) is a page like any on the web: it must not be
// able to run programs on the till. A load that fails is logged by its address.

#include <QWebEnginePage>
#include <functional>

class TrustedOrigins;

class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    // Gets the text of an alert, confirm or prompt. The page's dialog call
    // returns only after the handler has returned.
    using DialogHandler = std::function<void(const QString& text)>;

    explicit BrowserPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    void setDialogHandler(DialogHandler handler) { dialogHandler_ = std::move(handler); }

    // Commands are taken from frames of these origins only; until this is
    // called, from none. Applies to documents created from now on, so call it
    // before the first load.
    void acceptCommandsFrom(const TrustedOrigins& origins);

Q_SIGNALS:
    // A console message of a trusted frame, as the page wrote it.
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
    bool fromTrustedFrame(const QUrl& securityOrigin) const;
    void handleDialog(const QUrl& securityOrigin, const QString& msg);

    DialogHandler dialogHandler_;
    QStringList trustedOrigins_;
    // Console messages carry no frame, so the frames of trusted origins mark
    // theirs with a secret no other frame can read; see ConsoleMark.
    QString consoleMark_;
};
