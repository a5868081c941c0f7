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
</TS>
