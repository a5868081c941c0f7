<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>ResistanceTestEngine</name>
    <message>
        <source>[警告] 0x28 设置 2ms 未确认成功（已重试 3 次），继续测试</source>
        <translation>[Warning] 0x28 set 2ms not confirmed (retried 3 times), continuing test</translation>
    </message>
    <message>
        <source>[信息] 已设置 PLOT/CVP 上报间隔 2ms (0x28)</source>
        <translation>[Info] Set PLOT/CVP reporting interval to 2 ms (0x28)</translation>
    </message>
    <message>
        <source>[信息] 关节%1 %2：已置位，1s 后开始 %3 次往返</source>
        <translation>[Info] Joint %1 %2 set, starting %3 round trips after 1 s</translation>
    </message>
    <message>
        <source>[信息] 关节%1 %2：开始扫描（共 %3 步/次往返）</source>
        <translation>[Info] Joint %1 %2: starting scan (%3 steps/round trip)</translation>
    </message>
    <message>
        <source>[信息] 关节%1 %2：第 %3/%4 次往返…</source>
        <translation>[Info] Joint %1 %2: round trip %3/%4…</translation>
    </message>
    <message>
        <source>[信息] 关节%1 已完成 %2 步, cmd=%3, 耗时 %4s</source>
        <translation>[Info] Joint %1 completed %2 steps, cmd=%3, elapsed %4s</translation>
    </message>
    <message>
        <source>[信息] 关节%1 %2 已写入 %3</source>
        <translation>[Info] Joint %1 %2 written to %3</translation>
    </message>
    <message>
        <source>[信息] 关节5/6/8/10 并联 %1：已置位，1s 后开始 %2 次往返</source>
        <translation>[Info] Joints 5/6/8/10 parallel %1: set, starting %2 round trips after 1s</translation>
    </message>
    <message>
        <source>[信息] 关节5/6/8/10 并联 %1：第 %2/%3 次往返…</source>
        <translation>[Info] Joints 5/6/8/10 parallel %1: round trip %2/%3…</translation>
    </message>
    <message>
        <source>[信息] 关节5/6/8/10 并联 %1：已完成 joint_5/6/8/10 四路 CSV</source>
        <translation>[Info] Joints 5/6/8/10 parallel %1: completed joint_5/6/8/10 four-channel CSV</translation>
    </message>
    <message>
        <source>[错误] 无法写文件 %1</source>
        <translation>[Error] Unable to write file %1</translation>
    </message>
    <message>
        <source>[错误] 无法写入并联关节 CSV（5/6/8/10）</source>
        <translation>[Error] Unable to write parallel joint CSV (5/6/8/10)</translation>
    </message>
    <message>
        <source>[信息] 已恢复 CVP 上报间隔 0 (0x28)</source>
        <translation>[Info] Restored CVP reporting interval to 0 (0x28)</translation>
    </message>
    <message>
        <source>[异常] %1</source>
        <translation>[Exception] %1</translation>
    </message>
    <message>
        <source>扫描异常: %1</source>
        <translation>Scan exception: %1</translation>
    </message>
