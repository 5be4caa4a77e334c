#pragma once
// Preparing Qt WebEngine the way the host needs it.

#include <QString>
#include <QStringList>

class QObject;
class QWebEngineProfile;
class QWebEngineSettings;

namespace browser_engine {

// The arguments to create the application object with, `hostArguments` first.
// Chromium reads its switches once, when the engine starts: from the arguments
// after "--webEngineArgs", one switch each, or, when QTWEBENGINE_CHROMIUM_FLAGS
// is set, from that variable alone, split at blanks. So the variable's switches
// move into the arguments and the variable is removed, and a blank in a setting
// can never start a switch of its own. "--proxy-server=<proxy>" is added as one
// argument, the proxy in it only when it is proxy rules Chromium takes: any other
// value is left out (no proxy, as when none is set) and said so on standard
// error. For root the sandbox is switched off.
// Must run before the application object exists.
QStringList prepareArguments(const QStringList& hostArguments, const QString& proxy);

// The switches for Chromium: those in `flagsVariable` as Qt splits that variable
// (at blanks; double quotes keep blanks in), then the proxy switch.
QStringList chromiumSwitches(const QString& flagsVariable, const QString& proxy);

// A disk profile: cache in `cacheFolder`, cookies and storage in `storageFolder`;
// session cookies stay in memory.
QWebEngineProfile* createProfile(const QString& cacheFolder, const QString& storageFolder, QObject* parent);

// The browser settings of the till: scripts may open windows and use the
// clipboard, local pages may reach anything, storage and WebGL on.
void applySettings(QWebEngineSettings* settings);

}  // namespace browser_engine
