#pragma once
// Where the relay forwards, what it tells the page and the "cmd_type" it sets:
// written on the main thread, read by every relay request on its connection
// thread. One lock, so each request sees one whole set.

#include <mutex>
#include <string>

class RelaySettings {
public:
    struct Values {
        std::string targetUrl;        // code page
        std::string receiveTemplate;  // code page, with "[return]" and "[val]"
        std::string commandType;      // code page; empty removes "cmd_type"
    };

    void set(Values values)
    {
        std::lock_guard<std::mutex> hold(lock_);
        values_ = std::move(values);
    }
    void setTargetUrl(std::string targetUrl)
    {
        std::lock_guard<std::mutex> hold(lock_);
        values_.targetUrl = std::move(targetUrl);
    }
    Values get() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return values_;
    }

private:
    mutable std::mutex lock_;
    Values values_;
};
