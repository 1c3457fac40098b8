#include "platform/TextNesting.h"

#include <cstring>
#include <string_view>

namespace tsr::platform
{

bool jsonNestingWithin (const char* text, std::size_t size, int maxDepth)
{
    int depth = 0;
    bool inString = false;

    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = text[i];

        if (inString)
        {
            if (c == '\\')
                ++i; // the escaped character, whatever it is, cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }

    return true;
}

namespace
{
// Where `end` next occurs at or after `from`, or `size` when it never does.
std::size_t find (std::string_view text, std::size_t from, std::string_view end)
{
    const auto at = text.find (end, from);
    return at == std::string_view::npos ? text.size() : at;
}

// Past the '>' that closes a tag starting at `from`, skipping quoted attribute values.
std::size_t skipTag (std::string_view text, std::size_t from, bool& selfClosing)
{
    char quote = 0;
    selfClosing = false;

    for (auto i = from; i < text.size(); ++i)
    {
        const char c = text[i];

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
        {
            selfClosing = i > from && text[i - 1] == '/';
            return i + 1;
        }
    }

    return text.size();
}

// Past a declaration such as <!DOCTYPE ...>, whose internal subset in [...] may hold '>'.
std::size_t skipDeclaration (std::string_view text, std::size_t from)
{
    int brackets = 0;
    char quote = 0;

    for (auto i = from; i < text.size(); ++i)
    {
        const char c = text[i];

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[')
            ++brackets;
        else if (c == ']' && brackets > 0)
            --brackets;
        else if (c == '>' && brackets == 0)
            return i + 1;
    }

    return text.size();
}
} // namespace

bool xmlNestingWithin (const char* data, std::size_t size, int maxDepth)
{
    const std::string_view text (data, size);
    int depth = 0;
    std::size_t i = 0;

    while (i < text.size())
    {
        i = find (text, i, "<");
        if (i >= text.size())
            break;

        const auto rest = text.substr (i);

        if (rest.starts_with ("<!--"))
            i = find (text, i + 4, "-->") + 3;
        else if (rest.starts_with ("<![CDATA["))
            i = find (text, i + 9, "]]>") + 3;
        else if (rest.starts_with ("<?"))
            i = find (text, i + 2, "?>") + 2;
        else if (rest.starts_with ("<!"))
            i = skipDeclaration (text, i + 2);
        else if (rest.starts_with ("</"))
        {
            bool ignored = false;
            i = skipTag (text, i + 2, ignored);
            if (depth > 0)
                --depth;
        }
        else
        {
            bool selfClosing = false;
            i = skipTag (text, i + 1, selfClosing);
            if (depth + 1 > maxDepth)
                return false;
            if (! selfClosing)
                ++depth;
        }
    }

    return true;
}

} // namespace tsr::platform
