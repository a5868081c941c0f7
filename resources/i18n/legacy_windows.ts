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
</TS>
