#include "host/MainWindow.h"

#include "bridge/ConsoleChannel.h"
#include "bridge/LocalCommandServer.h"
#include "bridge/ScriptBridge.h"
#include "commands/CommandContext.h"
#include "host/CommandFamilies.h"
#include "commands/terminal/KeyScripts.h"
#include "host/HotkeyActions.h"
#include "host/InputPanel.h"
#include "host/JsonCommandSource.h"
#include "host/MainWindowTerminal.h"
#include "common/Codec.h"
#include "common/LogCategories.h"
#include "common/LogRedaction.h"
#include "host/DebugConsole.h"
#include "host/CloseOutcome.h"
#include "settings/HostPaths.h"
#include "settings/ServiceEndpoints.h"
#include "host/SetupPage.h"
#include "host/StartupLog.h"
#include "host/StartupPanel.h"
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
    case MainWindowControl::State::Minimized: return (current & ~Qt::WindowActive) | Qt::WindowMinimized;
    case MainWindowControl::State::Normal: break;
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
    env.killProcesses = [](const std::string& exe) {
        process_table::KillProcessesOfExecutable(codec::ansiToUtf8(exe));
    };
    // exit, not quit: Qt's quit first asks every window to close, which would run
    // the close sequence (and let its close action refuse) on "APP_Terminate".
    env.quitApplication = [] { QCoreApplication::exit(0); };
    env.registryStorePath = RegistryStore::configuredPath();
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
    createBrowser();
    createControls();
    createTerminal();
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
    delete browserView_;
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

    browserView_ = new QWebEngineView(client);
    browserView_->setContextMenuPolicy(Qt::NoContextMenu);
    browserView_->setPage(page_);
    layout->addWidget(browserView_, 1);
    inputPanel_ = new InputPanel(*keyScripts_, client);
    layout->addWidget(inputPanel_);
    startupPanel_ = new StartupPanel(client);

    createTrayIcon();
    createActions();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && (now == browserView_ || browserView_->isAncestorOf(now)))
            inputPanel_->takeFocusFromBrowser();
    });
}

void MainWindow::createTrayIcon()
{
    auto* trayMenu = new QMenu(this);
    trayMenu->addAction(QStringLiteral("显示"), this, &MainWindow::onTrayShow);
    trayMenu->addSeparator();
    trayMenu->addAction(QStringLiteral("退出"), this, &MainWindow::onTrayExit);
    trayIcon_ = new TextTrayIcon(trayMenu, this);
    connect(trayIcon_, &TextTrayIcon::doubleClicked, this, &MainWindow::showMainForm);
}

void MainWindow::createActions()
{
    auto* debugConsoleAction = new QAction(QStringLiteral("Console"), this);
    debugConsoleAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    debugConsoleAction->setShortcutContext(Qt::WindowShortcut);
    addAction(debugConsoleAction);
    connect(debugConsoleAction, &QAction::triggered, this, &MainWindow::openDebugConsole);
}

// The page and the scripts' way into it; the widgets come after.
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
    new RendererRecovery(page_);
    scriptTarget_ = std::make_unique<BrowserScriptTarget>(*page_);
    bridge_ = std::make_unique<ScriptBridge>(*scriptTarget_);
    console_ = std::make_unique<ConsoleChannel>(*bridge_, state_.hostVersion, environment_.executablePath,
                                                environment_.arguments);
    heapTrimmer_ = new IdleHeapTrimmer(this);
    connect(page_, &BrowserPage::consoleMessage, this, [this](const QString& message) {
        heapTrimmer_->noteMessage();
        console_->handleConsoleMessage(message);
    });
    page_->setDialogHandler([this](const QString& text) {
        heapTrimmer_->noteMessage();
        scriptDialog(text);
    });
    keyScripts_ = std::make_unique<KeyScripts>(state_.terminal, *bridge_, [this] { return inputPanel_->text(); });
}

void MainWindow::startUp()
{
    state_.hostVersion = HostState::kHostVersion;
    tempSettings_ = std::make_unique<SettingsFile>(environment_.tempFolder + "qv.ini");
    mainSettings_ = std::make_unique<SettingsFile>(environment_.programFolder + "pos.ini");
    startup_log::logSettings(*mainSettings_);
    startupPanel_->setWarning(
        startup_log::logRunWarnings(startup_log::runWarnings(startup_log::RunConditions::forThisProcess())));
    createCommandFamilies();
    const ServiceEndpoints endpoints(*mainSettings_);
    state_.startAddress = mainSettings_->readText(ANSI("系统设置"), "url", endpoints.startPage(state_.hostVersion));
    if (!state_.startAddress.empty())
        trustedOrigins_ = trustedOriginsFor(state_.startAddress, endpoints.base(),
                                            mainSettings_->readText(ANSI("系统设置"), ANSI("可信来源"), ""));
    state_.debugMode = mainSettings_->readBool(ANSI("系统设置"), ANSI("调试模式"), false);
    if (state_.debugMode)
        openDevTools();
    page_->acceptCommandsFrom(trustedOrigins_);
    scriptTarget_->runScriptsFor(trustedOrigins_);
    if (state_.startAddress.empty())
        showSetupPage();
    else
        loadStartPage();
    hotkeyActions_->applyHotkeys();
}

