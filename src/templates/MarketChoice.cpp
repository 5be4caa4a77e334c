/*
 * Turns the address the market page navigates to into a MarketChoice. The address is
 * percent-decoded to code-page text, and every copy of the choice prefix is cut out. Spaces are
 * then masked as "%_%" so they cannot split entries, and the rest is split into "name=value"
 * entries. value() looks entries up by name and unmasks the spaces.
 */
#include "templates/MarketChoice.h"

#include "common/AnsiText.h"
#include "common/Codec.h"
#include "report/designer/TemplateNameDialog.h"

#include <QByteArray>
#include <QUrl>

namespace {

const std::string kChoicePrefix = "qorv://moban/?";
const std::string kSpace = "%_%";

// Removes every occurrence, again and again, until none is left.
std::string removeUntilGone(std::string text, const std::string& searched)
{
    // Each search starts again from the beginning, so a copy formed by a removal also goes:
    // removing "ab" from "aabb" leaves "ab", which is removed in turn.
    for (size_t at = text.find(searched); at != std::string::npos; at = text.find(searched))
        text.erase(at, searched.size());
    return text;
}

bool separates(char c) { return c == '&' || static_cast<unsigned char>(c) <= ' '; }

// "&" and control characters separate entries; an entry that begins with a
// double quote runs to its closing quote ("" inside it is one quote).
std::vector<std::string> splitEntries(const std::string& query)
{
    std::vector<std::string> entries;
    size_t i = 0;
    while (i < query.size()) {
        while (i < query.size() && separates(query[i]))
            ++i;
        if (i >= query.size())
            break;
        std::string entry;
        // A quoted entry: "a""b"c gives a"bc, because the characters after the closing quote join
        // it up to the next separator.
        if (query[i] == '"') {
            for (++i; i < query.size(); ++i) {
                if (query[i] == '"' && i + 1 < query.size() && query[i + 1] == '"')
                    entry += query[++i];
                else if (query[i] == '"')
                    break;
                else
                    entry += query[i];
            }
            // Steps over the closing quote. With no closing quote, i ends past the end and the
            // outer loop stops.
            ++i;
        }
        while (i < query.size() && !separates(query[i]))
            entry += query[i++];
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace

std::string MarketChoice::value(const std::string& name) const
{
    for (const std::string& entry : entries) {
        const size_t equals = entry.find('=');
        // Entries with no '=' are skipped, and "MB=x" answers value("mb").
        if (equals != std::string::npos && ansi::equalsIgnoreCase(entry.substr(0, equals), name))
            return ansi::ReplaceAll(entry.substr(equals + 1), kSpace, " ");
    }
    return {};
}

bool IsMarketScheme(const std::string& encodedAddress) { return encodedAddress.find("qorv://") != std::string::npos; }

std::optional<MarketChoice> ReadMarketChoice(const std::string& encodedAddress)
{
    const std::string decoded = codec::utf16ToAnsi(
        QUrl::fromPercentEncoding(QByteArray::fromStdString(encodedAddress)));
    if (decoded.find(kChoicePrefix) == std::string::npos)
        return std::nullopt;
    const std::string query = ansi::ReplaceAll(removeUntilGone(decoded, kChoicePrefix), " ", kSpace);
    MarketChoice choice;
    choice.entries = splitEntries(query);
    choice.downloadAddress = choice.value("mb");
    choice.templateName = choice.value("mbbt");
    choice.makeDefault = choice.value("mrmb") == "1";
    return choice;
}

bool IsSafeTemplateName(const std::string& ansiName)
{
    return report::TemplateNameDialog::isSafeName(codec::ansiToUtf16(ansiName));
}
