#pragma once
// The parameters of a request to the local command server, as name=value lines
// in the code page, read the way the till's other programs expect.

#include <string>
#include <string_view>
#include <vector>

struct RequestParams {
    std::vector<std::string> lines;  // code page, one name=value per line

    // Usable when at least one line came out of the request.
    bool usable() const { return !lines.empty(); }

    // The text after the first "=" of the first line whose name equals `name`
    // without regard to case; empty when there is none.
    std::string value(std::string_view name) const;
};

// `target` is the raw request target (path and query); `body` the raw body.
// GET: the decoded query lines are converted as one text (any invalid UTF-8 empties
// it), and every "&" the decoding produced cuts a line again. POST: the query and
// then the form-encoded body, each line converted on its own (an invalid line
// becomes empty). Any other method has no parameters.
RequestParams ParseRequestParams(std::string_view method, std::string_view target, std::string_view contentType,
                                 std::string_view body);

// The query of a raw request target: what follows the first "?", or nothing.
std::string_view queryOf(std::string_view target);

// Whether a Content-Type names a form-encoded body (application/x-www-form-urlencoded).
bool isFormBody(std::string_view contentType);

// Undoes the URL encoding of one name=value segment: "%XX" and "+" for a blank.
std::string decodeFormComponent(std::string_view encoded);