void MainWindow::loadStartPage()
{
    const QUrl startAddress = QUrl::fromUserInput(u16(state_.startAddress));
    qCInfo(lcBrowser).noquote() << "loading" << log_redaction::address(startAddress.toString());
    browserView_->setUrl(startAddress);
}

// Neither a service nor a start page: the till shows how to set it up, from
// the program itself, and trusts no origin.
void MainWindow::showSetupPage()
{
    const QString posIni = u16(environment_.programFolder + "pos.ini");
    qCWarning(lcHost).noquote() << "the till is not configured:" << posIni
                                << "sets neither 服务地址 nor url in [系统设置]; showing the setup page, no origin is "
                                   "trusted";
    startupPanel_->stopWaiting();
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
                                 environment_.registryStorePath.empty() ? RegistryStore::configuredPath()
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
    if (pageCommands_)
        pageCommands_->processEnvelopeText(codec::utf16ToAnsi(text));
}

void MainWindow::createTerminal()
{
    hotkeyActions_ = new HotkeyActions(this, *keyScripts_);
    terminalWindow_ = std::make_unique<MainWindowTerminal>(this, *this, *inputPanel_, *hotkeyActions_);
}

// The local command server runs only when pos.ini asks for it.
void MainWindow::createCommandChannels()
{
    const auto execute = [this](const nlohmann::ordered_json& object) { families_->executeTerminalCommand(object); };
    pageCommands_ = std::make_unique<JsonCommandSource>(dialogs(), execute);
    serverCommands_ = std::make_unique<JsonCommandSource>(dialogs(), execute);
    localCommandServer_ = std::make_unique<LocalCommandServer>(
        [this](const std::string& ansiText) { serverCommands_->processEnvelopeText(ansiText); });
    localCommandServer_->startIfConfigured(*mainSettings_, trustedOrigins_);
}

const CommandBuffer& MainWindow::commandBuffer() const { return pageCommands_->buffer(); }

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
    DebugConsole(dialogs(), ServiceEndpoints(*mainSettings_).tokenCheck(), [this] {
        openDevTools();
    }).askTokenAndOpen();
}

void MainWindow::onTrayExit() { bridge_->runScript("ON_Tray_Exit_Event()"); }

void MainWindow::onTrayShow() { bridge_->runScript("ON_Tray_Show_Event()"); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    trayIcon_->setHintEnabled(false);
    trayIcon_->setVisible(false);
    // Decided by the action stored before the request: a message that the
    // delivery lets through cannot change this close.
    const std::string action = state_.window.closeAction;
    if (!state_.window.closeScript.empty())
        bridge_->deliverValue(state_.window.closeScript, action, "tmp_CloseAction");

    switch (closeOutcomeFor(action)) {
    case CloseOutcome::Refuse: event->ignore(); break;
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
    if (!state_.window.resizeScript.empty())
        bridge_->deliverValue(state_.window.resizeScript, std::to_string(winId()), "tmp_Resize");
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

void MainWindow::setTrayText(const QString& text) { trayIcon_->setText(text); }
void MainWindow::setTrayHint(const QString& hint) { trayIcon_->setHint(hint); }
void MainWindow::setTrayHintEnabled(bool enabled) { trayIcon_->setHintEnabled(enabled); }
void MainWindow::showTrayIcon() { trayIcon_->setVisible(true); }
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

void MainWindow::hideStartupPanel() { startupPanel_->hide(); }

void MainWindow::setOuterSize(int width, int height)
{
    const QSize frameExtra = frameGeometry().size() - size();
    resize(std::max(1, width - frameExtra.width()), std::max(1, height - frameExtra.height()));
}

void MainWindow::setClientSize(int width, int height) { resize(std::max(1, width), std::max(1, height)); }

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
    if (!browserView_->testAttribute(Qt::WA_NativeWindow)) {
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        browserView_->winId();
        startupPanel_->winId();
        startupPanel_->raise();
    }
    return static_cast<unsigned long>(browserView_->winId());
}
