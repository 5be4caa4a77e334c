#include "host/MainWindow.h"

#include "bridge/CommandBuffer.h"
#include "bridge/ConsoleChannel.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/LocalCommandServer.h"
#include "bridge/ScriptBridge.h"
#include "commands/CommandContext.h"
#include "host/CommandFamilies.h"
#include "commands/terminal/KeyScripts.h"
#include "host/HotkeyActions.h"
#include "host/InputPanel.h"
#include "host/MainWindowTerminal.h"
#include "common/Codec.h"
#include "common/LogCategories.h"
#include "common/LogRedaction.h"
#include "host/DebugConsole.h"
#include "host/CloseOutcome.h"
#include "settings/HostPaths.h"
#include "host/ServiceEndpoints.h"
#include "host/SetupPage.h"
#include "host/StartupLog.h"
#include "settings/SettingsFile.h"
#include "host/TextTrayIcon.h"
#include "platform/browser/BrowserDownloads.h"
#include "platform/browser/BrowserEngine.h"
#include "platform/browser/BrowserPage.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "platform/browser/RendererRecovery.h"
#include "platform/dialogs/QtDialogs.h"
#include "platform/dialogs/QtSaveFileDialog.h"
#include "platform/process/IdleHeapTrimmer.h"
#include "platform/process/ProcessTable.h"
#include "platform/registry/RegistryStore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

QString u16(const std::string& ansi) { return codec::ansiToUtf16(ansi); }

// Pages of the start address's origin and of the shop service's drive the till;
// pos.ini's [系统设置] 可信来源 lists any more.
TrustedOrigins trustedOriginsFor(const std::string& ansiStartAddress, const std::string& ansiServiceBase,
                                 const std::string& ansiMoreOrigins)
{
    std::vector<std::string> addresses = {codec::ansiToUtf8(ansiStartAddress), codec::ansiToUtf8(ansiServiceBase)};
    for (const std::string& more : TrustedOrigins::splitList(ansiMoreOrigins))
        addresses.push_back(codec::ansiToUtf8(more));
    return TrustedOrigins(addresses);
}

// As Qt's showMaximized, showMinimized and showNormal change the states: a
// minimised window remembers being maximised, so a restore can return to it.
Qt::WindowStates withState(Qt::WindowStates current, MainWindowControl::State state)
{
    switch (state) {
    case MainWindowControl::State::Maximized:
        return (current & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized;
    case MainWindowControl::State::Minimized:
        return (current & ~Qt::WindowActive) | Qt::WindowMinimized;
    case MainWindowControl::State::Normal:
        break;
    }
    return current & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
}

}  // namespace

MainWindow::Environment MainWindow::Environment::forThisProcess()
{
    Environment env;
    env.programFolder = host_paths::ProgramFolder();
    env.tempFolder = host_paths::SystemTempFolder();
    env.executablePath = codec::utf8ToAnsi(process_table::ownExecutable());
    const std::vector<std::string> args = process_table::ownArguments();
    for (size_t i = 1; i <= 4; ++i)
        env.arguments.push_back(i < args.size() ? codec::utf8ToAnsi(args[i]) : std::string());
    env.dialogs = std::make_shared<QtDialogs>();
    env.killProcesses = [](const std::string& exe) { process_table::KillProcessesOfExecutable(codec::ansiToUtf8(exe)); };
    // exit, not quit: Qt's quit first asks every window to close, which would run
    // the close sequence (and let its close action refuse) on "APP_Terminate".
    env.quitApplication = [] { QCoreApplication::exit(0); };
    env.registryStorePath = RegistryStore::ConfiguredPath();
    return env;
}

MainWindow::MainWindow(Environment environment) : environment_(std::move(environment))
{
    if (!environment_.dialogs)
        environment_.dialogs = std::make_shared<QtDialogs>();
    if (auto* qtDialogs = dynamic_cast<QtDialogs*>(environment_.dialogs.get()))
        qtDialogs->setParent(this);
    setWindowTitle(QStringLiteral("..."));
    resize(517, 439);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    createControls();
    createBrowser();
    startUp();
    createCommandChannels();
}

