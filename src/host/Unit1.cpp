#include "host/Unit1.h"

#include "bridge/CommandBuffer.h"
#include "bridge/ConsoleChannel.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/LocalCommandServer.h"
#include "bridge/ScriptBridge.h"
#include "commands/system/FileCommands.h"
#include "commands/system/ProcessCommands.h"
#include "commands/system/RegistryCommands.h"
#include "commands/system/WindowCommands.h"
#include "commands/terminal/HotkeyActions.h"
#include "commands/terminal/InputPanel.h"
#include "commands/terminal/MainWindowTerminal.h"
#include "commands/terminal/TerminalCommands.h"
#include "common/Codec.h"
#include "host/DebugConsole.h"
#include "host/CloseOutcome.h"
#include "settings/HostPaths.h"
#include "host/ServiceEndpoints.h"
#include "settings/SettingsFile.h"
#include "host/TextTrayIcon.h"
#include "platform/browser/BrowserEngine.h"
#include "platform/browser/BrowserPage.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "platform/dialogs/QtDialogs.h"
#include "platform/process/IdleHeapTrimmer.h"
#include "platform/process/ProcessTable.h"
#include "platform/registry/RegistryStore.h"
#include "platform/x11/WindowMessages.h"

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
TrustedOrigins trustedOriginsFor(const std::string& ansiStartAddress, const std::string& serviceBase,
                                 const std::string& ansiMoreOrigins)
{
    TrustedOrigins origins;
    origins.add(QUrl::fromUserInput(u16(ansiStartAddress)));
    origins.add(QUrl::fromUserInput(u16(serviceBase)));
    for (const std::string& more : TrustedOrigins::splitList(ansiMoreOrigins))
        origins.add(QUrl::fromUserInput(u16(more)));
    return origins;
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

TForm1::Environment TForm1::Environment::forThisProcess()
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

TForm1::TForm1(Environment environment) : environment_(std::move(environment))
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
    registerConsoleCommands();
    FormCreate();
    createCommandChannels();
    messageFilter_ = std::make_unique<ClientMessageFilter>([this] { return static_cast<unsigned long>(winId()); },
                                                           [this](uint32_t type) { return WndProc(type); });
    qApp->installNativeEventFilter(messageFilter_.get());
}

TForm1::~TForm1()
{
    messageFilter_.reset();
    localCommandServer_.reset();  // no request may reach a half-destroyed window
    // The page must go before its profile, and the views before the page.
    delete devTools_;
    delete Chromium1;
    delete page_;
    delete profile_;
}

void TForm1::createControls()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);

    Chromium1 = new QWebEngineView(client);
    Chromium1->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(Chromium1, 1);

    Panel1 = new QWidget(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit2 = new QLineEdit(Panel1);
    Edit2->setFrame(false);
    Edit2->setFixedWidth(1);
    InputPanel::arrange(Panel1, Edit1, Label1, Edit2);
    layout->addWidget(Panel1);
    Panel1->hide();

    // The start-up panel covers the whole client area until the page is ready.
    Panel3 = new QLabel(QStringLiteral("系统启动中......"), client);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setAutoFillBackground(true);
    Panel3->setStyleSheet(QStringLiteral("background: white;"));
    QFont panelFont(QStringLiteral("宋体"));
    panelFont.setPixelSize(12);
    Panel3->setFont(panelFont);
    auto* panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->addStretch(1);
    Label2 = new QLabel(Panel3);
    Label2->setWordWrap(true);
    Label2->setStyleSheet(QStringLiteral("color: maroon;"));
    panel3Layout->addWidget(Label2);
    Panel3->raise();
    client->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    N2 = PopupMenu1->addAction(QStringLiteral("显示"), this, &TForm1::N2Click);
    N3 = PopupMenu1->addSeparator();
    N1 = PopupMenu1->addAction(QStringLiteral("退出"), this, &TForm1::N1Click);
    TextTrayIcon1 = new TextTrayIcon(PopupMenu1, this);
    connect(TextTrayIcon1, &TextTrayIcon::doubleClicked, this, &TForm1::showMainForm);

    Timer2 = new QTimer(this);
    Timer2->setSingleShot(true);
    Timer2->setInterval(kStartupTimeoutMs);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    Timer2->start();

    Action43 = new QAction(QStringLiteral("Console"), this);
    Action43->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    Action43->setShortcutContext(Qt::WindowShortcut);
    addAction(Action43);
    connect(Action43, &QAction::triggered, this, &TForm1::Action43Execute);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && (now == Chromium1 || Chromium1->isAncestorOf(now)))
            Chromium1GotFocus();
    });
}

