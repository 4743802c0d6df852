#pragma once
// Writing a file whole or not at all. The bytes go to a temporary file beside
// the target; only when every write succeeded, the temporary file has the
// size of the data and is flushed to its medium, it is renamed over the
// target and the folder is flushed. A full medium, a file-size limit or an
// I/O error leaves the old file byte for byte and no temporary file behind.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace vyx {

// Replaces the real file `path` with `data` as described above, making the
// missing folders on its way (each flushed into its parent). A file that
// existed keeps its permission bits; a new one gets `newFileMode` less the
// umask. False when the file keeps what it held; `cause` then names the step
// and the system's reason.
bool writeFileSafely(const std::string &path, std::string_view data, std::string &cause,
                     mode_t newFileMode = 0666);

// Puts the finished file `temporary` (in the folder of `path`) in place of
// `path`: flushes it, renames it over `path` and flushes the folder. On
// failure `temporary` is removed, `path` keeps what it held (unless only the
// folder's flush failed) and `cause` says why.
bool replaceFile(const std::string &temporary, const std::string &path, std::string &cause);

} // namespace vyx
