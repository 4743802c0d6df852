import QtQuick 2.15
import com.pellio_gmbh.vyx5.update 1.0
import "qrc:/js/GlobalVars.js" as Config
import "qrc:/js/UpdateTexts.js" as UpdateTexts

// The progress of a running update. The device does not report a percentage:
// the counter `progress` runs in seconds against the phases' usual durations
// (unpacking 88 s, copying 104 s, finishing on the SD card 44 s).
Vyx5Dialog {
    id: infoDialog
    objectName: "updateInfoDialog"
    readonly property int unpackSeconds: 88
    readonly property int activeEndSeconds: 192
    readonly property int totalSeconds: 236
    property int progress: 0
    readonly property int percent: Math.floor(progress * 100 / totalSeconds)

    title: qsTr("Information")
    dialogIconChar: "i"
    acceptButton: false

    // One second of the current phase.
    function tick() {
        switch (SystemControl.updateState) {
        case UpdateStateCode.US_UnpackUsb:
        case UpdateStateCode.US_UnpackWlan:
            if (progress <= unpackSeconds)
                progress += 1
            break
        case UpdateStateCode.US_Active:
            if (progress <= activeEndSeconds)
                progress += 1
            break
        case UpdateStateCode.US_SdCard:
            if (progress <= totalSeconds)
                progress += 1
            break
        case UpdateStateCode.US_Rollback:
            if (progress > 0)
                progress -= 1
            break
        }
    }

    Connections {
        target: SystemControl
        function onUpdateStateChanged() {
            if (SystemControl.updateState === UpdateStateCode.US_SdCard)
                infoDialog.progress = infoDialog.activeEndSeconds
        }
    }

    Timer {
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: infoDialog.visible
        onTriggered: infoDialog.tick()
    }

    contentComponent: Column {
        spacing: 12
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Update wird installiert. Gerät nicht ausschalten.")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            font.bold: true
            color: Config.Gray6
        }
        Text {
            objectName: "updatePercent"
            text: infoDialog.percent + " %"
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge + 4
            color: Config.Blue6
        }
        Text {
            objectName: "updateStateText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: UpdateTexts.stateText(SystemControl.updateState)
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            color: Config.Gray6
        }
    }
}
