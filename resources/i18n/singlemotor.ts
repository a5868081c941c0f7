<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>SingleMotorControlPage</name>
    <message>
        <source>当前关节：</source>
        <translation>Current Joint:</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>关节自检</source>
        <translation>Joint Self-Test</translation>
    </message>
    <message>
        <source>实际位置</source>
        <translation>Actual Position</translation>
    </message>
    <message>
        <source>当前值</source>
        <translation>Current Value</translation>
    </message>
    <message>
        <source>回初始位置</source>
        <translation>Return to Initial Position</translation>
    </message>
    <message>
        <source>百分比位置</source>
        <translation>Percentage Position</translation>
    </message>
    <message>
        <source>负载信息</source>
        <translation>Load Information</translation>
    </message>
    <message>
        <source>当前电压</source>
        <translation>Current Voltage</translation>
    </message>
    <message>
        <source>#温度</source>
        <translation>#Temperature</translation>
    </message>
    <message>
        <source>老化测试</source>
        <translation>Aging Test</translation>
    </message>
    <message>
        <source>速度测试</source>
        <translation>Speed Test</translation>
    </message>
    <message>
        <source>自定义手势检查</source>
        <translation>Custom Gesture Check</translation>
    </message>
</context>
<context>
    <name>SingleMotorAgingTab</name>
    <message>
        <source>动作1：</source>
        <translation>Action 1:</translation>
    </message>
    <message>
        <source>动作2：</source>
        <translation>Action 2:</translation>
    </message>
    <message>
        <source>动作3：</source>
        <translation>Action 3:</translation>
    </message>
    <message>
        <source>动作4：</source>
        <translation>Action 4:</translation>
    </message>
    <message>
        <source>时间间隔：</source>
        <translation>Time Interval:</translation>
    </message>
    <message>
        <source>上面控制</source>
        <translation>Upper Controls</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>重复次数：</source>
        <translation>Repeat Count:</translation>
    </message>
    <message>
        <source>次</source>
        <translation>Times</translation>
    </message>
    <message>
        <source>动作检查</source>
        <translation>Action Check</translation>
    </message>
    <message>
        <source>无限循环</source>
        <translation>Infinite Loop</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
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
        <source>设定时间：</source>
        <translation>Set Time:</translation>
    </message>
    <message>
        <source>开启温度监测</source>
        <translation>Start Temperature Monitoring</translation>
    </message>
    <message>
        <source>停止温度监测</source>
        <translation>Stop Temperature Monitoring</translation>
    </message>
</context>
<context>
    <name>SingleMotorSpeedTab</name>
    <message>
        <source>测试四指运动速度</source>
        <translation>Test Four-Finger Movement Speed</translation>
    </message>
    <message>
        <source>测试大拇指运行速度</source>
        <translation>Test Thumb Movement Speed</translation>
    </message>
    <message>
        <source>测试中...</source>
        <translation>Testing...</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>平均用时：</source>
        <translation>Average Time:</translation>
    </message>
    <message>
        <source>导出运动速度报告</source>
        <translation>Export Speed Test Report</translation>
    </message>
    <message>
        <source>采用的方法是：使拇指或四指从伸直状态到弯曲状态，往返十次，测量平均值</source>
        <translation>Method: move the thumb or four fingers from extended to bent and back ten times, then measure the average.</translation>
    </message>
</context>
<context>
    <name>SingleMotorGestureTab</name>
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
    <name>corvane::hmi::SingleMotorControlBackend</name>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>当前没有运动测试数据</source>
        <translation>No motion test data available</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>导出成功，导出位置位于：%1</source>
        <translation>Export successful, saved to: %1</translation>
    </message>
</context>
</TS>
