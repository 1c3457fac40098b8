#pragma once

#include <string>
#include <string_view>

namespace tsr::test
{

/** Calls check with every text made from a good one by one small break at each byte:
    cut off there, the byte left out, the byte doubled, or the byte replaced by each of the
    given characters (quotes, brackets and digits make the interesting breaks). */
template <typename Check>
void forEachBrokenText (const std::string& good, std::string_view replacements, Check&& check)
{
    for (size_t i = 0; i < good.size(); ++i)
    {
        check (good.substr (0, i));
        check (good.substr (0, i) + good.substr (i + 1));
        check (good.substr (0, i + 1) + good.substr (i));
        for (const char r : replacements)
        {
            auto text = good;
            text[i] = r;
            check (text);
        }
    }
}

} // namespace tsr::test
