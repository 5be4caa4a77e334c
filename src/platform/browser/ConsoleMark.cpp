/*
 * Makes the console mark, the script that plants it in trusted frames, and the check that takes it
 * off a reported message. The same mark string must reach both injectionScript and strip, so a
 * host creates it once and keeps it for as long as the script is installed.
 */
#include "platform/browser/ConsoleMark.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRandomGenerator>

namespace console_mark {

QString create()
{
    // Two bits a character, in characters that print as nothing.
    static const QChar digits[] = {QChar(0x200B), QChar(0x200C), QChar(0x200D), QChar(0x2060)};
    QString mark;
    // Four random 32-bit words, each read two bits at a time over 16 characters, give a mark of 64
    // characters: the low two bits pick the character, then the word shifts right by two.
    for (int word = 0; word < 4; ++word) {
        quint32 bits = QRandomGenerator::system()->generate();
        for (int i = 0; i < 16; ++i, bits >>= 2)
            mark += digits[bits & 3];
    }
    return mark;
}

QString injectionScript(const QString& mark, const QStringList& trustedOrigins)
{
    // Both go in as JSON literals, so no origin text can break out of the script.
    const QString literals = QString::fromUtf8(
        QJsonDocument(QJsonArray{QJsonValue(mark), QJsonArray::fromStringList(trustedOrigins)})
            .toJson(QJsonDocument::Compact));
    // The JSON array is written right after the function expression, so it becomes the call's one
    // argument, settings.
    return QStringLiteral(R"JS((function (settings) {
  var mark = settings[0], trusted = settings[1];
  var origin = self.origin;
  if (origin === "null" && location.protocol === "file:") origin = "file://";
  if (trusted.indexOf(origin) < 0) return;
  var console = self.console;
  ["log", "info", "warn", "error", "debug", "trace", "dir", "dirxml", "table", "group", "groupCollapsed"]
    .forEach(function (name) {
      var write = console[name];
      if (typeof write !== "function") return;
      console[name] = function () {
        var parts = Array.prototype.slice.call(arguments);
        if (typeof parts[0] === "string") parts[0] = mark + parts[0];
        else parts.unshift(mark);
        return write.apply(console, parts);
      };
    });
})()JS") + literals +
           QStringLiteral(");");
}

bool strip(const QString& mark, const QString& message, QString& text)
{
    // An empty mark never counts as carried, since every message starts with it.
    if (mark.isEmpty() || !message.startsWith(mark))
        return false;
    // Only the mark's length is cut from the front; the rest is returned unchanged.
    text = message.mid(mark.size());
    return true;
}

}  // namespace console_mark
