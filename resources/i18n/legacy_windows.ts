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
<context>
    <name>ControlPanelWidget</name>
    <message><source>导出JSON文件</source><translation>Export JSON File</translation></message>
    <message><source>加载JSON文件</source><translation>Load JSON File</translation></message>
    <message><source>动作列表</source><translation>Action List</translation></message>
    <message><source>系统启动完成</source><translation>System startup complete</translation></message>
    <message><source>所有模块初始化成功</source><translation>All modules initialized successfully</translation></message>
    <message><source>就绪等待用户操作</source><translation>Ready, waiting for user operation</translation></message>
    <message><source>1#拇指自旋</source><translation>1# Thumb Rotation</translation></message>
    <message><source>2#拇指侧摆</source><translation>2# Thumb Abduction/Adduction</translation></message>
    <message><source>3#拇指弯曲</source><translation>3# Thumb Flexion</translation></message>
    <message><source>4#食指侧摆</source><translation>4# Index Abduction/Adduction</translation></message>
    <message><source>5#食指弯曲</source><translation>5# Index Flexion</translation></message>
    <message><source>6#中指弯曲</source><translation>6# Middle Flexion</translation></message>
    <message><source>7#无名指侧摆</source><translation>7# Ring Abduction/Adduction</translation></message>
    <message><source>8#无名指弯曲</source><translation>8# Ring Flexion</translation></message>
    <message><source>9#小指侧摆</source><translation>9# Little Finger Abduction/Adduction</translation></message>
    <message><source>10#小指弯曲</source><translation>10# Little Finger Flexion</translation></message>
    <message><source>%1#拇指自旋</source><translation>%1# Thumb Rotation</translation></message>
    <message><source>%1#关节%2</source><translation>%1# Joint %2</translation></message>
    <message><source>动作面板</source><translation>Action Panel</translation></message>
    <message><source>初始位置</source><translation>Initial Position</translation></message>
    <message><source>一键执行</source><translation>Run All</translation></message>
    <message><source>保存动作</source><translation>Save Action</translation></message>
    <message><source>动作1</source><translation>Action 1</translation></message>
    <message><source>动作2</source><translation>Action 2</translation></message>
    <message><source>动作3</source><translation>Action 3</translation></message>
    <message><source>动作4</source><translation>Action 4</translation></message>
    <message><source>间隔时间</source><translation>Interval</translation></message>
    <message><source>重复次数:</source><translation>Repeat Count:</translation></message>
    <message><source>测试次数</source><translation>Test Count</translation></message>
    <message><source>次</source><translation>Times</translation></message>
    <message><source>无限循环</source><translation>Infinite Loop</translation></message>
    <message><source>已运行次数:</source><translation>Completed Runs:</translation></message>
    <message><source>开始</source><translation>Start</translation></message>
    <message><source>保存日志</source><translation>Save Log</translation></message>
    <message><source>清除日志</source><translation>Clear Log</translation></message>
    <message><source>系统日志</source><translation>System Log</translation></message>
    <message><source>系统日志将显示在这里...</source><translation>System log will be displayed here...</translation></message>
    <message><source>导出文件</source><translation>Export File</translation></message>
    <message><source>失败，请停止当前当前动作</source><translation>Failed, please stop the current action first</translation></message>
    <message><source>失败，无动作可导出</source><translation>Failed, no actions available for export</translation></message>
    <message><source>选择导出路径</source><translation>Select Export Path</translation></message>
    <message><source>导出成功</source><translation>Export successful</translation></message>
    <message><source>文件导出失败</source><translation>Failed to export file</translation></message>
    <message><source>选择配置文件</source><translation>Select Configuration File</translation></message>
    <message><source>读取动作文件</source><translation>Load Action File</translation></message>
    <message><source>读取失败,请检查配置文件</source><translation>Load failed, please check the configuration file</translation></message>
    <message><source>保存失败</source><translation>Save Failed</translation></message>
    <message><source>输入弹窗</source><translation>Input Dialog</translation></message>
    <message><source>请输入动作名称:</source><translation>Please enter the action name:</translation></message>
    <message><source>失败，取消保存或动作名为空</source><translation>Failed, save was canceled or the action name is empty</translation></message>
    <message><source>保存成功</source><translation>Save Successful</translation></message>
    <message><source>开始失败：设备未连接（s/s 控制面板）</source><translation>Start failed: device not connected (s/s control panel)</translation></message>
    <message><source>开始失败：没有选择任何动作</source><translation>Start failed: no action selected</translation></message>
    <message><source>停止</source><translation>Stop</translation></message>
    <message><source>动作开始执行...</source><translation>Action execution started...</translation></message>
    <message><source>测试停止</source><translation>Test Stopped</translation></message>
    <message><source>设备出错或设备断线，测试停止。错误码:</source><translation>Device error or disconnection, test stopped. Error code:</translation></message>
    <message><source>执行次数已完成</source><translation>Execution count completed</translation></message>
    <message><source>保存日志文件</source><translation>Save Log File</translation></message>
    <message><source>Text Files (*.txt);;All Files (*)</source><translation>Text Files (*.txt);;All Files (*)</translation></message>
    <message><source>提示</source><translation>Notice</translation></message>
    <message><source>日志保存成功</source><translation>Log saved successfully</translation></message>
