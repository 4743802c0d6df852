<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="de_DE">
<context>
    <name>DebugUpdatePreferences</name>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Debug-Update</source>
        <translation>Debug update</translation>
    </message>
    <message>
        <source>Update von USB-Stick</source>
        <translation>Update from USB stick</translation>
    </message>
    <message>
        <source>Update über WLAN</source>
        <translation>Update over WLAN</translation>
    </message>
    <message>
        <source>SFTP-Server</source>
        <translation>SFTP server</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Standard</source>
        <translation>Default</translation>
    </message>
</context>
<context>
    <name>UpdateTexts</name>
    <message>
        <source>Auf dem Gerät ist bereits die neueste Software installiert. Aktuelle Version: </source>
        <translation>The latest software is already installed on the device. Current version: </translation>
    </message>
    <message>
        <source>Auf dem Gerät ist bereits die neueste Software installiert.</source>
        <translation>The latest software is already installed on the device.</translation>
    </message>
    <message>
        <source>Fehler beim Update. Kein USB-Stick eingesteckt oder keine Update-Datei gefunden.</source>
        <translation>Update error. No USB stick inserted or no update file found.</translation>
    </message>
    <message>
        <source>Fehler beim Update. Keine Verbindung zum Update-Server möglich. Bitte Netzwerkkonfiguration prüfen.</source>
        <translation>Update error. Cannot connect to the update server. Please check the network configuration.</translation>
    </message>
    <message>
        <source>Fehler beim Update. Ursache unbekannt.</source>
        <translation>Update error. Cause unknown.</translation>
    </message>
    <message>
        <source>Update wird von USB-Stick entpackt.</source>
        <translation>Unpacking the update from the USB stick.</translation>
    </message>
    <message>
        <source>Update wird über WLAN heruntergeladen und entpackt.</source>
        <translation>Downloading and unpacking the update over WLAN.</translation>
    </message>
    <message>
        <source>Dateien werden kopiert. Update wird vorbereitet.</source>
        <translation>Copying files. Preparing the update.</translation>
    </message>
    <message>
        <source>Update wird abgeschlossen.</source>
        <translation>Finishing the update.</translation>
    </message>
    <message>
        <source>Rollback wird durchgeführt.</source>
        <translation>Rolling back.</translation>
    </message>
    <message>
        <source>Neustart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Fehler: unbekannter Update-Status</source>
        <translation>Error: unknown update state</translation>
    </message>
    <message>
        <source>Update erfolgreich durchgeführt. Neue Software-Version: </source>
        <translation>Update completed successfully. New software version: </translation>
    </message>
    <message>
        <source>Fehler während des Updates aufgetreten. Aktuelle Software-Version: </source>
        <translation>An error occurred during the update. Current software version: </translation>
    </message>
    <message>
        <source>Update-Fehler</source>
        <translation>Update error</translation>
    </message>
</context>
<context>
    <name>Vyx5CarHistory</name>
    <message>
        <source>Fahrzeughistorie</source>
        <translation>Vehicle history</translation>
    </message>
    <message>
        <source>Kennzeichen</source>
        <translation>Licence plate</translation>
    </message>
    <message>
        <source>Kunde</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>FIN</source>
        <translation>VIN</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Keine Fahrzeuge gefunden.</source>
        <translation>No vehicles found.</translation>
    </message>
    <message>
        <source>Fahrzeug</source>
        <translation>Vehicle</translation>
    </message>
</context>
<context>
    <name>Vyx5Dialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Vyx5LocationBar</name>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
</context>
<context>
    <name>Vyx5MainWindow</name>
    <message>
        <source>VYX V</source>
        <translation>VYX V</translation>
    </message>
</context>
<context>
    <name>Vyx5Preferences</name>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
