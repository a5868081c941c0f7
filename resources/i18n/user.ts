<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>UserMainPage</name>
    <message>
        <source>主界面</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>压力矩阵</source>
        <translation>Pressure Matrix</translation>
    </message>
    <message>
        <source>系统日志</source>
        <translation>System Log</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Firmware Upgrade</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>控制</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Curve</translation>
    </message>
    <message>
        <source>动作</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>触觉</source>
        <translation>Tactile</translation>
    </message>
    <message>
        <source>显示或隐藏关节曲线栏</source>
        <translation>Show or hide joint curve panel</translation>
    </message>
    <message>
        <source>显示或隐藏手部控制栏</source>
        <translation>Show or hide hand control panel</translation>
    </message>
    <message>
        <source>显示或隐藏动作配置区</source>
        <translation>Show or hide action configuration area</translation>
    </message>
    <message>
        <source>显示或隐藏 3D 手部模型</source>
        <translation>Show or hide 3D hand model</translation>
    </message>
    <message>
        <source>显示或隐藏触觉区，并启用或停止触觉采集</source>
        <translation>Show or hide tactile area, and enable or stop tactile acquisition</translation>
    </message>
    <message>
        <source>选择固件文件</source>
        <translation>Select Firmware File</translation>
    </message>
    <message>
        <source>保存日志</source>
        <translation>Save Log</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>UserSettingsPage</name>
    <message>
        <source>设备连接设置</source>
        <translation>Device Connection Settings</translation>
    </message>
</context>
<context>
    <name>DeviceInfoPanel</name>
    <message>
        <source>设备型号</source>
        <translation>Device Model</translation>
    </message>
    <message>
        <source>上位机版本</source>
        <translation>Software Version</translation>
    </message>
    <message>
        <source>固件版本</source>
        <translation>Firmware Version</translation>
    </message>
    <message>
        <source>硬件版本</source>
        <translation>Hardware Version</translation>
    </message>
    <message>
        <source>供电电压</source>
        <translation>Supply Voltage</translation>
    </message>
    <message>
        <source>自由度</source>
        <translation>DOF</translation>
    </message>
    <message>
        <source>设备ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial Number</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Disconnected</translation>
    </message>
</context>
<context>
    <name>HandMotorPanel</name>
    <message>
        <source>使能</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>失能</source>
        <translation>Disable</translation>
    </message>
</context>
<context>
    <name>corvane::hmi::UserMainWindow</name>
    <message>
        <source>连接失败</source>
        <translation>Connection Failed</translation>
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
        <source>升级提示: %1</source>
        <translation>Upgrade note: %1</translation>
    </message>
    <message>
        <source>设备错误码 %1</source>
        <translation>device error code %1</translation>
    </message>
    <message>
        <source>固件文件未找到</source>
        <translation>Firmware file not found</translation>
    </message>
    <message>
        <source>固件文件为空</source>
        <translation>Firmware file is empty</translation>
    </message>
    <message>
        <source>CSV 写入失败: %1</source>
        <translation>CSV write failed: %1</translation>
    </message>
    <message>
        <source>CSV 日志</source>
        <translation>CSV Log</translation>
    </message>
    <message>
        <source>升级请求超时</source>
        <translation>Upgrade request timed out</translation>
    </message>
    <message>
        <source>重启超时</source>
        <translation>Reboot timed out</translation>
    </message>
    <message>
        <source>数据传输超时</source>
        <translation>Data transfer timed out</translation>
    </message>
    <message>
        <source>CRC 校验失败</source>
        <translation>CRC verification failed</translation>
    </message>
    <message>
        <source>SDK 错误: %1</source>
        <translation>SDK error: %1</translation>
    </message>
    <message>
        <source>设备未连接或OTA组件未初始化</source>
        <translation>Device not connected or OTA component not initialized</translation>
    </message>
    <message>
        <source>固件文件路径无效或文件不存在</source>
        <translation>Invalid firmware file path or file does not exist</translation>
    </message>
    <message>
        <source>开始使用 SDK 进行固件升级...</source>
        <translation>Starting firmware upgrade using SDK...</translation>
    </message>
    <message>
        <source>设备已断开，无法升级</source>
        <translation>Device disconnected, unable to upgrade</translation>
    </message>
    <message>
        <source>升级异常: %1</source>
        <translation>Upgrade exception: %1</translation>
    </message>
    <message>
        <source>升级完成，正在尝试重新连接...</source>
        <translation>Upgrade completed, attempting to reconnect...</translation>
    </message>
    <message>
        <source>退出升级成功</source>
        <translation>Upgrade exit successful</translation>
    </message>
    <message>
        <source>退出升级失败：设备无应答</source>
        <translation>Upgrade exit failed: no device response</translation>
    </message>
    <message>
        <source>设备未连接，无法退出升级</source>
        <translation>Device not connected, unable to exit upgrade</translation>
    </message>
