/*
 * Turns queued pairs of car history and measurement ids into PDF reports on the stick or by mail,
 * or deletes the measurements. processMeasurements fixes the mode and the total, and
 * processNextReport takes one pair, loads its record and starts a pool job. When the job ends,
 * handleGenerateFinished starts the next pair or ends the run, so jobs never overlap. A deletion
 * needs no job and goes through the queue in one loop. The counters outlive the run, because
 * getReportResultMessage builds its text from them.
 */
#include "reportmanager.h"

#include "csyslogger.h"
#include "happensbefore.h"
#include "historydatabase.h"
#include "mailmanager.h"
#include "measurement.h"
#include "qdevicepath.h"
#include "safewrite.h"
#include "settings.h"
#include "systemcontrol.h"
#include "usbstick.h"
#include "vyx5reportcreator.h"
#include "vyx5usermodel.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QtConcurrentRun>


namespace {

const QString kMailFolder = QStringLiteral("/tmp/");
// Dashes stand in for colons so that the time can be part of a file name, as in 07-03-2024_14-05.
// The mail subject uses the same format.
const QString kFileTimeFormat = QStringLiteral("dd-MM-yyyy_hh-mm");

// Logs that the report `fileName` found no stick; the code that says so.
ReportManager::ReportErrorCode_t stickMissing(const QString &fileName)
{
    // The temporary from toUtf8 lives until the end of the statement, so the pointer is valid for
    // the whole log call.
    CSysLogger::log("Failed to create Report %s, usb stick missing.", fileName.toUtf8().constData());
    return ReportManager::UsbStickMissing;
}

} // namespace

