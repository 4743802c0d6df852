#pragma once
// What the workshop-order code needs of the settings store.

#include "settingsdata.h"

#include <string>

class ISettingsWrapper
{
public:
    virtual ~ISettingsWrapper() = default;

    // Name of the logged-in device user (UTF-8), or the translated
    // "Standard" when no user is active.
    virtual std::string getUserName() const = 0;
    // Always 20.
    virtual int getFixedInt() const = 0;
    // The current settings as one record.
    virtual SettingsData getSettingsData() const = 0;
};
