<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="de_DE">
<context>
    <name>CalibrationAnswers</name>
    <message>
        <source>kalibriert</source>
        <translation>calibrated</translation>
    </message>
    <message>
        <source>nicht kalibriert</source>
        <translation>not calibrated</translation>
    </message>
    <message>
        <source>Inklinometer</source>
        <translation>Inclinometer</translation>
    </message>
    <message>
        <source>Blacklevel</source>
        <translation>Black level</translation>
    </message>
    <message>
        <source>HV</source>
        <translation>HV</translation>
    </message>
    <message>
        <source>Helligkeit</source>
        <translation>Brightness</translation>
    </message>
</context>
<context>
    <name>AdditionalPreferences</name>
    <message>
        <source>Weitere Einstellungen</source>
        <translation>Further settings</translation>
    </message>
    <message>
        <source>Diagnosedateien sichern</source>
        <translation>Save diagnostics files</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Diagnosedateien jetzt erstellen und sichern?</source>
        <translation>Create and save the diagnostics files now?</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>E-Mail kann nicht versendet werden, weil Netzwerkeinstellungen nicht vollständig sind.</source>
        <translation>The e-mail cannot be sent because the network settings are incomplete.</translation>
    </message>
</context>
<context>
    <name>BeamModel</name>
    <message>
        <source>Abblendlicht</source>
        <translation>Low beam</translation>
    </message>
    <message>
        <source>Fernlicht</source>
        <translation>High beam</translation>
    </message>
    <message>
        <source>Nebelscheinwerfer</source>
        <translation>Fog lamp</translation>
    </message>
    <message>
        <source>Abblendlicht symmetrisch</source>
        <translation>Symmetrical low beam</translation>
    </message>
    <message>
        <source>AFS VHDG Typ 1</source>
        <translation>AFS VHDG type 1</translation>
    </message>
    <message>
        <source>AFS VHDG Typ 2</source>
        <translation>AFS VHDG type 2</translation>
    </message>
    <message>
        <source>AFS VHDG Typ 3</source>
        <translation>AFS VHDG type 3</translation>
    </message>
    <message>
        <source>AFS VHDG Typ 4</source>
        <translation>AFS VHDG type 4</translation>
    </message>
    <message>
        <source>AFS VHDG Typ 4b</source>
        <translation>AFS VHDG type 4b</translation>
    </message>
    <message>
        <source>AFS VHDG Typ 5</source>
        <translation>AFS VHDG type 5</translation>
    </message>
    <message>
        <source>AFS VHDG Typ 5b</source>
        <translation>AFS VHDG type 5b</translation>
    </message>
    <message>
        <source>AFS VHDG Typ 6</source>
        <translation>AFS VHDG type 6</translation>
    </message>
    <message>
        <source>AFS Spotlicht</source>
        <translation>AFS spotlight</translation>
    </message>
    <message>
        <source>AFS Matrix</source>
        <translation>AFS matrix</translation>
    </message>
    <message>
        <source>Abblendlicht Linksverkehr</source>
        <translation>Low beam, left-hand traffic</translation>
    </message>
    <message>
        <source>Abblendlicht Rechtsverkehr</source>
        <translation>Low beam, right-hand traffic</translation>
    </message>
</context>
<context>
    <name>CompanyPreferences</name>
    <message>
        <source>Bitte eingeben.</source>
        <translation>Please enter.</translation>
    </message>
    <message>
        <source>Firmenname</source>
        <translation>Company name</translation>
    </message>
    <message>
        <source>Straße</source>
        <translation>Street</translation>
    </message>
    <message>
        <source>PLZ</source>
        <translation>Postcode</translation>
    </message>
    <message>
        <source>Ort</source>
        <translation>Town</translation>
    </message>
    <message>
        <source>Telefon</source>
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
        <source>Webseite</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Firmendaten</source>
        <translation>Company data</translation>
    </message>
</context>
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
    <name>DiagnosticsManager</name>
    <message>
        <source>VYX-V Diagnose</source>
        <translation>VYX-V diagnostics</translation>
    </message>
    <message>
        <source>Es wurde keine Diagnosedatei generiert.</source>
        <translation>No diagnostics file was created.</translation>
    </message>
    <message>
        <source>Diagnosedatei erfolgreich erstellt und als E-Mail versendet.</source>
        <translation>Diagnostics file created and sent by e-mail.</translation>
    </message>
    <message>
        <source>Diagnosedatei erfolgreich erstellt und auf USB-Stick gespeichert.</source>
        <translation>Diagnostics file created and saved to the USB stick.</translation>
    </message>
    <message>
        <source>Zugriff auf USB-Stick nicht möglich.</source>
        <translation>Cannot access the USB stick.</translation>
    </message>
    <message>
        <source>Schreiben auf USB-Stick nicht möglich.</source>
        <translation>Cannot write to the USB stick.</translation>
    </message>
    <message>
        <source>Fehler beim Versenden der E-Mail. Bitte prüfen Sie die Empfängeradresse und die manuellen Server-Einstellungen.</source>
        <translation>Error sending the e-mail. Please check the recipient address and the manual server settings.</translation>
    </message>
    <message>
        <source>Das Gerät ist nicht bei Varnel Ostrig registriert. Bitte wenden Sie sich an das Technische Callcenter von Varnel Ostrig.</source>
        <translation>The device is not registered with Varnel Ostrig. Please contact the Varnel Ostrig technical call centre.</translation>
    </message>
    <message>
        <source>Die Anmeldung war nicht erfolgreich. Bitte prüfen Sie die Einstellung des Datums und der Uhrzeit. Wenn das Problem erneut auftritt, wenden Sie sich bitte an das Technische Callcenter.</source>
        <translation>The login failed. Please check the date and time settings. If the problem occurs again, please contact the technical call centre.</translation>
    </message>
    <message>
        <source>Bitte geben Sie eine gültige Empfängeradresse an.</source>
        <translation>Please enter a valid recipient address.</translation>
    </message>
    <message>
        <source>Die angegebene Empfängeradresse ist ungültig.</source>
        <translation>The recipient address is invalid.</translation>
    </message>
    <message>
        <source>Der E-Mail-Service ist momentan nicht verfügbar.</source>
        <translation>The e-mail service is currently unavailable.</translation>
    </message>
    <message>
        <source>Der Versand per E-Mail wurde abgebrochen.</source>
        <translation>Sending by e-mail was cancelled.</translation>
    </message>
    <message>
        <source>Fehler bei Erzeugung der Diagnosedatei.</source>
        <translation>Error creating the diagnostics file.</translation>
    </message>
