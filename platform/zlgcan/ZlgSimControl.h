#pragma once

// Controls of the simulated CAN-FD adapter library, for tests. Thread-safe.
//
// Each opened adapter carries one simulated multi-joint hand. Its joint count
// is set per adapter index (setJointCount); by default index 1 has 10 joints,
// 2 has 4, 3 has 20, 4 has 1 and every other index 12. Once the channel is
// started, every transmitted extended frame is answered in extended frames:
// reads of the per-joint commands with childId 0 by an "all" reply (two bytes
// per joint; control modes 2 x joints bytes, modes first), with a joint by a
// two-byte "one" reply; writes set the values and are answered like a read;
// manufacturer information (41 bytes), device information (5 bytes), tactile
// sensors (25 bytes). Firmware steps are answered by reply 242 carrying the
// step's childId: the update request at once (0, or 3 without its 6 bytes);
// a packet header only once its 32 slices of 64 bytes are in (0 when the
// CRC-16/MODBUS of the 2048 bytes matches the header, else 1); transfer
// finished with 0, 1 (no request) or 2 (packets missing); restart with 0.
// A scripted status replaces the next computed one. Joints move toward
// written positions.
//
// Standard frames carry the older serial command set: data byte 0 is the
// command, and the answer goes out in a standard frame under the request's
// identifier with the command byte first: 7 (joint, u16 position), 9 all
// positions, 10 currents, 11 speeds (u16 per joint), 12 one signed byte per
// joint, 13 the u16 error code, 194 the 19-byte serial number, 205 the
// 11-byte version record; 1, 6 and 8 are acknowledged with the command alone
// (6 and 8 set targets). Other commands get no answer.
//
// The handle is the adapter object itself: a call with a closed handle is a
// use after free, as with the real library.
//
// Journal lines: "ZCAN_OpenDevice(type=41,index=0)", "ZCAN_SetValue(0/tx_timeout=100)",
// "ZCAN_InitCAN(channel=0,type=1)", "ZCAN_StartCAN()", "ZCAN_TransmitFD(<hex of the 76-byte record>)",
// "ZCAN_ReceiveFD(count=50)", "ZCAN_CloseDevice()". Calls that fail by a fault
// are journalled too.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zlgsim {

void reset(); // journal, faults, scripts and joint counts; open adapters stay
QStringList journal();
void clearJournal();

void setJointCount(int deviceIndex, int joints);
int defaultJointCount(int deviceIndex);

// The adapter's clock (answers' timestamps, late answers): the steady clock,
// or with useManualClock(true) one that starts at 0 and moves only by advanceClock.
void useManualClock(bool manual);
void advanceClock(int ms);

// Faults. A failing call returns its failure value and changes nothing.
void failOpen(int count = 1);
// Fails the SetValue of that path, or "InitCAN" / "StartCAN".
void failSetup(const QString& step);
void failTransmit(int count = 1);
void dropReplies(int count = 1); // the next answers are lost
// The next answers of command `cmd` to child `childId` are lost; other
// answers pass.
void dropRepliesTo(int cmd, int childId, int count = 1);
// The next answers reach the receive queue only `ms` after they were made.
void delayReplies(int count, int ms);
// The next answers' records carry this data length (0..255) whatever their bytes.
void badLength(int count, int length);
// Statuses for the next firmware answers, in order, whatever the step.
void scriptOtaStatuses(const QList<uint32_t>& statuses);
// Statuses for the next answers to one step (1 request, 2 packet, 3 finish,
// 4 restart); they come before the ones scripted for any step.
void scriptOtaStatuses(int step, const QList<uint32_t>& statuses);

// Puts a record in the receive queue of the open adapter of that index.
void injectFrame(int deviceIndex, uint32_t idWord, const QByteArray& data);
int waitingFrames(int deviceIndex);
int lateFrames(int deviceIndex); // answers made but not yet due

} // namespace zlgsim
