<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>ActionConfigPanel</name>
    <message>
        <source>电机全零</source>
        <translation>Motor Zero</translation>
    </message>
    <message>
        <source>预设动作</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>配置动作</source>
        <translation>Configure</translation>
    </message>
    <message>
        <source>动作序列</source>
        <translation>Sequence</translation>
    </message>
    <message>
        <source>选择动作序列文件</source>
        <translation>Select Action Sequence File</translation>
    </message>
    <message>
        <source>选择动作序列导出路径</source>
        <translation>Select Sequence Export Path</translation>
    </message>
    <message>
        <source>清除序列</source>
        <translation>Clear Sequence</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>确定要清除当前序列的所有步骤吗？</source>
        <translation>Are you sure you want to clear all steps in the current sequence?</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>AddStepDialog</name>
    <message>
        <source>添加步骤</source>
        <translation>Add Step</translation>
    </message>
    <message>
        <source>选择动作来源:</source>
        <translation>Select Action Source:</translation>
    </message>
    <message>
        <source>[动作] %1</source>
        <translation>[Action] %1</translation>
    </message>
    <message>
        <source>间隔时间(ms):</source>
        <translation>Interval(ms):</translation>
    </message>
</context>
<context>
    <name>ConfiguredActionsTab</name>
    <message>
        <source>勾选后开始动作时记录数据到 CSV；取消勾选则只回放不记录</source>
        <translation>When checked, log data to CSV when starting action; unchecked plays back only without logging</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>（开始动作后生成）</source>
        <translation>(Generated after action starts)</translation>
    </message>
    <message>
        <source>重复:</source>
        <translation>Repeat:</translation>
    </message>
    <message>
        <source>次</source>
        <translation>times</translation>
    </message>
    <message>
        <source>∞</source>
        <translation>∞</translation>
    </message>
    <message>
        <source>已运行: %1次</source>
        <translation>Run: %1 times</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>SequenceStepsTab</name>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>SequenceToolbar</name>
    <message>
        <source>次数:</source>
        <translation>Times:</translation>
    </message>
    <message>
        <source>∞</source>
        <translation>∞</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>ControlHubPanel</name>
    <message>
        <source>电机全零</source>
        <translation>Motor Zero</translation>
    </message>
    <message>
        <source>控制模式</source>
        <translation>Control Mode</translation>
    </message>
    <message>
        <source>防抖(ms)</source>
        <translation>Debounce(ms)</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Execute</translation>
    </message>
    <message>
        <source>初始化</source>
        <translation>Initialize</translation>
    </message>
    <message>
        <source>保存动作</source>
        <translation>Save Action</translation>
    </message>
    <message>
        <source>导出动作库</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>导入动作库</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>关节</source>
        <translation>Joint</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>速度(tick/s)</source>
        <translation>Speed(tick/s)</translation>
    </message>
    <message>
        <source>速度(rpm)</source>
        <translation>Speed(rpm)</translation>
    </message>
    <message>
        <source>力矩(0.01N)</source>
        <translation>Torque(0.01N)</translation>
    </message>
    <message>
        <source>力矩(mA)</source>
        <translation>Torque(mA)</translation>
    </message>
    <message>
        <source>电压(‰)</source>
        <translation>Voltage(‰)</translation>
    </message>
    <message>
        <source>全部确认</source>
        <translation>Confirm All</translation>
    </message>
    <message>
        <source>请输入动作名称:</source>
        <translation>Please enter action name:</translation>
    </message>
    <message>
        <source>动作名称</source>
        <translation>Action Name</translation>
    </message>
    <message>
        <source>删除动作</source>
        <translation>Delete Action</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>导出动作库到</source>
        <translation>Export Action Library To</translation>
    </message>
    <message>
        <source>选择要导入的动作库文件</source>
        <translation>Select Action Library File to Import</translation>
    </message>
    <message>
        <source>确认导入动作</source>
        <translation>Confirm Action Import</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>%1（%2 个）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>覆盖</source>
        <translation>Overwritten</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Added</translation>
    </message>
    <message>
        <source>其中 %1 个同名动作将被覆盖，且无法撤销。</source>
        <translation>%1 action(s) with the same name will be overwritten. This cannot be undone.</translation>
    </message>
    <message>
        <source>以下动作将被写入自定义动作库。</source>
        <translation>The following actions will be written to the custom action library.</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>corvane::hmi::ControlPanelBackend</name>
    <message>
        <source>1#拇指自旋</source>
        <translation>1# Thumb Roll</translation>
    </message>
    <message>
        <source>2#拇指侧摆</source>
        <translation>2# Thumb AbAd</translation>
    </message>
    <message>
        <source>3#拇指弯曲</source>
        <translation>3# Thumb MCP</translation>
    </message>
    <message>
        <source>4#食指侧摆</source>
        <translation>4# Index AbAd</translation>
    </message>
    <message>
        <source>5#食指弯曲</source>
        <translation>5# Index PIP</translation>
    </message>
    <message>
        <source>6#中指弯曲</source>
        <translation>6# Middle PIP</translation>
    </message>
    <message>
        <source>7#无名指侧摆</source>
        <translation>7# Ring AbAd</translation>
    </message>
    <message>
        <source>8#无名指弯曲</source>
        <translation>8# Ring PIP</translation>
    </message>
    <message>
        <source>9#小指侧摆</source>
        <translation>9# Pinky AbAd</translation>
    </message>
    <message>
        <source>10#小指弯曲</source>
        <translation>10# Pinky PIP</translation>
    </message>
    <message>
        <source>1#食指侧摆1</source>
        <translation>1# Index Abad 1</translation>
    </message>
    <message>
        <source>2#食指侧摆2</source>
        <translation>2# Index Abad 2</translation>
    </message>
    <message>
        <source>3#中指侧摆1</source>
        <translation>3# Middle Abad 1</translation>
    </message>
    <message>
        <source>4#中指侧摆2</source>
        <translation>4# Middle Abad 2</translation>
    </message>
    <message>
        <source>5#拇指侧摆</source>
        <translation>5# Thumb Abad</translation>
    </message>
    <message>
        <source>6#拇指自旋</source>
        <translation>6# Thumb Roll</translation>
    </message>
    <message>
        <source>7#食指指肚弯曲</source>
        <translation>7# Index PIP</translation>
    </message>
    <message>
        <source>8#中指指肚弯曲</source>
        <translation>8# Middle PIP</translation>
    </message>
    <message>
        <source>9#无名指指根弯曲</source>
        <translation>9# Ring MCP</translation>
    </message>
    <message>
        <source>10#小指指根弯曲</source>
        <translation>10# Pinky MCP</translation>
    </message>
    <message>
        <source>11#拇指指肚弯曲</source>
        <translation>11# Thumb PIP</translation>
    </message>
    <message>
        <source>12#拇指指根弯曲</source>
        <translation>12# Thumb MCP</translation>
    </message>
    <message>
        <source>1#关节1</source>
        <translation>1# Joint 1</translation>
    </message>
    <message>
        <source>2#关节2</source>
        <translation>2# Joint 2</translation>
    </message>
    <message>
        <source>3#关节3</source>
        <translation>3# Joint 3</translation>
    </message>
    <message>
        <source>4#关节4</source>
        <translation>4# Joint 4</translation>
    </message>
    <message>
        <source>小指侧摆</source>
        <translation>Pinky AbAd</translation>
    </message>
    <message>
        <source>小指指根弯曲</source>
        <translation>Pinky MCP</translation>
    </message>
    <message>
        <source>小指指肚弯曲</source>
        <translation>Pinky PIP</translation>
    </message>
    <message>
        <source>小指指尖弯曲</source>
        <translation>Pinky DIP</translation>
    </message>
    <message>
        <source>无名指侧摆</source>
        <translation>Ring AbAd</translation>
    </message>
    <message>
        <source>无名指指根弯曲</source>
        <translation>Ring MCP</translation>
    </message>
    <message>
        <source>无名指指肚弯曲</source>
        <translation>Ring PIP</translation>
    </message>
    <message>
        <source>无名指指尖弯曲</source>
        <translation>Ring DIP</translation>
    </message>
    <message>
        <source>中指侧摆</source>
        <translation>Middle AbAd</translation>
    </message>
    <message>
        <source>中指指根弯曲</source>
        <translation>Middle MCP</translation>
    </message>
    <message>
        <source>中指指肚弯曲</source>
        <translation>Middle PIP</translation>
    </message>
    <message>
        <source>中指指尖弯曲</source>
        <translation>Middle DIP</translation>
    </message>
    <message>
        <source>食指侧摆</source>
        <translation>Index AbAd</translation>
    </message>
    <message>
        <source>食指指根弯曲</source>
        <translation>Index MCP</translation>
    </message>
    <message>
        <source>食指指肚弯曲</source>
        <translation>Index PIP</translation>
    </message>
    <message>
        <source>食指指尖弯曲</source>
        <translation>Index DIP</translation>
    </message>
    <message>
        <source>大拇指侧摆</source>
        <translation>Thumb AbAd</translation>
    </message>
    <message>
        <source>大拇指指根弯曲</source>
        <translation>Thumb MCP</translation>
    </message>
    <message>
        <source>大拇指指肚弯曲</source>
        <translation>Thumb PIP</translation>
    </message>
    <message>
        <source>大拇指指尖弯曲</source>
        <translation>Thumb DIP</translation>
    </message>
    <message>
        <source>1#夹爪</source>
        <translation>Gripper #1</translation>
    </message>
    <message>
        <source>%1#关节</source>
        <translation>%1# Joint</translation>
    </message>
    <message>
        <source>机型初始化：%1，%2 轴</source>
        <translation>Model initialized: %1, %2 axes</translation>
    </message>
    <message>
        <source>系统启动完成</source>
        <translation>System startup complete</translation>
    </message>
    <message>
        <source>所有模块初始化成功</source>
        <translation>All modules initialized successfully</translation>
    </message>
    <message>
        <source>就绪等待用户操作</source>
        <translation>Ready for user operation</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>位置 + 力矩</source>
        <translation>Position + Torque</translation>
    </message>
    <message>
        <source>位置 + 速度 + 力矩</source>
        <translation>Position + Speed + Torque</translation>
    </message>
    <message>
        <source>位置模式</source>
        <translation>Position Mode</translation>
    </message>
    <message>
        <source>位置模式微调</source>
        <translation>Position Mode Fine-tuning</translation>
    </message>
    <message>
        <source>伺服模式</source>
        <translation>Servo Mode</translation>
    </message>
    <message>
        <source>速度模式</source>
        <translation>Speed Mode</translation>
    </message>
    <message>
        <source>力控模式</source>
        <translation>Force Control Mode</translation>
    </message>
    <message>
        <source>电压模式</source>
        <translation>Voltage Mode</translation>
    </message>
    <message>
        <source>位置模式CSP</source>
        <translation>Position Mode CSP</translation>
    </message>
    <message>
        <source>位置轮廓模式PP</source>
        <translation>Position Profile Mode PP</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>位置微调</source>
        <translation>Position Fine-tune</translation>
    </message>
    <message>
        <source>伺服</source>
        <translation>Servo</translation>
    </message>
    <message>
        <source>力矩</source>
        <translation>Torque</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Velocity</translation>
    </message>
    <message>
        <source>电压</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>位置+力矩</source>
        <translation>Position+Torque</translation>
    </message>
    <message>
        <source>位置+速度+力矩</source>
        <translation>Position+Velocity+Torque</translation>
    </message>
    <message>
        <source>当前产品不支持控制模式切换</source>
        <translation>Current product does not support control mode switching</translation>
    </message>
    <message>
        <source>控制模式索引无效</source>
        <translation>Invalid control mode index</translation>
    </message>
    <message>
        <source>设置控制模式失败：设备未连接</source>
        <translation>Set control mode failed: device not connected</translation>
    </message>
    <message>
        <source>已发送控制模式切换请求: %1</source>
        <translation>Control mode switch request sent: %1</translation>
    </message>
    <message>
        <source>停止失败：设备未连接</source>
        <translation>Stop failed: device not connected</translation>
    </message>
    <message>
        <source>已发送停止所有动作指令</source>
        <translation>Stop all actions command sent</translation>
    </message>
    <message>
        <source>清除错误失败：设备未连接</source>
        <translation>Clear errors failed: device not connected</translation>
    </message>
    <message>
        <source>当前产品不支持清除错误指令</source>
        <translation>Current product does not support clear errors command</translation>
    </message>
    <message>
        <source>已发送清除错误指令</source>
        <translation>Clear errors command sent</translation>
    </message>
    <message>
        <source>握拳失败：设备未连接</source>
        <translation>Fist failed: device not connected</translation>
    </message>
    <message>
        <source>已发送握拳指令</source>
        <translation>Fist command sent</translation>
    </message>
    <message>
        <source>张开失败：设备未连接</source>
        <translation>Open hand failed: device not connected</translation>
    </message>
    <message>
        <source>已发送张开指令</source>
        <translation>Open hand command sent</translation>
    </message>
    <message>
        <source>全零位</source>
        <translation>All Zero Position</translation>
    </message>
    <message>
        <source>张开手</source>
        <translation>Open Hand</translation>
    </message>
    <message>
        <source>拳头1</source>
        <translation>Fist 1</translation>
    </message>
    <message>
        <source>拳头2</source>
        <translation>Fist 2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>单手比心</source>
        <translation>Single Hand Heart</translation>
    </message>
    <message>
        <source>点赞</source>
        <translation>Thumbs Up</translation>
    </message>
    <message>
        <source>我爱你</source>
        <translation>I Love You</translation>
    </message>
    <message>
        <source>数字1</source>
        <translation>Number 1</translation>
    </message>
    <message>
        <source>数字2</source>
        <translation>Number 2</translation>
    </message>
    <message>
        <source>数字3</source>
        <translation>Number 3</translation>
    </message>
    <message>
        <source>数字4</source>
        <translation>Number 4</translation>
    </message>
    <message>
        <source>数字6</source>
        <translation>Number 6</translation>
    </message>
    <message>
        <source>数字8</source>
        <translation>Number 8</translation>
    </message>
    <message>
        <source>双手比心1</source>
        <translation>Two-Hand Heart 1</translation>
    </message>
    <message>
        <source>双手比心2</source>
        <translation>Two-Hand Heart 2</translation>
    </message>
    <message>
        <source>双手比心3</source>
        <translation>Two-Hand Heart 3</translation>
    </message>
    <message>
        <source>抓握</source>
        <translation>Grasp</translation>
    </message>
    <message>
        <source>握拳</source>
        <translation>Fist</translation>
    </message>
    <message>
        <source>装箱</source>
        <translation>Box Packing</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>零位</source>
        <translation>Zero Position</translation>
    </message>
    <message>
        <source>半开</source>
        <translation>Half Open</translation>
    </message>
    <message>
        <source>全开</source>
        <translation>Full Open</translation>
    </message>
    <message>
        <source>内置预设索引无效</source>
        <translation>Invalid built-in preset index</translation>
    </message>
    <message>
        <source>已应用内置预设: %1</source>
        <translation>Applied built-in preset: %1</translation>
    </message>
    <message>
        <source>已同步滑块「%1」，但设备未连接，未发送到设备</source>
        <translation>Slider 「%1」 synced, but device not connected, not sent to device</translation>
    </message>
    <message>
        <source>「%1」设备未连接，未发送</source>
        <translation>「%1」Device not connected, not sent</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save Failed</translation>
    </message>
    <message>
        <source>失败，请停止当前当前动作</source>
        <translation>Failed, please stop the current action first</translation>
    </message>
    <message>
        <source>保存动作</source>
        <translation>Save Action</translation>
    </message>
    <message>
        <source>失败，取消保存或动作名为空</source>
        <translation>Failed, save was canceled or the action name is empty</translation>
    </message>
    <message>
        <source>动作文件保存失败</source>
        <translation>Failed to save action file</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Save Successful</translation>
    </message>
    <message>
        <source>导出文件</source>
        <translation>Export File</translation>
    </message>
    <message>
        <source>失败，无动作可导出</source>
        <translation>Failed, no actions available for export</translation>
    </message>
    <message>
        <source>导出成功</source>
        <translation>Export successful</translation>
    </message>
    <message>
        <source>文件导出失败</source>
        <translation>Failed to export file</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>无法打开文件</source>
        <translation>Unable to open file</translation>
    </message>
    <message>
        <source>JSON 解析失败：%1</source>
        <translation>JSON parse failed: %1</translation>
    </message>
    <message>
        <source>根节点不是对象</source>
        <translation>Root node is not an object</translation>
    </message>
    <message>
        <source>存在空的序列名</source>
        <translation>An empty sequence name exists</translation>
    </message>
    <message>
        <source>序列 "%1" 不是数组</source>
        <translation>Sequence "%1" is not an array</translation>
    </message>
    <message>
        <source>序列 "%1" 第 %2 步不是对象</source>
        <translation>Sequence "%1" step %2 is not an object</translation>
    </message>
    <message>
        <source>序列 "%1" 第 %2 步 source 非法</source>
        <translation>Sequence "%1" step %2 has an invalid source</translation>
    </message>
    <message>
        <source>序列 "%1" 第 %2 步缺少 name</source>
        <translation>Sequence "%1" step %2 is missing name</translation>
    </message>
    <message>
        <source>序列 "%1" 第 %2 步 delay_ms 不是非负整数</source>
        <translation>Sequence "%1" step %2 delay_ms is not a non-negative integer</translation>
    </message>
    <message>
        <source>序列 "%1" 第 %2 步 positions 超出 0-65535 范围</source>
        <translation>Sequence "%1" step %2 positions out of range 0-65535</translation>
    </message>
    <message>
        <source>序列文件已损坏，已停止自动保存以免覆盖。请修复或删除该文件后重启程序</source>
        <translation>The sequence file is damaged; automatic saving has stopped to avoid overwriting it. Repair or delete the file, then restart the program</translation>
    </message>
    <message>
        <source>序列保存失败：无法写入 %1</source>
        <translation>Sequence save failed: unable to write %1</translation>
    </message>
    <message>
        <source>%1失败：%2</source>
        <translation>%1 failed: %2</translation>
    </message>
    <message>
        <source>默认序列</source>
        <translation>Default Sequence</translation>
    </message>
    <message>
        <source>序列文件损坏：%1（%2）。已停止自动保存以免覆盖原文件，请修复或删除该文件后重启程序</source>
        <translation>Sequence file damaged: %1 (%2). Automatic saving has stopped to avoid overwriting the original file; repair or delete the file, then restart the program</translation>
    </message>
    <message>
        <source>序列初始保存失败：%1</source>
        <translation>Initial sequence save failed: %1</translation>
    </message>
    <message>
        <source>添加步骤</source>
        <translation>Add Step</translation>
    </message>
    <message>
        <source>步骤 "%1" 位置数据为空</source>
        <translation>Step "%1" position data is empty</translation>
    </message>
    <message>
        <source>序列步骤数已达上限（1024）</source>
        <translation>Sequence step count reached limit (1024)</translation>
    </message>
    <message>
        <source>找不到来源 "%1"</source>
        <translation>Source "%1" not found</translation>
    </message>
    <message>
        <source>设备未连接，无法通过 SDK 获取手势位置</source>
        <translation>Device not connected, unable to get gesture positions via SDK</translation>
    </message>
    <message>
        <source>无法获取手势 "%1" 的位置数据</source>
        <translation>Unable to get the position data of gesture "%1"</translation>
    </message>
    <message>
        <source>删除步骤</source>
        <translation>Delete Step</translation>
    </message>
    <message>
        <source>修改间隔</source>
        <translation>Change Interval</translation>
    </message>
    <message>
        <source>上移步骤</source>
        <translation>Move Step Up</translation>
    </message>
    <message>
        <source>下移步骤</source>
        <translation>Move Step Down</translation>
    </message>
    <message>
        <source>清空序列</source>
        <translation>Clear Sequence</translation>
    </message>
    <message>
        <source>序列 "%1" 已清空</source>
        <translation>Sequence "%1" cleared</translation>
    </message>
    <message>
        <source>[动作] %1</source>
        <translation>[Action] %1</translation>
    </message>
    <message>
        <source>[预设] %1</source>
        <translation>[Preset] %1</translation>
    </message>
    <message>
        <source>导出序列</source>
        <translation>Export Sequence</translation>
    </message>
    <message>
        <source>当前无选中序列</source>
        <translation>No sequence selected</translation>
    </message>
    <message>
        <source>当前序列为空</source>
        <translation>The current sequence is empty</translation>
    </message>
    <message>
        <source>无法写入文件: %1</source>
        <translation>Unable to write file: %1</translation>
    </message>
    <message>
        <source>已导出序列 "%1" 到: %2</source>
        <translation>Exported sequence "%1" to: %2</translation>
    </message>
    <message>
        <source>导入序列</source>
        <translation>Import Sequence</translation>
    </message>
    <message>
        <source>无法打开文件: %1</source>
        <translation>Unable to open file: %1</translation>
    </message>
    <message>
        <source>JSON解析错误: %1</source>
        <translation>JSON parse error: %1</translation>
    </message>
    <message>
        <source>文件格式错误：根节点必须是JSON对象</source>
        <translation>File format error: root node must be a JSON object</translation>
    </message>
    <message>
        <source>导入失败：文件中无有效的步骤数组</source>
        <translation>Import failed: no valid step array in file</translation>
    </message>
    <message>
        <source>导入序列：跳过第%1步（非对象）</source>
        <translation>Import sequence: skipped step %1 (not an object)</translation>
    </message>
    <message>
        <source>步骤%1</source>
        <translation>Step %1</translation>
    </message>
    <message>
        <source>导入序列：第%1步 "%2" 位置超出 0-65535 范围，跳过</source>
        <translation>Import sequence: step %1 "%2" positions out of range 0-65535, skipped</translation>
    </message>
    <message>
        <source>导入序列：第%1步 "%2" 位置数 %3，与首步 %4 轴不一致</source>
        <translation>Import sequence: step %1 "%2" has %3 positions, inconsistent with the first step's %4 axes</translation>
    </message>
    <message>
        <source>导入序列：第%1步 "%2" source "%3" 不受支持，跳过</source>
        <translation>Import sequence: step %1 "%2" source "%3" not supported, skipped</translation>
    </message>
    <message>
        <source>导入序列：第%1步 "%2" 引用解析失败，跳过</source>
        <translation>Import sequence: step %1 "%2" reference could not be resolved, skipped</translation>
    </message>
    <message>
        <source>导入序列：第%1步 "%2" 位置数据为空，跳过</source>
        <translation>Import sequence: step %1 "%2" position data empty, skipped</translation>
    </message>
    <message>
        <source>导入失败：没有有效的步骤数据</source>
        <translation>Import failed: no valid step data</translation>
    </message>
    <message>
        <source>导入序列：步骤数超过上限，已截断至1024步（原%1步）</source>
        <translation>Import sequence: step count exceeded limit, truncated to 1024 steps (originally %1)</translation>
    </message>
    <message>
        <source>导入序列成功：已覆盖序列 "%1"，共%2个步骤，耗时%3ms</source>
        <translation>Import sequence successful: overwrote sequence "%1", %2 steps, took %3ms</translation>
    </message>
    <message>
        <source>导入提示：文件 %1 轴，当前机型 %2 轴；请确认机型正确</source>
        <translation>Import note: file has %1 axes, current model has %2 axes; please verify model is correct</translation>
    </message>
    <message>
        <source>开始失败：设备未连接（s/s 控制面板）</source>
        <translation>Start failed: device not connected (s/s control panel)</translation>
    </message>
    <message>
        <source>开始失败：没有选择任何动作</source>
        <translation>Start failed: no action selected</translation>
    </message>
    <message>
        <source>动作开始执行...</source>
        <translation>Action execution started...</translation>
    </message>
    <message>
        <source>测试停止</source>
        <translation>Test Stopped</translation>
    </message>
    <message>
        <source>设备出错或设备断线，测试停止。错误码:</source>
        <translation>Device error or disconnection, test stopped. Error code:</translation>
    </message>
    <message>
        <source>执行次数已完成</source>
        <translation>Execution count completed</translation>
    </message>
    <message>
        <source>播放序列失败：设备未连接</source>
        <translation>Play sequence failed: device not connected</translation>
    </message>
    <message>
        <source>播放序列失败：当前序列为空</source>
        <translation>Play sequence failed: current sequence is empty</translation>
    </message>
    <message>
        <source>播放序列失败：步骤 "%1" 数据无效</source>
        <translation>Play sequence failed: step "%1" data invalid</translation>
    </message>
    <message>
        <source>开始播放序列: %1</source>
        <translation>Starting sequence playback: %1</translation>
    </message>
    <message>
        <source>序列播放已停止</source>
        <translation>Sequence playback stopped</translation>
    </message>
    <message>
        <source>序列播放失败：设备错误，错误码:</source>
        <translation>Sequence playback failed: device error, error code:</translation>
    </message>
    <message>
        <source>序列播放失败：设备未连接</source>
        <translation>Sequence playback failed: device not connected</translation>
    </message>
    <message>
        <source>序列播放完成</source>
        <translation>Sequence playback completed</translation>
    </message>
</context>
<context>
    <name>LogPanel</name>
    <message>
        <source>系统日志</source>
        <translation>System Log</translation>
    </message>
    <message>
        <source>数据记录</source>
        <translation>Data Log</translation>
    </message>
    <message>
        <source>系统日志将显示在这里...</source>
        <translation>System log will be displayed here...</translation>
    </message>
    <message>
        <source>保存日志</source>
        <translation>Save Log</translation>
    </message>
    <message>
        <source>清屏</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存日志文件</source>
        <translation>Save Log File</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
</TS>
