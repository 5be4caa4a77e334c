#pragma once
// The one path by which the host answers the page: script text run in the
// page's current frame, and values handed over through a script variable
// followed by a callback template.

#include "bridge/ScriptTarget.h"

#include <QString>
#include <string>

class ScriptBridge {
public:
    static constexpr int kPieceLength = 10240;  // UTF-16 code units of the value per script
    static inline const QString kDefaultVariable = QStringLiteral("qv_temp_var");

    explicit ScriptBridge(ScriptTarget& target) : target_(target) {}

    // Code-page script text, run in the current frame; dropped before the first navigation.
    void runScript(const std::string& ansiCode);

    // Declares `variable` (default "qv_temp_var"), fills it piece by piece with
    // `value`, letting waiting events run between pieces, then runs `callback`
    // with every `placeholder` replaced by the variable's name.
    void deliverValue(const QString& callback, const QString& placeholder, const QString& value,
                      const QString& variable);

    // The same for code-page texts, which is how most commands hold them.
    void deliverValue(const std::string& ansiCallback, const std::string& ansiValue, const std::string& ansiVariable);

    // Lets waiting events of the main thread run, for commands that answer in
    // many scripts and must keep the window responsive between them.
    void letEventsRun() { target_.processPendingEvents(); }

private:
    ScriptTarget& target_;
};
