#pragma once
// What the market page asks for when a template is picked: it navigates to
// "qorv://moban/?mb=<address>&mbbt=<name>&mrmb=1&VCL_0=<object>&T_0=<text>...".
// Texts are code-page (GBK) strings.

#include <optional>
#include <string>
#include <vector>

struct MarketChoice {
    std::vector<std::string> entries;  // "name=value", in the page's order, "%_%" standing for spaces
    std::string downloadAddress;       // "mb"
    std::string templateName;          // "mbbt"
    bool makeDefault = false;          // "mrmb" is "1"

    // The value of the first entry called `name` (letter case ignored), "%_%" turned back into spaces.
    std::string value(const std::string& name) const;
};

// True for every address the market window keeps from the browser.
bool IsMarketScheme(const std::string& encodedAddress);

// The choice in an address as the browser reports it (percent-encoded UTF-8);
// nothing for a "qorv://" address that is not a template choice.
std::optional<MarketChoice> ReadMarketChoice(const std::string& encodedAddress);

// A template name that stays in its folder as "<name>.rmf", by the designer's
// rule for names (report::TemplateNameDialog::isSafeName).
bool IsSafeTemplateName(const std::string& ansiName);
