#pragma once
// What a close request of the main window comes to, by the page's close action
// (compared exactly): refused, the application ends in the ordinary way, or
// every process of the host's executable is ended — the page's default.

#include <string>

enum class CloseOutcome { Refuse, EndApplication, EndEveryProcess };

inline CloseOutcome closeOutcomeFor(const std::string& closeAction)
{
    if (closeAction == "caNone")
        return CloseOutcome::Refuse;
    if (closeAction == "caHide" || closeAction == "caFree" || closeAction == "caMinimize")
        return CloseOutcome::EndApplication;
    return CloseOutcome::EndEveryProcess;
}