MainWindow::~MainWindow()
{
    localCommandServer_.reset();  // no request may reach a half-destroyed window
    // The families go before the browser, as another program's window may live
    // inside it; the page must not reach them after that.
    disconnect(page_, nullptr, this, nullptr);
    page_->setDialogHandler(nullptr);
    families_.reset();
    // The page must go before its profile, and the views before the page.
    delete devTools_;
    delete browserView;
    delete page_;
    delete profile_;
}

void MainWindow::createControls()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);

    browserView = new QWebEngineView(client);
    browserView->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(browserView, 1);

    inputPanelArea = new QWidget(client);
    inputPanelArea->setObjectName(QStringLiteral("inputPanelArea"));
    hintLabel = new QLabel(inputPanelArea);
    inputBox = new QLineEdit(inputPanelArea);
    focusSink = new QLineEdit(inputPanelArea);
    focusSink->setFrame(false);
    focusSink->setFixedWidth(1);
    InputPanel::arrange(inputPanelArea, inputBox, hintLabel, focusSink);
    layout->addWidget(inputPanelArea);
    inputPanelArea->hide();

    // The start-up panel covers the whole client area until the page is ready.
    startupPanel = new QLabel(QStringLiteral("系统启动中......"), client);
    startupPanel->setAlignment(Qt::AlignCenter);
    startupPanel->setAutoFillBackground(true);
    startupPanel->setStyleSheet(QStringLiteral("background: white;"));
    QFont panelFont(QStringLiteral("宋体"));
    panelFont.setPixelSize(12);
    startupPanel->setFont(panelFont);
    auto* startupPanelLayout = new QVBoxLayout(startupPanel);
    // How the host runs, when that is unsafe (root, no sandbox): for whoever sets the till up.
    startupWarning = new QLabel(startupPanel);
    startupWarning->setObjectName(QStringLiteral("startupWarning"));
    startupWarning->setAlignment(Qt::AlignCenter);
    startupWarning->setStyleSheet(QStringLiteral("color: red;"));
    startupPanelLayout->addWidget(startupWarning);
    startupPanelLayout->addStretch(1);
    startupHint = new QLabel(startupPanel);
    startupHint->setWordWrap(true);
    startupHint->setStyleSheet(QStringLiteral("color: maroon;"));
    startupPanelLayout->addWidget(startupHint);
    startupPanel->raise();
    client->installEventFilter(this);

    auto* trayMenu = new QMenu(this);
    trayMenu->addAction(QStringLiteral("显示"), this, &MainWindow::onTrayShow);
    trayMenu->addSeparator();
    trayMenu->addAction(QStringLiteral("退出"), this, &MainWindow::onTrayExit);
    trayIcon = new TextTrayIcon(trayMenu, this);
    connect(trayIcon, &TextTrayIcon::doubleClicked, this, &MainWindow::showMainForm);

    startupTimer = new QTimer(this);
    startupTimer->setSingleShot(true);
    startupTimer->setInterval(kStartupTimeoutMs);
    connect(startupTimer, &QTimer::timeout, this, &MainWindow::onStartupTimeout);
    startupTimer->start();

    auto* debugConsoleAction = new QAction(QStringLiteral("Console"), this);
    debugConsoleAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    debugConsoleAction->setShortcutContext(Qt::WindowShortcut);
    addAction(debugConsoleAction);
    connect(debugConsoleAction, &QAction::triggered, this, &MainWindow::openDebugConsole);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && (now == browserView || browserView->isAncestorOf(now)))
            onBrowserFocused();
    });
}

