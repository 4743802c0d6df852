import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// Language and country of the device. store() switches the language and
// stores both; the new language shows fully after a restart.
Grid {
    columns: 2
    spacing: 10
    verticalItemAlignment: Grid.AlignVCenter

    // Switches the language, sets language and country and stores them
    // with `save` (a function that returns whether the card took them). A
    // store the card refused switches back to the stored language, so the
    // screen keeps to what the file holds. Returns whether they were stored.
    function store(save) {
        Vyx5App.setLanguage(language.currentIndex)
        Settings.locale = Qt.locale().name
        Settings.country = country.currentValue
        if (save())
            return true
        Vyx5App.setLanguage(languageModel.rowOfId(Settings.locale))
        return false
    }

    Text {
        text: qsTr("Sprache")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
    }
    ComboBox {
        id: language
        objectName: "languageBox"
        width: Config.textInputWidth
        model: languageModel
        textRole: "display"
        currentIndex: languageModel.rowOfId(Qt.locale().name)
    }
    Text {
        text: qsTr("Land")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
    }
    ComboBox {
        id: country
        objectName: "countryBox"
        width: Config.textInputWidth
        // Names in the current language, sorted; the code is stored.
        model: Settings.countries()
        textRole: "name"
        valueRole: "code"
        currentIndex: {
            for (var i = 0; i < model.length; ++i) {
                if (model[i].code === Settings.country)
                    return i
            }
            return 0
        }
    }
}