</context>
<context>
    <name>Vyx5ReportCreator</name>
    <message>
        <source>Abblendlicht</source>
        <translation>Low beam</translation>
    </message>
    <message>
        <source>Fernlicht</source>
        <translation>High beam</translation>
    </message>
    <message>
        <source>Nebellicht</source>
        <translation>Fog light</translation>
    </message>
    <message>
        <source>Fernlichtassistent</source>
        <translation>High-beam assistant</translation>
    </message>
    <message>
        <source>Messergebnisse Abblendlicht</source>
        <translation>Measurement results low beam</translation>
    </message>
    <message>
        <source>Messergebnisse Fernlicht</source>
        <translation>Measurement results high beam</translation>
    </message>
    <message>
        <source>Messergebnisse Nebellicht</source>
        <translation>Measurement results fog light</translation>
    </message>
    <message>
        <source>Messergebnisse Fernlichtassistent</source>
        <translation>Measurement results high-beam assistant</translation>
    </message>
    <message>
        <source>Istwerte</source>
        <translation>Actual values</translation>
    </message>
    <message>
        <source>Asymmetrie</source>
        <translation>Asymmetry</translation>
    </message>
    <message>
        <source>Neigung</source>
        <translation>Inclination</translation>
    </message>
    <message>
        <source>Blendwert</source>
        <translation>Glare value</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>Vertikal</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>Lichtstärke</source>
        <translation>Luminous intensity</translation>
    </message>
    <message>
        <source>Horizontal, x-Achse</source>
        <translation>Horizontal, x axis</translation>
    </message>
    <message>
        <source>Vertikal, y-Achse</source>
        <translation>Vertical, y axis</translation>
    </message>
    <message>
        <source>Firmendaten</source>
        <translation>Company data</translation>
    </message>
    <message>
        <source>Tel.</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>Fax</source>
        <translation>Fax</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Web</source>
        <translation>Web</translation>
    </message>
    <message>
        <source>Kunden- und Fahrzeugdaten</source>
        <translation>Customer and vehicle data</translation>
    </message>
    <message>
        <source>Erstzulassung</source>
        <translation>First registration</translation>
    </message>
    <message>
        <source>Baujahr</source>
        <translation>Year of manufacture</translation>
    </message>
    <message>
        <source>Kundenname</source>
        <translation>Customer name</translation>
    </message>
    <message>
        <source>Fahrzeugtyp</source>
        <translation>Vehicle type</translation>
    </message>
    <message>
        <source>VIN</source>
        <translation>VIN</translation>
    </message>
    <message>
        <source>Kennzeichen</source>
        <translation>Licence plate</translation>
    </message>
    <message>
        <source>geprüft</source>
        <translation>Tested</translation>
    </message>
    <message>
        <source>Ausdruckdatum</source>
        <translation>Print date</translation>
    </message>
    <message>
        <source>Nachweis über die Prüfung der Scheinwerfereinstellung</source>
        <translation>Certificate of headlamp aim test</translation>
    </message>
    <message>
        <source>Marke/Typ</source>
        <translation>Make/type</translation>
    </message>
    <message>
        <source>Seriennummer</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Software-Version</source>
        <translation>Software version</translation>
    </message>
    <message>
        <source>Messergebnisse</source>
        <translation>Measurement results</translation>
    </message>
    <message>
        <source>Scheinwerfer rechts</source>
        <translation>Headlamp right</translation>
    </message>
    <message>
        <source>Scheinwerfer links</source>
        <translation>Headlamp left</translation>
    </message>
    <message>
        <source>Prüfnorm</source>
        <translation>Test standard</translation>
    </message>
    <message>
        <source>Lux, Minimum</source>
        <translation>Lux, minimum</translation>
    </message>
    <message>
        <source>Gespeicherte Kalibrierung</source>
        <translation>Stored calibration</translation>
    </message>
    <message>
        <source>Abstand zum Boden in cm</source>
        <translation>Height above ground in cm</translation>
    </message>
    <message>
        <source>Manuell</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Vorher</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>Nachher</source>
        <translation>After</translation>
    </message>
    <message>
        <source>Ergebnis</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>i.O.</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>n.i.O.</source>
        <translation>Not OK</translation>
    </message>
</context>
<context>
    <name>Vyx5ReportSelection</name>
    <message>
        <source>Berichte</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>%1 von %2 Berichten ausgewählt</source>
        <translation>%1 of %2 reports selected</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Kunde</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>Kennzeichen</source>
        <translation>Licence plate</translation>
    </message>
</context>
<context>
    <name>Vyx5Shutdown</name>
    <message>
        <source>Das Gerät wird ausgeschaltet.</source>
        <translation>The device is switching off.</translation>
    </message>
</context>
<context>
    <name>Vyx5StartView</name>
    <message>
        <source>VYX V</source>
        <translation>VYX V</translation>
    </message>
    <message>
        <source>Dokumentierter Test</source>
        <translation>Documented test</translation>
    </message>
    <message>
        <source>Schnelltest</source>
        <translation>Quick test</translation>
    </message>
    <message>
        <source>Messwert-Kalibrierung</source>
        <translation>Measured-value calibration</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>Vyx5SystemError</name>
    <message>
        <source>Unbekannter Fehlercode</source>
        <translation>Unknown error code</translation>
    </message>
    <message>
        <source>Fehler während des Startvorgangs</source>
        <translation>Error during start-up</translation>
    </message>
    <message>
        <source>TouchScreen hat Fehlfunktion</source>
        <translation>Touch screen malfunction</translation>
    </message>
    <message>
        <source>Unbekannte Fehlernummer</source>
        <translation>Unknown error number</translation>
    </message>
    <message>
        <source>Fehlercode</source>
        <translation>Error code</translation>
    </message>
    <message>
        <source>Ein kritischer Fehler ist aufgetreten. Das Gerät wird automatisch ausgeschaltet.</source>
        <translation>A critical error has occurred. The device will switch off automatically.</translation>
    </message>
</context>
<context>
    <name>Vyx5UpdateErrorDialog</name>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>Vyx5UpdateInfo</name>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
</context>
<context>
    <name>Vyx5UpdateInfoDialog</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Update wird installiert. Gerät nicht ausschalten.</source>
        <translation>Installing the update. Do not switch off the device.</translation>
    </message>
</context>
<context>
    <name>Vyx5UpdatePreferences</name>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Software-Version</source>
        <translation>Software version</translation>
    </message>
    <message>
        <source>Hardware-Version</source>
        <translation>Hardware version</translation>
    </message>
    <message>
        <source>Geräte-ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>Mit &quot;Weiter&quot; wird die neueste Software vom Update-Server geladen und installiert.</source>
        <translation>&quot;Continue&quot; downloads the latest software from the update server and installs it.</translation>
    </message>
</context>
<context>
    <name>Vyx5UpdateRequester</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Update wird vorbereitet. Bitte warten.</source>
        <translation>Preparing the update. Please wait.</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Verbindung mit dem Drahtlosnetzwerk kann nicht hergestellt werden. Bitte überprüfen sie die Netzwerkeinstellungen.</source>
        <translation>Cannot connect to the wireless network. Please check the network settings.</translation>
    </message>
</context>
<context>
    <name>Vyx5UpdateResultDialog</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
</context>
</TS>
