<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>InfoPlist</name>
    <message id="msg.saved">
        <source>msg.saved</source>
        <translation>Saved.</translation>
    </message>
</context>
</TS>
