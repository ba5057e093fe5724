<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>HelpAssistent</name>
    <message>
        <location filename="../assistant/helpassistent.cpp" line="276"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../assistant/helpassistent.cpp" line="276"/>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <location filename="../assistant/helpassistent.cpp" line="277"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>hbctl::AboutDialog</name>
    <message>
        <location filename="../common/aboutbox.cpp" line="66"/>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="111"/>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="113"/>
        <source>Storage-Interface: </source>
        <translation>Speicher-Schnittstelle: </translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="119"/>
        <source>Contact:</source>
        <translation>Kontakt:</translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="131"/>
        <source>Goto Website</source>
        <translation>Zur Website</translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="132"/>
        <source>Mail to Velmora</source>
        <translation>E-Mail an Velmora</translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="138"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>hbctl::frmAssi</name>
    <message>
        <location filename="../window/frmassi.cpp" line="115"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
</TS>
