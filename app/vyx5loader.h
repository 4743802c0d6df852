#pragma once
// The page loader: the one place that says which page the main GUI's content
// area shows. Views move on by setting `source` and go back with `back()`.
// For each page it remembers the page from which it was last entered forwards,
// so back navigation needs no stack.

#include <QHash>
#include <QObject>
#include <QString>

class Vyx5Loader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)

public:
    // The start page every run begins with and `back()` falls back to.
    static const QString startPage;

    explicit Vyx5Loader(QObject *parent = nullptr);

    QString source() const { return m_source; }

public slots:
    // Shows `source`; an empty path or the current page changes nothing and
    // emits nothing. A forward move (back = false) records the current page
    // as the new page's back target.
    void setSource(const QString &source, bool back);
    void setSource(const QString &source);
    // Shows the page the current one was last entered from, else the start page.
    void back();

signals:
    void sourceChanged();
    // Emitted before the page changes, so an open page can close its dialogs.
    void aboutToChange();

private:
    QString m_source;
    QHash<QString, QString> m_backMap;
};
