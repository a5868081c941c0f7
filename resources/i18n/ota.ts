<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>corvane::hmi::OtaBackend</name>
    <message>
        <source>设备未连接</source>
        <translation>Device Not Connected</translation>
    </message>
    <message>
        <source>查询版本失败: %1</source>
        <translation>Failed to query version: %1</translation>
    </message>
    <message>
        <source>软件: %1, 硬件: %2, 序列号: %3</source>
        <translation>Software: %1, Hardware: %2, Serial Number: %3</translation>
    </message>
    <message>
        <source>软件版本: 未连接 | 硬件版本: 未连接 | 序列号: 未连接</source>
        <translation>Software Version: Not Connected | Hardware Version: Not Connected | Serial Number: Not Connected</translation>
    </message>
    <message>
        <source>软件版本: %1 | 硬件版本: %2 | 序列号: %3</source>
        <translation>Software Version: %1 | Hardware Version: %2 | Serial Number: %3</translation>
    </message>
    <message>
        <source>升级进行中，暂不查询版本</source>
        <translation>Upgrade in progress; version query held back</translation>
    </message>
    <message>
        <source>设备未连接，无法升级</source>
        <translation>Device not connected, unable to upgrade</translation>
    </message>
    <message>
        <source>未选择固件文件</source>
        <translation>No firmware file selected</translation>
    </message>
    <message>
        <source>固件文件不存在: %1</source>
        <translation>Firmware file does not exist: %1</translation>
    </message>
    <message>
        <source>已选择固件: %1</source>
        <translation>Selected firmware: %1</translation>
    </message>
    <message>
        <source>错误: 升级回调未设置</source>
        <translation>Error: upgrade callback not set</translation>
    </message>
    <message>
        <source>开始升级...</source>
        <translation>Starting upgrade...</translation>
    </message>
    <message>
        <source>正在请求退出升级...</source>
        <translation>Requesting upgrade exit...</translation>
    </message>
    <message>
        <source>错误: 退出升级回调未设置</source>
        <translation>Error: upgrade exit callback not set</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>日志为空，无需保存</source>
        <translation>The log is empty, no need to save</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>无法保存日志文件！</source>
        <translation>Unable to save log file!</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>日志保存成功！</source>
        <translation>Log saved successfully!</translation>
    </message>
    <message>
        <source>日志已保存: %1</source>
        <translation>Log saved: %1</translation>
    </message>
</context>
<context>
    <name>OtaPage</name>
    <message>
        <source>查询版本</source>
        <translation>Query Version</translation>
    </message>
    <message>
        <source>开始升级</source>
        <translation>Start Upgrade</translation>
    </message>
    <message>
        <source>退出升级</source>
        <translation>Exit Upgrade</translation>
    </message>
    <message>
        <source>保存日志</source>
        <translation>Save Log</translation>
    </message>
    <message>
        <source>清空日志</source>
        <translation>Clear Log</translation>
    </message>
    <message>
        <source>升级日志将显示在这里...</source>
        <translation>Upgrade log will be displayed here...</translation>
    </message>
</context>
</TS>
