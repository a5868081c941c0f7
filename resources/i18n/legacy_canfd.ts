<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>K12_CanFdOta</name>
    <message><source>Form</source><translation>Form</translation></message>
    <message><source>查询版本号</source><translation>Query Version</translation></message>
    <message><source>开始升级</source><translation>Start Upgrade</translation></message>
    <message><source>保存日志</source><translation>Save Log</translation></message>
    <message><source>获取升级文件</source><translation>Select Upgrade File</translation></message>
    <message><source>保存文件</source><translation>Save File</translation></message>
    <message><source>bin File(*.bin)</source><translation>bin File(*.bin)</translation></message>
    <message><source>文本文件 (*.txt)</source><translation>Text Files (*.txt)</translation></message>
    <message><source>请求升级没有回复，正在重试...</source><translation>No response to the upgrade request, retrying...</translation></message>
    <message><source>软件版本：%1, 硬件版本：%2, 序列号：%3</source><translation> Software Version: %1, Hardware Version: %2, Serial Number: %3</translation></message>
    <message><source>设备未连接</source><translation>Device not connected</translation></message>
    <message><source>未选择升级文件</source><translation>No firmware file selected</translation></message>
    <message><source>打开文件失败</source><translation>Failed to open file</translation></message>
    <message><source>文件为空</source><translation>File is empty</translation></message>
    <message><source>正在尝试发送升级请求...:</source><translation>Attempting to send upgrade request...:</translation></message>
    <message><source>开始升级 没有回应</source><translation>No response to start upgrade</translation></message>
    <message><source>Flash分区表获取失败</source><translation>Failed to get Flash partition table</translation></message>
    <message><source>Download分区擦除失败</source><translation>Failed to erase Download partition</translation></message>
    <message><source>固件长度不合格</source><translation>Invalid firmware length</translation></message>
    <message><source>拒绝OTA升级错误码定义或其他错误%1</source><translation>Upgrade request rejected or other error: %1</translation></message>
    <message><source>第%1包校验没有回应</source><translation>No response to the check of packet %1</translation></message>
    <message><source>第%1/%2包发送成功</source><translation>Packet %1/%2 sent successfully</translation></message>
    <message><source>第%1/%2包校验失败，停止升级</source><translation>Packet %1/%2 failed verification, upgrade stopped</translation></message>
    <message><source>第%1包拒绝OTA数据包错误码定义: %2</source><translation>Packet %1 rejected, error code: %2</translation></message>
    <message><source>数据包传输完成</source><translation>Packet transfer completed</translation></message>
    <message><source>升级完成 没有回应</source><translation>No response after upgrade completion</translation></message>
    <message><source>没有OTA 请求</source><translation>No OTA request</translation></message>
    <message><source>固件不完整</source><translation>Incomplete firmware</translation></message>
    <message><source>升级标志位设置失败</source><translation>Failed to set upgrade flag</translation></message>
    <message><source>其他错误</source><translation>Other error</translation></message>
    <message><source>OTA 完成正常</source><translation>OTA completed successfully</translation></message>
    <message><source>重启 没有回应</source><translation>No response after reboot</translation></message>
    <message><source>重启正常</source><translation>Reboot successful</translation></message>
    <message><source>拒绝OTA重启错误码定义</source><translation>OTA reboot rejected: error code definition</translation></message>
    <message><source>成功</source><translation>Success</translation></message>
    <message><source>文件保存成功！</source><translation>File saved successfully!</translation></message>
    <message><source>错误</source><translation>Error</translation></message>
    <message><source>无法保存文件！</source><translation>Cannot save file!</translation></message>
