#pragma once
// While the host handles one of the page's script dialogs (alert, confirm,
// prompt), the browser is inside its own dialog call: the page waits for the
// dialog to return, and the browser runs only part of its work until it does;
// another page (the template market) does not even load. A command that opens
// windows for the cashier to close must therefore run after the dialog has
// returned, not inside it. The browser page holds a scope around each dialog;
// everything runs on the main thread.

class ScriptDialogScope {
public:
    ScriptDialogScope() { ++depth(); }
    ~ScriptDialogScope() { --depth(); }
    ScriptDialogScope(const ScriptDialogScope&) = delete;
    ScriptDialogScope& operator=(const ScriptDialogScope&) = delete;

    // True while a script dialog of the page is being handled.
    static bool isOpen() { return depth() > 0; }

private:
    static int& depth()
    {
        static int open = 0;
        return open;
    }
};
