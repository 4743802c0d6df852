#include "vyx5loader.h"

const QString Vyx5Loader::startPage = QStringLiteral("/qml/Views/Vyx5StartView.qml");

Vyx5Loader::Vyx5Loader(QObject *parent)
    : QObject(parent)
    , m_source(startPage)
{
}

void Vyx5Loader::setSource(const QString &source, bool back)
{
    if (source.isEmpty() || source == m_source)
        return;
    emit aboutToChange();
    if (!back)
        m_backMap.insert(source, m_source);
    m_source = source;
    emit sourceChanged();
}

void Vyx5Loader::setSource(const QString &source)
{
    setSource(source, false);
}

void Vyx5Loader::back()
{
    const auto entry = m_backMap.constFind(m_source);
    setSource(entry == m_backMap.constEnd() ? startPage : *entry, true);
}
