import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"

// The preferences: one entry per preferences page.
Item {
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Einstellungen"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
    }

    // Top to bottom, then a second column when the page is full.
    Flow {
        anchors.fill: parent
        anchors.margins: 20
        flow: Flow.TopToBottom
        spacing: 10

        Repeater {
            model: [
                { "objectName": "companyPreferencesEntry", "text": qsTr("Firmendaten"),
                  "page": "/qml/Views/Preferences/CompanyPreferences.qml" },
                { "objectName": "regionPreferencesEntry", "text": qsTr("Land und Sprache"),
                  "page": "/qml/Views/Preferences/RegionPreferences.qml" },
                { "objectName": "userPreferencesEntry", "text": qsTr("Benutzer"),
                  "page": "/qml/Views/Preferences/UserPreferences.qml" },
                { "objectName": "energyPreferencesEntry", "text": qsTr("Energie sparen"),
                  "page": "/qml/Views/Preferences/Vyx5EnergyPreferences.qml" },
                { "objectName": "niveauPreferencesEntry", "text": qsTr("Niveauausgleich"),
                  "page": "/qml/Views/Preferences/Vyx5NiveauPreferences.qml" },
                { "objectName": "updatePreferencesEntry", "text": qsTr("Update"),
                  "page": "/qml/Views/Preferences/Vyx5UpdatePreferences.qml" },
                { "objectName": "interfacePreferencesEntry", "text": qsTr("Schnittstellen"),
                  "page": "/qml/Views/Preferences/Vyx5InterfacePreferences.qml" },
                { "objectName": "additionalPreferencesEntry", "text": qsTr("Weitere Einstellungen"),
                  "page": "/qml/Views/Preferences/AdditionalPreferences.qml" },
                // Every visit of the service menu starts logged out.
                { "objectName": "servicePreferencesEntry", "text": qsTr("Servicemenü"),
                  "page": "/qml/Views/Preferences/ServicePreferences.qml", "logOut": true }
            ]
            Vyx5ActionButton {
                objectName: modelData.objectName
                text: modelData.text
                onClicked: {
                    if (modelData.logOut)
                        Vyx5Loader.serviceMenuLogInLevel = 0
                    Vyx5Loader.source = modelData.page
                }
            }
        }
    }
}
