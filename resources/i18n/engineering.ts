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
        <source>%1暂不支持</source>
        <translation>%1 not supported yet</translation>
    </message>
    <message>
        <source>动作播放</source>
        <translation>Action Playback</translation>
    </message>
    <message>
        <source>未连接设备，请先连接</source>
        <translation>No device connected, please connect first</translation>
    </message>
    <message>
        <source>当前手柄类型不支持位置下发</source>
        <translation>The current controller type does not support position dispatch</translation>
    </message>
    <message>
        <source>老化测试</source>
        <translation>Aging Test</translation>
    </message>
    <message>
        <source>当前连接不支持位置+速度+力矩下发</source>
        <translation>Current connection does not support position+speed+torque command</translation>
    </message>
    <message>
        <source>当前产品不支持使能/失能</source>
        <translation>Current product does not support enable/disable</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Save Successful</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save Failed</translation>
    </message>
    <message>
        <source>预设动作</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>当前手柄类型不支持预设动作播放</source>
        <translation>The current controller type does not support preset playback</translation>
    </message>
    <message>
        <source>阻力测试仅支持 10 轴（Kaldor M1）与 20 轴（KM4 M）产品。</source>
        <translation>Resistance test only supports 10-axis (Kaldor M1) and 20-axis (KM4 M) products.</translation>
    </message>
    <message>
        <source>无法获取 KM4_M 设备句柄。</source>
        <translation>Unable to get KM4_M device handle.</translation>
    </message>
    <message>
        <source>当前连接不支持 Private 接口。</source>
        <translation>The current connection does not support the Private interface.</translation>
    </message>
    <message>
        <source>升级完成，正在尝试重新连接...</source>
        <translation>Upgrade completed, attempting to reconnect...</translation>
    </message>
    <message>
        <source>固件升级进行中，请等待升级结束</source>
        <translation>A firmware update is running; please wait until it has ended</translation>
    </message>
    <message>
        <source>老化测试进行中，请先停止老化测试。</source>
        <translation>An aging test is running; please stop it first.</translation>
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
    <message>
        <source>多设备测试</source>
        <translation>Multi-Device Aging Test</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>MainPage</name>
    <message>
        <source>关节曲线 #</source>
        <translation>Joint Curve #</translation>
    </message>
    <message>
        <source>压力传感器</source>
        <translation>Pressure Sensor</translation>
    </message>
    <message>
        <source>阻力测试</source>
        <translation>Resistance Test</translation>
    </message>
    <message>
        <source>关节详情</source>
        <translation>Joint Details</translation>
    </message>
    <message>
        <source>动作播放</source>
        <translation>Action Playback</translation>
    </message>
    <message>
        <source>老化测试复合控制</source>
        <translation>Aging Test Composite Control</translation>
    </message>
</context>
<context>
    <name>JointDetailTab</name>
    <message>
        <source>当前关节：</source>
        <translation>Current Joint:</translation>
    </message>
    <message>
        <source>切换</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>实时曲线</source>
        <translation>Real-time Curve</translation>
    </message>
    <message>
        <source>位置量程:</source>
        <translation>Position Range:</translation>
    </message>
    <message>
        <source>实时电流:</source>
        <translation>Real-time Current:</translation>
    </message>
    <message>
        <source>角度换算:</source>
        <translation>Angle Conversion:</translation>
    </message>
    <message>
        <source>实时速度:</source>
        <translation>Real-time Speed:</translation>
    </message>
    <message>
        <source>电机温度:</source>
        <translation>Motor Temperature:</translation>
    </message>
    <message>
        <source>负载信息:</source>
        <translation>Load Information:</translation>
    </message>
    <message>
        <source>实时数据刷新</source>
        <translation>Real-time Data Refresh</translation>
    </message>
    <message>
        <source>实时数据刷新间隔：</source>
        <translation>Real-time Data Refresh Interval:</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
