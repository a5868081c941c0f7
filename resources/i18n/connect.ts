<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>corvane::hmi::ConnectionBackend</name>
    <message>
        <source>未连接</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>连接中...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection Failed</translation>
    </message>
    <message>
        <source>创建或初始化设备失败。若需无硬件调试，请用 CMake -DBUILD_MOCK_SDK=ON 编译并确保 SDK 为带 mock 版本。</source>
        <translation>Failed to create or initialize the device. For hardware-free debugging, build with CMake -DBUILD_MOCK_SDK=ON and make sure the SDK includes mock support.</translation>
    </message>
    <message>
        <source>未检测到USB串口，请接入设备后重试。</source>
        <translation>No USB serial port detected. Please connect the device and try again.</translation>
    </message>
    <message>
        <source>未检测到RS485串口，请接入设备后重试。</source>
        <translation>No RS485 serial port detected. Please connect the device and try again.</translation>
    </message>
    <message>
        <source>重连失败，请检查设备后重试。</source>
        <translation>Reconnect failed, please check the device and try again.</translation>
    </message>
</context>
<context>
    <name>ConnectionScannerPanel</name>
    <message>
        <source>正在扫描设备…</source>
        <translation>Scanning for devices…</translation>
    </message>
    <message>
        <source>未发现设备</source>
        <translation>No device found</translation>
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
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
</context>
<context>
    <name>ConnectionPage</name>
    <message>
        <source>右手</source>
        <translation>Right Hand</translation>
    </message>
    <message>
        <source>左手</source>
        <translation>Left Hand</translation>
    </message>
    <message>
        <source>can索引</source>
        <translation>CAN Index</translation>
    </message>
    <message>
        <source>can通道</source>
        <translation>CAN Channel</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Serial Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud Rate</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
</context>
<context>
    <name>ConnectionPanel</name>
    <message>
        <source>设备连接</source>
        <translation>Device Connection</translation>
    </message>
    <message>
        <source>产品:</source>
        <translation>Product:</translation>
    </message>
    <message>
        <source>左右手:</source>
        <translation>Hand:</translation>
    </message>
    <message>
        <source>连接方式:</source>
        <translation>Connection:</translation>
    </message>
    <message>
        <source>右手</source>
        <translation>Right Hand</translation>
    </message>
    <message>
        <source>左手</source>
        <translation>Left Hand</translation>
    </message>
    <message>
        <source>CAN索引:</source>
        <translation>CAN Index:</translation>
    </message>
    <message>
        <source>通道:</source>
        <translation>Channel:</translation>
    </message>
    <message>
        <source>串口:</source>
        <translation>Serial Port:</translation>
    </message>
    <message>
        <source>波特率:</source>
        <translation>Baud Rate:</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>端口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
</context>
</TS>
