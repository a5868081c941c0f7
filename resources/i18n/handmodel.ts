<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>HandPreviewPanel</name>
    <message>
        <source>● 已连接 · 设备未响应</source>
        <translation>● Connected · not answering</translation>
    </message>
    <message>
        <source>3D 手部模型</source>
        <translation>3D Hand Model</translation>
    </message>
    <message>
        <source>● 已连接 · 实时同步中</source>
        <translation>● Connected · syncing</translation>
    </message>
    <message>
        <source>● 已连接</source>
        <translation>● Connected</translation>
    </message>
    <message>
        <source>3D 预览需要 OpenGL，当前的软件渲染无法绘制 3D 场景</source>
        <translation>The 3D preview needs OpenGL: the software renderer in use draws no 3D scene</translation>
    </message>
    <message>
        <source>该产品没有 3D 模型</source>
        <translation>This product has no 3D model</translation>
    </message>
    <message>
        <source>○ 未连接</source>
        <translation>○ Disconnected</translation>
    </message>
    <message>
        <source>右手</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>左手</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>一键校准</source>
        <translation>One-Click Calibrate</translation>
    </message>
    <message>
        <source>重置视角</source>
        <translation>Reset View</translation>
    </message>
</context>
</TS>
