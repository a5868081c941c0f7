<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>PressureVessel</name>
    <message><source>拇指: 0 g</source><translation>Thumb: 0 g</translation></message>
    <message><source>食指: 0 g</source><translation>Index: 0 g</translation></message>
    <message><source>中指: 0 g</source><translation>Middle: 0 g</translation></message>
    <message><source>无名指: 0 g</source><translation>Ring: 0 g</translation></message>
    <message><source>小指: 0 g</source><translation>Pinky: 0 g</translation></message>
    <message><source>手心: 0 g</source><translation>Palm: 0 g</translation></message>
    <message><source>手背: 0 g</source><translation>Dorsum: 0 g</translation></message>
    <message><source>拇指: </source><translation>Thumb: </translation></message>
    <message><source>食指: </source><translation>Index: </translation></message>
    <message><source>中指: </source><translation>Middle: </translation></message>
    <message><source>无名指: </source><translation>Ring: </translation></message>
    <message><source>小指: </source><translation>Pinky: </translation></message>
    <message><source>手心: </source><translation>Palm: </translation></message>
    <message><source>手背: </source><translation>Dorsum: </translation></message>
    <message><source>实时压力监控 - 所有压力值实时更新</source><translation>Real-time Pressure Monitoring - All pressure values update in real time</translation></message>
</context>
</TS>