</context>
<context>
    <name>InclinometerService</name>
    <message>
        <source>Fehlerhafter Niveausensor</source>
        <translation>Faulty level sensor</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Der Niveausensor hat eine Fehlfunktion. Messungen können nicht durchgeführt werden. Wenn das Problem nach einem Neustart des Geräts erneut auftritt, wenden Sie sich bitte an das Technische Callcenter.</source>
        <translation>The level sensor is malfunctioning. Measurements cannot be carried out. If the problem occurs again after restarting the device, please contact the technical call centre.</translation>
    </message>
    <message>
        <source>Fehlercode:</source>
        <translation>Error code:</translation>
    </message>
    <message>
        <source>Kalibrierung des Geräts wird durchgeführt. Das Gerät während dieser Meldung nicht bewegen und wenn möglich nicht berühren. Sie können die Messung in Kürze starten.</source>
        <translation>The device is being calibrated. Do not move the device while this message is shown and do not touch it if possible. You can start the measurement shortly.</translation>
    </message>
    <message>
        <source>Statuscode:</source>
        <translation>Status code:</translation>
    </message>
</context>
<context>
    <name>MailPreferences</name>
    <message>
        <source>Empfänger</source>
        <translation>Recipient</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Absender</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Geräte-Service</source>
        <translation>Device service</translation>
    </message>
    <message>
        <source>Eigener Server</source>
        <translation>Own server</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>1 bis 65535</source>
        <translation>1 to 65535</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Abblendlicht</source>
        <translation>Low beam</translation>
    </message>
    <message>
        <source>Fernlichtassistent</source>
        <translation>High-beam assistant</translation>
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
        <source>Nicht spezifizierter Scheinwerfertyp</source>
        <translation>Unspecified headlamp type</translation>
    </message>
    <message>
        <source>Fernlicht</source>
        <translation>High beam</translation>
    </message>
    <message>
        <source>Lichtstärke</source>
        <translation>Luminous intensity</translation>
    </message>
    <message>
        <source>Nebellicht</source>
        <translation>Fog light</translation>
    </message>
    <message>
        <source>&apos;</source>
        <translation>&apos;</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Scheinwerfertest</source>
        <translation>Headlamp test</translation>
    </message>
    <message>
        <source>LUX</source>
        <translation>LUX</translation>
    </message>
    <message>
        <source>CD</source>
        <translation>CD</translation>
    </message>
    <message>
        <source>bestanden</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>nicht bestanden</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>x-Achse</source>
        <translation>x-axis</translation>
    </message>
    <message>
        <source>y-Achse</source>
        <translation>y-axis</translation>
    </message>
    <message>
        <source>rechts</source>
        <translation>right</translation>
    </message>
    <message>
        <source>links</source>
        <translation>left</translation>
    </message>
</context>
<context>
    <name>RegionPreferences</name>
    <message>
        <source>Land und Sprache</source>
        <translation>Country and language</translation>
    </message>
    <message>
        <source>Neustart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Um eine neue Sprache zu laden, muss Anwendung neu gestartet werden.&lt;br&gt;</source>
        <translation>The application must be restarted to load a new language.&lt;br&gt;</translation>
    </message>
</context>
<context>
    <name>ReportManager</name>
    <message>
        <source>VYX V-Report</source>
        <translation>VYX V report</translation>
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
        <source>Baujahr</source>
        <translation>Year of manufacture</translation>
    </message>
    <message>
        <source>Kennzeichen</source>
        <translation>Licence plate</translation>
    </message>
    <message>
        <source>Es wurde kein Report generiert.</source>
        <translation>No report was generated.</translation>
    </message>
    <message>
        <source>Report erfolgreich generiert und auf USB-Stick gespeichert.</source>
        <translation>Report generated and saved to the USB stick.</translation>
    </message>
    <message>
        <source>%1 von %2 Reporte erfolgreich generiert und auf USB-Stick gespeichert.</source>
        <translation>%1 of %2 reports generated and saved to the USB stick.</translation>
    </message>
    <message>
        <source>Report erfolgreich generiert und per E-Mail gesendet.</source>
        <translation>Report generated and sent by e-mail.</translation>
    </message>
    <message>
        <source>%1 von %2 Reporte erfolgreich generiert und per E-Mail gesendet.</source>
        <translation>%1 of %2 reports generated and sent by e-mail.</translation>
    </message>
    <message>
        <source>Report erfolgreich gelöscht.</source>
        <translation>Report deleted.</translation>
    </message>
    <message>
        <source>Reporte erfolgreich gelöscht.</source>
        <translation>Reports deleted.</translation>
    </message>
    <message>
        <source>Zugriff auf USB-Stick nicht möglich.</source>
        <translation>The USB stick cannot be accessed.</translation>
    </message>
    <message>
        <source>Keine Messung vorhanden.</source>
        <translation>No measurement available.</translation>
    </message>
    <message>
        <source>Fehler beim Versenden der E-Mail. Bitte prüfen Sie die Empfängeradresse und die manuellen Server-Einstellungen.</source>
        <translation>Error sending the e-mail. Please check the recipient address and the manual server settings.</translation>
    </message>
    <message>
        <source>Das Gerät ist nicht bei Varnel Ostrig registriert. Bitte wenden Sie sich an das Technische Callcenter von Varnel Ostrig.</source>
        <translation>The device is not registered with Varnel Ostrig. Please contact the Varnel Ostrig technical call centre.</translation>
    </message>
    <message>
        <source>Die Anmeldung war nicht erfolgreich. Bitte prüfen Sie die Einstellung des Datums und der Uhrzeit. Wenn das Problem erneut auftritt, wenden Sie sich bitte an das Technische Callcenter.</source>
        <translation>The login failed. Please check the date and time settings. If the problem occurs again, please contact the technical call centre.</translation>
    </message>
    <message>
        <source>Bitte geben Sie eine gültige Empfängeradresse an.</source>
        <translation>Please enter a valid recipient address.</translation>
    </message>
    <message>
        <source>Die angegebene Empfängeradresse ist ungültig.</source>
        <translation>The recipient address is invalid.</translation>
    </message>
    <message>
        <source>Der E-Mail-Service ist momentan nicht verfügbar.</source>
        <translation>The e-mail service is currently unavailable.</translation>
    </message>
    <message>
        <source>Der Versand per E-Mail wurde abgebrochen.</source>
        <translation>Sending by e-mail was cancelled.</translation>
    </message>
    <message>
        <source>Das Versenden der E-Mail wurde abgebrochen. Es wurden %1 von %2 Reporte gesendet.</source>
        <translation>Sending the e-mail was cancelled. %1 of %2 reports were sent.</translation>
    </message>
    <message>
        <source>Fehler bei Erzeugung des Reports.</source>
        <translation>Error generating the report.</translation>
    </message>