void MainWindow::createBrowser()
{
    // The cookie and cache folders are fixed before the page
    // exists, which is when Qt WebEngine takes them.
    profile_ = browser_engine::createProfile(u16(environment_.programFolder + "cache"),
                                             u16(environment_.tempFolder + "quillmoor"), nullptr);
    page_ = new BrowserPage(profile_);
    browser_engine::applySettings(page_->settings());
    saveFileDialog_ = std::make_unique<QtSaveFileDialog>(this);
    browserDownloads_ = new BrowserDownloads(profile_, *saveFileDialog_, this);
    browserView->setPage(page_);
    new RendererRecovery(page_);
    scriptTarget_ = std::make_unique<BrowserScriptTarget>(*page_);
    bridge_ = std::make_unique<ScriptBridge>(*scriptTarget_);
    console_ = std::make_unique<ConsoleChannel>(*bridge_, state_.HostVersion, environment_.executablePath,
                                                environment_.arguments);
    heapTrimmer_ = new IdleHeapTrimmer(this);
    connect(page_, &BrowserPage::consoleMessage, this, [this](const QString& message) {
        heapTrimmer_->noteMessage();
        console_->HandleConsoleMessage(message);
    });
    page_->setDialogHandler([this](const QString& text) {
        heapTrimmer_->noteMessage();
        scriptDialog(text);
    });
    createTerminal();
}

void MainWindow::startUp()
{
    state_.HostVersion = HostState::kHostVersion;
    tempSettings_ = std::make_unique<SettingsFile>(environment_.tempFolder + "qv.ini");
    mainSettings_ = std::make_unique<SettingsFile>(environment_.programFolder + "pos.ini");
    startup_log::logSettings(*mainSettings_);
    startupWarning->setText(startup_log::logRunWarnings(
        startup_log::runWarnings(startup_log::RunConditions::forThisProcess())));
    createCommandFamilies();
    const ServiceEndpoints endpoints(*mainSettings_);
    state_.StartAddress = mainSettings_->ReadText(ANSI("系统设置"), "url", endpoints.startPage(state_.HostVersion));
    if (!state_.StartAddress.empty())
        trustedOrigins_ = trustedOriginsFor(state_.StartAddress, endpoints.base(),
                                            mainSettings_->ReadText(ANSI("系统设置"), ANSI("可信来源"), ""));
    state_.DebugMode = mainSettings_->ReadBool(ANSI("系统设置"), ANSI("调试模式"), false);
    if (state_.DebugMode)
        openDevTools();
    page_->acceptCommandsFrom(trustedOrigins_);
    scriptTarget_->runScriptsFor(trustedOrigins_);
    if (state_.StartAddress.empty())
        showSetupPage();
    else
        loadStartPage();
    hotkeyActions_->applyHotkeys();
}

void MainWindow::loadStartPage()
{
    const QUrl startAddress = QUrl::fromUserInput(u16(state_.StartAddress));
    qCInfo(lcBrowser).noquote() << "loading" << log_redaction::address(startAddress.toString());
    browserView->setUrl(startAddress);
}

// Neither a service nor a start page: the till shows how to set it up, from
// the program itself, and trusts no origin.
void MainWindow::showSetupPage()
{
    const QString posIni = u16(environment_.programFolder + "pos.ini");
    qCWarning(lcHost).noquote() << "the till is not configured:" << posIni
                                << "sets neither 服务地址 nor url in [系统设置]; showing the setup page, no origin is "
                                   "trusted";
    startupTimer->stop();
    hideStartupPanel();
    page_->setHtml(setup_page::html(posIni));
}

// Every command family, from the one list; they take their part in start-up
// before the page can send its first command.
void MainWindow::createCommandFamilies()
{
    const CommandContext context{*bridge_,
                                 dialogs(),
                                 *mainSettings_,
                                 *tempSettings_,
                                 environment_.programFolder,
                                 environment_.registryStorePath.empty() ? RegistryStore::ConfiguredPath()
                                                                        : environment_.registryStorePath,
                                 state_.window,
                                 *this,
                                 state_.terminal,
                                 *this,
                                 *terminalWindow_,
                                 *browserDownloads_,
                                 [this] { environment_.quitApplication(); }};
    families_ = std::make_unique<CommandFamilies>(context);
    families_->registerConsoleCommands(*console_);
    families_->startUp();
}