void TForm1::createBrowser()
{
    // Cookie folder (start-up step 9) and cache folder are fixed before the page
    // exists, which is when Qt WebEngine takes them.
    profile_ = browser_engine::createProfile(u16(environment_.programFolder + "cache"),
                                             u16(environment_.tempFolder + "quillmoor"), nullptr);
    page_ = new BrowserPage(profile_);
    browser_engine::applySettings(page_->settings());
    Chromium1->setPage(page_);
    scriptTarget_ = std::make_unique<BrowserScriptTarget>(*page_);
    bridge_ = std::make_unique<ScriptBridge>(*scriptTarget_);
    console_ = std::make_unique<ConsoleChannel>(*bridge_, state_.HostVersion, environment_.executablePath,
                                                environment_.arguments);
    windowCommands_ = std::make_unique<WindowCommands>(state_.window, *this);
    processCommands_ = std::make_unique<ProcessCommands>(*bridge_, dialogs(), environment_.programFolder,
                                                         [this] { environment_.quitApplication(); });
    registryCommands_ = std::make_unique<RegistryCommands>(
        *bridge_, environment_.registryStorePath.empty() ? RegistryStore::ConfiguredPath() : environment_.registryStorePath);
    fileCommands_ = std::make_unique<FileCommands>(*bridge_);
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

void TForm1::registerConsoleCommands()
{
    console_->setHandler("初始化", [this](const ConsoleMessage& m) { windowCommands_->Initialise(m); });
    console_->setHandler("显示窗口", [this](const ConsoleMessage&) { windowCommands_->ShowWindow(); });
    console_->setHandler("隐藏窗口", [this](const ConsoleMessage&) { windowCommands_->HideWindow(); });
    console_->setHandler("cmd", [this](const ConsoleMessage& m) { processCommands_->RunCommandLine(m); });
    console_->setHandler("exec", [this](const ConsoleMessage& m) { processCommands_->Execute(m); });
    console_->setHandler("APP_Terminate", [this](const ConsoleMessage&) { processCommands_->Terminate(); });
    console_->setHandler("APP_Mutex", [this](const ConsoleMessage& m) { processCommands_->Mutex(m); });
    console_->setHandler("chdir", [this](const ConsoleMessage& m) { processCommands_->ChangeFolder(m); });
    console_->setHandler("reg_Write", [this](const ConsoleMessage& m) { registryCommands_->Write(m); });
    console_->setHandler("reg_Read", [this](const ConsoleMessage& m) { registryCommands_->Read(m); });
    console_->setHandler("reg_Del", [this](const ConsoleMessage& m) { registryCommands_->Delete(m); });
    console_->setHandler("reg_DelKey", [this](const ConsoleMessage& m) { registryCommands_->DeleteKey(m); });
    console_->setHandler("读取文件", [this](const ConsoleMessage& m) { fileCommands_->ReadFile(m); });
    console_->setHandler("写入文件", [this](const ConsoleMessage& m) { fileCommands_->WriteFile(m); });
}

void TForm1::FormCreate()
{
    state_.HostVersion = HostState::kHostVersion;
    createAccessConnection();
    tempSettings_ = std::make_unique<SettingsFile>(environment_.tempFolder + "qv.ini");
    mainSettings_ = std::make_unique<SettingsFile>(environment_.programFolder + "pos.ini");
    const ServiceEndpoints endpoints(*mainSettings_);
    setRelayTarget(endpoints.serviceApi());
    state_.StartAddress = mainSettings_->ReadText(ANSI("系统设置"), "url", endpoints.startPage(state_.HostVersion));
    trustedOrigins_ = trustedOriginsFor(state_.StartAddress, endpoints.base(),
                                        mainSettings_->ReadText(ANSI("系统设置"), ANSI("可信来源"), ""));
    state_.DebugMode = mainSettings_->ReadBool(ANSI("系统设置"), ANSI("调试模式"), false);
    if (state_.DebugMode)
        openDevTools();
    page_->acceptCommandsFrom(trustedOrigins_);
    Chromium1->setUrl(QUrl::fromUserInput(u16(state_.StartAddress)));
    ApplyHotkeys();
    state_.terminal.DownloadProgressFunction.clear();
    createMqttClient();
}

// The Access connection, relay, hotkeys and MQTT client are wired in by their own subsystems.
void TForm1::createAccessConnection() {}
void TForm1::setRelayTarget(const std::string&) {}
void TForm1::createMqttClient() {}

void TForm1::scriptDialog(const QString& text)
{
    if (jsonChannel_)
        jsonChannel_->ProcessEnvelopeText(codec::utf16ToAnsi(text));
}

void TForm1::ApplyHotkeys()
{
    hotkeyActions_->ApplyHotkeys();
}

void TForm1::createTerminal()
{
    inputPanel_ = new InputPanel(Panel1, Edit1, Label1, state_.terminal, *bridge_, this);
    hotkeyActions_ = new HotkeyActions(this, state_.terminal, *bridge_, [this] { return inputPanel_->ansiText(); });
    terminalWindow_ = std::make_unique<MainWindowTerminal>(this, *this, *inputPanel_, *hotkeyActions_);
    commandBuffer_ = std::make_unique<CommandBuffer>();
}

// The JSON commands need the settings files, so they come after start-up. The
// local command server runs only when pos.ini asks for it.
void TForm1::createCommandChannels()
{
    terminalCommands_ = std::make_unique<TerminalCommands>(*bridge_, state_.terminal, *mainSettings_, *tempSettings_,
                                                           *terminalWindow_, environment_.programFolder);
    jsonChannel_ = std::make_unique<JsonCommandChannel>(
        *commandBuffer_, dialogs(),
        [this](const nlohmann::ordered_json& object) { terminalCommands_->ExecuteTerminalCommand(object); });
    // A buffer of its own, so the server can neither finish nor repeat a command the page assembled.
    serverCommandBuffer_ = std::make_unique<CommandBuffer>();
    serverJsonChannel_ = std::make_unique<JsonCommandChannel>(
        *serverCommandBuffer_, dialogs(),
        [this](const nlohmann::ordered_json& object) { terminalCommands_->ExecuteTerminalCommand(object); });
    localCommandServer_ = std::make_unique<LocalCommandServer>(
        [this](const std::string& ansiText) { serverJsonChannel_->ProcessEnvelopeText(ansiText); });
    localCommandServer_->startIfConfigured(*mainSettings_, trustedOrigins_);
}

void TForm1::openDevTools()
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

void TForm1::Action43Execute()
{
    DebugConsole(dialogs(), ServiceEndpoints(*mainSettings_).tokenCheck(), [this] { openDevTools(); })
        .Action43Execute();
}

void TForm1::Timer2Timer()
{
    Timer2->stop();
    Panel3->setText(QStringLiteral("网络连接失败，请检查网络！"));
    Label2->setText(QStringLiteral(" 如果网络正常，请检查是否有系统防火墙或其他安全软件拦截"));
}

void TForm1::N1Click()
{
    bridge_->RunScript("ON_Tray_Exit_Event()");
}

void TForm1::N2Click()
{
    bridge_->RunScript("ON_Tray_Show_Event()");
}

void TForm1::Chromium1GotFocus()
{
    // Keeps the window's keys arriving; while the input panel is hidden the sink
    // cannot take the focus and the browser keeps it.
    if (Edit2->isVisibleTo(this) && isVisible())
        Edit2->setFocus();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    TextTrayIcon1->setHintEnabled(false);
    TextTrayIcon1->setVisible(false);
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
        environment_.quitApplication();
        break;
    case CloseOutcome::EndEveryProcess:
        event->ignore();
        if (state_.messages.EmbeddedWindow != 0)
            x11_messages::postCloseRequest(state_.messages.EmbeddedWindow);
        environment_.killProcesses(environment_.executablePath);
        break;
    }
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!state_.window.ResizeEvent.empty())
        bridge_->DeliverValue(state_.window.ResizeEvent, std::to_string(winId()), "tmp_Resize");
}

