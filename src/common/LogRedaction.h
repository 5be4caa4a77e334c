#pragma once
// What of a value may go into the log. The page sends passwords, tokens and
// customers' data in its values, and a log is read by whoever services the
// till: values are logged by their length, addresses without what may carry
// a secret (user name and password, query, fragment).

#include <QString>
#include <string>

namespace log_redaction {

// "<12 bytes>": a value's size instead of the value.
QString sizeOf(const std::string& value);

// The address with its user information, query and fragment masked:
// "http://***@shop.example/pos.php?***". Text that is no address is logged by its size.
QString address(const QString& url);

// Proxy rules ("http=u:p@a:80;https=b:443") with every user name and password masked.
QString proxyRules(const QString& rules);

// A failure's own text, cut to its first 120 characters and without what the
// JSON reader quotes of its input: the host's failure texts name what failed,
// but a library's may quote part of what it was given.
QString failure(const char* utf8Reason);

// "set" or "not set": for secrets whose presence is what matters.
QString presence(const std::string& value);

}  // namespace log_redaction
