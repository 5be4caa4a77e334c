/*
 * Builds the version and help texts and scans the arguments for the first switch that asks for one
 * of them; the help text begins with the version text. answer writes the chosen text to standard
 * output and returns exit code 0. It returns nothing when no such switch is found, so the caller
 * goes on to start the window.
 */
#include "host/CommandLine.h"

#include <cstdio>

#ifndef TILL_VERSION
#error "TILL_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace command_line {

// The version comes from the build definition, with a trailing newline so the printed text ends
// its line.
std::string versionText() { return std::string("tillhost ") + TILL_VERSION + "\n"; }

std::string helpText()
{
    return versionText() + R"(
Usage: tillhost [argument1 .. argument4] [--version] [--help]

One window showing the shop's web till page; the page drives the till through
the host's commands. Up to four arguments are handed to the page (pos_run).

Reads:
  pos.ini beside the executable, section [系统设置]:
    服务地址        base address of the shop's service; with neither it nor url
                    set the till is not configured and shows a setup page
    url             start address of the page
    调试模式        not 0: developer tools at start-up and debug lines in the log
    代理            the browser's proxy
    本地命令服务    1 starts the local command server; 本地命令端口 its port,
                    本地命令令牌 the token its requests carry
    中转超时        seconds the relay waits for the service (30)
    下载超时        seconds 下载 waits while nothing arrives (60)
    模板市场地址    the template market; 模板市场签名 the text its addresses are signed with
    可信来源        more origins trusted to drive the till
  Report/<FileID>/配置.ini   a template's settings (section 模板设置)
  the registry store         /var/lib/tillhost/registry.db, or $TILLHOST_REGISTRY

Writes:
  the log          tillhost.log beside the executable (1 MiB, 3 files kept:
                   tillhost.log, .1, .2); under systemd to the journal instead
                   (journalctl --user -u tillhost)
  the temporary folder   $TMPDIR, else $XDG_RUNTIME_DIR/tillhost, else /tmp/tillhost-<uid>:
                   qv.ini (the terminal number), quillmoor/ (cookies and page storage)
  beside the executable  cache/ (browser cache), Report/<FileID>/ (templates),
                   tmp_code/ (QR pictures), pos.ini (the page's settings commands)
  downloads        where the page's 下载 command or the save dialog says

Environment:
  DISPLAY                      the X display the window opens on
  QTWEBENGINE_DISABLE_SANDBOX  set: Chromium's sandbox is off (set by the host itself for root)
  QTWEBENGINE_CHROMIUM_FLAGS   more Chromium switches (--no-sandbox turns the sandbox off)
  JOURNAL_STREAM, INVOCATION_ID  set by systemd: the log goes to the journal
  QT_LOGGING_RULES             Qt's own filter, e.g. "till.mqtt.debug=true"
  TMPDIR, XDG_RUNTIME_DIR      the temporary folder (see above)
  TILLHOST_REGISTRY            the registry store (a path or a SQLite file: URI)
  PATH                         where programs the page starts are looked up

Options:
  --version   print the version and exit
  --help      print this text and exit
)";
}

std::optional<int> answer(const std::vector<std::string>& arguments)
{
    // Index 0 is the program itself and is skipped.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Arguments from "--webEngineArgs" on belong to Chromium, so a "--help" after it is not
        // answered.
        if (argument == "--webEngineArgs")
            break;
        // The first of "--version" or "--help" wins: "--help --version" prints only the help, and
        // any other argument is passed over.
        const std::string text = argument == "--version" ? versionText()
                                 : argument == "--help"  ? helpText()
                                                         : std::string();
        if (!text.empty()) {
            // Written with fwrite and the exact size, then flushed so the text is out before the
            // caller exits.
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace command_line
