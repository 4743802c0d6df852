import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// The live compensated slope against the niveau limits; a value strictly
// beyond a limit is marked.
Vyx5Dialog {
    objectName: "niveauLimitsDialog"
    title: qsTr("Niveauausgleich")
    dialogIconChar: "i"

    contentComponent: Column {
        spacing: 14

        Repeater {
            model: [
                { "label": qsTr("Nickwinkel in %"), "name": "normedPitch",
                  "value": InclinometerService.normedPitchValue,
                  "min": InclinometerService.minPitchLimit, "max": InclinometerService.maxPitchLimit },
                { "label": qsTr("Rollwinkel in %"), "name": "normedRoll",
                  "value": InclinometerService.normedRollValue,
                  "min": InclinometerService.minRollLimit, "max": InclinometerService.maxRollLimit }
            ]
            delegate: Item {
                width: 480
                height: 40
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                    font.family: Config.fontFamily
                    font.pointSize: Config.textSizeLarge
                    color: Config.Gray6
                }
                Rectangle {
                    objectName: modelData.name
                    readonly property bool outOfLimits: modelData.value < modelData.min || modelData.value > modelData.max
                    property alias text: valueText.text
                    anchors.right: parent.right
                    width: 140
                    height: parent.height
                    radius: 4
                    color: outOfLimits ? "#E04040" : Config.LightGreen5
                    Text {
                        id: valueText
                        anchors.centerIn: parent
                        text: modelData.value.toFixed(1)
                        font.family: Config.fontFamily
                        font.pointSize: Config.textSizeLarge
                        font.bold: true
                        color: parent.outOfLimits ? Config.Gray1 : Config.Gray6
                    }
                }
            }
        }
    }
}
