<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>OverlayNavBar</name>
    <message><source>关节详情</source><translation>Joint Details</translation></message>
    <message><source>动作播放</source><translation>Action Playback</translation></message>
    <message><source>动作循环</source><translation>Action Loop</translation></message>
    <message><source>当前关节:</source><translation>Current Joint:</translation></message>
    <message><source> #关节</source><translation> # Joint</translation></message>
    <message><source>切换</source><translation>Switch</translation></message>
    <message><source>曲线</source><translation>Curve</translation></message>
</context>
<context>
    <name>InformationWidget</name>
    <message><source>位置量程(度):</source><translation>Position Range (deg):</translation></message>
    <message><source>角度换算(度):</source><translation>Angle Conversion (deg):</translation></message>
    <message><source>温度(°C):</source><translation>Temperature (°C):</translation></message>
    <message><source>转速(rpm):</source><translation>Speed (rpm):</translation></message>
    <message><source>力矩(N·m):</source><translation>Torque (N·m):</translation></message>
    <message><source>负载数据():</source><translation>Load Data:</translation></message>
    <message><source>当前关节</source><translation>Current Joint</translation></message>
    <message><source>切换</source><translation>Switch</translation></message>
</context>
<context>
    <name>CanfdInformationWidget</name>
    <message><source>当前位置:</source><translation>Current Position:</translation></message>
    <message><source>当前温度:</source><translation>Current Temperature:</translation></message>
    <message><source>当前电流:</source><translation>Current Current:</translation></message>
    <message><source>关节错误:</source><translation>Joint Error:</translation></message>
    <message><source>当前关节</source><translation>Current Joint</translation></message>
    <message><source>切换</source><translation>Switch</translation></message>
</context>
</TS>
