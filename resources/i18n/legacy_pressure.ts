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
<context>
    <name>SeleteWidget</name>
    <message><source>设置窗口</source><translation>Settings</translation></message>
    <message><source>设置关节参数</source><translation>Set Joint Parameter</translation></message>
    <message><source>当前选择</source><translation>Current Selection</translation></message>
    <message><source>刷新数据</source><translation>Refresh Data</translation></message>
    <message><source>修改</source><translation>Modify</translation></message>
</context>
<context>
    <name>ParameterList</name>
    <message><source>参数详情</source><translation>Parameter Details</translation></message>
    <message><source>关节信息</source><translation>Joint</translation></message>
    <message><source>设备命令</source><translation>Command</translation></message>
    <message><source>设备定义</source><translation>Definition</translation></message>
    <message><source>数值</source><translation>Value</translation></message>
    <message><source>单位</source><translation>Unit</translation></message>
    <message><source>最小取值</source><translation>Minimum</translation></message>
    <message><source>最大取值</source><translation>Maximum</translation></message>
    <message><source>说明</source><translation>Description</translation></message>
    <message><source>舵机参数</source><translation>Servo Parameters</translation></message>
</context>
<context>
    <name>WithPresseffect</name>
    <message><source>切换左/右手</source><translation>Switch Left/Right Hand</translation></message>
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
