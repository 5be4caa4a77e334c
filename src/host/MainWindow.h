#pragma once
// The main window: owns the browser, the panels, the tray icon and the
// subsystems, and connects their events. The logic lives in the subsystems.

#include "common/TrustedOrigins.h"
#include "commands/MainWindowControl.h"
#include "commands/NativeWindows.h"
#include "host/HostState.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BrowserDownloads;
class BrowserPage;
class BrowserScriptTarget;
class CommandBuffer;
class CommandFamilies;
class ConsoleChannel;
class Dialogs;
class HotkeyActions;
class IdleHeapTrimmer;
class InputPanel;
class JsonCommandSource;
class KeyScripts;
class LocalCommandServer;
class MainWindowTerminal;
class QWebEngineProfile;
class QWebEngineView;
class SaveFileDialog;
class ScriptBridge;
class ServiceEndpoints;
class SettingsFile;
class StartupPanel;
class TextTrayIcon;

class MainWindow : public QMainWindow, public MainWindowControl, public NativeWindows {
    Q_OBJECT
public:
    // Where the host lives and how it ends; tests replace the parts that would
    // open modal boxes or end the test process.
    struct Environment {
        std::string programFolder;           // code page, trailing separator
        std::string tempFolder;              // code page, trailing separator
        std::string executablePath;          // code page
        std::vector<std::string> arguments;  // the host's arguments 1 to 4, code page
        std::shared_ptr<Dialogs> dialogs;    // message and input boxes
        std::function<void(const std::string& executable)> killProcesses;
        std::function<void()> quitApplication;
        std::string registryStorePath;  // the machine-wide registry file; empty: the configured one

        static Environment forThisProcess();
    };

    explicit MainWindow(Environment environment);
    ~MainWindow() override;

    HostState& state() { return state_; }
    ScriptBridge& bridge() { return *bridge_; }
    ConsoleChannel& console() { return *console_; }
    SettingsFile& mainSettings() { return *mainSettings_; }
    SettingsFile& tempSettings() { return *tempSettings_; }
    Dialogs& dialogs() { return *environment_.dialogs; }
    BrowserPage& page() { return *page_; }
    const Environment& environment() const { return environment_; }
    const TrustedOrigins& trustedOrigins() const { return trustedOrigins_; }

    void openDevTools();

    // The page's JSON command as its dialogs have assembled it so far.
    const CommandBuffer& commandBuffer() const;
    HotkeyActions& hotkeyActions() { return *hotkeyActions_; }
    LocalCommandServer& localCommandServer() { return *localCommandServer_; }
    void openDebugConsole();

    // What the cashier sees of the window's own parts.
    const StartupPanel& startupPanel() const { return *startupPanel_; }
    const InputPanel& inputPanel() const { return *inputPanel_; }
    const TextTrayIcon& trayIcon() const { return *trayIcon_; }

    // MainWindowControl
    void setApplicationTitle(const QString& title) override;
    QString applicationTitle() const override { return applicationTitle_; }
    void setTrayText(const QString& text) override;
    void setTrayHint(const QString& hint) override;
    void setTrayHintEnabled(bool enabled) override;
    void showTrayIcon() override;
    void hideMainForm() override;
    void showMainForm() override;
    void enableMinimizeToTray() override;
    void hideMaximizeButton() override;
    void hideMinimizeButton() override;
    void setDefaultBorderButtons() override;
    void hideStartupPanel() override;
    void setOuterSize(int width, int height) override;
    void setClientSize(int width, int height) override;
    void setWindowState(State state) override;
    void showWindow() override;
    void hideWindow() override;

    // NativeWindows
    unsigned long mainWindow() override;
    unsigned long browserArea() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void createTrayIcon();
    void createActions();
    void onTrayExit();
    void onTrayShow();
    void createBrowser();
    void startUp();
    void loadStartPage();
    void showSetupPage();
    void changeBorderButtons(Qt::WindowFlags add, Qt::WindowFlags remove);
    void showInStates(Qt::WindowStates states);
    void scriptDialog(const QString& text);
    void createTerminal();
    void createCommandChannels();
    void createCommandFamilies();

    Environment environment_;
    HostState state_;
    TrustedOrigins trustedOrigins_;
    std::unique_ptr<SettingsFile> mainSettings_;
    std::unique_ptr<SettingsFile> tempSettings_;
    QWebEngineView* browserView_ = nullptr;
    StartupPanel* startupPanel_ = nullptr;
    TextTrayIcon* trayIcon_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    BrowserPage* page_ = nullptr;
    std::unique_ptr<SaveFileDialog> saveFileDialog_;
    BrowserDownloads* browserDownloads_ = nullptr;
    QWebEngineView* devTools_ = nullptr;
    std::unique_ptr<BrowserScriptTarget> scriptTarget_;
    std::unique_ptr<ScriptBridge> bridge_;
    std::unique_ptr<ConsoleChannel> console_;
    bool minimizeToTray_ = false;
    QString applicationTitle_;
    // A state asked for while the window is hidden; it is applied when the window is next shown.
    std::optional<Qt::WindowStates> keptState_;
    std::unique_ptr<KeyScripts> keyScripts_;
    InputPanel* inputPanel_ = nullptr;
    HotkeyActions* hotkeyActions_ = nullptr;
    std::unique_ptr<MainWindowTerminal> terminalWindow_;
    std::unique_ptr<CommandFamilies> families_;
    std::unique_ptr<JsonCommandSource> pageCommands_;
    std::unique_ptr<JsonCommandSource> serverCommands_;
    std::unique_ptr<LocalCommandServer> localCommandServer_;
    IdleHeapTrimmer* heapTrimmer_ = nullptr;
};
