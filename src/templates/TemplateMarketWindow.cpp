/*
 * Shows the template market in a web view on a profile of its own, and installs the template the
 * page picks. open() loads the signed market address. A 500 ms timer waits for the first finished
 * load; if the page's body holds the expected text, the loading panel goes and a one-second timer
 * later lets pop-ups open. A navigation to the market scheme becomes chooseTemplate, which
 * downloads the template, may record it as the default, and accepts the dialog with the hidden
 * result box checked, the flag run() returns.
 */
#include "templates/TemplateMarketWindow.h"

#include "common/Codec.h"
#include "platform/dialogs/Dialogs.h"
#include "settings/SettingsFile.h"
#include "templates/TemplateDownload.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

const char* const kDownloading = "正在下载模板......";

// Requests of the market scheme that are not navigations (an image, a frame)
// reach nothing.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    // Every request that reaches the handler fails as denied, so the page can load nothing from
    // the scheme.
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

// The market page: an ordinary web page with no host commands; its
// navigations and new windows are the window's to decide.
class MarketPage : public QWebEnginePage {
public:
    MarketPage(QWebEngineProfile* profile, TemplateMarketWindow& window)
        : QWebEnginePage(profile, &window), window_(window)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        // Returning false stops the navigation in the page; the window decides what happens and
        // may act on it later.
        return window_.allowNavigation(url);
    }

    QWebEnginePage* createWindow(WebWindowType) override
    {
        // Returning no page refuses the pop-up until the window allows pop-ups.
        if (!window_.popupsAllowed())
            return nullptr;
        auto* view = new QWebEngineView();
        view->setAttribute(Qt::WA_DeleteOnClose);
        // The pop-up shares the market's profile and its session. Closing it deletes the view
        // together with its page.
        view->setPage(new QWebEnginePage(profile(), view));
        view->resize(900, 700);
        view->show();
        return view->page();
    }

private:
    TemplateMarketWindow& window_;
};

}  // namespace

void TemplateMarketWindow::registerScheme()
{
    // Qt WebEngine needs a custom scheme registered before the application object is created.
    QWebEngineUrlScheme scheme("qorv");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

TemplateMarketWindow::TemplateMarketWindow(Dialogs& dialogs, Request request, QWidget* parent)
    : QDialog(parent, Qt::Window), dialogs_(dialogs), request_(std::move(request)), profile_(new QWebEngineProfile())
{
    setWindowTitle(QString::fromUtf8("模板市场"));
    profile_->installUrlSchemeHandler("qorv", new RefusingSchemeHandler(profile_.get()));
    view_ = new QWebEngineView(this);
    view_->setPage(new MarketPage(profile_.get(), *this));
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    buildPanels();
    loadTimer_ = new QTimer(this);
    loadTimer_->setInterval(500);
    connect(loadTimer_, &QTimer::timeout, this, &TemplateMarketWindow::checkLoaded);
    popupTimer_ = new QTimer(this);
    popupTimer_->setInterval(1000);
    connect(popupTimer_, &QTimer::timeout, this, &TemplateMarketWindow::countPopupTick);
    // loadFinished sets the flag whether or not the load succeeded; checkLoaded looks at the
    // page's text to tell the two apart.
    connect(view_->page(), &QWebEnginePage::loadFinished, this, [this] { loaded_ = true; });
}

TemplateMarketWindow::~TemplateMarketWindow()
{
    // Every page must go before the profile it was made from, which goes with
    // the members, before the children: the market page is a child of this
    // window, and pop-ups are windows of their own.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Pop-ups are found among the top-level widgets by the profile of their page, since the
        // window keeps no list of them.
        auto* popUp = qobject_cast<QWebEngineView*>(widget);
        if (popUp && popUp->page() && popUp->page()->profile() == profile_.get())
            delete popUp;
    }
    QWebEnginePage* marketPage = view_->page();
    // The market page's parent is this window, not the view, so deleting the view leaves the page.
    // It is deleted here, while the profile still exists.
    delete view_;
    delete marketPage;
}

void TemplateMarketWindow::buildPanels()
{
    // The loading panel covers the whole window, kept so by resizeEvent, until the market is
    // recognised.
    loadingPanel_ = new QFrame(this);
    loadingPanel_->setAutoFillBackground(true);
    QPalette white = loadingPanel_->palette();
    white.setColor(QPalette::Window, Qt::white);
    loadingPanel_->setPalette(white);
    auto* opening = new QLabel(QString::fromUtf8("正在打开页面......"), loadingPanel_);
    QFont bold = opening->font();
    bold.setBold(true);
    opening->setFont(bold);
    opening->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(QString::fromUtf8("  如果页面长时间无法打开，请检查您的网络是否正常！"), loadingPanel_);
    auto* loadingLayout = new QVBoxLayout(loadingPanel_);
    loadingLayout->addWidget(opening, 1);
    loadingLayout->addWidget(hint);

    downloadPanel_ = new QFrame(this);
    downloadPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    downloadPanel_->setAutoFillBackground(true);
    downloadPanel_->resize(445, 100);
    downloadLabel_ = new QLabel(QString::fromUtf8(kDownloading), downloadPanel_);
    progressBar_ = new QProgressBar(downloadPanel_);
    progressBar_->setTextVisible(false);
    auto* downloadLayout = new QVBoxLayout(downloadPanel_);
    downloadLayout->addWidget(downloadLabel_);
    downloadLayout->addWidget(progressBar_);
    downloadPanel_->hide();

    // Never shown: its check state is the dialog's result, set only after a template is installed.
    resultBox_ = new QCheckBox(QString::fromUtf8("有效退出"), this);
    resultBox_->hide();
}

