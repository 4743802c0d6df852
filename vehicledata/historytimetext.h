#pragma once
// The bounds of a chosen day as the history's time stamps are compared with
// them: stored times are UTC text, the days the user picks are local.

#include <QString>

namespace vyx {

// "yyyy-MM-dd 00:00:00" of the local day's start, in UTC.
QString historyDayStart(int year, int month, int day);
// "yyyy-MM-dd 23:59:59" of the local day's end, in UTC.
QString historyDayEnd(int year, int month, int day);

} // namespace vyx
