#pragma once
// A window of a program that takes no messages: it has a class and a title on
// the test's X display, and nobody ever reads its events. Kept apart from the
// tests because the X headers' macros clash with GoogleTest's names.

#include <memory>

class DeafWindow {
public:
    DeafWindow(const char* windowClass, const char* utf8Title);
    ~DeafWindow();
    DeafWindow(const DeafWindow&) = delete;
    DeafWindow& operator=(const DeafWindow&) = delete;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};
