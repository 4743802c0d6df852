import QtQuick 2.15
import com.pellio_gmbh.vyx5.settings 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Dialogs"

// The niveau compensation: off, automatic (the live slope shown) or manual
// offsets. The mode applies at once so the readings follow it; accept keeps
// it with the offsets, cancel restores the mode the page opened with.
Item {
    id: niveauView
    property int openedMode
    // Offsets beyond this many percent would shift every measurement.
    readonly property real offsetLimit: 2.0

    Component.onCompleted: {
        openedMode = Settings.niveauCompensation
        navigationBar.init()
        locationBar.init(qsTr("Niveauausgleich"))
        navigationBar.cancelAction = function() {
            Settings.niveauCompensation = openedMode
            Vyx5Loader.back()
        }
        navigationBar.acceptAction = accept
        InclinometerService.requestInclinometerStatus()
        InclinometerService.enableInclinometerMessages()
    }
    Component.onDestruction: InclinometerService.disableInclinometerMessages()

    function withinLimit(offset) {
        return offset >= -offsetLimit && offset <= offsetLimit
    }

    function accept() {
        if (Settings.niveauCompensation === NiveauCompensationType.Manual) {
            if (!withinLimit(pitchOffset.realValue) || !withinLimit(rollOffset.realValue)) {
                invalidOffset.createObject(niveauView).open()
                return
            }
            Settings.niveauPitchInPercent = pitchOffset.realValue
            Settings.niveauRollInPercent = rollOffset.realValue
        }
        Settings.saveDeviceSettings()
        Vyx5Loader.back()
    }

    Component {
        id: invalidOffset
        Vyx5Dialog {
            objectName: "invalidOffsetDialog"
            title: qsTr("Information")
            dialogIconChar: "i"
            text: qsTr("Wert ungültig. Der Wert muss innerhalb -2.0...+2.0 % liegen.")
            onAccepted: destroy()
        }
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 18

        Vyx5ChoiceRow {
            objectName: "niveauModeChoice"
            options: [{ "text": qsTr("Aus"), "value": NiveauCompensationType.Off },
                      { "text": qsTr("Automatisch"), "value": NiveauCompensationType.Automatic },
                      { "text": qsTr("Manuell"), "value": NiveauCompensationType.Manual }]
            value: Settings.niveauCompensation
            onChosen: Settings.niveauCompensation = value
        }

        Grid {
            visible: Settings.niveauCompensation === NiveauCompensationType.Automatic
            columns: 2
            columnSpacing: 20
            rowSpacing: 10
            Repeater {
                model: [qsTr("Nickwinkel in %"), qsTr("Rollwinkel in %")]
                Text {
                    text: modelData
                    font.family: Config.fontFamily
                    font.pointSize: Config.textSizeLarge
                    color: Config.Gray6
                }
            }
            Text {
                objectName: "rawPitchText"
                text: InclinometerService.rawPitchValue.toFixed(1)
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
            }
            Text {
                objectName: "rawRollText"
                text: InclinometerService.rawRollValue.toFixed(1)
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
            }
        }

        Grid {
            visible: Settings.niveauCompensation === NiveauCompensationType.Manual
            columns: 2
            columnSpacing: 20
            rowSpacing: 10
            verticalItemAlignment: Grid.AlignVCenter
            Text {
                text: qsTr("Nickwinkel in %")
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                color: Config.Gray6
            }
            Vyx5OffsetSpinBox {
                id: pitchOffset
                objectName: "pitchOffsetSpinBox"
                initialValue: Settings.niveauPitchInPercent
            }
            Text {
                text: qsTr("Rollwinkel in %")
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                color: Config.Gray6
            }
            Vyx5OffsetSpinBox {
                id: rollOffset
                objectName: "rollOffsetSpinBox"
                initialValue: Settings.niveauRollInPercent
            }
        }
    }
}
