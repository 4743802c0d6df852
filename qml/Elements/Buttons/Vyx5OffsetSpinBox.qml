import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// A percentage with one decimal from -99.0 to 99.0 in steps of 0.1, held in
// tenths: `initialValue` sets the start, `realValue` is what it shows.
SpinBox {
    property real initialValue: 0
    readonly property int factor: 10
    readonly property real realValue: value / factor

    from: -99 * factor
    to: 99 * factor
    stepSize: 1
    width: 180
    height: Config.actionButtonHeight
    font.family: Config.fontFamily
    font.pointSize: Config.textSizeLarge

    Component.onCompleted: value = Math.round(initialValue * factor)

    textFromValue: function(value, locale) {
        return Number(value / factor).toLocaleString(locale, "f", 1)
    }
    valueFromText: function(text, locale) {
        return Math.round(Number.fromLocaleString(locale, text) * factor)
    }
}
