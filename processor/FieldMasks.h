#pragma once

#include "engine/model/PadParamTable.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <tuple>

namespace tsr
{

/** One bit for each of a row's 116 parameter values: those an undo step writes. */
using ParamMask = std::bitset<numPadParams>;

/** The parameters whose values differ. */
ParamMask changedParams (const std::array<float, numPadParams>& a, const std::array<float, numPadParams>& b);

/** The masked values of from into to. */
void copyParams (std::array<float, numPadParams>& to, const std::array<float, numPadParams>& from,
                 const ParamMask& mask);

/** The members of a plain record (a tuple of pointers to them) that differ, one bit each in
    the order of the list. */
template <typename Record, typename... Members>
std::bitset<sizeof...(Members)> changedMembers (const Record& a, const Record& b,
                                                const std::tuple<Members...>& members)
{
    std::bitset<sizeof...(Members)> mask;
    std::apply (
        [&] (auto... member)
        {
            std::size_t i = 0;
            ((mask[i++] = !(a.*member == b.*member)), ...);
        },
        members);
    return mask;
}

/** The masked members of from into to. */
template <typename Record, typename... Members>
void copyMembers (Record& to, const Record& from, const std::bitset<sizeof...(Members)>& mask,
                  const std::tuple<Members...>& members)
{
    std::apply (
        [&] (auto... member)
        {
            std::size_t i = 0;
            ((mask[i++] ? (void)(to.*member = from.*member) : (void)0), ...);
        },
        members);
}

/** Whether any member of the group differs: a group is written whole or not at all. */
template <typename Record, typename... Members>
bool groupDiffers (const Record& a, const Record& b, const std::tuple<Members...>& group)
{
    return changedMembers (a, b, group).any();
}

/** The group's members of from into to, when the flag says so. */
template <typename Record, typename... Members>
void copyGroup (Record& to, const Record& from, bool written, const std::tuple<Members...>& group)
{
    if (written)
        copyMembers (to, from, std::bitset<sizeof...(Members)>().set(), group);
}

} // namespace tsr