</context>
<context>
    <name>ResistanceTestEngineKM4U</name>
    <message>
        <source>[信息] 开始 KM4_M 阻力测试</source>
        <translation>[Info] Starting KM4_M resistance test</translation>
    </message>
    <message>
        <source>[信息] 切换到 PP 模式 (Profile-Position)</source>
        <translation>[Info] Switched to PP mode (Profile-Position)</translation>
    </message>
    <message>
        <source>[信息] 初始置位完成（四指侧摆=2048, 其余=0），等待 1 秒…</source>
        <translation>[Info] Initial positioning complete (four-finger abduction=2048, others=0), waiting 1 second…</translation>
    </message>
    <message>
        <source>[信息] === Case 1: 指根弯曲(2,6,10,14) 慢行程 ===</source>
        <translation>[Info] === Case 1: Knuckle flexion (2,6,10,14) slow stroke ===</translation>
    </message>
    <message>
        <source>[信息] === Case 2: 指尖弯曲(3,4,7,8,11,12,15,16) 慢行程 ===</source>
        <translation>[Info] === Case 2: Fingertip flexion (3,4,7,8,11,12,15,16) slow stroke ===</translation>
    </message>
    <message>
        <source>[信息] === Case 3: 四指侧摆(1,5,9,13) 慢行程 ===</source>
        <translation>[Info] === Case 3: Four-finger abduction (1,5,9,13) slow stroke ===</translation>
    </message>
    <message>
        <source>[信息] Case 3：侧摆全置 0，等待 1 秒…</source>
        <translation>[Info] Case 3: All abduction set to 0, waiting 1 second…</translation>
    </message>
    <message>
        <source>[信息] Case 3：侧摆恢复 2048，等待 1 秒…</source>
        <translation>[Info] Case 3: Abduction restored to 2048, waiting 1 second…</translation>
    </message>
    <message>
        <source>[信息] === Case 4: 大拇指逐个关节(17,18,19,20) 慢行程 ===</source>
        <translation>[Info] === Case 4: Thumb individual joints (17,18,19,20) slow stroke ===</translation>
    </message>
    <message>
        <source>[信息] %1：已置位，1s 后开始 %2 次往返</source>
        <translation>[Info] %1: set, starting %2 round trips after 1s</translation>
    </message>
    <message>
        <source>[信息] %1：第 %2/%3 次往返…</source>
        <translation>[Info] %1: round trip %2/%3…</translation>
    </message>
    <message>
        <source>[信息] %1：已完成 %2 路 CSV 文件</source>
        <translation>[Info] %1: completed %2-channel CSV file</translation>
    </message>
    <message>
        <source>[信息] Case 4：大拇指关节 %1 开始</source>
        <translation>[Info] Case 4: Thumb joint %1 starting</translation>
    </message>
    <message>
        <source>[信息] Case 4-关节%1：已置位（全部为 0），1s 后开始</source>
        <translation>[Info] Case 4-Joint %1: set (all 0), starting after 1s</translation>
    </message>
    <message>
        <source>[信息] Case 4-关节%1：第 %2/%3 次往返…</source>
        <translation>[Info] Case 4-Joint %1: round trip %2/%3…</translation>
    </message>
    <message>
        <source>[信息] Case 4-关节%1：已完成 CSV</source>
        <translation>[Info] Case 4-Joint %1: CSV completed</translation>
    </message>
    <message>
        <source>[错误] 无法写文件 %1</source>
        <translation>[Error] Unable to write file %1</translation>
    </message>
    <message>
        <source>[信息] KM4_M 阻力测试完成</source>
        <translation>[Info] KM4_M resistance test completed</translation>
    </message>
</context>
<context>
    <name>corvane::hmi::ResistanceTestBackend</name>
    <message>
        <source>[错误] 无设备句柄</source>
        <translation>[Error] No device handle</translation>
    </message>
    <message>
        <source>[提示] 测试正在进行</source>
        <translation>[Notice] Test in progress</translation>
    </message>
    <message>
        <source>[信息] 输出目录: %1</source>
        <translation>[Info] Output directory: %1</translation>
    </message>
    <message>
        <source>[信息] 已缓存请求间隔 %1ms，临时设为 0ms</source>
        <translation>[Info] Cached request interval %1ms, temporarily set to 0ms</translation>
    </message>
    <message>
        <source>[完成] 线程结束</source>
        <translation>[Done] Thread finished</translation>
    </message>
    <message>
        <source>[信息] 已恢复请求间隔 %1ms</source>
        <translation>[Info] Restored request interval %1ms</translation>
    </message>
    <message>
        <source>[信息] 已从本地文件夹加载曲线: %1（检测到 %2 个 CSV 文件）</source>
        <translation>[Info] Loaded curves from local folder: %1 (%2 CSV files detected)</translation>
    </message>
    <message>
        <source>阻力测试</source>
        <translation>Resistance Test</translation>
    </message>
    <message>
        <source>阻力测试(KM4_M)</source>
        <translation>Resistance Test (KM4_M)</translation>
    </message>
    <message>
        <source>关节%1 — 慢速</source>
        <translation>Joint %1 — Slow</translation>
    </message>
    <message>
        <source>关节%1 — 快速</source>
        <translation>Joint %1 — Fast</translation>
    </message>
    <message>
        <source>关节%1 — %2</source>
        <translation>Joint %1 — %2</translation>
    </message>
    <message>
        <source>[警告] 读取请求间隔失败: %1</source>
        <translation>[Warning] Reading the request interval failed: %1</translation>
    </message>
    <message>
        <source>[警告] 设置请求间隔失败: %1</source>
        <translation>[Warning] Setting the request interval failed: %1</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>Unknown exception</translation>
    </message>
