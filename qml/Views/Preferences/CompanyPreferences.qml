import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"

// The workshop's data that reports print; accepting stores them. The fields
// the documented test needs are marked while empty when the page opens.
Item {
    readonly property var fields: [
        { "key": "companyName", "label": qsTr("Firmenname"), "required": true },
        { "key": "companyStreet", "label": qsTr("Straße"), "required": true },
        { "key": "companyZip", "label": qsTr("PLZ"), "hints": Qt.ImhPreferNumbers, "required": true },
        { "key": "companyLocation", "label": qsTr("Ort"), "required": true },
        { "key": "companyPhone", "label": qsTr("Telefon"), "hints": Qt.ImhPreferNumbers, "required": true },
        { "key": "companyFax", "label": qsTr("Fax"), "hints": Qt.ImhPreferNumbers },
        { "key": "companyEmail", "label": qsTr("E-Mail"), "hints": Qt.ImhEmailCharactersOnly },
        { "key": "companyWebsite", "label": qsTr("Webseite") }
    ]

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Firmendaten"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.acceptAction = function() {
            for (var i = 0; i < inputs.count; ++i)
                Settings[fields[i].key] = inputs.itemAt(i).text
            Settings.saveCompanySettings()
            Vyx5Loader.back()
        }
    }

    Grid {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.top: parent.top
        anchors.topMargin: 10
        columns: 2
        rowSpacing: 4
        columnSpacing: 30
        flow: Grid.TopToBottom
        rows: 4

        Repeater {
            id: inputs
            model: fields
            Vyx5FormField {
                objectName: modelData.key + "Field"
                inputWidth: 360
                label: modelData.label
                inputMethodHints: modelData.hints !== undefined ? modelData.hints : Qt.ImhNone
                text: Settings[modelData.key]
                marked: modelData.required === true && text === ""
                problem: qsTr("Bitte eingeben.")
                // Typing clears the mark; a required field emptied again is
                // marked again.
                onEdited: {
                    marked = modelData.required === true && text === ""
                    problem = qsTr("Bitte eingeben.")
                }
            }
        }
    }
}
