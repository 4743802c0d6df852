import QtQuick 2.15
import com.pellio_gmbh.vyx5.report 1.0

// Runs the report manager over chosen measurements and shows its progress,
// "Report i von n" (with a cancel button for mail only), then the run's
// result with OK, a failure too: nothing is left to cancel then.
// finished() follows once the result is acknowledged.
Vyx5Dialog {
    id: dialog
    objectName: "reportProgressDialog"

    property bool running: false
    property bool mailRun: false
    property int errorCode: -1
    // What the caller adds below the text of a failed run.
    property string failureNote: ""
    signal finished(int errorCode)

    title: qsTr("Report")
    dialogIconChar: running || errorCode <= 2 ? "i" : "!"
    acceptButton: !running
    cancelButton: running && mailRun

    // `mode` a ReportManagerModus; `pairs` a list of
    // { "carHistoryId": .., "measurementId": .. }.
    function run(mode, pairs) {
        follow(mode)
        for (var i = 0; i < pairs.length; ++i)
            ReportManager.addMeasurement(pairs[i].carHistoryId, pairs[i].measurementId)
        ReportManager.processMeasurements()
    }

    // Sets the mode and shows the run that the caller starts next.
    function follow(mode) {
        running = true
        mailRun = mode === ReportManagerModus.Mail
        errorCode = -1
        text = ""
        open()
        ReportManager.managerMode = mode
    }

    onAccepted: finished(errorCode)
    onRejected: {
        if (!running) {
            finished(errorCode)
            return
        }
        // Cancelling the mail ends the run with its own result: keep showing.
        ReportManager.cancelReportGeneration()
        open()
    }

    Connections {
        target: ReportManager
        enabled: dialog.running
        function onProcessReport(report) {
            dialog.text = qsTr("Report %1 von %2").arg(report + 1).arg(ReportManager.numReports)
        }
        function onReportGenerationFinished(errorCode) {
            dialog.errorCode = errorCode
            dialog.running = false
            dialog.text = ReportManager.getReportResultMessage(errorCode)
            if (errorCode > 2 && dialog.failureNote !== "")
                dialog.text += "\n\n" + dialog.failureNote
            if (!dialog.opened)
                dialog.open()
        }
    }
}
