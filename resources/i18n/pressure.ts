<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>PressureMatrixQmlPage</name>
    <message>
        <source>拇指</source>
        <translation>Thumb</translation>
    </message>
    <message>
        <source>食指</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>中指</source>
        <translation>Middle</translation>
    </message>
    <message>
        <source>无名指</source>
        <translation>Ring</translation>
    </message>
    <message>
        <source>小指</source>
        <translation>Pinky</translation>
    </message>
    <message>
        <source>手心</source>
        <translation>Palm</translation>
    </message>
    <message>
        <source>手背</source>
        <translation>Dorsum</translation>
    </message>
    <message>
        <source>降采样压力数据</source>
        <translation>Downsampled Tactile</translation>
    </message>
    <message>
        <source>原始压力数据</source>
        <translation>Raw Tactile</translation>
    </message>
    <message>
        <source>实时压力监控 - 所有压力值实时更新</source>
        <translation>Real-time Pressure Monitoring - All pressure values update in real time</translation>
    </message>
    <message>
        <source>固件不支持原始压力数据
（仅 CAN-FD 连接支持）</source>
        <translation>Firmware does not support raw pressure data
(only CAN-FD connection supported)</translation>
    </message>
</context>
<context>
    <name>PressureTactileCanvas</name>
    <message>
        <source>拇指</source>
        <translation>Thumb</translation>
    </message>
    <message>
        <source>食指</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>中指</source>
        <translation>Middle</translation>
    </message>
    <message>
        <source>无名指</source>
        <translation>Ring</translation>
    </message>
    <message>
        <source>小指</source>
        <translation>Pinky</translation>
    </message>
    <message>
        <source>手心</source>
        <translation>Palm</translation>
    </message>
    <message>
        <source>手背</source>
        <translation>Dorsum</translation>
    </message>
    <message>
        <source>右手</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>左手</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>夹爪面 </source>
        <translation>Gripper Face </translation>
    </message>
    <message>
        <source>GR3 触觉 (%1 点版本)</source>
        <translation>GR3 Tactile (%1 Point Version)</translation>
    </message>
    <message>
        <source>  · 几何为示意，实际点位待补</source>
        <translation>  · Geometry is schematic, actual points pending</translation>
    </message>
    <message>
        <source>未支持的 GR3 传感器配置（共 %1 点）</source>
        <translation>Unsupported GR3 sensor configuration (%1 points total)</translation>
    </message>
    <message>
        <source>等待 GR3 触觉数据…</source>
        <translation>Waiting for GR3 tactile data…</translation>
    </message>
    <message>
        <source>等待 KM3 触觉数据…</source>
        <translation>Waiting for KM3 tactile data…</translation>
    </message>
</context>
<context>
    <name>PressureDisplayPage</name>
    <message>
        <source>拇指</source>
        <translation>Thumb</translation>
    </message>
    <message>
        <source>食指</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>中指</source>
        <translation>Middle</translation>
    </message>
    <message>
        <source>无名指</source>
        <translation>Ring</translation>
    </message>
    <message>
        <source>小指</source>
        <translation>Pinky</translation>
    </message>
    <message>
        <source>手掌</source>
        <translation>Palm</translation>
    </message>
    <message>
        <source>手背</source>
        <translation>Dorsum</translation>
    </message>
</context>
<context>
    <name>FingertipPressurePage</name>
    <message>
        <source>拇指</source>
        <translation>Thumb</translation>
    </message>
    <message>
        <source>食指</source>
        <translation>Index Finger</translation>
    </message>
    <message>
        <source>中指</source>
        <translation>Middle Finger</translation>
    </message>
    <message>
        <source>无名指</source>
        <translation>Ring Finger</translation>
    </message>
    <message>
        <source>小指</source>
        <translation>Little Finger</translation>
    </message>
</context>
<context>
    <name>Pressure3DPage</name>
    <message>
        <source>拇指</source>
        <translation>Thumb</translation>
    </message>
    <message>
        <source>食指</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>中指</source>
        <translation>Middle</translation>
    </message>
    <message>
        <source>无名指</source>
        <translation>Ring</translation>
    </message>
    <message>
        <source>小指</source>
        <translation>Pinky</translation>
    </message>
    <message>
        <source>手心</source>
        <translation>Palm</translation>
    </message>
    <message>
        <source>在线</source>
        <translation>On</translation>
    </message>
    <message>
        <source>离线</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>法向力</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>切向力</source>
        <translation>Tan</translation>
    </message>
    <message>
        <source>方向角</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>通道值</source>
        <translation>Channel Value</translation>
    </message>
    <message>
        <source>电容接近</source>
        <translation>Capacitive</translation>
    </message>
</context>
<context>
    <name>HandPreviewPanel</name>
    <message>
        <source>原始压力数据</source>
        <translation>Raw Tactile</translation>
    </message>
    <message>
        <source>降采样压力数据</source>
        <translation>Downsampled Tactile</translation>
    </message>
    <message>
        <source>3D 触觉数据</source>
        <translation>3D Tactile Data</translation>
    </message>
    <message>
        <source>拇指</source>
        <translation>Thumb</translation>
    </message>
    <message>
        <source>食指</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>中指</source>
        <translation>Middle</translation>
    </message>
    <message>
        <source>无名指</source>
        <translation>Ring</translation>
    </message>
    <message>
        <source>小指</source>
        <translation>Pinky</translation>
    </message>
    <message>
        <source>手心</source>
        <translation>Palm</translation>
    </message>
    <message>
        <source>手背</source>
        <translation>Dorsum</translation>
    </message>
    <message>
        <source>掌心</source>
        <translation>Palm</translation>
    </message>
    <message>
        <source>夹爪面 A</source>
        <translation>Face A</translation>
    </message>
    <message>
        <source>夹爪面 B</source>
        <translation>Face B</translation>
    </message>
</context>
</TS>
