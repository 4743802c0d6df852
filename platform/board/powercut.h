#pragma once
// The board's power-cut model. Cut points are the tool calls that change the
// board (fw_setenv, flash_eraseall, nandwrite, ubiformat, nanddump, tar,
// md5sum, mount and umount of a partition, sync, reboot). Once armed, each
// is appended to the cut-point log; reads are not logged, so a scenario
// numbers its calls the same way in every run. With VYX_POWERCUT_AT=k the
// k-th does not act: it notes "powercut k" in the event file and ends the
// boot's programs. Then whatever the SD card had not flushed is lost: every
// regular file below the data partition and the SD partitions whose status
// changed after the last sync point is cut to length 0, as ext4 typically
// leaves unflushed data; removals stay. Flash partitions and the environment
// keep what the tools wrote (the environment is taken to be redundant, so a
// cut cannot tear it). Sync points: a fresh board, the sync tool, a reboot.

#include <string>
#include <vector>

namespace board {

inline const std::string CUT_POINT_LOG = "/.board/cutpoints";
inline const std::string SYNC_MARK = "/.board/synced";

// Starts numbering cut points from here (an empty log).
void armCutPoints(const std::string &root);

// The logged cut points in order, each "<tool> <args...>" with the root
// written as "ROOT", so that runs on different roots compare.
std::vector<std::string> cutPoints(const std::string &root);

// A sync point: everything written so far has reached the card. Returns
// once the file system's clock has passed the mark, so that anything written
// afterwards counts as unflushed.
void markSynced(const std::string &root);

// The cut's effect on the SD card (see above).
void loseUnflushed(const std::string &root);

} // namespace board
