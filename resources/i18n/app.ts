<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>LoginPage</name>
    <message>
        <source>language：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>  登录页面</source>
        <translation>  Login Page</translation>
    </message>
    <message>
        <source>用户</source>
        <translation>User</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>登 录</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>账号或密码错误</source>
        <translation>Incorrect account or password.</translation>
    </message>
    <message>
        <source>未找到账号表：%1</source>
        <translation>No account table found: %1</translation>
    </message>
    <message>
        <source>无法加载窗口程序库，请重新安装本工具（详情见日志）</source>
        <translation>The tool's window library cannot be loaded. Reinstall the tool; the log has the details.</translation>
    </message>
</context>
<context>
    <name>CanFdInterfaceWidget</name>
    <message>
        <source>CAN-FD 控制窗口 · 型号 %1 · 版本 %2</source>
        <translation>CAN-FD control window · model %1 · version %2</translation>
    </message>
</context>
<context>
    <name>InterfanceNewWidge</name>
    <message>
        <source>串口控制窗口 · %1 关节 · 版本 %2</source>
        <translation>Serial control window · %1 joints · version %2</translation>
    </message>
</context>
<context>
    <name>KeystoneInterfanceWidget</name>
    <message>
        <source>Keystone 串口窗口 · 版本 %1</source>
        <translation>Keystone serial window · version %1</translation>
    </message>
</context>
</TS>