</context>
<context>
    <name>ServicePreferences</name>
    <message>
        <source>Justage-Menü</source>
        <translation>Adjustment menu</translation>
    </message>
    <message>
        <source>Servicemenü</source>
        <translation>Service menu</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Ungültiges Passwort eingegeben.</source>
        <translation>Invalid password entered.</translation>
    </message>
    <message>
        <source>Das Servicemenü ist nur über ein Passwort zugänglich.</source>
        <translation>The service menu can only be accessed with a password.</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>AGB zurücksetzen</source>
        <translation>Reset terms and conditions</translation>
    </message>
    <message>
        <source>Inklinometer-Status zurücksetzen</source>
        <translation>Reset inclinometer status</translation>
    </message>
    <message>
        <source>Aufnahme</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Gerätestatus</source>
        <translation>Device status</translation>
    </message>
    <message>
        <source>System-Justage</source>
        <translation>System adjustment</translation>
    </message>
    <message>
        <source>Blacklevel-Justage</source>
        <translation>Black level adjustment</translation>
    </message>
    <message>
        <source>HV-Justage</source>
        <translation>HV adjustment</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Standard</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Tschechien</source>
        <translation>Czech Republic</translation>
    </message>
    <message>
        <source>Dänemark</source>
        <translation>Denmark</translation>
    </message>
    <message>
        <source>Deutschland</source>
        <translation>Germany</translation>
    </message>
    <message>
        <source>Vereinigtes Königreich</source>
        <translation>United Kingdom</translation>
    </message>
    <message>
        <source>Spanien</source>
        <translation>Spain</translation>
    </message>
    <message>
        <source>Finnland</source>
        <translation>Finland</translation>
    </message>
    <message>
        <source>Frankreich</source>
        <translation>France</translation>
    </message>
    <message>
        <source>Ungarn</source>
        <translation>Hungary</translation>
    </message>
    <message>
        <source>Italien</source>
        <translation>Italy</translation>
    </message>
    <message>
        <source>Niederlande</source>
        <translation>Netherlands</translation>
    </message>
    <message>
        <source>Norwegen</source>
        <translation>Norway</translation>
    </message>
    <message>
        <source>Vereinigte Staaten</source>
        <translation>United States</translation>
    </message>
    <message>
        <source>Polen</source>
        <translation>Poland</translation>
    </message>
    <message>
        <source>Portugal</source>
        <translation>Portugal</translation>
    </message>
    <message>
        <source>Rumänien</source>
        <translation>Romania</translation>
    </message>
    <message>
        <source>Schweden</source>
        <translation>Sweden</translation>
    </message>
    <message>
        <source>Türkei</source>
        <translation>Turkey</translation>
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
        <source>Fehler beim Update. Das Gerät darf nicht ausgeschaltet werden. Bitte den Service anrufen.</source>
        <translation>Update error. Do not switch the device off. Please call the service.</translation>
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
    <name>UserPreferences</name>
    <message>
        <source>Das alte Passwort ist falsch.</source>
        <translation>The old password is wrong.</translation>
    </message>
    <message>
        <source>Das neue Passwort ist leer oder die Wiederholung stimmt nicht überein.</source>
        <translation>The new password is empty or the repetition does not match.</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Passwort entfernen</source>
        <translation>Remove password</translation>
    </message>
    <message>
        <source>Neuer Benutzer</source>
        <translation>New user</translation>
    </message>
    <message>
        <source>Altes Passwort</source>
        <translation>Old password</translation>
    </message>
    <message>
        <source>Neues Passwort</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Passwort wiederholen</source>
        <translation>Repeat password</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Das Passwort wurde nicht geändert.</source>
        <translation>The password was not changed.</translation>
    </message>
</context>
<context>
    <name>Vyx5AccessPointDialog</name>
    <message>
        <source>Verbindung auswählen</source>
        <translation>Choose connection</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Drahtlosnetzwerk auswählen, mit dem eine Verbindung aufgebaut werden soll.</source>
        <translation>Choose the wireless network to connect to.</translation>
    </message>
    <message>
        <source>SSID</source>
        <translation>SSID</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Verschlüsselung</source>
        <translation>Encryption</translation>
    </message>
    <message>
        <source>RSSI</source>
        <translation>RSSI</translation>
    </message>
</context>
<context>
    <name>Vyx5AdditionalCarInfo</name>
    <message>
        <source>Zusatzdaten</source>
        <translation>Additional data</translation>
    </message>
    <message>
        <source>Fahrzeugart</source>
        <translation>Kind of vehicle</translation>
    </message>
    <message>
        <source>Pkw, Radstand unter 2500 mm</source>
        <translation>Car, wheelbase under 2500 mm</translation>
    </message>
    <message>
        <source>Pkw</source>
        <translation>Car</translation>
    </message>
    <message>
        <source>Lkw, Bus, Zugmaschine</source>
        <translation>Truck, bus, tractor unit</translation>
    </message>
    <message>
        <source>Sonstige</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Norm</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Verkehr</source>
        <translation>Traffic</translation>
    </message>
    <message>
        <source>Linksverkehr</source>
        <translation>Left-hand traffic</translation>
    </message>
    <message>
        <source>Rechtsverkehr</source>
        <translation>Right-hand traffic</translation>
    </message>
    <message>
        <source>AFS</source>
        <translation>AFS</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Neigung in %</source>
        <translation>Rake in %</translation>
    </message>
    <message>
        <source>Neigung Nebelscheinwerfer in %</source>
        <translation>Fog lamp rake in %</translation>
    </message>
    <message>
        <source>Abstand zum Boden in cm</source>
        <translation>Height above ground in cm</translation>
    </message>
    <message>
        <source>Anbauhöhe</source>
        <translation>Mounting height</translation>
    </message>
    <message>
        <source>Neigung Nebelscheinwerfer in cm</source>
        <translation>Fog lamp rake in cm</translation>
    </message>
    <message>
        <source>Einstellverfahren</source>
        <translation>Aiming procedure</translation>
    </message>
    <message>
        <source>Auftrag wird abgebrochen ...</source>
        <translation>Cancelling the order ...</translation>
    </message>
    <message>
        <source>Bitte eingeben: %1</source>
        <translation>Please enter: %1</translation>
    </message>
    <message>
        <source>0,0 bis 5,0 %</source>
        <translation>0.0 to 5.0 %</translation>
    </message>
    <message>
        <source>20 bis 200 cm</source>
        <translation>20 to 200 cm</translation>
    </message>
    <message>
        <source>10 bis 15 cm</source>
        <translation>10 to 15 cm</translation>
    </message>
</context>
<context>
    <name>Vyx5AsaCarSelection</name>
    <message>
        <source>Fahrzeugauswahl</source>
        <translation>Vehicle selection</translation>
    </message>
    <message>
        <source>Fahrzeugtyp</source>
        <translation>Vehicle type</translation>
    </message>
    <message>
        <source>Motorcode</source>
        <translation>Engine code</translation>
    </message>
    <message>
        <source>Baujahr</source>
        <translation>Year of manufacture</translation>
    </message>
    <message>
        <source>Leistung (kW)</source>
        <translation>Power (kW)</translation>
    </message>
    <message>
        <source>Hubraum (ccm)</source>
        <translation>Displacement (ccm)</translation>
    </message>
    <message>
        <source>Fahrzeuge</source>
        <translation>Vehicles</translation>
    </message>
    <message>
        <source>Auftrag wird abgebrochen ...</source>
        <translation>Cancelling the order ...</translation>
    </message>