ReportManager::ReportManager(Settings *settings, Vyx5UserModel *userModel, CarHistoryModel *carHistoryModel,
                             SystemControl *systemControl, IToleranceChecker *toleranceChecker,
                             MailManager *mailManager, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_userModel(userModel)
    , m_carHistoryModel(carHistoryModel)
    , m_systemControl(systemControl)
    , m_toleranceChecker(toleranceChecker)
    , m_mailManager(mailManager)
{
    // The signal arrives through the event loop of the thread this object lives on, so the queue
    // and the counters are advanced there and not in the pool thread.
    connect(&m_watcher, &QFutureWatcher<ReportErrorCode_t>::finished, this, &ReportManager::handleGenerateFinished);
}

// A job still drawing reads the borrowed objects and this one.
ReportManager::~ReportManager()
{
    // Waits for the current job only. Pairs still queued are not started, because the handler that
    // would start them needs the event loop.
    m_watcher.waitForFinished();
}

void ReportManager::setManagerMode(ReportManagerModus arg)
{
    m_managerMode = arg;
}

void ReportManager::addMeasurement(qlonglong carHistoryId, qlonglong measurementId)
{
    // Queues only; nothing starts before processMeasurements is called.
    m_queue.append(qMakePair(qint64(carHistoryId), qint64(measurementId)));
    ++m_uncounted;
}

void ReportManager::processMeasurements()
{
    // The running job takes the queue along: the caller's pairs join its run,
    // in its mode, and the caller gets its result.
    if (m_watcher.isRunning()) {
        // Pairs added during a run are not yet in its total: a run of 3 with 2 added meanwhile
        // goes on as a run of 5. Resetting the counter keeps a second call from adding the same
        // pairs again.
        m_numReports += m_uncounted;
        m_uncounted = 0;
        return;
    }
    // Fixed for the whole run, so a mode set meanwhile cannot turn the remaining reports into
    // deletions.
    m_runMode = m_managerMode;
    m_currentReportIndex = 0;
    m_numReports = uint(m_queue.size());
    // The queue's size already includes these pairs; left standing, they would be counted again
    // when later pairs join this run.
    m_uncounted = 0;
    processNextReport();
}

void ReportManager::cancelReportGeneration()
{
    // Outside a run the mode just set is the one a cancel refers to.
    if ((m_watcher.isRunning() ? m_runMode : m_managerMode) != Mail)
        return;
    // The pair being mailed has already left the queue, so this drops only those not started. When
    // the aborted job returns, handleGenerateFinished finds nothing more to start and the run
    // ends.
    m_queue.clear();
    m_mailManager->abortMail({mailAttachmentPath});
}

void ReportManager::deleteCarOwner(qlonglong carHistoryId)
{
    // Acts at once on the history database, without the queue, the mode or a result signal.
    HistoryDatabase::deleteCarHistoryEntry(carHistoryId);
}

// Handles the front pair of the queue and returns once its job is started; the next call comes
// from handleGenerateFinished. It calls itself only to pass over a pair that could not be loaded.
void ReportManager::processNextReport()
{
    // A start with nothing queued ends here, without a finished signal.
    if (m_queue.isEmpty())
        return;
    if (m_runMode == Delete) {
        deleteQueued();
        return;
    }
    if (m_runMode != USB && m_runMode != Mail)
        return;

    // The number counts the reports completed so far, from 0. A pair that fails to load does not
    // advance it, so the pair after it is announced under the same number.
    emit processReport(m_currentReportIndex);
    const auto [carHistoryId, measurementId] = m_queue.takeFirst();
    const int loaded = loadReportData(carHistoryId, measurementId);
    // One int carries both outcomes: success returns the run's mode, 0 or 1, and the load errors
    // are 4 to 6, so the two cannot be confused.
    if (loaded == USB || loaded == Mail) {
        Job job;
        job.record = m_reportData;
        job.mode = m_runMode;
        job.fileName = reportFileName(m_reportData.vehicle.customer, m_reportData.measurementTime);
        job.recipient = m_settings->mailRecipient();
        job.customMail = m_settings->mailUseCustomSettings() != 0;
        if (job.mode == Mail)
            mailAttachmentPath = vyx::qDevicePath(kMailFolder) + job.fileName;
        // The job deletes the measurements; the record keeps no pointer to them.
        m_reportData.results.clear();
        // The lambda holds the job by value, so the record outlives this call. handOff has its
        // counterpart in the acquire at the top of handleGenerateFinished, which names the same
        // object; keep the two together.
        m_watcher.setFuture(QtConcurrent::run(vyx::hb::handOff([this, job] { return GenerateReport(job); }, this)));
        return;
    }
    // A lone report passes its load error on, so the user learns the exact cause. With three
    // queued and the second unloadable, the run goes on and its closing message counts 2 of 3.
    if (m_numReports == 1) {
        finishRun(loaded);
        return;
    }
    // A report that cannot be loaded is skipped in a run of several.
    if (m_queue.isEmpty())
        finishRun(m_runMode == USB ? NoErrorUsb : NoErrorMail);
    else
        processNextReport();
}

void ReportManager::deleteQueued()
{
    // One transaction: a statement committed alone waits for the card each
    // time, which for a long list freezes the screen for seconds.
    QSqlDatabase db = HistoryDatabase::database();
    // Where no transaction can be started the deletion still goes on, each row then standing for
    // itself.
    const bool inTransaction = db.transaction();
    if (!inTransaction)
        qDebug() << "Error: Can't begin the delete transaction; deleting row by row";
    bool deleted = true;
    for (int k = 0; !m_queue.isEmpty(); ++k) {
        emit processReport(k);
        // The delete stands before the && so that it runs even after an earlier one failed. The
        // other way round, the first failure would skip the remaining deletes while their pairs
        // still left the queue.
        deleted = HistoryDatabase::deleteMeasurmentEntry(m_queue.takeFirst().second) && deleted;
    }
    // A delete that failed fails the run: in the transaction nothing is
    // deleted, row by row what went before stays deleted.
    if (!deleted || (inTransaction && !db.commit())) {
        qDebug().noquote() << "Error: Can't delete the reports:" << db.lastError().text();
        if (inTransaction)
            db.rollback();
        finishRun(OtherError);
        return;
    }
    // The loop has emptied the queue, so there is nothing left for finishRun to drop.
    emit reportGenerationFinished(NoErrorDelete);
}

void ReportManager::handleGenerateFinished()
{
    // Comes before anything the job left behind is read, the result included.
    vyx::hb::acquire(this);
    const ReportErrorCode_t result = m_watcher.result();
    // Relies on the order of the enum: 0 to 2 are the successes and all higher codes are errors.
    // An error from a job ends the whole run, unlike a pair that could not be loaded.
    if (result > NoErrorDelete) {
        finishRun(result);
        return;
    }
    // Counts successes only, since errors have returned above. If the third of five mails is
    // aborted, the count stays at 2 and the message reads 2 of 5.
    ++m_currentReportIndex;
    if (m_queue.isEmpty())
        finishRun(result);
    else
        processNextReport();
}

void ReportManager::finishRun(int errorCode)
{
    // What is left would otherwise ride along with the next run, even a
    // deletion nobody chose.
    if (errorCode > NoErrorDelete)
        m_queue.clear();
    emit reportGenerationFinished(errorCode);
}

// Refills the one member record, which is possible because no job is running when
// processNextReport calls it and each job works on its own copy. The measurements are loaded last,
// so a return on an earlier error has no new ones to free.
int ReportManager::loadReportData(qlonglong carHistoryId, qlonglong measurementId)
{
    Vyx5ReportData &data = m_reportData;
    data.lightUnit = m_settings->lightUnit();
    data.showReportLogo = m_settings->showReportLogo() ? 1 : 0;
    data.showReportImages = m_settings->showReportImages() ? 1 : 0;
    data.testData.country = m_settings->country();

    ReportVehicleData &vehicle = data.vehicle;
    if (!HistoryDatabase::loadCarHistory(carHistoryId, vehicle.type, vehicle.maker, vehicle.ccm, vehicle.kw,
                                         vehicle.year, vehicle.licensePlate, vehicle.vehicleIdNumber,
                                         vehicle.customer)) {
        CSysLogger::log("Generate Error: Can't load carhistory from database");
        return CarHistoryLoadError;
    }
    vehicle.operatorName = m_userModel->currentUserName();

    data.company = {m_settings->companyName(),     m_settings->companyStreet(), m_settings->companyZip(),
                    m_settings->companyLocation(), m_settings->companyPhone(),  m_settings->companyFax(),
                    m_settings->companyEmail(),    m_settings->companyWebsite()};
    data.device = {QStringLiteral("Varnel Ostrig Solutions GmbH"), QStringLiteral("VYX-V"),
                   m_systemControl->DeviceId(), m_systemControl->overallSwVersion()};

    ReportTestData &test = data.testData;
    if (!HistoryDatabase::loadMeasurement(measurementId, test.vehicleType, test.norm, test.rake, test.fogRake,
                                          test.drivingDirection, test.distance, data.measurementTime)) {
        CSysLogger::log("Generate Error: Can't load measurement from database");
        return MeasurementLoadError;
    }
    const QString dateFormat = m_settings->dateFormat();
    data.printDate = QDateTime::currentDateTime().toString(dateFormat);
    // Shown in the user's own date and time formats, while the file name and the mail subject keep
    // the fixed one.
    data.measurementTimeText = data.measurementTime.toString(dateFormat + QLatin1Char(' ') + m_settings->timeFormat());

    // The list holds owning pointers. processNextReport passes them to the job and clears this
    // list, and GenerateReport deletes them.
    data.results = HistoryDatabase::loadMeasurementResults(measurementId);
    if (data.results.isEmpty()) {
        CSysLogger::log("Generate Error: measurementList empty");
        return MeasurementListEmpty;
    }
    return m_runMode;
}

QString ReportManager::reportFileName(const QString &customer, const QDateTime &measurementTime)
{
    // Each listed or control character becomes one underscore: customer "A/B Cars" measured on 7
    // March 2024 at 14:05 gives A_B_Cars_07-03-2024_14-05.pdf. An empty customer gives a name that
    // begins with the underscore.
    static const QString unsafe = QStringLiteral(" /\\:*?\"<>|");
    QString name = customer;
    for (QChar &c : name) {
        if (unsafe.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return name + QLatin1Char('_') + measurementTime.toString(kFileTimeFormat) + QStringLiteral(".pdf");
}

ReportManager::ReportErrorCode_t ReportManager::GenerateReport(const Job &job) const
{
    // Each report's measurements are freed once it ends, however it ends.
    const auto freeResults = qScopeGuard([&job] { qDeleteAll(job.record.results); });
    switch (job.mode) {
    case Mail:
        // processNextReport builds the same path for mailAttachmentPath, which a cancel hands to
        // the mail manager. Change both together, or the abort names another file.
        return sendReportByMail(job, vyx::qDevicePath(kMailFolder) + job.fileName);
    case USB: {
        // A write that failed because the stick went away is the stick's
        // fault, not the report's: the user is told to check the stick.
        const ReportErrorCode_t result = writeReportToUsb(job);
        // Only the general error is looked at again; success and a stick already found missing
        // pass through unchanged.
        if (result != OtherError || vyx::usbStickPresent())
            return result;
        return stickMissing(job.fileName);
    }
    default:
        return OtherError;
    }
}

ReportManager::ReportErrorCode_t ReportManager::writeReportToUsb(const Job &job) const
{
    const QString folder = vyx::qDevicePath(QString::fromLatin1(vyx::kUsbStickFolder));
    if (!vyx::usbStickPresent())
        return stickMissing(job.fileName);
    // Drawn under a temporary name and renamed once on the stick: a stick
    // pulled or power cut mid-write never leaves a partial report that looks
    // whole. A report is done only once its name is on the stick too.
    const QString path = folder + job.fileName;
    // Lies in the same folder as the final name, because a rename can replace a file in one step
    // only within one file system.
    const QString partial = folder + QStringLiteral(".") + job.fileName + QStringLiteral(".part");
    if (!createPdf(partial, job.record)) {
        QFile::remove(partial);
        return OtherError;
    }
    // Flushed, renamed over an older report of that name and the folder
    // flushed; a failure removes the temporary file.
    std::string cause;
    if (!vyx::replaceFile(QFile::encodeName(partial).toStdString(), QFile::encodeName(path).toStdString(), cause)) {
        CSysLogger::log("Failed to write Report %s to the usb stick: %s", job.fileName.toUtf8().constData(),
                        cause.c_str());
        return OtherError;
    }
    // Started detached, so the job returns its result without waiting for the system-wide flush.
    QProcess::startDetached(QStringLiteral("/bin/sync"), {});
    return NoErrorUsb;
}

ReportManager::ReportErrorCode_t ReportManager::sendReportByMail(const Job &job, const QString &attachmentPath) const
{
    // Checked before drawing, so a bad address costs no PDF. The recipient is the one copied when
    // the job was made, not the setting as it is now.
    if (!m_settings->isMailAddressValid(job.recipient))
        return SendMailErrorReceiverInvalid;
    if (!createPdf(attachmentPath, job.record))
        return OtherError;

    const Vyx5ReportData &data = job.record;
    const ReportVehicleData &vehicle = data.vehicle;
    const QString subject = QStringLiteral("%1 %2 %3")
                                    .arg(tr("VYX V-Report"), vehicle.customer,
                                         data.measurementTime.toString(kFileTimeFormat));
    const std::pair<QString, QString> lines[] = {
        {tr("Kundenname"), vehicle.customer},
        {tr("Fahrzeugtyp"), vehicle.maker + QLatin1Char(' ') + vehicle.type},
        {tr("VIN"), vehicle.vehicleIdNumber},
        {tr("Baujahr"), vehicle.year},
        {tr("Kennzeichen"), vehicle.licensePlate},
    };
    QString body;
    for (const auto &[label, value] : lines)
        body += label + QStringLiteral(": ") + value + QLatin1Char('\n');
    // The time is written only together with the operator; without a user name the whole line is
    // left out.
    if (!vehicle.operatorName.isEmpty())
        body += QLatin1Char('\n') + data.measurementTimeText + QStringLiteral(" / ") + vehicle.operatorName;

    // The result is in the mail manager's own numbering and must be translated before it is
    // compared with report codes, where 1 means a successful mail.
    const int result = job.customMail ? m_mailManager->SendCustomMail(subject, body, attachmentPath)
                                      : m_mailManager->SendDefaultMail(subject, body, attachmentPath);
    return mailErrorToReportError(result);
}

// Returns true only for a complete report. On failure the file is removed if one was begun, so
// callers need not tell a drawing that never started from one that broke off.
bool ReportManager::createPdf(const QString &fullFileName, const Vyx5ReportData &record) const
{
    Vyx5ReportCreator creator(m_toleranceChecker);
    if (creator.createReport(fullFileName, record))
        return true;
    // Neither a half-written report on the stick nor one to mail.
    if (QFileInfo(fullFileName).isFile())
        QFile::remove(fullFileName);
    return false;
}

ReportManager::ReportErrorCode_t ReportManager::mailErrorToReportError(int mailResult)
{
    // The entries carry no mail result of their own, so their order is what links them to the
    // sender's numbers; a new result must go in at its matching place.
    static const ReportErrorCode_t table[] = {
        NoErrorMail,
        SendMailErrorCustomGeneric,
        SendMailErrorDeviceNotRegistered,
        SendMailErrorDeviceNotAuthorised,
        SendMailErrorNoReceiverSpecified,
        SendMailErrorReceiverInvalid,
        SendMailErrorServiceUnavailable,
        SendMailErrorAbortedByUser,
    };
    return MailManager::resultCode(mailResult, table, OtherError);
}

// Reads the counters of the latest run, so ask for the message before the next processMeasurements
// resets them. For a run of three that went through, the index has been raised three times and the
// text says 3 of 3.
QString ReportManager::getReportResultMessage(int errorCode) const
{
    const QString prefix = tr("Es wurde kein Report generiert.") + QStringLiteral("\n\n");
    const bool single = m_numReports == 1;
    const QString i = QString::number(m_currentReportIndex);
    const QString n = QString::number(m_numReports);
    switch (errorCode) {
    case NoErrorUsb:
        return single ? tr("Report erfolgreich generiert und auf USB-Stick gespeichert.")
                      : tr("%1 von %2 Reporte erfolgreich generiert und auf USB-Stick gespeichert.").arg(i, n);
    case NoErrorMail:
        return single ? tr("Report erfolgreich generiert und per E-Mail gesendet.")
                      : tr("%1 von %2 Reporte erfolgreich generiert und per E-Mail gesendet.").arg(i, n);
    case NoErrorDelete:
        return single ? tr("Report erfolgreich gelöscht.") : tr("Reporte erfolgreich gelöscht.");
    case UsbStickMissing:
        return prefix + tr("Zugriff auf USB-Stick nicht möglich.");
    case MeasurementListEmpty:
        return prefix + tr("Keine Messung vorhanden.");
    case SendMailErrorCustomGeneric:
        return prefix
             + tr("Fehler beim Versenden der E-Mail. Bitte prüfen Sie die Empfängeradresse und die manuellen "
                  "Server-Einstellungen.");
    case SendMailErrorDeviceNotRegistered:
        return prefix
             + tr("Das Gerät ist nicht bei Varnel Ostrig registriert. Bitte wenden Sie sich an das Technische "
                  "Callcenter von Varnel Ostrig.");
    case SendMailErrorDeviceNotAuthorised:
        return prefix
             + tr("Die Anmeldung war nicht erfolgreich. Bitte prüfen Sie die Einstellung des Datums und der "
                  "Uhrzeit. Wenn das Problem erneut auftritt, wenden Sie sich bitte an das Technische "
                  "Callcenter.");
    case SendMailErrorNoReceiverSpecified:
        return prefix + tr("Bitte geben Sie eine gültige Empfängeradresse an.");
    case SendMailErrorReceiverInvalid:
        return prefix + tr("Die angegebene Empfängeradresse ist ungültig.");
    case SendMailErrorServiceUnavailable:
        return prefix + tr("Der E-Mail-Service ist momentan nicht verfügbar.");
    case SendMailErrorAbortedByUser:
        // With several reports the prefix is left out: it says that no report was generated, which
        // is untrue once some have been sent.
        return single ? prefix + tr("Der Versand per E-Mail wurde abgebrochen.")
                      : tr("Das Versenden der E-Mail wurde abgebrochen. Es wurden %1 von %2 Reporte gesendet.")
                                .arg(i, n);
    default: // 4, 5, 14 and any other number
        return prefix + tr("Fehler bei Erzeugung des Reports.");
    }
}
