#pragma once
// The time_t of a wall-clock time in the test's local zone, with the zone's
// own daylight-saving rule deciding the offset.

#include <ctime>

namespace vyx::test {

inline time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return mktime(&t);
}

} // namespace vyx::test