</context>
<context>
    <name>K12_UserControlNewWidget</name>
    <message><source>Form</source><translation>Form</translation></message>
    <message><source> 1#拇指</source><translation> 1# Thumb</translation></message>
    <message><source>   自旋</source><translation>   Rotation</translation></message>
    <message><source> 2#拇指</source><translation> 2# Thumb</translation></message>
    <message><source>   侧摆</source><translation>   Abduction/Adduction</translation></message>
    <message><source> 3#拇指</source><translation> 3# Thumb</translation></message>
    <message><source>   弯曲</source><translation>   Flexion</translation></message>
    <message><source> 4#食指</source><translation> 4# Index Finger</translation></message>
    <message><source> 5#食指</source><translation> 5# Index Finger</translation></message>
    <message><source> 6#中指</source><translation> 6# Middle Finger</translation></message>
    <message><source>7#无名</source><translation>7# Ring</translation></message>
    <message><source>指侧摆</source><translation>Finger Abduction/Adduction</translation></message>
    <message><source>8#无名</source><translation>8# Ring</translation></message>
    <message><source>指弯曲</source><translation>Finger Flexion</translation></message>
    <message><source> 9#小指</source><translation> 9# Little Finger</translation></message>
    <message><source>  侧摆</source><translation>  Abduction/Adduction</translation></message>
    <message><source>10#小指</source><translation>10# Little Finger</translation></message>
    <message><source>    弯曲</source><translation>    Flexion</translation></message>
    <message><source> 11#食指</source><translation> 11# Index Finger</translation></message>
    <message><source> 12#食指</source><translation> 12# Index Finger</translation></message>
    <message><source>详情</source><translation>Details</translation></message>
    <message><source>关节曲线</source><translation>Joint Curves</translation></message>
    <message><source>动作播放</source><translation>Action Playback</translation></message>
    <message><source>动作循环播放</source><translation>Loop Playback</translation></message>
    <message><source>配置动作选取：</source><translation>Configured Action Selection:</translation></message>
    <message><source>加载</source><translation>Load</translation></message>
    <message><source>播放</source><translation>Play</translation></message>
    <message><source>回零</source><translation>Return to Zero</translation></message>
    <message><source>读取动作文件</source><translation>Load Action File</translation></message>
    <message><source>保存当前动作</source><translation>Save Current Action</translation></message>
    <message><source>内置动作选取：</source><translation>Built-in Action Selection:</translation></message>
    <message><source>读取</source><translation>Read</translation></message>
    <message><source>写入</source><translation>Write</translation></message>
    <message><source>动作%1：</source><translation>Action %1:</translation></message>
    <message><source>毫秒</source><translation>ms</translation></message>
    <message><source>重复次数：</source><translation>Repeat Count:</translation></message>
    <message><source>次</source><translation>Times</translation></message>
    <message><source>无限循环</source><translation>Infinite Loop</translation></message>
    <message><source>当前循环次数：</source><translation>Current Loop Count:</translation></message>
    <message><source>开始</source><translation>Start</translation></message>
    <message><source>停止</source><translation>Stop</translation></message>
    <message><source>清除日志</source><translation>Clear Log</translation></message>
    <message><source>保存日志</source><translation>Save Log</translation></message>
    <message><source>保存文件</source><translation>Save File</translation></message>
    <message><source>文本文件 (*.txt)</source><translation>Text Files (*.txt)</translation></message>
</context>
<context>
    <name>K12_UserSeleteWidget</name>
    <message><source>Form</source><translation>Form</translation></message>
    <message><source>参数修改</source><translation>Parameter Modification</translation></message>
    <message><source>当前选择</source><translation>Current Selection</translation></message>
    <message><source>修改</source><translation>Modify</translation></message>
</context>
<context>
    <name>K12_UserMainWidget</name>
    <message><source>连接</source><translation>Connect</translation></message>
    <message><source>断开</source><translation>Disconnect</translation></message>
    <message><source>未连接</source><translation>Disconnected</translation></message>
    <message><source>回到初始位置</source><translation>Return to Initial Position</translation></message>
    <message><source>保存当前位置</source><translation>Save Current Position</translation></message>
    <message><source>刷新配置</source><translation>Refresh Configuration</translation></message>
    <message><source>打开配置</source><translation>Open Configuration</translation></message>
    <message><source>主界面</source><translation>Main Interface</translation></message>
    <message><source>参数</source><translation>Parameters</translation></message>
    <message><source>压力矩阵</source><translation>Pressure Matrix</translation></message>
</context>
<context>
    <name>ActionLoop</name>
    <message><source>Form</source><translation>Form</translation></message>
    <message><source>加载动作文件</source><translation>Load Action File</translation></message>
    <message><source>保存动作文件</source><translation>Save Action File</translation></message>
    <message><source>执行动作</source><translation>Execute Action</translation></message>
</context>
<context>
    <name>K12_UserPlot</name>
    <message><source>Form</source><translation>Form</translation></message>
</context>
</TS>
