// Languages, translators and legal texts of the application object.

#include "vyx5gui.h"

#include "settings.h"
#include "stringmodel.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// The legal text for `locale` from `pattern`, else from `fallback`; decoded
// as UTF-8 up to the first NUL byte. Empty when neither can be read.
QString readLegalText(const QString &pattern, const QString &locale, const QString &fallback)
{
    QString path = pattern.arg(locale);
    if (!QFile::exists(path))
        path = fallback;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

} // namespace

void Vyx5Gui::updateTranslations()
{
    if (!m_languageModel)
        m_languageModel = new StringModel(this);
    m_languageModel->clear();

    static const QRegularExpression fileName(QStringLiteral("^(vyx5_)([a-z]{2}_[A-Z]{2,3})\\.qm$"));
    const QStringList names = QDir(QStringLiteral("i18n")).entryList(
        {QStringLiteral("*.qm")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        const auto match = fileName.match(name);
        if (!match.hasMatch())
            continue;
        const QLocale locale(match.captured(2));
        // A code Qt does not know gives the C locale: it is no language to offer.
        if (locale.language() == QLocale::C)
            continue;
        QString language = locale.nativeLanguageName();
        if (language == QLatin1String("British English"))
            language = QStringLiteral("English");
        m_languageModel->add(locale.name(), language);
    }
}

void Vyx5Gui::setLanguage(int row)
{
    if (row < 0 || row >= m_languageModel->rowCount())
        return;
    changeLanguage(m_languageModel->id(row));
}

void Vyx5Gui::changeLanguage(const QString &language)
{
    loadTranslator(m_appTranslator, language, QStringLiteral("i18n/vyx5_%1"));
    loadTranslator(m_commonTranslator, language, QStringLiteral(":/i18n/common_%1"));
    QLocale::setDefault(QLocale(language));
}

// Replaces the translator in `slot`; the new one is installed only when its
// file loaded, so at most one translator per slot is ever installed.
void Vyx5Gui::loadTranslator(QPointer<QTranslator> &slot, const QString &language, const QString &pattern)
{
    if (slot) {
        removeTranslator(slot);
        delete slot;
    }
    slot = new QTranslator(this);
    if (slot->load(pattern.arg(language)))
        installTranslator(slot);
}

QString Vyx5Gui::getTermsAndConditions()
{
    return readLegalText(QStringLiteral(":/agb/AGB_%1.txt"), m_settings->locale(),
                         QStringLiteral(":/agb/AGB_en_GB.txt"));
}

QString Vyx5Gui::getOrderProcessingContract()
{
    return readLegalText(QStringLiteral(":/avv/AVV_%1.txt"), m_settings->locale(),
                         QStringLiteral(":/avv/AVV_en_GB.txt"));
}
