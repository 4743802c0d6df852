#pragma once
// Builds update packages as the maker ships them: a bzip2-compressed tar of
// one "update" tree with its checksum list over every other file, the
// version file, an optional installer and script (shell scripts, mode 0755)
// and the five firmware files.

#include <string>

namespace refreshd::test {

struct PackageSpec
{
    std::string version = "2.0.0.0";
    std::string installer;      // installer's shell script; empty: none
    std::string script;         // fallback script; empty: none
    std::string corrupt;        // a path below "update" whose first byte changes after listing
    enum class List { Full, Missing, Empty } list = List::Full;
};

// Writes the package to `archive`. Throws std::runtime_error when a tool fails.
void buildPackage(const std::string &archive, const PackageSpec &spec);

} // namespace refreshd::test