</context>
<context>
    <name>Vyx5AsaErrorDialog</name>
    <message>
        <source>Für die vorliegenden Daten steht kein Eintrag in der Fahrzeugdatenbank zur Verfügung.</source>
        <translation>The vehicle database has no entry for these data.</translation>
    </message>
    <message>
        <source>Beim Senden der Daten ist ein Fehler aufgetreten.</source>
        <translation>An error occurred while sending the data.</translation>
    </message>
    <message>
        <source>Beim Empfangen der Daten ist ein Fehler aufgetreten.</source>
        <translation>An error occurred while receiving the data.</translation>
    </message>
    <message>
        <source>Beim Starten des Asanetworks ist ein Fehler aufgetreten.</source>
        <translation>An error occurred while starting asanetwork.</translation>
    </message>
    <message>
        <source>Beim Schließen des Asanetworks ist ein Fehler aufgetreten.</source>
        <translation>An error occurred while closing asanetwork.</translation>
    </message>
    <message>
        <source>Fehlender oder fehlerhafter Eintrag: Nummernschild.</source>
        <translation>Missing or faulty entry: licence plate.</translation>
    </message>
    <message>
        <source>Fehlender oder fehlerhafter Eintrag: Hersteller.</source>
        <translation>Missing or faulty entry: manufacturer.</translation>
    </message>
    <message>
        <source>Fehlender oder fehlerhafter Eintrag: Modell.</source>
        <translation>Missing or faulty entry: model.</translation>
    </message>
    <message>
        <source>Fehlender oder fehlerhafter Eintrag: Motorcode.</source>
        <translation>Missing or faulty entry: engine code.</translation>
    </message>
    <message>
        <source>Fehlender oder fehlerhafter Eintrag: CCM.</source>
        <translation>Missing or faulty entry: ccm.</translation>
    </message>
    <message>
        <source>Fehlender oder fehlerhafter Eintrag: KW.</source>
        <translation>Missing or faulty entry: kW.</translation>
    </message>
    <message>
        <source>Fehlender oder fehlerhafter Eintrag: Produziert seit.</source>
        <translation>Missing or faulty entry: produced since.</translation>
    </message>
    <message>
        <source>Fehlender oder fehlerhafter Eintrag: Produziert bis.</source>
        <translation>Missing or faulty entry: produced until.</translation>
    </message>
    <message>
        <source>Der vorliegende Auftrag steht nicht mehr zur Verfügung.</source>
        <translation>This order is no longer available.</translation>
    </message>
    <message>
        <source>Der Asanetwork-Auftrag enthält keine zusätzlichen Informationen zum Fahrzeug.</source>
        <translation>The asanetwork order holds no further information on the vehicle.</translation>
    </message>
    <message>
        <source>Es ist ein unbekannter Fehler aufgetreten.</source>
        <translation>An unknown error occurred.</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>Vyx5AsaOrderList</name>
    <message>
        <source>Aufträge</source>
        <translation>Orders</translation>
    </message>
    <message>
        <source>Verbindung zum Asanetwork wird hergestellt ...</source>
        <translation>Connecting to asanetwork ...</translation>
    </message>
    <message>
        <source>Auftrags-Nr.</source>
        <translation>Order no.</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Fahrzeughalter</source>
        <translation>Vehicle owner</translation>
    </message>
    <message>
        <source>Kennzeichen</source>
        <translation>Licence plate</translation>
    </message>
    <message>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Auswahl</source>
        <translation>Selection</translation>
    </message>
    <message>
        <source>Achtung</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Für die vorliegenden Daten stehen mehrere Einträge in der Fahrzeugdatenbank zur Verfügung. Zur manuellen Fahrzeugauswahl wechseln?</source>
        <translation>The vehicle database has several entries for these data. Change to the manual vehicle selection?</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Auftragsdaten werden abgerufen ...</source>
        <translation>Fetching the order data ...</translation>
    </message>
    <message>
        <source>Auftrag wird gestartet ...</source>
        <translation>Starting the order ...</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Aktiv</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Belegt</source>
        <translation>Taken</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>Pausiert</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Beendet</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>Unklar</source>
        <translation>Unclear</translation>
    </message>
</context>
<context>
    <name>Vyx5AsaWaitDialog</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Bitte warten ...</source>
        <translation>Please wait ...</translation>
    </message>
</context>
<context>
    <name>Vyx5CalibMenu</name>
    <message>
        <source>System-Justage</source>
        <translation>System adjustment</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Alle Benutzer zurücksetzen?</source>
        <translation>Reset all users?</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Inklinometer-Kalibrierung</source>
        <translation>Inclinometer calibration</translation>
    </message>
    <message>
        <source>Benutzer zurücksetzen</source>
        <translation>Reset users</translation>
    </message>
    <message>
        <source>Blacklevel-Justage</source>
        <translation>Black level adjustment</translation>
    </message>
    <message>
        <source>HV-Justage</source>
        <translation>HV adjustment</translation>
    </message>
    <message>
        <source>HV-Prüfung</source>
        <translation>HV check</translation>
    </message>
    <message>
        <source>Helligkeits-Justage</source>
        <translation>Brightness adjustment</translation>
    </message>
    <message>
        <source>Kalibrierprotokoll</source>
        <translation>Calibration log</translation>
    </message>
</context>
<context>
    <name>Vyx5Calibration</name>
    <message>
        <source>HV-Justage</source>
        <translation>HV adjustment</translation>
    </message>
    <message>
        <source>Blacklevel-Justage</source>
        <translation>Black level adjustment</translation>
    </message>
    <message>
        <source>Helligkeits-Justage</source>
        <translation>Brightness adjustment</translation>
    </message>
    <message>
        <source>HV-Prüfung</source>
        <translation>HV check</translation>
    </message>
    <message>
        <source>Prüfung</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>HV-Punkt X</source>
        <translation>HV point X</translation>
    </message>
    <message>
        <source>HV-Punkt Y</source>
        <translation>HV point Y</translation>
    </message>
    <message>
        <source>HV X in %</source>
        <translation>HV X in %</translation>
    </message>
    <message>
        <source>HV Y in %</source>
        <translation>HV Y in %</translation>
    </message>
    <message>
        <source>Stufe</source>
        <translation>Stage</translation>
    </message>
    <message>
        <source>Helligkeit</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Blacklevel</source>
        <translation>Black level</translation>
    </message>
    <message>
        <source>Mit Inklinometer messen</source>
        <translation>Measure with inclinometer</translation>
    </message>
    <message>
        <source>Starten</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Kalibrierung wird gespeichert ...</source>
        <translation>Saving calibration ...</translation>
    </message>
    <message>
        <source>Kalibrierung gespeichert.</source>
        <translation>Calibration saved.</translation>
    </message>
    <message>
        <source>Kalibrierung fehlgeschlagen.</source>
        <translation>Calibration failed.</translation>
    </message>
    <message>
        <source>HV-Winkel Y</source>
        <translation>HV angle Y</translation>
    </message>
    <message>
        <source>Prüfung abschließen</source>
        <translation>Finish check</translation>
    </message>
    <message>
        <source>Prüfung läuft ...</source>
        <translation>Checking ...</translation>
    </message>
    <message>
        <source>Prüfung bestanden</source>
        <translation>Check passed</translation>
    </message>
    <message>
        <source>Prüfung nicht bestanden</source>
        <translation>Check failed</translation>
    </message>