void MainWindow::scriptDialog(const QString& text)
{
    if (jsonChannel_)
        jsonChannel_->ProcessEnvelopeText(codec::utf16ToAnsi(text));
}

void MainWindow::createTerminal()
{
    keyScripts_ = std::make_unique<KeyScripts>(state_.terminal, *bridge_, [this] { return inputBox->text(); });
    inputPanel_ = new InputPanel(inputPanelArea, inputBox, hintLabel, *keyScripts_, this);
    hotkeyActions_ = new HotkeyActions(this, *keyScripts_);
    terminalWindow_ = std::make_unique<MainWindowTerminal>(this, *this, *inputPanel_, *hotkeyActions_);
    commandBuffer_ = std::make_unique<CommandBuffer>();
}

// The local command server runs only when pos.ini asks for it.
void MainWindow::createCommandChannels()
{
    jsonChannel_ = std::make_unique<JsonCommandChannel>(
        *commandBuffer_, dialogs(),
        [this](const nlohmann::ordered_json& object) { families_->executeTerminalCommand(object); });
    // A buffer of its own, so the server can neither finish nor repeat a command the page assembled.
    serverCommandBuffer_ = std::make_unique<CommandBuffer>();
    serverJsonChannel_ = std::make_unique<JsonCommandChannel>(
        *serverCommandBuffer_, dialogs(),
        [this](const nlohmann::ordered_json& object) { families_->executeTerminalCommand(object); });
    localCommandServer_ = std::make_unique<LocalCommandServer>(
        [this](const std::string& ansiText) { serverJsonChannel_->ProcessEnvelopeText(ansiText); });
    localCommandServer_->startIfConfigured(*mainSettings_, trustedOrigins_);
}

void MainWindow::openDevTools()
{
    if (!devTools_) {
        devTools_ = new QWebEngineView();
        devTools_->setWindowTitle(QStringLiteral("Console"));
        devTools_->resize(900, 600);
        page_->setDevToolsPage(devTools_->page());
    }
    devTools_->show();
    devTools_->raise();
}

void MainWindow::openDebugConsole()
{
    DebugConsole(dialogs(), ServiceEndpoints(*mainSettings_).tokenCheck(), [this] { openDevTools(); })
        .askTokenAndOpen();
}

void MainWindow::onStartupTimeout()
{
    startupTimer->stop();
    startupPanel->setText(QStringLiteral("网络连接失败，请检查网络！"));
    startupHint->setText(QStringLiteral(" 如果网络正常，请检查是否有系统防火墙或其他安全软件拦截"));
}

void MainWindow::onTrayExit()
{
    bridge_->RunScript("ON_Tray_Exit_Event()");
}

void MainWindow::onTrayShow()
{
    bridge_->RunScript("ON_Tray_Show_Event()");
}

void MainWindow::onBrowserFocused()
{
    // Keeps the window's keys arriving; while the input panel is hidden the sink
    // cannot take the focus and the browser keeps it.
    if (focusSink->isVisibleTo(this) && isVisible())
        focusSink->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    trayIcon->setHintEnabled(false);
    trayIcon->setVisible(false);
    // Decided by the action stored before the request: a message that the
    // delivery lets through cannot change this close.
    const std::string action = state_.window.CloseAction;
    if (!state_.window.CloseEvent.empty())
        bridge_->DeliverValue(state_.window.CloseEvent, action, "tmp_CloseAction");

    switch (closeOutcomeFor(action)) {
    case CloseOutcome::Refuse:
        event->ignore();
        break;
    case CloseOutcome::EndApplication:
        event->accept();
        families_->closing();
        environment_.quitApplication();
        break;
    case CloseOutcome::EndEveryProcess:
        event->ignore();
        families_->closing();
        families_->endingEveryProcess();
        environment_.killProcesses(environment_.executablePath);
        break;
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!state_.window.ResizeEvent.empty())
        bridge_->DeliverValue(state_.window.ResizeEvent, std::to_string(winId()), "tmp_Resize");
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        startupPanel->setGeometry(centralWidget()->rect());
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && minimizeToTray_ && isMinimized())
        QTimer::singleShot(0, this, [this] { hide(); });
}

