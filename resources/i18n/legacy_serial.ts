<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>UsbOtaUpdate</name>
    <message><source>开始升级</source><translation>Start Upgrade</translation></message>
    <message><source>Flash分区表获取失败</source><translation>Failed to get Flash partition table</translation></message>
    <message><source>Download分区擦除失败</source><translation>Failed to erase Download partition</translation></message>
    <message><source>固件长度不合格</source><translation>Invalid firmware length</translation></message>
    <message><source>开始升级 没有回应</source><translation>No response to start upgrade</translation></message>
    <message><source>第</source><translation>Packet </translation></message>
    <message><source>包发送成功</source><translation>sent successfully</translation></message>
    <message><source>校验失败，停止升级</source><translation>Verification failed, upgrade stopped</translation></message>
    <message><source>包校验没有回应</source><translation>No response to packet verification</translation></message>
    <message><source>拒绝OTA数据包错误码定义</source><translation>OTA packet rejected: error code definition</translation></message>
    <message><source>数据包传输完成</source><translation>Packet transfer completed</translation></message>
    <message><source>OTA 完成正常</source><translation>OTA completed successfully</translation></message>
    <message><source>没有OTA 请求</source><translation>No OTA request</translation></message>
    <message><source>固件不完整</source><translation>Incomplete firmware</translation></message>
    <message><source>升级标志位设置失败</source><translation>Failed to set upgrade flag</translation></message>
    <message><source>升级完成 没有回应</source><translation>No response after upgrade completion</translation></message>
    <message><source>重启正常</source><translation>Reboot successful</translation></message>
    <message><source>重启 没有回应</source><translation>No response after reboot</translation></message>
    <message><source>拒绝OTA重启错误码定义</source><translation>OTA reboot rejected: error code definition</translation></message>
    <message><source>请求升级没有回复，正在重试...</source><translation>No response to the upgrade request, retrying...</translation></message>
    <message><source>正在尝试发送升级请求...</source><translation>Attempting to send upgrade request...</translation></message>
    <message><source>正在尝试发送升级请求</source><translation>Attempting to send upgrade request</translation></message>
    <message><source>设备未连接</source><translation>Device not connected</translation></message>
    <message><source>成功</source><translation>Success</translation></message>
    <message><source>文件保存成功！</source><translation>File saved successfully!</translation></message>
    <message><source>错误</source><translation>Error</translation></message>
    <message><source>无法保存文件！</source><translation>Cannot save file!</translation></message>
    <message><source>保存日志</source><translation>Save Log</translation></message>
    <message><source>查询版本号</source><translation>Query Version</translation></message>
    <message><source>UsbOta</source><translation>UsbOta</translation></message>
</context>
<context>
    <name>KeyStoneOta</name>
    <message><source>开始升级</source><translation>Start Upgrade</translation></message>
    <message><source>Flash分区表获取失败</source><translation>Failed to get Flash partition table</translation></message>
    <message><source>Download分区擦除失败</source><translation>Failed to erase Download partition</translation></message>
    <message><source>固件长度不合格</source><translation>Invalid firmware length</translation></message>
    <message><source>开始升级 没有回应</source><translation>No response to start upgrade</translation></message>
    <message><source>第</source><translation>Packet </translation></message>
    <message><source>包发送成功</source><translation>sent successfully</translation></message>
    <message><source>校验失败，停止升级</source><translation>Verification failed, upgrade stopped</translation></message>
    <message><source>包校验没有回应</source><translation>No response to packet verification</translation></message>
    <message><source>拒绝OTA数据包错误码定义</source><translation>OTA packet rejected: error code definition</translation></message>
    <message><source>数据包传输完成</source><translation>Packet transfer completed</translation></message>
    <message><source>OTA 完成正常</source><translation>OTA completed successfully</translation></message>
    <message><source>没有OTA 请求</source><translation>No OTA request</translation></message>
    <message><source>固件不完整</source><translation>Incomplete firmware</translation></message>
    <message><source>升级标志位设置失败</source><translation>Failed to set upgrade flag</translation></message>
    <message><source>升级完成 没有回应</source><translation>No response after upgrade completion</translation></message>
    <message><source>重启正常</source><translation>Reboot successful</translation></message>
    <message><source>重启 没有回应</source><translation>No response after reboot</translation></message>
    <message><source>拒绝OTA重启错误码定义</source><translation>OTA reboot rejected: error code definition</translation></message>
    <message><source>请求升级没有回复，正在重试...</source><translation>No response to the upgrade request, retrying...</translation></message>
    <message><source>正在尝试发送升级请求...</source><translation>Attempting to send upgrade request...</translation></message>
    <message><source>正在尝试发送升级请求</source><translation>Attempting to send upgrade request</translation></message>
    <message><source>设备未连接</source><translation>Device not connected</translation></message>
    <message><source>成功</source><translation>Success</translation></message>
    <message><source>文件保存成功！</source><translation>File saved successfully!</translation></message>
    <message><source>错误</source><translation>Error</translation></message>
    <message><source>无法保存文件！</source><translation>Cannot save file!</translation></message>
    <message><source>保存日志</source><translation>Save Log</translation></message>
    <message><source>查看版本</source><translation>Check Version</translation></message>
