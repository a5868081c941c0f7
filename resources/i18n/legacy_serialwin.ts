<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Widget</name>
    <message><source>Widget</source><translation>Widget</translation></message>
    <message><source>实时数据刷新</source><translation>Real-time Data Refresh</translation></message>
    <message><source>实时数据刷新间隔：</source><translation>Real-time Data Refresh Interval:</translation></message>
    <message><source>毫秒</source><translation>ms</translation></message>
    <message><source>当前关节：</source><translation>Current Joint:</translation></message>
    <message><source>切换</source><translation>Switch</translation></message>
    <message><source>实时曲线</source><translation>Real-time Curve</translation></message>
    <message><source>位置量程：</source><translation>Position Range:</translation></message>
    <message><source>角度换算：</source><translation>Angle Conversion:</translation></message>
    <message><source>电机温度：</source><translation>Motor Temperature:</translation></message>
    <message><source>实时电流：</source><translation>Real-time Current:</translation></message>
    <message><source>实时速度：</source><translation>Real-time Speed:</translation></message>
    <message><source>负载信息：</source><translation>Load Information:</translation></message>
    <message><source>关节详情</source><translation>Joint Details</translation></message>
    <message><source>配置动作选取：</source><translation>Configured Action Selection:</translation></message>
    <message><source>加载</source><translation>Load</translation></message>
    <message><source>播放</source><translation>Play</translation></message>
    <message><source>内置动作选取：</source><translation>Built-in Action Selection:</translation></message>
    <message><source>动作播放</source><translation>Action Playback</translation></message>
    <message><source>动作1：</source><translation>Action 1:</translation></message>
    <message><source>动作2：</source><translation>Action 2:</translation></message>
    <message><source>动作3：</source><translation>Action 3:</translation></message>
    <message><source>动作4：</source><translation>Action 4:</translation></message>
    <message><source>1#力矩：</source><translation>1# Torque:</translation></message>
    <message><source>2#力矩：</source><translation>2# Torque:</translation></message>
    <message><source>3#力矩：</source><translation>3# Torque:</translation></message>
    <message><source>4#力矩：</source><translation>4# Torque:</translation></message>
    <message><source>5#力矩：</source><translation>5# Torque:</translation></message>
    <message><source>6#力矩：</source><translation>6# Torque:</translation></message>
    <message><source>7#力矩：</source><translation>7# Torque:</translation></message>
    <message><source>8#力矩：</source><translation>8# Torque:</translation></message>
    <message><source>9#力矩：</source><translation>9# Torque:</translation></message>
    <message><source>10#力矩</source><translation>10# Torque</translation></message>
    <message><source>重复次数：</source><translation>Repeat Count:</translation></message>
    <message><source>无限循环</source><translation>Infinite Loop</translation></message>
    <message><source>日志记录</source><translation>Log Records</translation></message>
    <message><source>位置控制</source><translation>Position Control</translation></message>
    <message><source>一键带载老化</source><translation>One-Click Loaded Aging Test</translation></message>
    <message><source>开始测试</source><translation>Start Test</translation></message>
    <message><source>当前次数：</source><translation>Current Count:</translation></message>
    <message><source>保存日志</source><translation>Save Log</translation></message>
    <message><source>清除日志</source><translation>Clear Log</translation></message>
    <message><source>老化测试复合控制</source><translation>Aging Test Composite Control</translation></message>
    <message><source>测试</source><translation>Test</translation></message>
    <message><source>连接</source><translation>Connect</translation></message>
    <message><source>端口号：</source><translation>Port Number:</translation></message>
    <message><source>波特率：</source><translation>Baud Rate:</translation></message>
    <message><source>连接状态：</source><translation>Connection Status:</translation></message>
    <message><source>未连接</source><translation>Disconnected</translation></message>
    <message><source>断开</source><translation>Disconnect</translation></message>
    <message><source>状态</source><translation>Status</translation></message>
    <message><source>设备型号：</source><translation>Device Model:</translation></message>
    <message><source>软件版本：</source><translation>Software Version:</translation></message>
    <message><source>硬件版本：</source><translation>Hardware Version:</translation></message>
    <message><source>电机状态：</source><translation>Motor Status:</translation></message>
    <message><source>错误信息：</source><translation>Error Information:</translation></message>
    <message><source>设备 ID  ：</source><translation>Device ID:</translation></message>
    <message><source>功能</source><translation>Functions</translation></message>
    <message><source>使能</source><translation>Enable</translation></message>
    <message><source>失能</source><translation>Disable</translation></message>
    <message><source>刷新配置</source><translation>Refresh Configuration</translation></message>
    <message><source>保存</source><translation>Save</translation></message>
    <message><source>故障列表</source><translation>Fault List</translation></message>
    <message><source>打开配置</source><translation>Open Configuration</translation></message>
    <message><source>初始位置</source><translation>Initial Position</translation></message>
    <message><source>保存当前位置</source><translation>Save Current Position</translation></message>
    <message><source>压力传感器</source><translation>Pressure Sensor</translation></message>
    <message><source>保存日志文件</source><translation>Save Log File</translation></message>
    <message><source>Text Files (*.txt);;All Files (*)</source><translation>Text Files (*.txt);;All Files (*)</translation></message>
    <message><source>CSV 写入失败: %1</source><translation>CSV write failed: %1</translation></message>
</context>
<context>
    <name>Axis3</name>
    <message><source>Form</source><translation>Form</translation></message>
    <message><source>串口</source><translation>Serial Port</translation></message>
    <message><source>波特率</source><translation>Baud Rate</translation></message>
    <message><source>主寄存器</source><translation>Main Register</translation></message>
    <message><source>子寄存器</source><translation>Sub Register</translation></message>
    <message><source>读写位</source><translation>Read/Write Bit</translation></message>
    <message><source>搜索端口</source><translation>Scan Ports</translation></message>
    <message><source>连接</source><translation>Connect</translation></message>
    <message><source>测试</source><translation>Test</translation></message>
</context>
</TS>
