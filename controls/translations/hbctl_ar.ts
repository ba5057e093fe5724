<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>HelpAssistent</name>
    <message>
        <location filename="../assistant/helpassistent.cpp" line="276"/>
        <source>Ok</source>
        <translation>موافق</translation>
    </message>
    <message>
        <location filename="../assistant/helpassistent.cpp" line="276"/>
        <source>No</source>
        <translation>لا</translation>
    </message>
    <message>
        <location filename="../assistant/helpassistent.cpp" line="277"/>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
</context>
<context>
    <name>hbctl::AboutDialog</name>
    <message>
        <location filename="../common/aboutbox.cpp" line="66"/>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="111"/>
        <source>Version </source>
        <translation>الإصدار </translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="113"/>
        <source>Storage-Interface: </source>
        <translation>واجهة التخزين: </translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="119"/>
        <source>Contact:</source>
        <translation>اتصل بنا:</translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="131"/>
        <source>Goto Website</source>
        <translation>زيارة الموقع</translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="132"/>
        <source>Mail to Velmora</source>
        <translation>راسل Velmora</translation>
    </message>
    <message>
        <location filename="../common/aboutbox.cpp" line="138"/>
        <source>OK</source>
        <translation>موافق</translation>
    </message>
</context>
<context>
    <name>hbctl::frmAssi</name>
    <message>
        <location filename="../window/frmassi.cpp" line="115"/>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
</TS>
