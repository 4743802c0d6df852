import QtQml 2.15

// Whether the inclinometer, black level, HV point and brightness are
// calibrated, as rows for a view: each is read from the files when asked.
QtObject {
    function rows() {
        var text = function(calibrated) { return calibrated ? qsTr("kalibriert") : qsTr("nicht kalibriert") }
        return [
            { "label": qsTr("Inklinometer"), "name": "inclinometerCalibratedText",
              "value": text(CalibrationLogReader.inclinometerCalibrated) },
            { "label": qsTr("Blacklevel"), "name": "blackLevelCalibratedText",
              "value": text(CalibrationLogReader.blackLevelCalibrated) },
            { "label": qsTr("HV"), "name": "hvCalibratedText", "value": text(CalibrationLogReader.hvCalibrated) },
            { "label": qsTr("Helligkeit"), "name": "illuminationCalibratedText",
              "value": text(CalibrationLogReader.illuminationCalibrated) }
        ]
    }
}