</context>
<context>
    <name>JointStateMatrixPanel</name>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>电流(mA)</source>
        <translation>Current(mA)</translation>
    </message>
    <message>
        <source>温度(℃)</source>
        <translation>Temp(℃)</translation>
    </message>
    <message>
        <source>错误码</source>
        <translation>Error Code</translation>
    </message>
    <message>
        <source>轮询</source>
        <translation>Polling</translation>
    </message>
    <message>
        <source>开启或停止周期采集</source>
        <translation>Start or stop periodic collection</translation>
    </message>
    <message>
        <source>间隔(ms)</source>
        <translation>Interval(ms)</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>关节</source>
        <translation>Joint</translation>
    </message>
    <message>
        <source>暂无关节数据</source>
        <translation>No joint data</translation>
    </message>
    <message>
        <source>关节状态</source>
        <translation>Joint state</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
</context>
<context>
    <name>JointCurveColumn</name>
    <message>
        <source>1秒</source>
        <translation>1s</translation>
    </message>
    <message>
        <source>2秒</source>
        <translation>2s</translation>
    </message>
    <message>
        <source>5秒</source>
        <translation>5s</translation>
    </message>
    <message>
        <source>10秒</source>
        <translation>10s</translation>
    </message>
    <message>
        <source>20秒</source>
        <translation>20s</translation>
    </message>
    <message>
        <source>30秒</source>
        <translation>30s</translation>
    </message>
    <message>
        <source>60秒</source>
        <translation>60s</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>电流</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>错误码</source>
        <translation>Error Code</translation>
    </message>
    <message>
        <source>启用或停止位置数据更新</source>
        <translation>Enable or stop position data update</translation>
    </message>
    <message>
        <source>启用或停止电流数据更新</source>
        <translation>Enable or stop current data update</translation>
    </message>
    <message>
        <source>启用或停止温度数据更新</source>
        <translation>Enable or stop temperature data update</translation>
    </message>
    <message>
        <source>启用或停止错误码数据更新</source>
        <translation>Enable or stop error code data update</translation>
    </message>
    <message>
        <source>采集</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>继续全部</source>
        <translation>Resume All</translation>
    </message>
    <message>
        <source>暂停全部</source>
        <translation>Pause All</translation>
    </message>
    <message>
        <source>清空全部</source>
        <translation>Clear All</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>位置(指令-反馈)</source>
        <translation>Position(Cmd-Fb)</translation>
    </message>
    <message>
        <source>力矩(mA)(指令-反馈)</source>
        <translation>Torque(mA)(Cmd-Fb)</translation>
    </message>
    <message>
        <source>速度(rpm)(指令-反馈)</source>
        <translation>Speed(rpm)(Cmd-Fb)</translation>
    </message>
    <message>
        <source>电流(mA)</source>
        <translation>Current(mA)</translation>
    </message>
    <message>
        <source>温度(℃)</source>
        <translation>Temperature(℃)</translation>
    </message>
    <message>
        <source>触觉(g)</source>
        <translation>Tactile(g)</translation>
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
        <source>反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>关节 </source>
        <translation>Joint </translation>
    </message>
    <message>
        <source>添加曲线</source>
        <translation>Add Curve</translation>
    </message>
    <message>
        <source>关节</source>
        <translation>Joint</translation>
    </message>
    <message>
        <source>区域</source>
        <translation>Area</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>点击左侧矩阵参数添加曲线</source>
        <translation>Click left matrix parameters to add curves</translation>
    </message>
</context>
<context>
    <name>NotLiveBanner</name>
    <message>
        <source>设备无响应 · 数值未更新</source>
        <translation>Device not answering · values not updated</translation>
    </message>
</context>
</TS>
