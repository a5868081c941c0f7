<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>corvane::hmi::DebugBackend</name>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>刷新连接信息失败: %1</source>
        <translation>Refresh connection info failed: %1</translation>
    </message>
    <message>
        <source>获取电机ID失败: %1</source>
        <translation>Get motor ID failed: %1</translation>
    </message>
    <message>
        <source>设置实际轴位置失败: %1</source>
        <translation>Set actual axis position failed: %1</translation>
    </message>
    <message>
        <source>设置轴位置失败: %1</source>
        <translation>Set axis position failed: %1</translation>
    </message>
    <message>
        <source>设置所有轴位置失败: %1</source>
        <translation>Set all axis positions failed: %1</translation>
    </message>
    <message>
        <source>获取所有轴位置失败: %1</source>
        <translation>Get all axis positions failed: %1</translation>
    </message>
    <message>
        <source>设置初始位置失败: %1</source>
        <translation>Set initial position failed: %1</translation>
    </message>
    <message>
        <source>读取设备参数失败: %1</source>
        <translation>Read device parameters failed: %1</translation>
    </message>
    <message>
        <source>设置设备参数失败: %1</source>
        <translation>Set device parameters failed: %1</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Firmware Upgrade</translation>
    </message>
    <message>
        <source>升级成功！</source>
        <translation>Upgrade successful!</translation>
    </message>
    <message>
        <source>固件文件已加载，总包数: %1</source>
        <translation>Firmware file loaded, total packets: %1</translation>
    </message>
    <message>
        <source>正在请求升级...</source>
        <translation>Requesting upgrade...</translation>
    </message>
    <message>
        <source>升级请求已接受，开始传输...</source>
        <translation>Upgrade request accepted, starting transfer...</translation>
    </message>
    <message>
        <source>传输进度: %1/%2</source>
        <translation>Transfer progress: %1/%2</translation>
    </message>
    <message>
        <source>正在发送完成请求...</source>
        <translation>Sending completion request...</translation>
    </message>
    <message>
        <source>设备正在重启...</source>
        <translation>Device is rebooting...</translation>
    </message>
    <message>
        <source>正在验证升级结果...</source>
        <translation>Verifying upgrade result...</translation>
    </message>
    <message>
        <source>设备已重连</source>
        <translation>Device reconnected</translation>
    </message>
    <message>
        <source>第 %1 次请求未收到回复，正在重连...</source>
        <translation>No response to request %1, reconnecting...</translation>
    </message>
    <message>
        <source>当前连接方式不支持 OTA</source>
        <translation>The current connection method does not support OTA</translation>
    </message>
    <message>
        <source>升级失败，错误码: %1</source>
        <translation>Upgrade failed, error code: %1</translation>
    </message>
    <message>
        <source>升级失败，设备错误码: %1</source>
        <translation>Upgrade failed, device error code: %1</translation>
    </message>
    <message>
        <source>设备未连接</source>
        <translation>Device Not Connected</translation>
    </message>
    <message>
        <source>设备已断开</source>
        <translation>Device disconnected</translation>
    </message>
    <message>
        <source>升级异常: %1</source>
        <translation>Upgrade exception: %1</translation>
    </message>
</context>
<context>
    <name>SdkDebugPage</name>
    <message>
        <source>压力测试</source>
        <translation>Pressure Test</translation>
    </message>
    <message>
        <source>指尖压力</source>
        <translation>Fingertip Pressure</translation>
    </message>
    <message>
        <source>软件版本：</source>
        <translation>Software Version:</translation>
    </message>
    <message>
        <source>硬件版本：</source>
        <translation>Hardware Version:</translation>
    </message>
    <message>
        <source>SN：</source>
        <translation>SN:</translation>
    </message>
    <message>
        <source>供电电压：</source>
        <translation>Supply Voltage:</translation>
    </message>
    <message>
        <source>电机信息：</source>
        <translation>Motor Information:</translation>
    </message>
    <message>
        <source>电机ID</source>
        <translation>Motor ID</translation>
    </message>
    <message>
        <source>一键读取</source>
        <translation>Read All</translation>
    </message>
    <message>
        <source>实时电流（×0.01A）</source>
        <translation>Real-time Current (×0.01A)</translation>
    </message>
</context>
</TS>