</context>
<context>
    <name>Vyx5CalibrationLog</name>
    <message>
        <source>Kalibrierprotokoll</source>
        <translation>Calibration log</translation>
    </message>
    <message>
        <source>HV-Justage</source>
        <translation>HV adjustment</translation>
    </message>
    <message>
        <source>HV-Punkt X</source>
        <translation>HV point X</translation>
    </message>
    <message>
        <source>HV-Punkt Y</source>
        <translation>HV point Y</translation>
    </message>
    <message>
        <source>HV-Winkel X</source>
        <translation>HV angle X</translation>
    </message>
    <message>
        <source>HV-Winkel Y</source>
        <translation>HV angle Y</translation>
    </message>
    <message>
        <source>Blacklevel-Justage</source>
        <translation>Black level adjustment</translation>
    </message>
    <message>
        <source>Blacklevel-Register</source>
        <translation>Black level register</translation>
    </message>
    <message>
        <source>Helligkeits-Justage</source>
        <translation>Brightness adjustment</translation>
    </message>
    <message>
        <source>Helligkeit Stufe 64</source>
        <translation>Brightness stage 64</translation>
    </message>
    <message>
        <source>Helligkeit Stufe 32</source>
        <translation>Brightness stage 32</translation>
    </message>
    <message>
        <source>Helligkeit Stufe 1</source>
        <translation>Brightness stage 1</translation>
    </message>
    <message>
        <source>Helligkeits-Offset</source>
        <translation>Brightness offset</translation>
    </message>
    <message>
        <source>Inklinometer-Kalibrierung</source>
        <translation>Inclinometer calibration</translation>
    </message>
    <message>
        <source>Offset Nickwinkel</source>
        <translation>Pitch offset</translation>
    </message>
    <message>
        <source>Offset Rollwinkel</source>
        <translation>Roll offset</translation>
    </message>
    <message>
        <source>Keine Kalibrierung protokolliert.</source>
        <translation>No calibration logged.</translation>
    </message>
    <message>
        <source>Wert %1</source>
        <translation>Value %1</translation>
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
        <source>VIN</source>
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
    <message>
        <source>Von</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Bis</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Erneut messen</source>
        <translation>Measure again</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message numerus="yes">
        <source>%n Fahrzeug(e) und alle Messungen löschen?</source>
        <translation>
            <numerusform>Delete %n vehicle and all its measurements?</numerusform>
            <numerusform>Delete %n vehicles and all their measurements?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Vyx5CarSelection</name>
    <message>
        <source>Fahrzeugauswahl</source>
        <translation>Vehicle selection</translation>
    </message>
    <message>
        <source>Hersteller</source>
        <translation>Make</translation>
    </message>
    <message>
        <source>Kraftstoff</source>
        <translation>Fuel</translation>
    </message>
    <message>
        <source>Modell</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Motorcode</source>
        <translation>Engine code</translation>
    </message>
    <message>
        <source>Leistung (kW)</source>
        <translation>Power (kW)</translation>
    </message>
    <message>
        <source>Hubraum (ccm)</source>
        <translation>Displacement (ccm)</translation>
    </message>
    <message>
        <source>Kurzbezeichnung</source>
        <translation>Short name</translation>
    </message>
    <message>
        <source>AFS</source>
        <translation>AFS</translation>
    </message>
    <message>
        <source>Alle</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Mit AFS</source>
        <translation>With AFS</translation>
    </message>
    <message>
        <source>Ohne AFS</source>
        <translation>Without AFS</translation>
    </message>
    <message>
        <source>Manuelle Eingabe</source>
        <translation>Manual entry</translation>
    </message>
    <message>
        <source>Fahrzeugtyp</source>
        <translation>Vehicle type</translation>
    </message>
    <message>
        <source>Baujahr</source>
        <translation>Year of manufacture</translation>
    </message>
    <message>
        <source>Fahrzeuge: </source>
        <translation>Vehicles: </translation>
    </message>
</context>
<context>
    <name>Vyx5CustomerData</name>
    <message>
        <source>Kundendaten</source>
        <translation>Customer data</translation>
    </message>
    <message>
        <source>Kundenname</source>
        <translation>Customer name</translation>
    </message>
    <message>
        <source>Kennzeichen</source>
        <translation>Licence plate</translation>
    </message>
    <message>
        <source>VIN</source>
        <translation>VIN</translation>
    </message>
</context>
<context>
    <name>Vyx5DebugDeviceData</name>
    <message>
        <source>Prüfen</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Gerätestatus</source>
        <translation>Device status</translation>
    </message>
    <message>
        <source>active</source>
        <translation>active</translation>
    </message>
    <message>
        <source>not active</source>
        <translation>not active</translation>
    </message>
    <message>
        <source>Akku-Status</source>
        <translation>Battery status</translation>
    </message>
    <message>
        <source>Ladezustand</source>
        <translation>Charge level</translation>
    </message>
    <message>
        <source>undefined</source>
        <translation>undefined</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Charging</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Temperatur</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Strom</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Spannung</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Ladung</source>
        <translation>Charge</translation>
    </message>
    <message>
        <source>Software-Version</source>
        <translation>Software version</translation>
    </message>
    <message>
        <source>IP-Version</source>
        <translation>IP version</translation>
    </message>
    <message>
        <source>Hardware-Version</source>
        <translation>Hardware version</translation>
    </message>
    <message>
        <source>Inklinometer-Status</source>
        <translation>Inclinometer status</translation>
    </message>
    <message>
        <source>Kalibrierung</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>WLAN-Log</source>
        <translation>WLAN log</translation>
    </message>
    <message>
        <source>Log-Einträge</source>
        <translation>Log entries</translation>
    </message>
    <message>
        <source>mit Sättigung</source>
        <translation>with saturation</translation>
    </message>
    <message>
        <source>mit über 10 gesättigten Werten</source>
        <translation>with over 10 saturated values</translation>
    </message>
    <message>
        <source>mit Werten vor der Sättigung</source>
        <translation>with values before saturation</translation>
    </message>
    <message>
        <source>mit über 60 Werten vor der Sättigung</source>
        <translation>with over 60 values before saturation</translation>
    </message>
