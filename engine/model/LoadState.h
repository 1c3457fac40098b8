#pragma once

namespace tsr
{

/** Where a pad's or a pool slot's sample file stands. */
namespace LoadState
{
enum : int
{
    empty = 0,
    loading = 1,
    loaded = 2,
    fileMissing = 3, // the file does not exist
    loadFailed = 4   // the file exists but reading it failed
};
}

} // namespace tsr