</context>
<context>
    <name>ResistanceTestPage</name>
    <message>
        <source>选择含 joint_N_slow.csv / joint_N_fast.csv 的文件夹</source>
        <translation>Select the folder containing joint_N_slow.csv / joint_N_fast.csv</translation>
    </message>
    <message>
        <source>输出目录将显示在下方。测试耗时很长，请勿断开连接。</source>
        <translation>The output directory will be shown below. The test takes a long time, please do not disconnect.</translation>
    </message>
    <message>
        <source>测试结果曲线：蓝=反馈 fb_pos，橙=指令 cmd_pos（均相对 t_ms）</source>
        <translation>Test result curves: blue = feedback fb_pos, orange = command cmd_pos (both relative to t_ms)</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start Test</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>从文件夹加载曲线…</source>
        <translation>Load curves from folder…</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CalibrationSdkPage</name>
    <message>
        <source>连接状态:</source>
        <translation>Connection Status:</translation>
    </message>
    <message>
        <source>设备型号:</source>
        <translation>Device Model:</translation>
    </message>
    <message>
        <source>序列号:</source>
        <translation>Serial Number:</translation>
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
        <source>错误信息:</source>
        <translation>Error Information:</translation>
    </message>
    <message>
        <source>设备 ID :</source>
        <translation>Device ID:</translation>
    </message>
    <message>
        <source>自动按钮</source>
        <translation>Auto Buttons</translation>
    </message>
    <message>
        <source>自动标零</source>
        <translation>Auto Zero</translation>
    </message>
    <message>
        <source>清空限位</source>
        <translation>Clear Limits</translation>
    </message>
    <message>
        <source>保存限位</source>
        <translation>Save Limits</translation>
    </message>
    <message>
        <source>加载限位</source>
        <translation>Load Limits</translation>
    </message>
    <message>
        <source>读取中…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>初始位置</source>
        <translation>Initial Position</translation>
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
        <source>对指测试</source>
        <translation>Opposition Test</translation>
    </message>
    <message>
        <source>写入设备ID</source>
        <translation>Write Device ID</translation>
    </message>
    <message>
        <source>写入序列号</source>
        <translation>Write Serial Number</translation>
    </message>
</context>
<context>
    <name>corvane::hmi::CalibrationBackend</name>
    <message>
        <source>一键清空限位</source>
        <translation>Clear All Limits</translation>
    </message>
    <message>
        <source>清空限位成功</source>
        <translation>Limits cleared successfully</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>设备未连接</source>
        <translation>Device Not Connected</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>对指测试完成</source>
        <translation>Opposition test completed</translation>
    </message>
    <message>
        <source>当前按键不可用</source>
        <translation>Current button is not available</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Setting Failed</translation>
    </message>
    <message>
        <source>当前设备不支持设置序列号</source>
        <translation>Current device does not support setting serial number</translation>
    </message>
    <message>
        <source>序列号长度应为19</source>
        <translation>Serial number length must be 19</translation>
    </message>
    <message>
        <source>设置序列号</source>
        <translation>Set Serial Number</translation>
    </message>
    <message>
        <source>设置成功</source>
        <translation>Setting Successful</translation>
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
        <source>保存限位</source>
        <translation>Save Limits</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Save Successful</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save Failed</translation>
    </message>
    <message>
        <source>序列号只能包含 Latin-1 字符</source>
        <translation>The serial number may hold Latin-1 characters only</translation>
    </message>
</context>
</TS>
