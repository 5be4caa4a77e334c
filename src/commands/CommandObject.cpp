/*
 * Reads one named JSON member as code-page text. A missing member gives empty text, a non-string
 * member throws, and a string is converted from UTF-8.
 */
#include "commands/CommandObject.h"

#include "common/Codec.h"

std::string CommandObject::text(std::string_view utf8Name) const
{
    const auto member = object_.find(std::string(utf8Name));
    if (member == object_.end())
        return {};
    if (!member->is_string())
        throw CommandReadError("member " + std::string(utf8Name) + " is no text");
    return codec::utf8ToAnsi(member->get_ref<const std::string&>());
}