</context>
<context>
    <name>Vyx5DebugMenu</name>
    <message>
        <source>Aufnahme</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Verarbeitetes Bild</source>
        <translation>Processed picture</translation>
    </message>
    <message>
        <source>Kamerabild</source>
        <translation>Camera picture</translation>
    </message>
    <message>
        <source>Debug-Modus</source>
        <translation>Debug mode</translation>
    </message>
    <message>
        <source>Aufnahme beenden</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Aufnahme starten</source>
        <translation>Start recording</translation>
    </message>
</context>
<context>
    <name>Vyx5DeviceIdDialog</name>
    <message>
        <source>Geräte-ID</source>
        <translation>Device ID</translation>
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
    <name>Vyx5DocumentedTest</name>
    <message>
        <source>Dokumentierter Test</source>
        <translation>Documented test</translation>
    </message>
    <message>
        <source>Fahrzeughistorie</source>
        <translation>Vehicle history</translation>
    </message>
    <message>
        <source>Neues Fahrzeug</source>
        <translation>New vehicle</translation>
    </message>
    <message>
        <source>Aufträge</source>
        <translation>Orders</translation>
    </message>
</context>
<context>
    <name>Vyx5EnergyPreferences</name>
    <message>
        <source>Energie sparen</source>
        <translation>Energy saving</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Ein</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Display-Helligkeit</source>
        <translation>Display brightness</translation>
    </message>
    <message>
        <source>Automatisches Abdunkeln des Displays</source>
        <translation>Automatic display dimming</translation>
    </message>
    <message>
        <source>Automatisches Ausschalten bei Inaktivität</source>
        <translation>Automatic switch-off when inactive</translation>
    </message>
</context>
<context>
    <name>Vyx5FilterController</name>
    <message>
        <source>Benzin</source>
        <translation>Petrol</translation>
    </message>
    <message>
        <source>Diesel</source>
        <translation>Diesel</translation>
    </message>
    <message>
        <source>Hybrid</source>
        <translation>Hybrid</translation>
    </message>
    <message>
        <source>Elektro</source>
        <translation>Electric</translation>
    </message>
    <message>
        <source>Gas</source>
        <translation>Gas</translation>
    </message>
</context>
<context>
    <name>Vyx5FuelTypeModel</name>
    <message>
        <source>Benzin</source>
        <translation>Petrol</translation>
    </message>
    <message>
        <source>Diesel</source>
        <translation>Diesel</translation>
    </message>
    <message>
        <source>Hybrid</source>
        <translation>Hybrid</translation>
    </message>
    <message>
        <source>Elektro</source>
        <translation>Electric</translation>
    </message>
    <message>
        <source>Gas</source>
        <translation>Gas</translation>
    </message>
</context>
<context>
    <name>Vyx5GUI</name>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Der vorliegende Auftrag steht nicht mehr zur Verfügung.</source>
        <translation>This order is no longer available.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Die Einstellungen konnten nicht gespeichert werden.</source>
        <translation>The settings could not be saved.</translation>
    </message>
</context>
<context>
    <name>Vyx5HardwareVersionDialog</name>
    <message>
        <source>Hardware-Version</source>
        <translation>Hardware version</translation>
    </message>
    <message>
        <source>Hauptversion</source>
        <translation>Major version</translation>
    </message>
    <message>
        <source>Unterversion</source>
        <translation>Minor version</translation>
    </message>
</context>
<context>
    <name>Vyx5HeadlampSelection</name>
    <message>
        <source>Der vorliegende Auftrag steht nicht mehr zur Verfügung.</source>
        <translation>This order is no longer available.</translation>
    </message>
    <message>
        <source>Scheinwerferauswahl</source>
        <translation>Headlamp selection</translation>
    </message>
    <message>
        <source>Scheinwerfer wählen</source>
        <translation>Choose a headlamp</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Rechts</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Messen</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>Messung beenden</source>
        <translation>End measurement</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Speichern und auf USB-Stick</source>
        <translation>Save and copy to USB stick</translation>
    </message>
    <message>
        <source>Speichern und per E-Mail</source>
        <translation>Save and send by e-mail</translation>
    </message>
    <message>
        <source>Schnelltest beenden? Die Messungen werden nicht gespeichert.</source>
        <translation>End the quick test? The measurements are not saved.</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Messungen verwerfen?</source>
        <translation>Discard the measurements?</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Die Messung konnte nicht gespeichert werden.</source>
        <translation>The measurement could not be saved.</translation>
    </message>
    <message>
        <source>Es wurden keine Messungen für den Auftrag gefunden.</source>
        <translation>No measurements were found for the order.</translation>
    </message>
    <message>
        <source>Fehler beim Erzeugen der Messergebnis-Datei.</source>
        <translation>Error while creating the results file.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>E-Mail kann nicht versendet werden, weil Netzwerkeinstellungen nicht vollständig sind.</source>
        <translation>The e-mail cannot be sent because the network settings are incomplete.</translation>
    </message>
    <message>
        <source>Die Messung ist gespeichert. Der Bericht kann in der Fahrzeughistorie auf der Seite &quot;Reporte&quot; erstellt werden.</source>
        <translation>The measurement is stored. The report can be made in the vehicle history on the &quot;Reports&quot; page.</translation>
    </message>
    <message>
        <source>Messergebnisse werden gesendet ...</source>
        <translation>Sending the measurement results ...</translation>
    </message>
    <message>
        <source>Die Messungen bleiben erhalten und können erneut gesendet werden.</source>
        <translation>The measurements are kept and can be sent again.</translation>
    </message>
    <message>
        <source>Die Messergebnisse wurden an den Netzwerkmanager der Werkstatt gesendet. Der Auftrag ist abgeschlossen.</source>
        <translation>The measurement results have been sent to the workshop's network manager. The order is finished.</translation>
    </message>
</context>
<context>
    <name>Vyx5InclinometerCalibration</name>
    <message>
        <source>Inklinometer-Kalibrierung</source>
        <translation>Inclinometer calibration</translation>
    </message>
    <message>
        <source>Kalibrieren</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>i.O.</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>n.i.O.</source>
        <translation>Not OK</translation>
    </message>
    <message>
        <source>Kalibrierung fehlt</source>
        <translation>Calibration missing</translation>
    </message>
</context>
<context>
    <name>Vyx5InformationBar</name>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
</context>
<context>
    <name>Vyx5InterfacePreferences</name>
    <message>
        <source>Schnittstellen</source>
        <translation>Interfaces</translation>
    </message>
    <message>
        <source>WLAN</source>
        <translation>WLAN</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-mail</translation>
    </message>
