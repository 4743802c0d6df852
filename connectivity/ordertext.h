#pragma once
// Texts of a workshop order as this program shows and sends them. The network
// manager delivers 8-bit text in fixed-width fields: a name in Latin-1, a
// UTF-8 name cut inside a character by its field, or a control byte would
// make the results file ill-formed and garble the views.

#include <QString>

#include <string>

namespace vyx::orders {

// The text of `bytes` (up to its 0 byte) as valid Unicode: valid UTF-8 is
// taken as it is; a sequence cut at the very end is dropped; any other
// invalid UTF-8 makes the whole text read as ISO-8859-1. Characters that
// XML 1.0 forbids (controls other than tab, line feed and carriage return,
// U+FFFE, U+FFFF) are removed.
QString orderText(const char *bytes);
// The same from a UTF-8 string that may hold such bytes.
QString orderText(const std::string &bytes);
// orderText as UTF-8, the form the results file takes.
std::string orderTextUtf8(const char *bytes);
std::string orderTextUtf8(const std::string &bytes);

} // namespace vyx::orders
