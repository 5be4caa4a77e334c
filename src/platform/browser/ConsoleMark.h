#pragma once
// Marks the console messages of trusted frames. Qt WebEngine reports a console
// message without the frame that wrote it, and the script address it reports
// can be chosen by the script (a sourceURL comment, or a trusted script loaded
// into another frame). So a script injected into every frame before the page's
// own wraps the console of frames whose origin is trusted, putting a secret
// mark in front of each message; frames of other origins keep their plain
// console and never learn the mark (another origin cannot read a frame's
// script variables). The mark is made of invisible characters, so the
// developer tools still show the messages as written.

#include <QString>
#include <QStringList>

namespace console_mark {

// A new unguessable mark (128 bits from the system's random source).
QString create();

// The script that wraps the console of frames of `trustedOrigins` with `mark`.
QString injectionScript(const QString& mark, const QStringList& trustedOrigins);

// True when `message` carries `mark`; `text` is then the message as the page wrote it.
bool strip(const QString& mark, const QString& message, QString& text);

}  // namespace console_mark