QWebEnginePage* TemplateMarketWindow::page() const { return view_->page(); }
QWidget* TemplateMarketWindow::loadingPanel() const { return loadingPanel_; }
QWidget* TemplateMarketWindow::downloadPanel() const { return downloadPanel_; }
bool TemplateMarketWindow::hasResult() const { return resultBox_->isChecked(); }

void TemplateMarketWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    loadingPanel_->setGeometry(rect());
    // Keeps the download panel centred: in a 1445 by 900 window, the 445 by 100 panel sits at
    // (500, 400).
    downloadPanel_->move((width() - downloadPanel_->width()) / 2, (height() - downloadPanel_->height()) / 2);
    downloadPanel_->raise();
}

bool TemplateMarketWindow::run()
{
    // exec() returns when chooseTemplate accepts or when the user closes the window; only the
    // first leaves the result box checked.
    open();
    exec();
    return hasResult();
}

void TemplateMarketWindow::open()
{
    const std::string address = MarketAddress(codec::utf16ToAnsi(request_.marketPage), request_.signingText,
                                              request_.market, MarketNonce());
    setWindowState(Qt::WindowMaximized);
    show();
    view_->load(QUrl(codec::ansiToUtf16(address)));
    loadTimer_->start();
}

void TemplateMarketWindow::checkLoaded()
{
    if (!loaded_)
        return;
    // The timer stops on the first finished load, so the body is checked only once. A page without
    // the text keeps the loading panel up.
    loadTimer_->stop();
    // The page counts as the market only when it says so; anything else (an
    // error page, a login page) stays under the loading panel.
    view_->page()->runJavaScript(QStringLiteral("document.body ? document.body.outerHTML : ''"),
                                 [this](const QVariant& html) {
                                     if (html.toString().contains(QString::fromUtf8(kRecognisedText))) {
                                         loadingPanel_->hide();
                                         popupTimer_->start();
                                     }
                                 });
}

void TemplateMarketWindow::countPopupTick()
{
    // Counting starts once the market is recognised. When more than six ticks have passed, about
    // seven seconds, pop-ups are allowed for good.
    if (++popupTicks_ > 6) {
        popupsAllowed_ = true;
        popupTimer_->stop();
    }
}

bool TemplateMarketWindow::allowNavigation(const QUrl& url)
{
    const std::string encoded = url.toEncoded().toStdString();
    // Other addresses load as usual. During a download, market addresses also pass on, to the
    // scheme handler, which denies them, so a second choice cannot start.
    if (!IsMarketScheme(encoded) || downloadPanel_->isVisible())
        return true;
    // Handled after the browser has been told, so the download's event loop
    // never runs inside the browser's navigation call.
    QTimer::singleShot(0, this, [this, encoded] { chooseTemplate(encoded); });
    return false;
}

void TemplateMarketWindow::chooseTemplate(const std::string& encodedAddress)
{
    const std::optional<MarketChoice> choice = ReadMarketChoice(encodedAddress);
    if (!choice)
        return;
    // Stored before any check, so result_ holds the last choice even when its download fails.
    result_ = *choice;
    if (!IsSafeTemplateName(choice->templateName)) {
        downloadFailed();
        return;
    }
    const QString name = codec::ansiToUtf16(choice->templateName);
    request_.file = request_.folder + "/" + name + ".rmf";
    // Declining the replacement leaves the window open with no message, ready for another choice.
    if (QFileInfo::exists(request_.file) &&
        !dialogs_.askYesNo(name + QString::fromUtf8(" 已存在,要替换它吗？  "), QString::fromUtf8("请选择")))
        return;
    downloadLabel_->setText(QString::fromUtf8(kDownloading));
    downloadPanel_->show();
    downloadPanel_->raise();
    // Only a template is installed: anything else would be opened, filled and uploaded in its place.
    if (DownloadTemplate(codec::ansiToUtf16(choice->downloadAddress), request_.file, *progressBar_, {}, true) !=
        DownloadOutcome::Installed) {
        downloadFailed();
        return;
    }
    if (choice->makeDefault) {
        try {
            SettingsFile(codec::utf16ToAnsi(request_.folder + QString::fromUtf8("/配置.ini")))
                .writeText(ANSI("模板设置"), ANSI("默认模板"), choice->templateName);
        } catch (const std::exception&) {
            // Only this system writes the default, and never reads it: the template itself is in place.
        }
    }
    downloadPanel_->hide();
    resultBox_->setChecked(true);
    accept();
}

void TemplateMarketWindow::downloadFailed()
{
    // The window stays open after a failure so another template can be chosen; the label is set
    // back on the next choice.
    downloadLabel_->setText(QString::fromUtf8("模板下载失败,请检查网络是否异常！"));
    dialogs_.message(QString::fromUtf8("模板下载失败！            "), QString::fromUtf8("系统提示"),
                     Dialogs::Icon::Information);
    downloadPanel_->hide();
}
