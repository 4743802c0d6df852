<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="de_DE">
<context>
    <name>Settings</name>
    <message>
        <source>Standard</source>
        <translation>Default</translation>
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
</TS>