</context>
<context>
    <name>ActionPlaybackTab</name>
    <message>
        <source>控制模式</source>
        <translation>Control Mode</translation>
    </message>
    <message>
        <source>配置动作选取：</source>
        <translation>Configured Action Selection:</translation>
    </message>
    <message>
        <source>加载</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
</context>
<context>
    <name>AgingTestTab</name>
    <message>
        <source>动作%1：</source>
        <translation>Action %1:</translation>
    </message>
    <message>
        <source>力矩：</source>
        <translation>Torque:</translation>
    </message>
    <message>
        <source>重复次数：</source>
        <translation>Repeat Count:</translation>
    </message>
    <message>
        <source>位置控制</source>
        <translation>Position Control</translation>
    </message>
    <message>
        <source>一键带载老化</source>
        <translation>One-Click Loaded Aging Test</translation>
    </message>
    <message>
        <source>当前次数：</source>
        <translation>Current Count:</translation>
    </message>
    <message>
        <source>无限循环</source>
        <translation>Infinite Loop</translation>
    </message>
    <message>
        <source>日志记录</source>
        <translation>Log Records</translation>
    </message>
    <message>
        <source>停止测试</source>
        <translation>Stop Test</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start Test</translation>
    </message>
    <message>
        <source>保存日志</source>
        <translation>Save Log</translation>
    </message>
    <message>
        <source>清除日志</source>
        <translation>Clear Log</translation>
    </message>
    <message>
        <source>队列积压</source>
        <translation>Queue Backlog</translation>
    </message>
    <message>
        <source>写入异常</source>
        <translation>Write Error</translation>
    </message>
</context>
<context>
    <name>DeviceStatusGroup</name>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>连接状态:</source>
        <translation>Connection Status:</translation>
    </message>
    <message>
        <source>设备型号:</source>
        <translation>Device Model:</translation>
    </message>
    <message>
        <source>软件版本:</source>
        <translation>Software Version:</translation>
    </message>
    <message>
        <source>硬件版本:</source>
        <translation>Hardware Version:</translation>
    </message>
    <message>
        <source>电机状态:</source>
        <translation>Motor Status:</translation>
    </message>
    <message>
        <source>错误信息:</source>
        <translation>Error Information:</translation>
    </message>
    <message>
        <source>设备 ID :</source>
        <translation>Device ID:</translation>
    </message>
</context>
<context>
    <name>DeviceFunctionGroup</name>
    <message>
        <source>功能</source>
        <translation>Functions</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>失能</source>
        <translation>Disable</translation>
    </message>
    <message>
        <source>刷新配置</source>
        <translation>Refresh Configuration</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>故障列表</source>
        <translation>Fault List</translation>
    </message>
    <message>
        <source>打开配置</source>
        <translation>Open Configuration</translation>
    </message>
    <message>
        <source>初始位置</source>
        <translation>Initial Position</translation>
    </message>
    <message>
        <source>保存当前位置</source>
        <translation>Save Current Position</translation>
    </message>
    <message>
        <source>压力传感器</source>
        <translation>Pressure Sensor</translation>
    </message>
    <message>
        <source>阻力测试</source>
        <translation>Resistance Test</translation>
    </message>
