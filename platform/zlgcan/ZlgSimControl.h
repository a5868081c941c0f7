#pragma once

// Controls of the simulated CAN-FD adapter library, for tests. Thread-safe.
//
// Each opened adapter carries one simulated multi-joint hand. Its joint count
// is set per adapter index (setJointCount; default 12). Once the channel is
// started, every transmitted extended frame is answered in extended frames:
// reads of the per-joint commands with childId 0 by an "all" reply (two bytes
// per joint; control modes 2 x joints bytes, modes first), with a joint by a
// two-byte "one" reply; writes set the values and are answered like a read;
// manufacturer information (41 bytes), device information (5 bytes), tactile
// sensors (25 bytes), and each firmware request step by reply 242 carrying the
// step's childId and the next scripted status (0 when none is scripted).
// Firmware packets get no answer. Joints move toward written positions.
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

// Faults. A failing call returns its failure value and changes nothing.
void failOpen(int count = 1);
// Fails the SetValue of that path, or "InitCAN" / "StartCAN".
void failSetup(const QString& step);
void failTransmit(int count = 1);
void dropReplies(int count = 1); // the next answers are lost
void scriptOtaStatuses(const QList<uint32_t>& statuses);

// Puts a record in the receive queue of the open adapter of that index.
void injectFrame(int deviceIndex, uint32_t idWord, const QByteArray& data);
int waitingFrames(int deviceIndex);

} // namespace zlgsim