</context>
<context>
    <name>Vyx5LegalTextDialog</name>
    <message>
        <source>Zustimmen</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>Ablehnen</source>
        <translation>Decline</translation>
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
    <name>Vyx5ManualCarData</name>
    <message>
        <source>Manuelle Eingabe</source>
        <translation>Manual entry</translation>
    </message>
    <message>
        <source>Hersteller</source>
        <translation>Make</translation>
    </message>
    <message>
        <source>Modell</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Erstzulassung</source>
        <translation>First registration</translation>
    </message>
    <message>
        <source>Motorcode</source>
        <translation>Engine code</translation>
    </message>
    <message>
        <source>Leistung (kW)</source>
        <translation>Power (kW)</translation>
    </message>
    <message>
        <source>Hubraum (ccm)</source>
        <translation>Displacement (ccm)</translation>
    </message>
    <message>
        <source>Bitte eingeben.</source>
        <translation>Please enter.</translation>
    </message>
    <message>
        <source>Format: %1</source>
        <translation>Format: %1</translation>
    </message>
    <message>
        <source>Dieses Datum gibt es nicht.</source>
        <translation>This date does not exist.</translation>
    </message>
    <message>
        <source>bis 4 Ziffern</source>
        <translation>up to 4 digits</translation>
    </message>
</context>
<context>
    <name>Vyx5MeasureValues</name>
    <message>
        <source>%1 Lux</source>
        <translation>%1 lux</translation>
    </message>
    <message>
        <source>%1 cd</source>
        <translation>%1 cd</translation>
    </message>
    <message>
        <source>Vertikal</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>Helligkeit</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Vorher: %1</source>
        <translation>Before: %1</translation>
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
    <name>Vyx5MeasurementPanel</name>
    <message>
        <source>Scheinwerfer wird erfasst ...</source>
        <translation>Detecting the headlamp ...</translation>
    </message>
    <message>
        <source>Rechts</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Automatik</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Vyx5NiveauLimitsDialog</name>
    <message>
        <source>Niveauausgleich</source>
        <translation>Level compensation</translation>
    </message>
    <message>
        <source>Nickwinkel in %</source>
        <translation>Pitch angle in %</translation>
    </message>
    <message>
        <source>Rollwinkel in %</source>
        <translation>Roll angle in %</translation>
    </message>
</context>
<context>
    <name>Vyx5NiveauPreferences</name>
    <message>
        <source>Niveauausgleich</source>
        <translation>Level compensation</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Wert ungültig. Der Wert muss innerhalb -2.0...+2.0 % liegen.</source>
        <translation>Invalid value. The value must lie within -2.0...+2.0 %.</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Automatisch</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Manuell</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Nickwinkel in %</source>
        <translation>Pitch angle in %</translation>
    </message>
    <message>
        <source>Rollwinkel in %</source>
        <translation>Roll angle in %</translation>
    </message>
</context>
<context>
    <name>Vyx5Preferences</name>
    <message>
        <source>Weitere Einstellungen</source>
        <translation>Further settings</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Firmendaten</source>
        <translation>Company data</translation>
    </message>
    <message>
        <source>Land und Sprache</source>
        <translation>Country and language</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Energie sparen</source>
        <translation>Energy saving</translation>
    </message>
    <message>
        <source>Niveauausgleich</source>
        <translation>Level compensation</translation>
    </message>
    <message>
        <source>Servicemenü</source>
        <translation>Service menu</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Schnittstellen</source>
        <translation>Interfaces</translation>
    </message>
</context>
<context>
    <name>Vyx5RegionDialog</name>
    <message>
        <source>Land und Sprache</source>
        <translation>Country and language</translation>
    </message>
</context>
<context>
    <name>Vyx5RegionFields</name>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Land</source>
        <translation>Country</translation>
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
    <name>Vyx5ReportProgressDialog</name>
    <message>
        <source>Report</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Report %1 von %2</source>
        <translation>Report %1 of %2</translation>
    </message>
</context>
<context>
    <name>Vyx5ReportSelection</name>
    <message>
        <source>Reporte</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>%1 von %2 Reporten ausgewählt</source>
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
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>E-Mail kann nicht versendet werden, weil Netzwerkeinstellungen nicht vollständig sind.</source>
        <translation>The e-mail cannot be sent because the network settings are incomplete.</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message numerus="yes">
        <source>%n Bericht(e) löschen?</source>
        <translation>
            <numerusform>Delete %n report?</numerusform>
            <numerusform>Delete %n reports?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Vyx5ShutDownTimerDialog</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>WICHTIG: Niedrige Akkuspannung. Gerät wird in %1 Minuten heruntergefahren. Gerät an Stromquelle anschließen.</source>
        <translation>IMPORTANT: Low battery voltage. The device will shut down in %1 minutes. Connect the device to a power source.</translation>
    </message>
    <message>
        <source>Gerät wird in %1 Minuten heruntergefahren. Bitte Touchscreen betätigen, um Vorgang abzubrechen.</source>
        <translation>The device will shut down in %1 minutes. Please touch the screen to cancel.</translation>
    </message>
    <message>
        <source>Das Gerät wird nach längerer Inaktivität heruntergefahren. Diese Funktion kann in den Einstellungen deaktiviert werden.</source>
        <translation>The device shuts down after a longer period of inactivity. This function can be switched off in the settings.</translation>
    </message>
    <message>
        <source>Ausschalten</source>
        <translation>Switch off</translation>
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
    <message>
        <source>Allgemeine Geschäftsbedingungen</source>
        <translation>Terms and conditions</translation>
    </message>
    <message>
        <source>Auftragsverarbeitungsvertrag</source>
        <translation>Data processing agreement</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Die Firmendaten sind unvollständig. Sie werden auf den Reporten gedruckt.</source>
        <translation>The company data are incomplete. They are printed on the reports.</translation>
    </message>
    <message>
        <source>Der dokumentierte Test braucht vollständige Firmendaten.</source>
        <translation>The documented test needs complete company data.</translation>
    </message>
    <message>
        <source>Firmendaten</source>
        <translation>Company data</translation>
    </message>
    <message>
        <source>Später</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Dokumentierter Test: Messung mit Kunden- und Fahrzeugdaten, die in der Fahrzeughistorie gespeichert wird.&lt;br&gt;Schnelltest: Messung ohne Speicherung.&lt;br&gt;Messwert-Kalibrierung: Abgleich der Messwerte.&lt;br&gt;Einstellungen: Geräteeinstellungen und Servicemenü.</source>
        <translation>Documented test: measurement with customer and vehicle data, stored in the vehicle history.&lt;br&gt;Quick test: measurement without storing.&lt;br&gt;Measurement calibration: adjustment of the measured values.&lt;br&gt;Settings: device settings and service menu.</translation>
    </message>
    <message>
        <source>Ausschalten</source>
        <translation>Switch off</translation>
    </message>
    <message>
        <source>Gerät ausschalten?</source>
        <translation>Switch off the device?</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Niveausensor ist ausgeschaltet. Die Messergebnisse können außerhalb der Toleranzen liegen.</source>
        <translation>The level sensor is switched off. The measurement results may lie outside the tolerances.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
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
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Der Akku-Ladezustand beträgt weniger als 50 %. Bitte das Gerät zum Laden an das Stromnetz anschließen und erneut versuchen.</source>
        <translation>The battery charge is below 50 %. Please connect the device to the mains to charge it and try again.</translation>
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
<context>
    <name>Vyx5UserLoginDialog</name>
    <message>
        <source>Benutzeranmeldung</source>
        <translation>User login</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Angemeldet bleiben</source>
        <translation>Stay logged in</translation>
    </message>
    <message>
        <source>Ungültiges Passwort eingegeben.</source>
        <translation>Invalid password entered.</translation>
    </message>
