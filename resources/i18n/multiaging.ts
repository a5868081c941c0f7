<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>corvane::hmi::MultiAgingBackend</name>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>位置 + 力矩</source>
        <translation>Position + Torque</translation>
    </message>
    <message>
        <source>位置 + 速度 + 力矩</source>
        <translation>Position + Speed + Torque</translation>
    </message>
    <message>
        <source>设备管理</source>
        <translation>Device Management</translation>
    </message>
    <message>
        <source>已达最大设备数 %1</source>
        <translation>Maximum device count %1 reached</translation>
    </message>
    <message>
        <source>动作配置</source>
        <translation>Action Configuration</translation>
    </message>
    <message>
        <source>ActionConfigService 未初始化</source>
        <translation>ActionConfigService not initialized</translation>
    </message>
    <message>
        <source>加载失败: %1</source>
        <translation>Load failed: %1</translation>
    </message>
    <message>
        <source>已加载 %1 个动作 (%2)</source>
        <translation>Loaded %1 actions (%2)</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>设备 %1 已连接</source>
        <translation>Device %1 connected</translation>
    </message>
    <message>
        <source>设备 %1 连接类型无效</source>
        <translation>Device %1 invalid connection type</translation>
    </message>
    <message>
        <source>设备 %1 不支持的连接类型</source>
        <translation>Device %1 unsupported connection type</translation>
    </message>
    <message>
        <source>创建连接对象失败</source>
        <translation>Failed to create connection object</translation>
    </message>
    <message>
        <source>设备 %1 创建连接失败</source>
        <translation>Device %1 connection creation failed</translation>
    </message>
    <message>
        <source>连接失败（conn-&gt;connect() 返回 false）</source>
        <translation>Connection failed (conn-&gt;connect() returned false)</translation>
    </message>
    <message>
        <source>设备 %1 连接失败</source>
        <translation>Device %1 connection failed</translation>
    </message>
    <message>
        <source>[VendorInfo] 读取超时</source>
        <translation>[VendorInfo] Read timeout</translation>
    </message>
    <message>
        <source>[0xC2] 读取超时</source>
        <translation>[0xC2] Read timeout</translation>
    </message>
    <message>
        <source>[DeviceInfo] 读取超时</source>
        <translation>[DeviceInfo] Read timeout</translation>
    </message>
    <message>
        <source>连接参数: product=%1 hand=%2 connType=%3 port=%4 baud=%5 canIdx=%6 canCh=%7</source>
        <translation>Connection params: product=%1 hand=%2 connType=%3 port=%4 baud=%5 canIdx=%6 canCh=%7</translation>
    </message>
    <message>
        <source>连接类型: %1</source>
        <translation>Connection type: %1</translation>
    </message>
    <message>
        <source>USB 参数: port=%1 baud=%2</source>
        <translation>USB params: port=%1 baud=%2</translation>
    </message>
    <message>
        <source>RS485 参数: port=%1 baud=%2</source>
        <translation>RS485 params: port=%1 baud=%2</translation>
    </message>
    <message>
        <source>CAN 参数: devIdx=%1 ch=%2 wcan=%3</source>
        <translation>CAN params: devIdx=%1 ch=%2 wcan=%3</translation>
    </message>
    <message>
        <source>ZLG CAN TCP 使用默认参数</source>
        <translation>ZLG CAN TCP using default parameters</translation>
    </message>
    <message>
        <source>连接对象创建成功，正在连接...</source>
        <translation>Connection object created, connecting...</translation>
    </message>
    <message>
        <source>[VendorInfo] 型号=%1 SN=%2 HW=%3 SW=%4 电压=%5mV DOF=%6</source>
        <translation>[VendorInfo] Model=%1 SN=%2 HW=%3 SW=%4 Voltage=%5mV DOF=%6</translation>
    </message>
    <message>
        <source>(空)</source>
        <translation>(empty)</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connection successful</translation>
    </message>
    <message>
        <source>已断开连接</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>老化测试</source>
        <translation>Aging Test</translation>
    </message>
    <message>
        <source>设备 %1 未连接</source>
        <translation>Device %1 not connected</translation>
    </message>
    <message>
        <source>设备 %1 未选择任何动作</source>
        <translation>Device %1 no action selected</translation>
    </message>
    <message>
        <source>发送位置异常: %1</source>
        <translation>Send position error: %1</translation>
    </message>
    <message>
        <source>设备断线，测试停止</source>
        <translation>Device disconnected, test stopped</translation>
    </message>
    <message>
        <source>CSV 写入失败: %1</source>
        <translation>CSV write failed: %1</translation>
    </message>
    <message>
        <source>执行次数已完成</source>
        <translation>Execution count completed</translation>
    </message>
    <message>
        <source>测试结束, 共循环测试%1次</source>
        <translation>Test completed, %1 loop cycles total</translation>
    </message>
    <message>
        <source>测试开始 [混合控制=%1, CSV日志=%2]</source>
        <translation>Test started [combined control=%1, CSV log=%2]</translation>
    </message>
</context>
<context>
    <name>MultiAgingPage</name>
    <message>
        <source>加载动作</source>
        <translation>Load Action</translation>
    </message>
    <message>
        <source>全部开始</source>
        <translation>Start All</translation>
    </message>
    <message>
        <source>全部停止</source>
        <translation>Stop All</translation>
    </message>
    <message>
        <source>设备数:</source>
        <translation>Device Count:</translation>
    </message>
    <message>
        <source>连接: %1/%2</source>
        <translation>Connected: %1/%2</translation>
    </message>
    <message>
        <source>选择动作配置文件</source>
        <translation>Select Action Configuration File</translation>
    </message>
</context>
<context>
    <name>DeviceSlotPanel</name>
    <message>
        <source>力矩</source>
        <translation>Torque</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>电流</source>
        <translation>Current</translation>
    </message>
</context>
<context>
    <name>SlotControlRow</name>
    <message>
        <source>#%1</source>
        <translation>#%1</translation>
    </message>
    <message>
        <source>右</source>
        <translation>R</translation>
    </message>
    <message>
        <source>左</source>
        <translation>L</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start Test</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>清日志</source>
        <translation>Clear Log</translation>
    </message>
    <message>
        <source>次数</source>
        <translation>Times</translation>
    </message>
    <message>
        <source>循环: %1</source>
        <translation>Cycle: %1</translation>
    </message>
</context>
<context>
    <name>ActionStep</name>
    <message>
        <source>动作</source>
        <translation>Action</translation>
    </message>
</context>
<context>
    <name>SlotRecordingRow</name>
    <message>
        <source>数据记录</source>
        <translation>Data Log</translation>
    </message>
    <message>
        <source>等待测试开始...</source>
        <translation>Waiting for test to start...</translation>
    </message>
</context>
<context>
    <name>SlotTactileRow</name>
    <message>
        <source>触觉</source>
        <translation>Tactile</translation>
    </message>
    <message>
        <source>拇</source>
        <translation>T</translation>
    </message>
    <message>
        <source>食</source>
        <translation>I</translation>
    </message>
    <message>
        <source>中</source>
        <translation>M</translation>
    </message>
    <message>
        <source>无</source>
        <translation>R</translation>
    </message>
    <message>
        <source>小</source>
        <translation>L</translation>
    </message>
    <message>
        <source>掌</source>
        <translation>P</translation>
    </message>
    <message>
        <source>背</source>
        <translation>B</translation>
    </message>
</context>
</TS>
