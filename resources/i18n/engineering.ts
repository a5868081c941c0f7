<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>corvane::hmi::CorvMainWindow</name>
    <message>
        <source>连接失败</source>
        <translation>Connection Failed</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>设备无响应，已断开连接</source>
        <translation>The device does not respond and has been disconnected.</translation>
    </message>
</context>
<context>
    <name>CorvMainPage</name>
    <message>
        <source>主界面</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>标定界面</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>调试界面</source>
        <translation>Debug</translation>
    </message>
</context>
<context>
    <name>MainPage</name>
    <message>
        <source>关节状态</source>
        <translation>Joint Status</translation>
    </message>
    <message>
        <source>关节</source>
        <translation>Joint</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>电流</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Velocity</translation>
    </message>
    <message>
        <source>负载</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>暂无数据，请先连接设备</source>
        <translation>No data yet. Connect a device first.</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>设备在线</source>
        <translation>Device Online</translation>
    </message>
    <message>
        <source>设备离线</source>
        <translation>Device Offline</translation>
    </message>
    <message>
        <source>关节数：%1</source>
        <translation>Joints: %1</translation>
    </message>
</context>
<context>
    <name>CalibrationSdkPage</name>
    <message>
        <source>关节实际位置</source>
        <translation>Actual Joint Positions</translation>
    </message>
    <message>
        <source>关节 %1</source>
        <translation>Joint %1</translation>
    </message>
    <message>
        <source>暂无数据，请先连接设备</source>
        <translation>No data yet. Connect a device first.</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>设备在线</source>
        <translation>Device Online</translation>
    </message>
    <message>
        <source>设备离线</source>
        <translation>Device Offline</translation>
    </message>
    <message>
        <source>刷新中（500 ms）</source>
        <translation>Refreshing (500 ms)</translation>
    </message>
    <message>
        <source>未刷新</source>
        <translation>Not refreshing</translation>
    </message>
</context>
<context>
    <name>SdkDebugPage</name>
    <message>
        <source>电机电流（0.01A）</source>
        <translation>Motor Currents (0.01 A)</translation>
    </message>
    <message>
        <source>电机%1: %2</source>
        <translation>Motor %1: %2</translation>
    </message>
    <message>
        <source>设备信息</source>
        <translation>Device Information</translation>
    </message>
    <message>
        <source>设备在线</source>
        <translation>Device Online</translation>
    </message>
    <message>
        <source>设备离线</source>
        <translation>Device Offline</translation>
    </message>
    <message>
        <source>刷新中（500 ms）</source>
        <translation>Refreshing (500 ms)</translation>
    </message>
    <message>
        <source>未刷新</source>
        <translation>Not refreshing</translation>
    </message>
</context>
</TS>