</context>
<context>
    <name>ModernSidebar</name>
    <message><source>1#拇指自旋</source><translation>1# Thumb Rotation</translation></message>
    <message><source>2#拇指侧摆</source><translation>2# Thumb Abduction</translation></message>
    <message><source>3#拇指弯曲</source><translation>3# Thumb Flexion</translation></message>
    <message><source>4#食指侧摆</source><translation>4# Index Abduction</translation></message>
    <message><source>5#食指弯曲</source><translation>5# Index Flexion</translation></message>
    <message><source>6#中指弯曲</source><translation>6# Middle Flexion</translation></message>
    <message><source>7#无名指侧摆</source><translation>7# Ring Abduction</translation></message>
    <message><source>8#无名指弯曲</source><translation>8# Ring Flexion</translation></message>
    <message><source>9#小指侧摆</source><translation>9# Little Abduction</translation></message>
    <message><source>10#小指弯曲</source><translation>10# Little Flexion</translation></message>
    <message><source>预留</source><translation>Reserved</translation></message>
</context>
<context>
    <name>SplitterWindow</name>
    <message><source>位置量程(度):</source><translation>Position Range (deg):</translation></message>
    <message><source>角度换算(度):</source><translation>Angle Conversion (deg):</translation></message>
    <message><source>温度(°C):</source><translation>Temperature (°C):</translation></message>
    <message><source>转速(rpm):</source><translation>Speed (rpm):</translation></message>
    <message><source>力矩(N·m):</source><translation>Torque (N·m):</translation></message>
    <message><source>负载数据():</source><translation>Load Data:</translation></message>
    <message><source>自定义动作名:</source><translation>Custom Action Name:</translation></message>
    <message><source>输入名称</source><translation>Enter Name</translation></message>
    <message><source>选择配置:</source><translation>Select Configuration:</translation></message>
    <message><source>执行动作</source><translation>Execute Action</translation></message>
    <message><source>刷新列表</source><translation>Refresh List</translation></message>
    <message><source>位置值</source><translation>Position Value</translation></message>
    <message><source>加载默认配置</source><translation>Load Default Configuration</translation></message>
    <message><source>加载配置</source><translation>Load Configuration</translation></message>
    <message><source>保存动作</source><translation>Save Action</translation></message>
    <message><source>动作1</source><translation>Action 1</translation></message>
    <message><source>动作2</source><translation>Action 2</translation></message>
    <message><source>动作3</source><translation>Action 3</translation></message>
    <message><source>动作4</source><translation>Action 4</translation></message>
    <message><source>间隔时间</source><translation>Interval</translation></message>
    <message><source>重复次数:</source><translation>Repeat Count:</translation></message>
    <message><source>测试次数</source><translation>Test Count</translation></message>
    <message><source>次</source><translation>Times</translation></message>
    <message><source>无限循环</source><translation>Infinite Loop</translation></message>
    <message><source>已运行次数:</source><translation>Completed Runs:</translation></message>
    <message><source>开始</source><translation>Start</translation></message>
    <message><source>停止</source><translation>Stop</translation></message>
    <message><source>保存日志</source><translation>Save Log</translation></message>
    <message><source>清除日志</source><translation>Clear Log</translation></message>
    <message><source>系统日志</source><translation>System Log</translation></message>
    <message><source>系统日志将显示在这里...</source><translation>System log will be displayed here...</translation></message>
    <message><source>系统启动完成</source><translation>System startup complete</translation></message>
    <message><source>所有模块初始化成功</source><translation>All modules initialized successfully</translation></message>
    <message><source>就绪等待用户操作</source><translation>Ready for user operation</translation></message>
    <message><source>选择配置文件</source><translation>Select Configuration File</translation></message>
    <message><source>读取动作文件</source><translation>Load Action File</translation></message>
    <message><source>读取失败,请检查配置文件</source><translation>Load failed, please check the configuration file</translation></message>
    <message><source>新动作名称</source><translation>New Action Name</translation></message>
    <message><source>名称为空，请输入</source><translation>Name is empty, please enter one</translation></message>
    <message><source>保存成功</source><translation>Save Successful</translation></message>
    <message><source>保存失败</source><translation>Save Failed</translation></message>
    <message><source>保存日志文件</source><translation>Save Log File</translation></message>
    <message><source>Text Files (*.txt);;All Files (*)</source><translation>Text Files (*.txt);;All Files (*)</translation></message>
    <message><source>日志保存成功</source><translation>Log saved successfully</translation></message>
    <message><source>提示</source><translation>Notice</translation></message>
    <message><source>没有选择动作</source><translation>No action selected</translation></message>
    <message><source>动作开始执行...</source><translation>Action execution started...</translation></message>
    <message><source>执行次数已完成</source><translation>Execution count completed</translation></message>
