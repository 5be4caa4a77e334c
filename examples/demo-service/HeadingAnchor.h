#pragma once
// The anchor a Markdown renderer gives a heading: lower case, punctuation but
// '-' and '_' dropped, blanks made '-', letters beyond ASCII kept. The demo
// service anchors the guide's headings with it, and the guide's test checks
// the demo panels' links with the same rule, so "#printing" finds the same
// section in the demo as in the repository's view of the file.

#include <cctype>
#include <string>

inline std::string headingAnchor(const std::string& heading)
{
    std::string anchor;
    for (unsigned char c : heading) {
        if (c >= 0x80 || std::isalnum(c) || c == '-' || c == '_')
            anchor += static_cast<char>(std::tolower(c));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}
