#pragma once
// One enciphered text setting: binds an INI key (inside the group the caller
// has opened) and its plain default to the value held in memory. The file
// holds only the cipher text; the text last read is kept as read, so values
// that older versions stored in plain can still be taken over (revert).

#include <QString>

class QSettings;
class ValueCipher;

class EncryptedSetting
{
public:
    EncryptedSetting(ValueCipher *cipher, const QString &key, const QString &defaultValue);

    // Reads the key from the open group and deciphers it; a missing key gives
    // the default. A text that does not decipher loads as "".
    void load(QSettings &settings);
    // Writes the value enciphered under the key.
    void save(QSettings &settings) const;

    const QString &value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    // Sets the default; true when the value was different before.
    bool resetToDefault();
    // Takes the text as read from the file as the plain value, unless it is a
    // sound cipher text of this cipher, which load has deciphered already: an
    // unversioned file of earlier firmware can hold either form.
    void revert();

    const QString &key() const { return m_key; }
    const QString &storedText() const { return m_storedText; }

private:
    ValueCipher *m_cipher;
    QString m_key;
    QString m_default;
    QString m_storedText;
    QString m_value;
};
