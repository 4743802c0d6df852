/*
 * Converts one text between its plain value in memory and its cipher text in the file, keeping
 * what load read so that revert can still take it as plain.
 */
#include "encryptedsetting.h"

#include "valuecipher.h"

#include <QSettings>

EncryptedSetting::EncryptedSetting(ValueCipher *cipher, const QString &key, const QString &defaultValue)
    : m_cipher(cipher)
    , m_key(key)
    , m_default(defaultValue)
{
}

void EncryptedSetting::load(QSettings &settings)
{
    if (settings.contains(m_key)) {
        m_storedText = settings.value(m_key, m_default).toString();
        m_value = m_cipher->decryptToText(m_storedText);
    } else {
        // The plain default goes into both members, so a later revert yields the default again.
        m_storedText = m_default;
        m_value = m_default;
    }
}

void EncryptedSetting::save(QSettings &settings) const
{
    settings.setValue(m_key, m_cipher->encryptToText(m_value));
}

bool EncryptedSetting::resetToDefault()
{
    const bool changed = m_value != m_default;
    m_value = m_default;
    return changed;
}

void EncryptedSetting::revert()
{
    if (!m_cipher->isCipherText(m_storedText))
        m_value = m_storedText;
}