</context>
<context>
    <name>SerialHandWindow</name>
    <message><source>设备连接</source><translation>Device Connection</translation></message>
    <message><source>端口号:</source><translation>Port:</translation></message>
    <message><source>波特率:</source><translation>Baud Rate:</translation></message>
    <message><source>连接状态:</source><translation>Connection Status:</translation></message>
    <message><source>未连接</source><translation>Disconnected</translation></message>
    <message><source>警告</source><translation>Warning</translation></message>
    <message><source>打开串口失败或串口已经被打开</source><translation>Failed to open serial port or it is already open</translation></message>
    <message><source>已连接</source><translation>Connected</translation></message>
    <message><source>使能</source><translation>Enabled</translation></message>
    <message><source>失能</source><translation>Disabled</translation></message>
    <message><source>串口已断开</source><translation>Serial port disconnected</translation></message>
    <message><source>设备掉线</source><translation>Device disconnected</translation></message>
    <message><source>使能失败</source><translation>Enable failed</translation></message>
    <message><source>失能失败</source><translation>Disable failed</translation></message>
</context>
<context>
    <name>InterfanceWidget</name>
    <message><source>主界面</source><translation>Main Interface</translation></message>
    <message><source>关节参数</source><translation>Joint Parameters</translation></message>
    <message><source>压力矩阵</source><translation>Pressure Matrix</translation></message>
    <message><source>固件升级</source><translation>Firmware Upgrade</translation></message>
    <message><source>设备操作</source><translation>Device Operations</translation></message>
    <message><source>打开配置</source><translation>Open Configuration</translation></message>
    <message><source>刷新配置</source><translation>Refresh Configuration</translation></message>
    <message><source>保存当前位置</source><translation>Save Current Position</translation></message>
    <message><source>初始位置</source><translation>Initial Position</translation></message>
    <message><source>设备状态</source><translation>Device Status</translation></message>
    <message><source>设备型号</source><translation>Device Model</translation></message>
    <message><source>软件版本</source><translation>Software Version</translation></message>
    <message><source>硬件版本</source><translation>Hardware Version</translation></message>
    <message><source>电机状态</source><translation>Motor Status</translation></message>
    <message><source>设备ID</source><translation>Device ID</translation></message>
    <message><source>故障码</source><translation>Error Code</translation></message>
    <message><source>序列号</source><translation>Serial Number</translation></message>
    <message><source>未连接</source><translation>Disconnected</translation></message>
    <message><source>控制面板</source><translation>Control Panel</translation></message>
    <message><source>输入弹窗</source><translation>Input Dialog</translation></message>
    <message><source>请输入动作名称</source><translation>Please enter the action name</translation></message>
</context>
<context>
    <name>InterfanceNewWidge</name>
    <message><source>主界面</source><translation>Main Interface</translation></message>
    <message><source>控制面板</source><translation>Control Panel</translation></message>
    <message><source>压力矩阵</source><translation>Pressure Matrix</translation></message>
    <message><source>固件升级</source><translation>Firmware Upgrade</translation></message>
    <message><source>未连接</source><translation>Disconnected</translation></message>
    <message><source>设备操作与状态</source><translation>Device Operations and Status</translation></message>
    <message><source>设备型号</source><translation>Device Model</translation></message>
    <message><source>上位机版本</source><translation>Host Software Version</translation></message>
    <message><source>固件版本</source><translation>Firmware Version</translation></message>
    <message><source>硬件版本</source><translation>Hardware Version</translation></message>
    <message><source>电机状态</source><translation>Motor Status</translation></message>
    <message><source>设备ID</source><translation>Device ID</translation></message>
    <message><source>故障码</source><translation>Error Code</translation></message>
    <message><source>序列号</source><translation>Serial Number</translation></message>