void MainWindow::setApplicationTitle(const QString& title)
{
    applicationTitle_ = title;
    // Qt reads "[*]" in a window title as the unsaved-changes mark and drops it;
    // doubled, it stands for itself, so the page's title is shown as written.
    setWindowTitle(QString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void MainWindow::setTrayText(const QString& text) { trayIcon->setText(text); }
void MainWindow::setTrayHint(const QString& hint) { trayIcon->setHint(hint); }
void MainWindow::setTrayHintEnabled(bool enabled) { trayIcon->setHintEnabled(enabled); }
void MainWindow::showTrayIcon() { trayIcon->setVisible(true); }
void MainWindow::hideMainForm() { hide(); }
void MainWindow::enableMinimizeToTray() { minimizeToTray_ = true; }

// The tray brings the till up: a window minimised, or kept minimised while it
// was hidden, comes back un-minimised in the rest of its state, so a maximised
// till returns maximised.
void MainWindow::showMainForm()
{
    const Qt::WindowStates states = keptState_.value_or(windowState());
    keptState_.reset();
    showInStates(states & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void MainWindow::changeBorderButtons(Qt::WindowFlags add, Qt::WindowFlags remove)
{
    // Qt hides a window whose flags change; show it again as it was.
    const bool wasVisible = isVisible();
    setWindowFlags((windowFlags() | add) & ~remove);
    if (wasVisible)
        show();
}

void MainWindow::hideMaximizeButton() { changeBorderButtons({}, Qt::WindowMaximizeButtonHint); }
void MainWindow::hideMinimizeButton() { changeBorderButtons({}, Qt::WindowMinimizeButtonHint); }

void MainWindow::setDefaultBorderButtons()
{
    changeBorderButtons(Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint, {});
}

void MainWindow::hideStartupPanel() { startupPanel->hide(); }

void MainWindow::setOuterSize(int width, int height)
{
    const QSize frameExtra = frameGeometry().size() - size();
    resize(std::max(1, width - frameExtra.width()), std::max(1, height - frameExtra.height()));
}

void MainWindow::setClientSize(int width, int height)
{
    resize(std::max(1, width), std::max(1, height));
}

// A hidden window stays hidden: a till meant to start in the tray must not pop
// up because the page also gives it a state. The state is kept and applied when
// the window is next shown; the platform window is left alone until then, as
// X maps a window whose minimised state is changed.
void MainWindow::setWindowState(State state)
{
    if (!isVisible()) {
        keptState_ = withState(keptState_.value_or(windowState()), state);
        return;
    }
    showInStates(withState(windowState(), state));
}

void MainWindow::showInStates(Qt::WindowStates states)
{
    // Qt's own setter, not the page's: this class's name hides it.
    QWidget::setWindowState(states);
    show();
}

void MainWindow::showWindow()
{
    const Qt::WindowStates states = keptState_.value_or(windowState());
    keptState_.reset();
    showInStates(states);
    raise();
    activateWindow();
}

void MainWindow::hideWindow() { hide(); }

unsigned long MainWindow::mainWindow() { return static_cast<unsigned long>(winId()); }

// The browser gets a native window of its own the first time a program is put
// into it. Its siblings stay without one (native, the input panel is not
// redrawn when it appears), except the start-up panel, which must stay in
// front of the browser's window.
unsigned long MainWindow::browserArea()
{
    if (!browserView->testAttribute(Qt::WA_NativeWindow)) {
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        browserView->winId();
        startupPanel->winId();
        startupPanel->raise();
    }
    return static_cast<unsigned long>(browserView->winId());
}