</context>
<context>
    <name>corvane::hmi::MainPageBackend</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>请先连接设备</source>
        <translation>Please connect the device first</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>当前产品不支持控制模式切换</source>
        <translation>Current product does not support control mode switching</translation>
    </message>
    <message>
        <source>控制模式索引无效</source>
        <translation>Invalid control mode index</translation>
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
        <source>使能</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>失能</source>
        <translation>Disable</translation>
    </message>
    <message>
        <source>位置模式</source>
        <translation>Position Mode</translation>
    </message>
    <message>
        <source>伺服模式</source>
        <translation>Servo Mode</translation>
    </message>
    <message>
        <source>速度模式</source>
        <translation>Speed Mode</translation>
    </message>
    <message>
        <source>力矩模式</source>
        <translation>Torque Mode</translation>
    </message>
    <message>
        <source>位置模式CSP</source>
        <translation>Position Mode CSP</translation>
    </message>
    <message>
        <source>位置轮廓模式PP</source>
        <translation>Position Profile Mode PP</translation>
    </message>
    <message>
        <source>[压力] 已关闭压力传感器窗口</source>
        <translation>[Pressure] Pressure sensor window closed</translation>
    </message>
    <message>
        <source>[压力] 已打开压力传感器窗口；采样约每 %1 ms 写入本页「老化测试」日志区，可用「保存日志」导出</source>
        <translation>[Pressure] Pressure sensor window opened; sampling writes to aging test log area approximately every %1 ms, can export with Save Log</translation>
    </message>
    <message>
        <source>[压力] 当前尚无触觉数据，请等待轮询（需已连接且本窗口打开以拉取触觉）</source>
        <translation>[Pressure] No tactile data yet, please wait for polling (requires connection and this window open to pull tactile data)</translation>
    </message>
    <message>
        <source>老化测试</source>
        <translation>Aging Test</translation>
    </message>
    <message>
        <source>阻力测试窗口已打开，请先关闭阻力测试窗口。</source>
        <translation>The resistance test window is open; please close it first.</translation>
    </message>
</context>
<context>
    <name>corvane::hmi::AgingTestBackend</name>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>未选择任何动作</source>
        <translation>No action selected</translation>
    </message>
    <message>
        <source>CSV队列: %1，入队: %2，出队: %3，成功: %4，失败: %5</source>
        <translation>CSV queue: %1, enqueued: %2, dequeued: %3, succeeded: %4, failed: %5</translation>
    </message>
    <message>
        <source>CSV 写入失败: %1</source>
        <translation>CSV write failed: %1</translation>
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
<context>
    <name>corvane::hmi::DialogRouter</name>
    <message>
        <source>保存日志文件</source>
        <translation>Save Log File</translation>
    </message>
    <message>
        <source>保存 CSV 文件</source>
        <translation>Save CSV File</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV Files (*.csv)</translation>
    </message>
    <message>
        <source>保存日志</source>
        <translation>Save Log</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text Files (*.txt)</translation>
    </message>
    <message>
        <source>选择限位文件</source>
        <translation>Select Limit File</translation>
    </message>
    <message>
        <source>选择固件文件</source>
        <translation>Select Firmware File</translation>
    </message>
    <message>
        <source>固件文件 (*.bin)</source>
        <translation>Firmware Files (*.bin)</translation>
    </message>
    <message>
        <source>输入弹窗</source>
        <translation>Input Dialog</translation>
    </message>
    <message>
        <source>请输入动作名称:</source>
        <translation>Please enter the action name:</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>无法打开文件进行保存</source>
        <translation>Unable to open file for saving</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>日志保存成功</source>
        <translation>Log saved successfully</translation>
    </message>
</context>
<context>
    <name>AxisActual</name>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>当前位置</source>
        <translation>Current Position</translation>
    </message>
    <message>
        <source>标零</source>
        <translation>Zero Calibration</translation>
    </message>
    <message>
        <source>详情</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>最小限位</source>
        <translation>Minimum Limit</translation>
    </message>
    <message>
        <source>最大限位</source>
        <translation>Maximum Limit</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>清空限位</source>
        <translation>Clear Limits</translation>
    </message>
</context>
<context>
    <name>AxisSimple</name>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>详情</source>
        <translation>Details</translation>
    </message>
</context>
<context>
    <name>AxisPlotPage</name>
    <message>
        <source>缓存大小：</source>
        <translation>Buffer Size:</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>实时位置（位置/时间）</source>
        <translation>Real-time Position (Position/Time)</translation>
    </message>
    <message>
        <source>实时温度（温度/时间）</source>
        <translation>Real-time Temperature (Temperature/Time)</translation>
    </message>
    <message>
        <source>实时电流（电流/时间）</source>
        <translation>Real-time Current (Current/Time)</translation>
    </message>
    <message>
        <source>1/4095 步</source>
        <translation>1/4095 Step</translation>
    </message>
</context>
</TS>