</context>
<context>
    <name>CanFdInterfaceWidget</name>
    <message><source>设备连接</source><translation>Device Connection</translation></message>
    <message><source>CANFD设备:</source><translation>CANFD Device:</translation></message>
    <message><source>CANFD索引:</source><translation>CANFD Index:</translation></message>
    <message><source>仲裁域波特率:</source><translation>Arbitration Bitrate:</translation></message>
    <message><source>数据域波特率:</source><translation>Data Bitrate:</translation></message>
    <message><source>连接状态:</source><translation>Connection Status:</translation></message>
    <message><source>未连接</source><translation>Disconnected</translation></message>
    <message><source>已连接</source><translation>Connected</translation></message>
    <message><source>设备操作与状态</source><translation>Device Operations and Status</translation></message>
    <message><source>设备型号</source><translation>Device Model</translation></message>
    <message><source>上位机版本</source><translation>Host Software Version</translation></message>
    <message><source>固件版本</source><translation>Firmware Version</translation></message>
    <message><source>硬件版本</source><translation>Hardware Version</translation></message>
    <message><source>供电电压</source><translation>Supply Voltage</translation></message>
    <message><source>自由度</source><translation>Degrees of Freedom</translation></message>
    <message><source>故障码</source><translation>Error Code</translation></message>
    <message><source>序列号</source><translation>Serial Number</translation></message>
    <message><source>主界面</source><translation>Main Interface</translation></message>
    <message><source>控制面板</source><translation>Control Panel</translation></message>
    <message><source>压力矩阵</source><translation>Pressure Matrix</translation></message>
    <message><source>固件升级</source><translation>Firmware Upgrade</translation></message>
    <message><source>打开CANFD</source><translation>Open CAN FD</translation></message>
    <message><source>打开失败</source><translation>Open Failed</translation></message>
    <message><source>启动CANFD</source><translation>Start CAN FD</translation></message>
    <message><source>启动失败</source><translation>Start Failed</translation></message>
    <message><source>提示</source><translation>Notice</translation></message>
    <message><source>K4 不支持压力矩阵</source><translation>K4 Does Not Support Pressure Matrix</translation></message>
</context>
<context>
    <name>KeystoneInterfanceWidget</name>
    <message><source>设备连接</source><translation>Device Connection</translation></message>
    <message><source>端口号:</source><translation>Port:</translation></message>
    <message><source>波特率:</source><translation>Baud Rate:</translation></message>
    <message><source>连接状态:</source><translation>Connection Status:</translation></message>
    <message><source>未连接</source><translation>Disconnected</translation></message>
    <message><source>已连接</source><translation>Connected</translation></message>
    <message><source>设备操作与状态</source><translation>Device Operations and Status</translation></message>
    <message><source>设备型号</source><translation>Device Model</translation></message>
    <message><source>上位机版本</source><translation>Host Software Version</translation></message>
    <message><source>固件版本</source><translation>Firmware Version</translation></message>
    <message><source>硬件版本</source><translation>Hardware Version</translation></message>
    <message><source>供电电压</source><translation>Supply Voltage</translation></message>
    <message><source>自由度</source><translation>Degrees of Freedom</translation></message>
    <message><source>故障码</source><translation>Error Code</translation></message>
    <message><source>序列号</source><translation>Serial Number</translation></message>
    <message><source>主界面</source><translation>Main Interface</translation></message>
    <message><source>控制面板</source><translation>Control Panel</translation></message>
    <message><source>压力矩阵</source><translation>Pressure Matrix</translation></message>
    <message><source>固件升级</source><translation>Firmware Upgrade</translation></message>
    <message><source>串口打开</source><translation>Serial port opened</translation></message>
    <message><source>打开失败</source><translation>Open Failed</translation></message>
    <message><source>警告</source><translation>Warning</translation></message>
    <message><source>串口已断开</source><translation>Serial port disconnected</translation></message>
</context>
</TS>