</context>
<context>
    <name>AgingTest</name>
    <message><source>连接状态</source><translation>Connection Status</translation></message>
    <message><source>端口号</source><translation>Port Number</translation></message>
    <message><source>波特率：</source><translation>Baud Rate:</translation></message>
    <message><source>19位SN</source><translation>19-digit SN</translation></message>
    <message><source>单指SN</source><translation>Single Finger SN</translation></message>
    <message><source>SN：</source><translation>SN:</translation></message>
    <message><source>连接</source><translation>Connect</translation></message>
    <message><source>断开</source><translation>Disconnect</translation></message>
    <message><source>动作1</source><translation>Action 1</translation></message>
    <message><source>动作2</source><translation>Action 2</translation></message>
    <message><source>动作3</source><translation>Action 3</translation></message>
    <message><source>动作4</source><translation>Action 4</translation></message>
    <message><source>播放间隔</source><translation>Playback Interval</translation></message>
    <message><source>重复次数</source><translation>Repeat Count</translation></message>
    <message><source>动作检查</source><translation>Action Check</translation></message>
    <message><source>2个小时</source><translation>2 Hours</translation></message>
    <message><source>开始测试</source><translation>Start Test</translation></message>
    <message><source>停止测试</source><translation>Stop Test</translation></message>
    <message><source>老化进度</source><translation>Aging Progress</translation></message>
    <message><source>最高温度</source><translation>Maximum Temperature</translation></message>
    <message><source>查看</source><translation>View</translation></message>
</context>
<context>
    <name>DisplayTemperature</name>
    <message><source>设备温度</source><translation>Device Temperature</translation></message>
    <message><source>设备SN:</source><translation>Device SN:</translation></message>
</context>
<context>
    <name>otapage</name>
    <message><source>获取升级文件</source><translation>Select Firmware File</translation></message>
    <message><source>未选择升级文件</source><translation>No firmware file selected</translation></message>
    <message><source>打开文件失败</source><translation>Failed to open file</translation></message>
    <message><source>文件为空</source><translation>File is empty</translation></message>
    <message><source>固件文件过大（%1字节）：最多%2包（%3字节）</source><translation>Firmware file too large (%1 bytes): at most %2 packets (%3 bytes)</translation></message>
    <message><source>保存文件</source><translation>Save File</translation></message>
    <message><source>文本文件 (*.txt)</source><translation>Text files (*.txt)</translation></message>
    <message><source>bin File(*.bin)</source><translation>bin File(*.bin)</translation></message>
    <message><source>软件版本：%1, 硬件版本：%2, 序列号：%3</source><translation> Software Version: %1, Hardware Version: %2, Serial Number: %3</translation></message>
</context>
<context>
    <name>RealPlot</name>
    <message><source>实时曲线</source><translation>Real-time Curve</translation></message>
    <message><source>数据节点</source><translation>Data Node</translation></message>
    <message><source>开启平铺视图 (Tile)</source><translation>Enable Tiled View (Tile)</translation></message>
    <message><source>关闭平铺 (Tile: ON)</source><translation>Disable Tiled View (Tile: ON)</translation></message>
    <message><source>开启平铺 (Tile: OFF)</source><translation>Enable Tiled View (Tile: OFF)</translation></message>
    <message><source>停止数据 (Stop)</source><translation>Stop Data (Stop)</translation></message>
    <message><source>继续运行 (Resume)</source><translation>Resume (Resume)</translation></message>
    <message><source>关节位置 (4095)</source><translation>Joint Position (4095)</translation></message>
    <message><source>电机电流 (3000mA)</source><translation>Motor Current (3000 mA)</translation></message>
    <message><source>电机温度 (80°C)</source><translation>Motor Temperature (80°C)</translation></message>
</context>
</TS>