// The registered message is the page's alone: it is reported by its identifier
// and never handled further, even without a template to report it to. The
// report runs once the window system's event is done with.
bool TForm1::WndProc(uint32_t messageType)
{
    if (state_.messages.RegisteredMessageId == 0 || messageType != state_.messages.RegisteredMessageId)
        return false;
    if (!state_.messages.WndProcTemplate.empty()) {
        const std::string wndProcTemplate = state_.messages.WndProcTemplate;
        QMetaObject::invokeMethod(
            this, [this, wndProcTemplate, messageType] {
                bridge_->DeliverValue(wndProcTemplate, std::to_string(messageType), "tmp_WndProc_id");
            },
            Qt::QueuedConnection);
    }
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        Panel3->setGeometry(centralWidget()->rect());
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && minimizeToTray_ && isMinimized())
        QTimer::singleShot(0, this, [this] { hide(); });
}

void TForm1::setApplicationTitle(const QString& title)
{
    // Qt reads "[*]" in a window title as the unsaved-changes mark and drops it;
    // doubled, it stands for itself, so the page's title is shown as written.
    setWindowTitle(QString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void TForm1::setTrayText(const QString& text) { TextTrayIcon1->setText(text); }
void TForm1::setTrayHint(const QString& hint) { TextTrayIcon1->setHint(hint); }
void TForm1::setTrayHintEnabled(bool enabled) { TextTrayIcon1->setHintEnabled(enabled); }
void TForm1::showTrayIcon() { TextTrayIcon1->setVisible(true); }
void TForm1::hideMainForm() { hide(); }
void TForm1::enableMinimizeToTray() { minimizeToTray_ = true; }

// The tray brings the till up: a window minimised, or kept minimised while it
// was hidden, comes back un-minimised in the rest of its state, so a maximised
// till returns maximised.
void TForm1::showMainForm()
{
    const Qt::WindowStates states = keptState_.value_or(windowState());
    keptState_.reset();
    showInStates(states & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TForm1::changeBorderButtons(Qt::WindowFlags add, Qt::WindowFlags remove)
{
    // Qt hides a window whose flags change; show it again as it was.
    const bool wasVisible = isVisible();
    setWindowFlags((windowFlags() | add) & ~remove);
    if (wasVisible)
        show();
}

void TForm1::hideMaximizeButton() { changeBorderButtons({}, Qt::WindowMaximizeButtonHint); }
void TForm1::hideMinimizeButton() { changeBorderButtons({}, Qt::WindowMinimizeButtonHint); }

void TForm1::setDefaultBorderButtons()
{
    changeBorderButtons(Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint, {});
}

void TForm1::hideStartupPanel() { Panel3->hide(); }

void TForm1::setOuterSize(int width, int height)
{
    const QSize frameExtra = frameGeometry().size() - size();
    resize(std::max(1, width - frameExtra.width()), std::max(1, height - frameExtra.height()));
}

void TForm1::setClientSize(int width, int height)
{
    resize(std::max(1, width), std::max(1, height));
}

// A hidden window stays hidden: a till meant to start in the tray must not pop
// up because the page also gives it a state. The state is kept and applied when
// the window is next shown; the platform window is left alone until then, as
// X maps a window whose minimised state is changed.
void TForm1::setWindowState(State state)
{
    if (!isVisible()) {
        keptState_ = withState(keptState_.value_or(windowState()), state);
        return;
    }
    showInStates(withState(windowState(), state));
}

void TForm1::showInStates(Qt::WindowStates states)
{
    // Qt's own setter, not the page's: this class's name hides it.
    QWidget::setWindowState(states);
    show();
}

void TForm1::showWindow()
{
    const Qt::WindowStates states = keptState_.value_or(windowState());
    keptState_.reset();
    showInStates(states);
    raise();
    activateWindow();
}

void TForm1::hideWindow() { hide(); }
