#pragma once
// Ends the program on SIGTERM and SIGINT as closing its window does: the
// event loop quits, and the objects' destructors (the application object
// saves the settings) run on the GUI thread. Nothing goes to the device.

#include <QObject>

class QSocketNotifier;

class QuitOnSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers for the life of the object (one at a time).
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

private slots:
    // A signal arrived: quits the application's event loop.
    void quit();

private:
    QSocketNotifier *m_notifier = nullptr;
};
