#pragma once
// Preparing Qt WebEngine the way the host needs it.

#include <QString>

class QObject;
class QWebEngineProfile;
class QWebEngineSettings;

namespace browser_engine {

// Must run before the application object exists: Chromium reads its switches
// once, when the engine starts. Adds "--proxy-server=<proxy>" (an empty value
// when no proxy is set) and, for root, switches the sandbox off.
void prepareCommandLine(const QString& proxy);

// A disk profile: cache in `cacheFolder`, cookies and storage in `storageFolder`;
// session cookies stay in memory.
QWebEngineProfile* createProfile(const QString& cacheFolder, const QString& storageFolder, QObject* parent);

// The browser settings of the till: scripts may open windows and use the
// clipboard, local pages may reach anything, storage and WebGL on.
void applySettings(QWebEngineSettings* settings);

}  // namespace browser_engine
