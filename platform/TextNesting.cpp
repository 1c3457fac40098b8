#include "platform/TextNesting.h"

#include <algorithm>
#include <string_view>

namespace tsr::platform
{

bool jsonNestingWithin (const char* text, std::size_t size, int maxDepth)
{
    int depth = 0;
    char quote = 0;

    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = text[i];

        if (quote != 0)
        {
            if (c == '\\')
                ++i; // the escaped character, whatever it is, cannot end the string
            else if (c == quote)
                quote = 0;
            continue;
        }

        // JUCE's reader takes strings in single quotes as well: a bracket inside one must not
        // count, and a double quote inside one must not start a string here.
        if (c == '"' || c == '\'')
            quote = c;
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
/** Walks an XML text the way JUCE's XmlDocument reads it, so that every element counted here
    is one the parser descends into, and the other way round. Where the parser would meet an
    error (and so refuse the document in the end) this walk stops with "refused" instead of
    guessing how the parser carries on: it keeps going after most errors and could descend
    into text that a guess had skipped. What this program writes never meets one of those
    places. Entities other than the five named ones and numeric references are refused too,
    since a document type could make them expand into further elements, and so is a text the
    parser would loop on for ever. */
class XmlWalk
{
public:
    XmlWalk (std::string_view t, int max) : text (t), maxDepth (max) {}

    bool within()
    {
        // The header and what stands before the root, then a document type, whose brackets
        // the parser counts without regard to quotes.
        if (! skipMisc())
            return true; // nothing but space and comments: no element at all

        if (startsWith ("<!DOCTYPE"))
        {
            at += 9;

            for (int open = 1; open > 0; ++at)
            {
                if (at >= text.size())
                    return false;

                open += text[at] == '<' ? 1 : text[at] == '>' ? -1 : 0;
            }

            if (! skipMisc())
                return false;
        }

        return peek() == '<' && element (1);
    }

private:
    char peek (std::size_t ahead = 0) const
    {
        return at + ahead < text.size() ? text[at + ahead] : '\0';
    }

    bool startsWith (std::string_view piece) const { return text.substr (at).starts_with (piece); }

    static bool isSpace (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    }

    // Past `end`, or false when it never comes.
    bool skipPast (std::string_view end)
    {
        const auto found = text.find (end, at);

        if (found == std::string_view::npos)
            return false;

        at = found + end.size();
        return true;
    }

    // White space, comments and processing instructions, as the parser skips them between
    // elements and inside tags. False at the end of the text or at an unclosed comment.
    bool skipMisc()
    {
        for (;;)
        {
            while (isSpace (peek()))
                ++at;

            if (peek() == '\0')
                return false;

            if (startsWith ("<!--"))
            {
                at += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                at += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
                return true;
        }
    }

    // One of the five named entities or a numeric character reference; anything else would
    // be looked up in a document type or skip to the next semicolon.
    bool entity()
    {
        ++at; // '&'

        for (const std::string_view named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto candidate = text.substr (at, named.size());

            if (candidate.size() == named.size()
                && std::equal (candidate.begin(), candidate.end(), named.begin(), [] (char a, char b) {
                       return (a >= 'A' && a <= 'Z' ? char (a - 'A' + 'a') : a) == b;
                   }))
            {
                at += named.size();
                return true;
            }
        }

        if (peek() != '#')
            return false;

        ++at;
        const bool hex = peek() == 'x' || peek() == 'X';
        at += hex ? 1 : 0;
        int digits = 0;

        for (; peek() != ';'; ++at, ++digits)
        {
            const char c = peek();
            const bool digit = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));

            if (! digit || digits == (hex ? 8 : 12))
                return false;
        }

        ++at;
        return digits > 0;
    }

    bool quoted()
    {
        const char quote = text[at++];

        for (;;)
        {
            const char c = peek();

            if (c == '\0')
                return false;

            if (c == quote)
            {
                ++at;
                return true;
            }

            if (c == '&')
            {
                if (! entity())
                    return false;
            }
            else
                ++at;
        }
    }

    // An element whose '<' is at `at`, at the given depth; returns past its end.
    bool element (int depth)
    {
        if (depth > maxDepth)
            return false;

        ++at;

        if (! isNameChar (peek()))
            return false;

        while (isNameChar (peek()))
            ++at;

        for (;;)
        {
            if (! skipMisc())
                return false;

            if (startsWith ("/>"))
            {
                at += 2;
                return true;
            }

            if (peek() == '>')
            {
                ++at;
                return children (depth);
            }

            if (! isNameChar (peek()))
                return false;

            while (isNameChar (peek()))
                ++at;

            if (! skipMisc() || peek() != '=' || (++at, ! skipMisc()) || (peek() != '"' && peek() != '\'')
                || ! quoted())
                return false;
        }
    }

    bool children (int depth)
    {
        for (;;)
        {
            const auto beforeSpace = at;

            if (! skipMisc())
                return false;

            if (startsWith ("</"))
                return skipPast (">"); // the parser takes the next '>' whatever stands before it

            if (startsWith ("<![CDATA["))
            {
                at += 9;
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (peek() == '<')
            {
                if (! element (depth + 1))
                    return false;
            }
            else
            {
                // The text keeps its leading space, as the parser's does. Text that ends at once,
                // at a processing instruction the parser skipped to find it, would be read from
                // the same place again and again: the parser never returns from such a text.
                at = beforeSpace;
                if (! characters() || at == beforeSpace)
                    return false;
            }
        }
    }

    // Text up to the next tag; comments inside it are skipped as the parser does.
    bool characters()
    {
        for (;;)
        {
            const char c = peek();

            if (c == '\0')
                return false;

            if (startsWith ("<!--"))
            {
                at += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (c == '<')
                return true;
            else if (c == '&')
            {
                if (! entity())
                    return false;
            }
            else
                ++at;
        }
    }

    std::string_view text;
    int maxDepth;
    std::size_t at = 0;
};
} // namespace

bool xmlNestingWithin (const char* data, std::size_t size, int maxDepth)
{
    // The parser reads up to the first zero, as the text it is handed ends there.
    std::string_view text (data, size);
    text = text.substr (0, text.find ('\0'));
    return XmlWalk (text, maxDepth).within();
}

} // namespace tsr::platform
