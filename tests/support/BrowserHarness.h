#pragma once
// A real Qt WebEngine page for tests, with a way to read page values back.

#include <QString>
#include <QVariant>

class QWebEnginePage;

namespace test_support {

// Loads a URL and waits for the load to finish.
bool loadAndWait(QWebEnginePage& page, const QUrl& url);

// Evaluates a script in the page and waits for its result.
QVariant evaluate(QWebEnginePage& page, const QString& script);

// Waits until `script` evaluates to true in the page.
bool waitForPage(QWebEnginePage& page, const QString& script, int limitMs = 20000);

// The text as a script string literal, quoted and escaped as JSON writes it.
QString scriptString(const QString& text);

}  // namespace test_support
