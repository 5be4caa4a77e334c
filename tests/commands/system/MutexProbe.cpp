// A second till asking for a named lock with "APP_Mutex". Prints what it would
// have answered and shown: "none", or
// "answer=<value> callback=<script> tip=<text> caption=<caption> icon=error".

#include "support/DeliveredValue.h"
#include "bridge/ScriptBridge.h"
#include "commands/system/ProcessCommands.h"
#include "common/Codec.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingScriptTarget.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    RecordingDialogs dialogs;
    ProcessCommands commands{bridge, dialogs, "/", [] {}};
    commands.mutex(ConsoleMessage{"cmd=APP_Mutex\r\nMutex_Id=" + std::string(argv[1]) + "\r\nTip=" +
                                  codec::utf8ToAnsi("已在运行") + "\r\nvariable=v\r\nreturn=got([val])\r\n"});
    const auto d = delivered::read(target.scripts);
    if (!d && dialogs.messages.empty()) {
        std::puts("none");
        return 0;
    }
    QString report = "answer=" + (d ? d->value : QString()) + " callback=" + (d ? d->callback : QString());
    for (const auto& m : dialogs.messages)
        report += " tip=" + m.text + " caption=" + m.caption +
                  " icon=" + (m.icon == Dialogs::Icon::Error ? "error" : "other");
    std::puts(report.toUtf8().constData());
    return 0;
}
