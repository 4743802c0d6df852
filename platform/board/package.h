#pragma once
// Update packages as the maker ships them: a bzip2-compressed tar of one
// "update" tree with its checksum list over every other file, the version
// file, an optional installer and script (mode 0755) and the five firmware
// files as board images of the package's version.

#include "updateconstants.h"

#include <string>

namespace board {

// What one built package holds.
struct PackageRecipe
{
    std::string version = "2.0.0.0";
    std::string installer;      // the installer program's content; empty: none
    std::string script;         // the fallback script's content; empty: none
    std::string ubootText = UpdateConstants::UBOOT_VERSION_TEXT;
    std::string corrupt;        // a path below "update" whose first byte changes after listing
    enum class List { Full, Missing, Empty } list = List::Full;
};

// Writes the package to `archive`. Throws std::runtime_error when a tool fails.
void buildPackage(const std::string &archive, const PackageRecipe &recipe);

} // namespace board
