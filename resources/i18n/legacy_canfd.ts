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
