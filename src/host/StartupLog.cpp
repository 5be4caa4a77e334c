/*
 * Writes the host's start-up log lines and works out its run warnings. logStart records the
 * version, program folder, user and process; logSettings reads the [系统设置] keys, switches debug
 * logging from 调试模式 and logs each key, passing addresses and secrets through log_redaction
 * helpers. runWarnings turns a RunConditions snapshot into pairs of log and panel texts, and
 * logRunWarnings logs each pair and joins the panel texts.
 */
#include "host/StartupLog.h"

#include "common/Codec.h"
#include "common/LogCategories.h"
#include "common/LogRedaction.h"
#include "host/CommandLine.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <pwd.h>
#include <unistd.h>

namespace startup_log {

namespace {

QString userName(uid_t uid)
{
    // getpwuid gives null when the uid has no password entry; the name then shows as "?".
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("?");
}

std::string setting(const SettingsFile& settings, const char* utf8Key)
{
    // The empty default means a missing key comes back empty, which text() and address() report as
    // "(not set)".
    return settings.readText(ANSI("系统设置"), codec::utf8ToAnsi(utf8Key), "");
}

QString text(const std::string& ansi) { return ansi.empty() ? QStringLiteral("(not set)") : codec::ansiToUtf16(ansi); }

QString address(const std::string& ansi)
{
    // An empty value skips redaction and reads "(not set)"; only a set value is converted and
    // passed to log_redaction::address.
    return ansi.empty() ? text(ansi) : log_redaction::address(codec::ansiToUtf16(ansi));
}

}  // namespace

void logStart(const QString& programFolder, const QString& logDestination)
{
    // The effective uid, the one the process acts with.
    const uid_t uid = ::geteuid();
    qCInfo(lcHost).noquote() << QString::fromStdString(command_line::versionText()).trimmed() + " starting:"
                             << "program folder" << programFolder << "| user" << userName(uid)
                             << QStringLiteral("(uid %1)").arg(uid) << "| pid" << QCoreApplication::applicationPid()
                             << "| log to" << logDestination;
}

void logSettings(const SettingsFile& settings)
{
    const bool debug = settings.readBool(ANSI("系统设置"), ANSI("调试模式"), false);
    // Set before the lines below, so this value governs the qCDebug line at the end.
    log_categories::setDebug(debug);
    qCInfo(lcHost).noquote() << "settings read from" << codec::ansiToUtf16(settings.path()) << "| 服务地址"
                             << address(setting(settings, "服务地址")) << "| url" << address(setting(settings, "url"))
                             << "| 调试模式" << debug << "| 代理"
                             << log_redaction::proxyRules(text(setting(settings, "代理"))) << "| 本地命令服务"
                             << text(setting(settings, "本地命令服务")) << "| 本地命令端口"
                             << text(setting(settings, "本地命令端口")) << "| 本地命令令牌"
                             << log_redaction::presence(setting(settings, "本地命令令牌")) << "| 模板市场地址"
                             << address(setting(settings, "模板市场地址")) << "| 模板市场签名"
                             << log_redaction::presence(setting(settings, "模板市场签名")) << "| 可信来源"
                             << text(setting(settings, "可信来源"));
    qCDebug(lcHost) << "debug lines on (调试模式)";
}

RunConditions RunConditions::forThisProcess()
{
    // Snapshots the process: root means effective uid 0, and the arguments are Qt's application
    // arguments.
    return {::geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), QCoreApplication::arguments()};
}

QList<RunWarning> runWarnings(const RunConditions& conditions)
{
    QList<RunWarning> warnings;
    if (conditions.root)
        warnings.append({QStringLiteral("running as root: a page that breaks out of the browser controls the "
                                        "whole machine; run the host as an ordinary user"),
                         QStringLiteral("警告：以 root 身份运行（请以普通用户运行）")});
    // Either condition gives the one sandbox warning; the list check matches only an argument
    // exactly equal to --no-sandbox.
    if (conditions.sandboxVariable || conditions.arguments.contains(QStringLiteral("--no-sandbox")))
        warnings.append({QStringLiteral("Chromium's sandbox is off (QTWEBENGINE_DISABLE_SANDBOX or --no-sandbox): "
                                        "a page that breaks out of its renderer runs as the host's user"),
                         QStringLiteral("警告：浏览器沙箱已关闭")});
    return warnings;
}

QString logRunWarnings(const QList<RunWarning>& warnings)
{
    QStringList panel;
    for (const RunWarning& warning : warnings) {
        qCWarning(lcHost).noquote() << warning.logText;
        panel << warning.panelText;
    }
    // With no warnings, the result is an empty string.
    return panel.join(QLatin1Char('\n'));
}

}  // namespace startup_log
