#pragma once
// The value cipher as the settings store configures it: the store's key,
// compression always, SHA-1 integrity. Files on devices hold its texts.

#include "valuecipher.h"

namespace vyx::test {

constexpr quint64 kSettingsKey = 0x7A3C19E4B2D60F58ULL;

inline ValueCipher settingsCipher()
{
    ValueCipher cipher(kSettingsKey);
    cipher.setCompressionMode(ValueCipher::Always);
    cipher.setIntegrityMode(ValueCipher::Sha1);
    return cipher;
}

} // namespace vyx::test
