#pragma once
// Works through a queue of stored measurements: draws a PDF report of each
// onto the USB stick or mails it, or deletes the measurements. The record of
// a report is filled on the GUI thread; a pool thread draws and stores or
// mails it with its own copy of everything it reads, one report at a time.
// Progress and the run's result go to the views through signals.

#include "vyx5reportdata.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class CarHistoryModel;
class IToleranceChecker;
class MailManager;
class Settings;
class SystemControl;
class Vyx5UserModel;

class ReportManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ReportManagerModus managerMode READ managerMode WRITE setManagerMode)
    Q_PROPERTY(uint numReports READ numReports)

public:
    enum ReportManagerModus { USB = 0, Mail = 1, Delete = 2 };
    Q_ENUM(ReportManagerModus)

    enum ReportErrorCode_t {
        NoErrorUsb = 0,
        NoErrorMail = 1,
        NoErrorDelete = 2,
        UsbStickMissing = 3,
        CarHistoryLoadError = 4,
        MeasurementLoadError = 5,
        MeasurementListEmpty = 6,
        SendMailErrorCustomGeneric = 7,
        SendMailErrorDeviceNotRegistered = 8,
        SendMailErrorDeviceNotAuthorised = 9,
        SendMailErrorNoReceiverSpecified = 10,
        SendMailErrorReceiverInvalid = 11,
        SendMailErrorServiceUnavailable = 12,
        SendMailErrorAbortedByUser = 13,
        OtherError = 14,
    };
    Q_ENUM(ReportErrorCode_t)

    // All borrowed; they must outlive every report job.
    ReportManager(Settings *settings, Vyx5UserModel *userModel, CarHistoryModel *carHistoryModel,
                  SystemControl *systemControl, IToleranceChecker *toleranceChecker, MailManager *mailManager,
                  QObject *parent = nullptr);
    ~ReportManager() override;

    ReportManagerModus managerMode() const { return m_managerMode; }
    uint numReports() const { return m_numReports; }

    Q_INVOKABLE void addMeasurement(qlonglong carHistoryId, qlonglong measurementId);
    // Starts a run over the queue in the current mode. While a report job
    // runs, the pairs added since the run last counted join that run instead.
    Q_INVOKABLE void processMeasurements();
    Q_INVOKABLE void deleteCarOwner(qlonglong carHistoryId);
    Q_INVOKABLE QString getReportResultMessage(int errorCode) const;

    // The mail sender's result as a report code.
    static ReportErrorCode_t mailErrorToReportError(int mailResult);
    // The report's file name: the customer with blanks and characters that
    // would leave the folder or upset a file system made "_", then the time.
    static QString reportFileName(const QString &customer, const QDateTime &measurementTime);

public slots:
    void setManagerMode(ReportManagerModus arg);
    // Mail mode only: empties the queue and aborts the running mail.
    void cancelReportGeneration();
    void handleGenerateFinished();

signals:
    void processReport(int report);
    void reportGenerationFinished(int errorCode);

private:
    // What a pool thread needs for one report, copied on the GUI thread.
    struct Job
    {
        Vyx5ReportData record;
        ReportManagerModus mode = USB;
        QString fileName;
        QString recipient;
        bool customMail = false;
    };

    void processNextReport();
    // Deletes every queued measurement in one transaction and ends the run.
    void deleteQueued();
    // Fills m_reportData; the mode (0 or 1) or a load error 4 to 6.
    int loadReportData(qlonglong carHistoryId, qlonglong measurementId);
    // Ends the run with `errorCode`; an error drops what is still queued.
    void finishRun(int errorCode);

    // Pool thread. The job's report stored or mailed; its code. A stick
    // write that fails with the stick gone is UsbStickMissing, with the
    // stick still there (full, say) OtherError.
    ReportErrorCode_t GenerateReport(const Job &job) const;
    // NoErrorUsb, UsbStickMissing without a stick, else OtherError when the
    // report cannot be drawn or written whole.
    ReportErrorCode_t writeReportToUsb(const Job &job) const;
    ReportErrorCode_t sendReportByMail(const Job &job, const QString &attachmentPath) const;
    bool createPdf(const QString &fullFileName, const Vyx5ReportData &record) const;

    Settings *m_settings;
    Vyx5UserModel *m_userModel;
    CarHistoryModel *m_carHistoryModel;
    SystemControl *m_systemControl;
    IToleranceChecker *m_toleranceChecker;
    MailManager *m_mailManager;

    QFutureWatcher<ReportErrorCode_t> m_watcher;
    Vyx5ReportData m_reportData;
    QString mailAttachmentPath;
    ReportManagerModus m_managerMode = USB;
    // The mode of the run in progress; a mode set during a run is for the next.
    ReportManagerModus m_runMode = USB;
    QList<QPair<qint64, qint64>> m_queue;
    uint m_numReports = 0;
    // Pairs queued since a run last counted the queue.
    uint m_uncounted = 0;
    int m_currentReportIndex = 0;
};
