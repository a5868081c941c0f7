<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>SdkDebugPage</name>
    <message>
        <source>单电机数据</source>
        <translation>Single Motor Data</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>曲线图</source>
        <translation>Curve Graph</translation>
    </message>
    <message>
        <source>测试报告</source>
        <translation>Test Report</translation>
    </message>
    <message>
        <source>OTA</source>
        <translation>OTA</translation>
    </message>
</context>
<context>
    <name>SeleteWidgetPage</name>
    <message>
        <source>设置关节参数</source>
        <translation>Set Joint Parameters</translation>
    </message>
    <message>
        <source>刷新数据</source>
        <translation>Refresh Data</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
</context>
<context>
    <name>corvane::hmi::SeleteWidgetBackend</name>
    <message>
        <source>修改失败</source>
        <translation>Modification Failed</translation>
    </message>
    <message>
        <source>请输入十进制整数</source>
        <translation>Please enter a decimal integer.</translation>
    </message>
    <message>
        <source>数值超出范围（%1 ~ %2）</source>
        <translation>Value out of range (%1 ~ %2).</translation>
    </message>
</context>
<context>
    <name>CurvedGraphPage</name>
    <message>
        <source>当前关节</source>
        <translation>Current Joint</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>关节位置（位置/时间）</source>
        <translation>Joint Position (Position/Time)</translation>
    </message>
    <message>
        <source>电机位置（位置/时间）</source>
        <translation>Motor Position (Position/Time)</translation>
    </message>
    <message>
        <source>电机速度（速度/时间）</source>
        <translation>Motor Speed (Speed/Time)</translation>
    </message>
    <message>
        <source>电机电流（电流/时间）</source>
        <translation>Motor Current (Current/Time)</translation>
    </message>
</context>
<context>
    <name>TableWidgetsPage</name>
    <message>
        <source>输入用户名和工号</source>
        <translation>Enter username and employee ID</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>工号</source>
        <translation>Employee ID</translation>
    </message>
    <message>
        <source>保存csv格式</source>
        <translation>Save as CSV</translation>
    </message>
    <message>
        <source>保存为xlsx格式</source>
        <translation>Save as XLSX</translation>
    </message>
    <message>
        <source>保存为xlsx格式(分类)</source>
        <translation>Save as xlsx format (categorized)</translation>
    </message>
    <message>
        <source>测试通过</source>
        <translation>Test Passed</translation>
    </message>
</context>
</TS>
