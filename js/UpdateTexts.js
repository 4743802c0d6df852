// The texts of the update views for the update service's error, state and
// result codes (imported as UpdateTexts).
.pragma library
.import com.pellio_gmbh.vyx5.update 1.0 as Update

// The message for an update error. With `currentVersion` the up-to-date
// message names the installed version.
function errorText(error, currentVersion) {
    switch (error) {
    case Update.UpdateErrorCode.UE_SoftwareUpToDate:
        if (currentVersion !== undefined)
            return qsTr("Auf dem Gerät ist bereits die neueste Software installiert. Aktuelle Version: ") + currentVersion
        return qsTr("Auf dem Gerät ist bereits die neueste Software installiert.")
    case Update.UpdateErrorCode.UE_USBStickOrFileMissing:
        return qsTr("Fehler beim Update. Kein USB-Stick eingesteckt oder keine Update-Datei gefunden.")
    case Update.UpdateErrorCode.UE_ConnectionError:
        return qsTr("Fehler beim Update. Keine Verbindung zum Update-Server möglich. Bitte Netzwerkkonfiguration prüfen.")
    case Update.UpdateErrorCode.UE_UbootUnrestored:
        return qsTr("Fehler beim Update. Das Gerät darf nicht ausgeschaltet werden. Bitte den Service anrufen.")
    default:
        return qsTr("Fehler beim Update. Ursache unbekannt.")
    }
}

// What the update is doing in `state`.
function stateText(state) {
    switch (state) {
    case Update.UpdateStateCode.US_UnpackUsb:
        return qsTr("Update wird von USB-Stick entpackt.")
    case Update.UpdateStateCode.US_UnpackWlan:
        return qsTr("Update wird über WLAN heruntergeladen und entpackt.")
    case Update.UpdateStateCode.US_Active:
        return qsTr("Dateien werden kopiert. Update wird vorbereitet.")
    case Update.UpdateStateCode.US_SdCard:
        return qsTr("Update wird abgeschlossen.")
    case Update.UpdateStateCode.US_Rollback:
        return qsTr("Rollback wird durchgeführt.")
    case Update.UpdateStateCode.US_Reboot:
        return qsTr("Neustart")
    default:
        return qsTr("Fehler: unbekannter Update-Status")
    }
}

// The outcome of the last update, with the version now installed.
function resultText(result, currentVersion) {
    switch (result) {
    case Update.UpdateResultCode.UR_Success:
        return qsTr("Update erfolgreich durchgeführt. Neue Software-Version: ") + currentVersion
    case Update.UpdateResultCode.UR_Rollback:
        return qsTr("Fehler während des Updates aufgetreten. Aktuelle Software-Version: ") + currentVersion
    default:
        return qsTr("Update-Fehler")
    }
}