</context>
<context>
    <name>Vyx5UserModel</name>
    <message>
        <source>Standard</source>
        <translation>Default</translation>
    </message>
</context>
<context>
    <name>Vyx5WlanConnection</name>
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
    <name>Vyx5WlanPasswordDialog</name>
    <message>
        <source>WLAN-Passwort</source>
        <translation>WLAN password</translation>
    </message>
    <message>
        <source>WLAN-Passwort (Sicherheitsschlüssel) für Drahtlosnetzwerk eingeben.</source>
        <translation>Enter the WLAN password (security key) of the wireless network.</translation>
    </message>
</context>
<context>
    <name>Vyx5WlanPreferences</name>
    <message>
        <source>WLAN</source>
        <translation>WLAN</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Hier können Einstellungen zum Drahtlosnetzwerk vorgenommen werden.</source>
        <translation>The settings of the wireless network are made here.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Verbindungstest kann nicht durchgeführt werden, da Netzwerkeinstellungen nicht vollständig.</source>
        <translation>The connection cannot be tested because the network settings are incomplete.</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Verbindung zum Drahtlosnetzwerk kann nicht hergestellt werden.</source>
        <translation>Cannot connect to the wireless network.</translation>
    </message>
    <message>
        <source>Verbindung zum Server konnte hergestellt werden.</source>
        <translation>The connection to the server was established.</translation>
    </message>
    <message>
        <source>Verbindung zum Server kann nicht hergestellt werden. Bitte Einstellungen prüfen.</source>
        <translation>Cannot connect to the server. Please check the settings.</translation>
    </message>
    <message>
        <source>Verbindung zum Drahtlosnetzwerk kann nicht hergestellt werden. Bitte Einstellungen prüfen.</source>
        <translation>Cannot connect to the wireless network. Please check the settings.</translation>
    </message>
    <message>
        <source>IP-Adressmodus</source>
        <translation>IP address mode</translation>
    </message>
    <message>
        <source>manuell</source>
        <translation>manual</translation>
    </message>
    <message>
        <source>automatisch beziehen (DHCP)</source>
        <translation>automatic (DHCP)</translation>
    </message>
    <message>
        <source>VYX-V-IP-Adresse</source>
        <translation>VYX-V IP address</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>WLAN-Konfiguration testen</source>
        <translation>Test WLAN configuration</translation>
    </message>
    <message>
        <source>Drahtlosnetzwerk einrichten</source>
        <translation>Set up wireless network</translation>
    </message>
    <message>
        <source>Drahtlosnetzwerk (SSID)</source>
        <translation>Wireless network (SSID)</translation>
    </message>
    <message>
        <source>WLAN-Konfiguration zurücksetzen</source>
        <translation>Reset WLAN configuration</translation>
    </message>
    <message>
        <source>Bitte SSID und WLAN-Passwort prüfen.</source>
        <translation>Please check the SSID and WLAN password.</translation>
    </message>
</context>
<context>
    <name>Vyx5WlanStaticPreferences</name>
    <message>
        <source>VYX-V-IP-Adresse</source>
        <translation>VYX-V IP address</translation>
    </message>
    <message>
        <source>Netzwerkmaske</source>
        <translation>Netmask</translation>
    </message>
    <message>
        <source>Standard-Gateway</source>
        <translation>Default gateway</translation>
    </message>
    <message>
        <source>Bevorzugter DNS-Server</source>
        <translation>Preferred DNS server</translation>
    </message>
    <message>
        <source>Alternativer DNS-Server</source>
        <translation>Alternative DNS server</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Schnittstellen</source>
        <translation>Interfaces</translation>
    </message>
    <message>
        <source>WLAN</source>
        <translation>WLAN</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Eingabeformat fehlerhaft. Eingabe wiederholen.</source>
        <translation>Invalid format. Please enter it again.</translation>
    </message>
    <message>
        <source>Netzwerk ungültig. Dialog trotzdem schließen?</source>
        <translation>The network is invalid. Close the dialog anyway?</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Hier können die IP-Adressen manuell eingestellt werden.&lt;br&gt;Wenden Sie sich ggf. an Ihren Netzwerkadministrator, um die geeignete Einstellung vornehmen zu lassen.</source>
        <translation>The IP addresses can be set manually here.&lt;br&gt;If necessary, ask your network administrator for the right settings.</translation>
    </message>
</context>
<context>
    <name>Vyx5WlanWaitDialog</name>
    <message>
        <source>Verbindungstest</source>
        <translation>Connection test</translation>
    </message>
    <message>
        <source>Suche nach Drahtlosnetzwerk</source>
        <translation>Searching for wireless networks</translation>
    </message>
    <message>
        <source>Verbindungstest wird durchgeführt.</source>
        <translation>Testing the connection.</translation>
    </message>
    <message>
        <source>WLAN-Zugangspunkte (Access Points) werden gesucht.</source>
        <translation>Searching for WLAN access points.</translation>
    </message>
</context>
<context>
    <name>Vyx5WriteDiagnosticsDialog</name>
    <message>
        <source>Diagnosedateien sichern</source>
        <translation>Save diagnostics files</translation>
    </message>
    <message>
        <source>USB-Stick während des Vorgangs nicht entfernen.</source>
        <translation>Do not remove the USB stick during the process.</translation>
    </message>
    <message>
        <source>Bitte warten. E-Mail wird gesendet.</source>
        <translation>Please wait. Sending the e-mail.</translation>
    </message>
</context>
<context>
    <name>Vyx5TextField</name>
    <message>
        <source>Verbergen</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Zeigen</source>
        <translation>Show</translation>
    </message>
</context>
<context>
    <name>Vyx5NumberField</name>
    <message>
        <source>%1 bis %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>Bitte eingeben: %1</source>
        <translation>Please enter: %1</translation>
    </message>
    <message>
        <source>Außerhalb des Bereichs: %1</source>
        <translation>Out of range: %1</translation>
    </message>
</context>
</TS>
