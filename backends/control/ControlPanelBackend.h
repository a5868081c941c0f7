/*
 * Keeps the state behind the manual control screen and turns what the user does there into request
 * signals. QML reads that state through properties and their notify signals and acts through the
 * invokable methods; the main window feeds in the product, the link with its session, and the
 * positions read back. The product has to be set up first, because joint count, ranges and mode
 * lists shape what the other methods work with. Stored sequences sit behind a mutex, and a play
 * carries its own list of steps. Member order matters too: the two task owners stand at the end so
 * that they are destroyed first.
 */
#pragma once

#include "app/ActionCycle.h"
#include "app/FixedFont.h"
#include "app/LongTasks.h"
#include "backends/components/LogLinesModel.h"
#include "backends/control/ControlConfig.h"
#include "connection/ProductRanges.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QJsonArray;

namespace corvane::hmi {

// A forward declaration is enough because the class holds just a pointer to it; code that calls
// into the buffer needs its full header.
class UserLogBuffer;

// Fits a position set to the joint count: cut or padded with zeros (true when changed).
bool alignSequencePositionsToJointCount(std::vector<uint16_t>& positions, int jointCount);

// The manual control hub of the user-role main window: joint set-points and
// the positions read back, control modes, built-in presets, the action
// tester, the action library, the editable sequences with their player and
// the hub's system log. It never talks to the hand: every command leaves as a
// request signal that the main window routes to its poll worker.
//
// Threading rule. Everything runs on the UI thread except the action tester
// and the sequence player, which are long tasks of this object's own
// (app/LongTasks.h; the tester is the cyclic action tester, app/ActionCycle.h)
// bound to the hand session of the link they started on. They only wait and
// post their steps back to the UI thread, so every set-point leaves from the
// UI thread; a disconnect ends them at once, pauses included, and a step
// still on its way is dropped. Their posts end with this object.
class ControlPanelBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int jointCount READ jointCount NOTIFY jointCountChanged)
    Q_PROPERTY(int positionMin READ positionMin NOTIFY controlRangesChanged)
    Q_PROPERTY(int positionMax READ positionMax NOTIFY controlRangesChanged)
    Q_PROPERTY(int velocityMin READ velocityMin NOTIFY controlRangesChanged)
    Q_PROPERTY(int velocityMax READ velocityMax NOTIFY controlRangesChanged)
    Q_PROPERTY(int velocityDefault READ velocityDefault NOTIFY controlRangesChanged)
    Q_PROPERTY(int torqueMin READ torqueMin NOTIFY controlRangesChanged)
    Q_PROPERTY(int voltageMin READ voltageMin NOTIFY controlRangesChanged)
    Q_PROPERTY(int voltageMax READ voltageMax NOTIFY controlRangesChanged)
    Q_PROPERTY(int voltageDefault READ voltageDefault NOTIFY controlRangesChanged)
    Q_PROPERTY(QStringList jointLabels READ jointLabels NOTIFY jointCountChanged)
    Q_PROPERTY(QVariantList sliderValues READ sliderValues NOTIFY sliderValuesChanged)
    Q_PROPERTY(QVariantList dataLabels READ dataLabels NOTIFY dataLabelsChanged)
    Q_PROPERTY(QStringList actionNames READ actionNames NOTIFY actionNamesChanged)
    Q_PROPERTY(QVariantList actionEntries READ actionEntries NOTIFY actionEntriesChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool deviceResponded READ deviceResponded WRITE setDeviceResponded NOTIFY deviceRespondedChanged)
    Q_PROPERTY(bool testerRunning READ testerRunning NOTIFY testerRunningChanged)
    Q_PROPERTY(int testerCount READ testerCount NOTIFY testerCountChanged)
    Q_PROPERTY(QString logText READ logText NOTIFY logTextChanged)
    // The system log's lines for its view, the newest 1024.
    Q_PROPERTY(corvane::hmi::LogLinesModel* logLines READ logLines CONSTANT)
    Q_PROPERTY(QVariantList builtinPresetList READ builtinPresetList NOTIFY builtinPresetListChanged)
    Q_PROPERTY(int selectedBuiltinPresetIndex READ selectedBuiltinPresetIndex WRITE setSelectedBuiltinPresetIndex NOTIFY selectedBuiltinPresetIndexChanged)
    Q_PROPERTY(QStringList controlModeOptions READ controlModeOptions NOTIFY controlModeOptionsChanged)
    Q_PROPERTY(int currentControlModeIndex READ currentControlModeIndex WRITE setCurrentControlModeIndex NOTIFY currentControlModeIndexChanged)
    Q_PROPERTY(bool controlModeSupported READ controlModeSupported NOTIFY controlModeSupportedChanged)
    Q_PROPERTY(bool clearErrorsSupported READ clearErrorsSupported NOTIFY clearErrorsSupportedChanged)
    Q_PROPERTY(QStringList mixCtrlModeOptions READ mixCtrlModeOptions NOTIFY mixCtrlModeOptionsChanged)
    Q_PROPERTY(int currentMixCtrlModeIndex READ currentMixCtrlModeIndex WRITE setCurrentMixCtrlModeIndex NOTIFY currentMixCtrlModeIndexChanged)
    Q_PROPERTY(bool mixCtrlModeSupported READ mixCtrlModeSupported NOTIFY mixCtrlModeSupportedChanged)
    Q_PROPERTY(bool mixCtrlPosTorqueEnabled READ mixCtrlPosTorqueEnabled NOTIFY currentMixCtrlModeIndexChanged)
    Q_PROPERTY(bool mixCtrlPosVelTorqueEnabled READ mixCtrlPosVelTorqueEnabled NOTIFY currentMixCtrlModeIndexChanged)
    Q_PROPERTY(QVariantList mixCtrlTorqueValues READ mixCtrlTorqueValues NOTIFY mixCtrlTorqueValuesChanged)
    Q_PROPERTY(int mixCtrlTorqueMin READ mixCtrlTorqueMin NOTIFY mixCtrlTorqueRangeChanged)
    Q_PROPERTY(int mixCtrlTorqueMax READ mixCtrlTorqueMax NOTIFY mixCtrlTorqueRangeChanged)
    Q_PROPERTY(int mixCtrlTorqueDefault READ mixCtrlTorqueDefault NOTIFY mixCtrlTorqueRangeChanged)
    Q_PROPERTY(QVariantList mixCtrlVelocityValues READ mixCtrlVelocityValues NOTIFY mixCtrlVelocityValuesChanged)
    Q_PROPERTY(QVariantList singleCtrlVelocityValues READ singleCtrlVelocityValues NOTIFY singleCtrlVelocityValuesChanged)
    Q_PROPERTY(QVariantList singleCtrlTorqueValues READ singleCtrlTorqueValues NOTIFY singleCtrlTorqueValuesChanged)
    Q_PROPERTY(QVariantList singleCtrlVoltageValues READ singleCtrlVoltageValues NOTIFY singleCtrlVoltageValuesChanged)
    Q_PROPERTY(int singleCtrlTorqueMin READ singleCtrlTorqueMin NOTIFY singleCtrlTorqueRangeChanged)
    Q_PROPERTY(int singleCtrlTorqueMax READ singleCtrlTorqueMax NOTIFY singleCtrlTorqueRangeChanged)
    Q_PROPERTY(int singleCtrlTorqueDefault READ singleCtrlTorqueDefault NOTIFY singleCtrlTorqueRangeChanged)
    Q_PROPERTY(bool isK12 READ isK12 NOTIFY controlRangesChanged)
    Q_PROPERTY(bool csvLogEnabled READ csvLogEnabled WRITE setCsvLogEnabled NOTIFY csvLogEnabledChanged)
    Q_PROPERTY(QString csvLogPath READ csvLogPath NOTIFY csvLogPathChanged)
    Q_PROPERTY(QString logFontFamily READ logFontFamily CONSTANT)
    Q_PROPERTY(bool actionCsvLogEnabled READ actionCsvLogEnabled WRITE setActionCsvLogEnabled NOTIFY actionCsvLogEnabledChanged)
    Q_PROPERTY(QString actionCsvLogPath READ actionCsvLogPath NOTIFY actionCsvLogPathChanged)
    Q_PROPERTY(bool positionModeFineTuningSupported READ positionModeFineTuningSupported NOTIFY positionModeFineTuningSupportedChanged)
    Q_PROPERTY(bool voltageModeSupported READ voltageModeSupported NOTIFY voltageModeSupportedChanged)
    Q_PROPERTY(bool isVelocityMode READ isControlModeVelocity NOTIFY currentControlModeIndexChanged)
    Q_PROPERTY(bool isTorqueMode READ isControlModeTorque NOTIFY currentControlModeIndexChanged)
    Q_PROPERTY(bool isVoltageMode READ isControlModeVoltage NOTIFY currentControlModeIndexChanged)
    Q_PROPERTY(QStringList sequenceNames READ sequenceNames NOTIFY sequenceNamesChanged)
    Q_PROPERTY(QString currentSequenceName READ currentSequenceName WRITE setCurrentSequenceName NOTIFY currentSequenceNameChanged)
    Q_PROPERTY(QVariantList sequenceSteps READ sequenceSteps NOTIFY sequenceStepsChanged)
    Q_PROPERTY(bool seqPlayerRunning READ seqPlayerRunning NOTIFY seqPlayerRunningChanged)
    Q_PROPERTY(bool seqPlayerStarting READ seqPlayerStarting NOTIFY seqPlayerStartingChanged)
    Q_PROPERTY(int seqPlayerCurrentStep READ seqPlayerCurrentStep NOTIFY seqPlayerCurrentStepChanged)
    Q_PROPERTY(int seqPlayerCurrentRound READ seqPlayerCurrentRound NOTIFY seqPlayerCurrentRoundChanged)
    Q_PROPERTY(int seqStepMinDelayMs READ seqStepMinDelayMs CONSTANT)
    Q_PROPERTY(QStringList hubControlModeOptions READ hubControlModeOptions NOTIFY hubControlModeOptionsChanged)
    Q_PROPERTY(QVariantList hubControlModeIds READ hubControlModeIds NOTIFY hubControlModeOptionsChanged)
    Q_PROPERTY(int currentHubControlModeIndex READ currentHubControlModeIndex WRITE setCurrentHubControlModeIndex NOTIFY currentHubControlModeIndexChanged)

public:
    // One built-in pose: a gesture of the hand (gestureId >= 0) or a set of positions.
    struct BuiltinPreset {
        QString name;
        QString icon;
        std::vector<uint16_t> positions;
        // Any value below zero means the preset is a set of positions. Since 0 counts as a
        // gesture, test with >= 0 and not for a non-zero value.
        int gestureId = -1;
    };

    // One step as it is stored and played. It keeps the source and name it was added under next to
    // the positions themselves, so it can be sent without a second lookup by name.
    struct SeqStep {
        QString source;
        QString name;
        // Held between 0 (seqStepMinDelayMs) and kMaxStepDelayMs. The 500 applies to a step built
        // without an explicit delay.
        int delayMs = 500;
        // The length has to match the joint count of the hand in use;
        // alignSequencePositionsToJointCount sees to that. Six stored values on a 10-joint hand
        // gain four zeros, and twelve lose their last two.
        std::vector<uint16_t> positions;
        // -1 marks a step without a gesture. A gesture step can carry positions as well, which is
        // why onPlayerStep is given both and the start of a play may have to wait for the hand's
        // answer.
        int gestureId = -1;
    };

    struct Sequence {
        QString name;
        std::vector<SeqStep> steps;
    };

    // Tells a file that is not there apart from one that is there but cannot be read as a store.
    // The two need different handling: a missing file may be filled with fresh contents, while a
    // corrupt one may still hold the user's work.
    enum class SeqFileState { Missing = 0, Ok = 1, Corrupt = 2 };

    // With the delay limit below, this bounds one round to 1024 * 60000 = 61,440,000 ms, about 17
    // hours, which fits an int. Multiplied by the repeat count it soon does not: 34 rounds still
    // fit, 35 pass 2,147,483,647. Sum total times in 64 bits.
    static constexpr int kMaxSequenceSteps = 1024;
    // The delay range the add-step dialog offers; every stored delay is held to it.
    static constexpr int kMaxStepDelayMs = 60000;

    explicit ControlPanelBackend(QObject* parent = nullptr);
    ~ControlPanelBackend() override;

    int jointCount() const { return jointCount_; }
    kaldor::ProductType productType() const { return productType_; }
    // The range getters share controlRangesChanged, so a change of product has to set the whole
    // group before that signal goes out. Emitted halfway, it would let QML bind a new minimum to
    // an old maximum.
    int positionMin() const { return positionMin_; }
    int positionMax() const { return positionMax_; }
    int velocityMin() const { return velocityMin_; }
    int velocityMax() const { return velocityMax_; }
    int velocityDefault() const { return velocityDefault_; }
    int torqueMin() const { return torqueMin_; }
    int voltageMin() const { return voltageMin_; }
    int voltageMax() const { return voltageMax_; }
    int voltageDefault() const { return voltageDefault_; }
    // Announced by jointCountChanged and not by a signal of its own, so the labels must be rebuilt
    // before that signal is emitted.
    QStringList jointLabels() const { return jointLabels_; }
    // The list is returned by value. Changing an element of it in QML leaves the member as it was;
    // edits have to come in through setJointSlider or setJointInput.
    QVariantList sliderValues() const { return sliderValues_; }
    QVariantList dataLabels() const { return dataLabels_; }
    QStringList actionNames() const;
    QVariantList actionEntries() const { return actionEntries_; }
    // A write through the QML property passes just the flag, so setConnected then falls back to
    // its default HandSession(), the unbound one. Code that wants the tester and player to end
    // with the link must call setConnected itself and pass the session.
    bool connected() const { return connected_.load(); }
    bool deviceResponded() const { return deviceResponded_.load(); }
    bool testerRunning() const { return testerRunning_.load(); }
    int testerCount() const { return testerCount_.load(); }
    // The newest 1024 lines of the system log.
    QString logText() const;
    // The property is CONSTANT, so QML does not read the pointer again. The model has to stay the
    // same object for the life of this one; new lines go into it instead of into a replacement.
    LogLinesModel* logLines() const { return logLines_; }
    QVariantList builtinPresetList() const;
    int selectedBuiltinPresetIndex() const { return selectedBuiltinPresetIndex_; }
    QStringList controlModeOptions() const { return controlModeOptions_; }
    int currentControlModeIndex() const { return currentControlModeIndex_; }
    bool controlModeSupported() const { return controlModeSupported_; }
    bool clearErrorsSupported() const { return clearErrorsSupported_; }
    QStringList mixCtrlModeOptions() const { return mixCtrlModeOptions_; }
    int currentMixCtrlModeIndex() const { return currentMixCtrlModeIndex_; }
    // A single option leaves nothing to choose: one entry gives false, two give true. The answer
    // follows the list, so a change of mixCtrlModeOptions_ that crosses this limit also calls for
    // mixCtrlModeSupportedChanged.
    bool mixCtrlModeSupported() const { return mixCtrlModeOptions_.size() > 1; }
    // Codes 3 and 5 belong to the mix modes and are numbered apart from the control mode bytes,
    // where 3 stands for torque mode. The two flags exclude each other because they test one and
    // the same code.
    bool mixCtrlPosTorqueEnabled() const { return currentMixCode() == 3; }
    bool mixCtrlPosVelTorqueEnabled() const { return currentMixCode() == 5; }
    QVariantList mixCtrlTorqueValues() const { return mixCtrlTorqueValues_; }
    int mixCtrlTorqueMin() const;
    int mixCtrlTorqueMax() const;
    int mixCtrlTorqueDefault() const;
    QVariantList mixCtrlVelocityValues() const { return mixCtrlVelocityValues_; }
    QVariantList singleCtrlVelocityValues() const { return singleCtrlVelocityValues_; }
    QVariantList singleCtrlTorqueValues() const { return singleCtrlTorqueValues_; }
    QVariantList singleCtrlVoltageValues() const { return singleCtrlVoltageValues_; }
    int singleCtrlTorqueMin() const;
    int singleCtrlTorqueMax() const;
    int singleCtrlTorqueDefault() const;
    // Asks the product table for a capability and does not compare product types, so another
    // product with motor set-points answers true as well. It is announced by controlRangesChanged,
    // which must therefore fire on a change of product even if the ranges happen to stay equal.
    bool isK12() const { return productFacts(productType_).motorSetPoints; }
    bool csvLogEnabled() const { return csvLogEnabled_; }
    QString csvLogPath() const { return csvLogPath_; }
    // The system log and the CSV path are set in the system's fixed-pitch font.
    static QString logFontFamily() { return systemFixedFontFamily(); }
    bool actionCsvLogEnabled() const { return actionCsvLogEnabled_; }
    QString actionCsvLogPath() const { return actionCsvLogPath_; }
    bool positionModeFineTuningSupported() const { return positionModeFineTuningSupported_; }
    bool voltageModeSupported() const { return voltageModeSupported_; }
    QStringList sequenceNames() const;
    QString currentSequenceName() const;
    QVariantList sequenceSteps() const;
    bool seqPlayerRunning() const { return seqPlayerRunning_.load(); }
    // A start that still waits for the hand's gesture positions.
    bool seqPlayerStarting() const { return playStart_.active; }
    // Step and round are separate atomics. Each read is whole, but two reads in a row may straddle
    // a change of round, so they are fit for display and not as a consistent pair.
    int seqPlayerCurrentStep() const { return seqPlayerCurrentStep_.load(); }
    int seqPlayerCurrentRound() const { return seqPlayerCurrentRound_.load(); }
    // The lower end of the delay range; 0 lets a step follow the one before it without a pause.
    // Being CONSTANT it must not come to depend on the product, since QML would keep the old
    // value.
    int seqStepMinDelayMs() const { return 0; }
    QStringList hubControlModeOptions() const { return hubControlModeOptions_; }
    QVariantList hubControlModeIds() const { return hubControlModeIds_; }
    int currentHubControlModeIndex() const { return currentHubControlModeIndex_; }
    bool leftHand() const { return leftHand_; }
    bool realtimeSliderEnabled() const { return realtimeSliderEnabled_; }
    // Returns a reference into the object. Do not hold it, or a pointer to an element, across a
    // product or hand side change, because rebuilding the presets invalidates both.
    const std::vector<BuiltinPreset>& builtinPresets() const { return builtinPresets_; }
    SeqFileState seqFileState() const { return seqFileState_; }
    QString pendingImportToken() const { return pendingImportToken_; }

    // true: the hand is there, in the connection's `session`, which the tester
    // and the player are bound to (unbound: they end only by a stop).
    void setConnected(bool connected, HandSession session = HandSession());
    void setDeviceResponded(bool responded);
    void setCsvLogEnabled(bool enabled);
    void setCsvLogPath(const QString& path);
    void setActionCsvLogEnabled(bool enabled);
    void setActionCsvLogPath(const QString& path);
    void setSelectedBuiltinPresetIndex(int index);
    void setCurrentControlModeIndex(int index);
    void setCurrentMixCtrlModeIndex(int index);
    void setCurrentHubControlModeIndex(int index);
    void setCurrentSequenceName(const QString& name);

    // Product setup, in the main window's order: initForProduct, setLeftHand, initControlModes.
    void initForProduct(kaldor::ProductType product);
    // Comes between the other two setup calls. The side also feeds handSide(), so whatever was
    // derived from that text has to be refreshed when it changes.
    void setLeftHand(bool leftHand);
    void initControlModes(kaldor::ProductType product);
    // Sets a plain flag and emits nothing. It has no QML property either, so a view that shows the
    // setting is not told of the change.
    void setRealtimeSliderEnabled(bool enabled) { realtimeSliderEnabled_ = enabled; }

    // Position feeds of the main window.
    void updateDataLabels(const std::vector<uint16_t>& positions);
    void syncSliders(const std::vector<uint16_t>& positions);
    void onHandGesturePositionsFetched(const std::vector<uint16_t>& positions);
    void setLogDeviceInfo(const QString& product, const QString& serialNumber, const QString& firmware);

    // The one all-joint send path, in the current control mode.
    void dispatchPositions(std::vector<uint16_t> positions, bool immediate);
    void stopTester();
    // Marks a tester run as begun or ended without a task of its own; the main
    // window's action CSV log follows the flag. For tests of the main window.
    void setTesterRunning(bool running);

    // Sequence store (file helpers public for the tests).
    static bool isValidStepSource(const QString& source);
    std::vector<uint16_t> resolveStepPositions(const QString& source, const QString& name) const;
    // Hands out a copy of the map. A caller can edit it at leisure, without holding the store's
    // lock, and give the result to commitSequences.
    std::map<QString, Sequence> snapshotSequences() const;
    QJsonArray stepsToJson(const Sequence& sequence) const;
    // Const, with the result delivered through out, so a file can be read and judged before
    // anything in the live store changes. Success is the return value; error is there for the text
    // that goes with a failure.
    bool loadSequenceFile(const QString& path, std::map<QString, Sequence>& out, QString* error) const;
    bool saveSequenceFile(const std::map<QString, Sequence>& store, QString* error);
    // Takes the complete new store and not a single change. An edit that fails on the way can then
    // be dropped as a whole, and the name of the current sequence travels with the store it
    // belongs to.
    bool commitSequences(std::map<QString, Sequence> newStore, const QString& currentName, const QString& title);
    static bool writeFileAtomically(const QString& path, const QByteArray& bytes);
    QString sequenceFilePath() const;
    // Depends on the joint count alone, so products with the same number of joints share a
    // relative path, while a change of count leads to another file. That keeps positions of
    // different lengths apart.
    static QString sequenceFileRelativePath(int jointCount);

    // Tester entries
    Q_INVOKABLE void addActionEntry();
    Q_INVOKABLE void removeActionEntry(int index);
    Q_INVOKABLE void setActionEntry(int index, const QString& name, int interval);
    Q_INVOKABLE void toggleTester(const QVariantList& entries, int repeatCount, bool infiniteLoop);

    // Control modes
    Q_INVOKABLE int torqueMinForMode(int modeId, int jointIndex) const;
    Q_INVOKABLE int torqueMaxForMode(int modeId, int jointIndex) const;
    Q_INVOKABLE int torqueDefaultForMode(int modeId, int jointIndex) const;
    Q_INVOKABLE void applyControlMode(int modeIndex);
    // The test is on the mode byte and not on the list index, because the options offered depend
    // on the product and an index may mean different modes. A byte of 3 makes the torque test true
    // and the velocity (2) and voltage (4) tests false. The properties built on these are
    // announced by currentControlModeIndexChanged.
    Q_INVOKABLE bool isControlModeVelocity() const { return currentModeByte() == 2; }
    Q_INVOKABLE bool isControlModeTorque() const { return currentModeByte() == 3; }
    Q_INVOKABLE bool isControlModeVoltage() const { return currentModeByte() == 4; }

    // Set-points
    Q_INVOKABLE void setMixCtrlTorqueAt(int index, int value);
    Q_INVOKABLE void applyMixCtrlTorqueValues(const QVariantList& torques);
    Q_INVOKABLE void setMixCtrlVelocityAt(int index, int value);
    Q_INVOKABLE void applyMixCtrlVelocityValues(const QVariantList& velocities);
    Q_INVOKABLE void setSingleCtrlVelocityAt(int index, int value);
    Q_INVOKABLE void applySingleCtrlVelocityValues(const QVariantList& velocities);
    Q_INVOKABLE void setSingleCtrlTorqueAt(int index, int value);
    Q_INVOKABLE void applySingleCtrlTorqueValues(const QVariantList& torques);
    Q_INVOKABLE void setSingleCtrlVoltageAt(int index, int value);
    Q_INVOKABLE void applySingleCtrlVoltageValues(const QVariantList& voltages);
    Q_INVOKABLE void hubSetValue(int modeId, const QString& paramId, int jointIndex, int value, bool commit);
    Q_INVOKABLE void hubConfirmVoltageAt(int jointIndex);
    Q_INVOKABLE void hubConfirmAllVoltages();
    Q_INVOKABLE void setJointSlider(int index, int value);
    Q_INVOKABLE void setJointInput(int index, int value);
    Q_INVOKABLE void executeAllSliders();
    Q_INVOKABLE void sendInitialPosition();
    Q_INVOKABLE void gestureFist();
    Q_INVOKABLE void gestureOpen();
    Q_INVOKABLE void stopAllMotion();
    Q_INVOKABLE void clearAllErrors();

    // Presets
    Q_INVOKABLE void applyBuiltinPreset(int index);

    // Action library
    Q_INVOKABLE void saveAction(const QString& name);
    Q_INVOKABLE void selectAction(const QString& name);
    // Takes the name as an argument and has no notify signal, so its answer is a snapshot. Ask
    // again after the action library or the hand side has changed.
    Q_INVOKABLE bool canDeleteAction(const QString& name) const;
    Q_INVOKABLE QString actionDeleteConfirmText(const QString& name) const;
    Q_INVOKABLE void deleteAction(const QString& name);
    Q_INVOKABLE void exportActionsJson(const QString& path);
    // First half of an import in two parts. The choice is put to the user through
    // actionsImportPreview, which carries a token and lists added and overwritten names
    // separately; the same token then goes to commitActionsImport or cancelActionsImport.
    Q_INVOKABLE void loadActionsJson(const QString& path);
    // The token ties the answer to its preview. One token is remembered at a time, so an answer to
    // an older preview can be told from the current one by comparing it with pendingImportToken_.
    Q_INVOKABLE void commitActionsImport(const QString& token);
    Q_INVOKABLE void cancelActionsImport(const QString& token);

    // Sequences
    Q_INVOKABLE void seqAddStep(const QString& source, const QString& name, int delayMs);
    Q_INVOKABLE void seqRemoveStep(int index);
    Q_INVOKABLE void seqSetStepDelay(int index, int delayMs);
    Q_INVOKABLE void seqMoveStepUp(int index);
    Q_INVOKABLE void seqMoveStepDown(int index);
    // A start may not begin to play at once: if gesture positions are still to come from the hand,
    // seqPlayerStarting is true while seqPlayerRunning is still false. Controls that depend on
    // play need to look at both.
    Q_INVOKABLE void seqTogglePlay(int repeatCount, bool loop);
    Q_INVOKABLE void seqStopPlay();
    Q_INVOKABLE QVariantList seqGetAvailableSources() const;
    Q_INVOKABLE void seqImportFromFile(const QString& path);
    Q_INVOKABLE void seqExportToFile(const QString& path);
    Q_INVOKABLE void seqClearSteps();

    // Log and folders
    Q_INVOKABLE void saveLog(const QString& path);
    Q_INVOKABLE void clearLog();
    Q_INVOKABLE void appendLogLine(const QString& message);
    Q_INVOKABLE QString suggestManualSaveFileName() const;
    Q_INVOKABLE QString getActionsDirectory() const;
    Q_INVOKABLE QString getSequencesDirectory() const;
    Q_INVOKABLE QString getSystemLogDirectory() const;
    Q_INVOKABLE QString toFileDialogUrl(const QString& local_dir) const;

signals:
    void jointCountChanged();
    void sliderValuesChanged();
    void dataLabelsChanged();
    void actionNamesChanged();
    void actionEntriesChanged();
    void connectedChanged();
    void deviceRespondedChanged();
    void testerRunningChanged();
    void testerCountChanged();
    void logTextChanged();
    void builtinPresetListChanged();
    void selectedBuiltinPresetIndexChanged();
    void sequenceNamesChanged();
    void currentSequenceNameChanged();
    void sequenceStepsChanged();
    void seqPlayerRunningChanged();
    void seqPlayerStartingChanged();
    void seqPlayerCurrentStepChanged();
    void seqPlayerCurrentRoundChanged();
    // Covers the option texts and the ids together, so both lists must be filled before it is
    // emitted; otherwise QML could pair a text with the id of another mode.
    void hubControlModeOptionsChanged();
    void currentHubControlModeIndexChanged();
    void controlModeOptionsChanged();
    // Also refreshes isVelocityMode, isTorqueMode and isVoltageMode. If the mode bytes are
    // replaced while the index stays the same, it still has to be emitted or those three keep
    // their old answers.
    void currentControlModeIndexChanged();
    void controlModeSupportedChanged();
    void clearErrorsSupportedChanged();
    void positionModeFineTuningSupportedChanged();
    void voltageModeSupportedChanged();
    void mixCtrlModeOptionsChanged();
    void currentMixCtrlModeIndexChanged();
    void mixCtrlModeSupportedChanged();
    void mixCtrlTorqueValuesChanged();
    void mixCtrlTorqueRangeChanged();
    void singleCtrlTorqueRangeChanged();
    void controlRangesChanged();
    void mixCtrlVelocityValuesChanged();
    void singleCtrlVelocityValuesChanged();
    void singleCtrlTorqueValuesChanged();
    void singleCtrlVoltageValuesChanged();
    void mixCtrlInputsCommitRequested();
    void csvLogEnabledChanged();
    void csvLogPathChanged();
    void actionCsvLogEnabledChanged();
    void actionCsvLogPathChanged();
    void handGesturePositionsResolved();

    void setPositionModeFineTuningRequest(bool enabled);
    void setControlModeRequest(std::vector<uchar> modes);
    void sendPositionRequest(int index, int pos);
    void sendAllPositionRequest(std::vector<uint16_t> positions);
    // The all-joint requests come in pairs, one plain and one Immediate, matching the immediate
    // flag of the send methods. A receiver has to connect both of a pair, or part of the
    // set-points goes nowhere.
    void sendAllPositionRequestImmediate(std::vector<uint16_t> positions);
    void showWarning(QString title, QString message);
    void showInfo(QString title, QString message);
    void actionsImportPreview(QString token, QString filePath, QStringList addedNames, QStringList overwrittenNames);
    void setHandGestureRequest(int gestureNum);
    void getHandGesturePositionsRequest(int gestureNum);
    void stopAllMotionRequest(int jointCount);
    void clearAllErrorsRequest(int jointCount);
    void sendAllMixPtRequest(std::vector<uint16_t> positions, std::vector<int> torque_values);
    void sendAllMixPtRequestImmediate(std::vector<uint16_t> positions, std::vector<int> torque_values);
    // Torques come before velocities here, while sendSingleMixPvtRequest puts velocity before
    // torque. Both lists have the same type, so the compiler does not notice a swap.
    void sendAllMixPvtRequest(std::vector<uint16_t> positions, std::vector<int> torque_values,
                              std::vector<int> velocity_values);
    void sendAllMixPvtRequestImmediate(std::vector<uint16_t> positions, std::vector<int> torque_values,
                                       std::vector<int> velocity_values);
    void sendAllVelocityRequest(std::vector<int16_t> velocities);
    void sendAllVelocityRequestImmediate(std::vector<int16_t> velocities);
    void sendSingleVelocityRequest(int index, int16_t velocity);
    void sendAllTorqueRequest(std::vector<uint16_t> positions, std::vector<uint16_t> torques);
    void sendAllTorqueRequestImmediate(std::vector<uint16_t> positions, std::vector<uint16_t> torques);
    // Signed 16 bits, unlike the uint16_t torques of the all-joint request. A value has to stay at
    // or below 32767 to mean the same in both.
    void sendSingleTorqueRequest(int index, int16_t torque);
    void sendAllVoltageRequest(std::vector<int16_t> voltages);
    void sendAllVoltageRequestImmediate(std::vector<int16_t> voltages);
    void sendSingleVoltageRequest(int index, int16_t voltage);
    void sendSingleMixPtRequest(int index, int16_t position, int16_t torque);
    void sendSingleMixPvtRequest(int index, int16_t position, int16_t velocity, int16_t torque);

    // The time is 64 bits wide because a count of milliseconds outgrows a 32-bit int after about
    // 24.8 days.
    void positionCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> positions);
    void torqueCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> torques);
    void velocityCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> velocities);

private:
    // What one sequence play hands to its task.
    struct PlayRun {
        quint64 id = 0;
        std::vector<SeqStep> steps;
        int repeatCount = 1;
        bool loop = false;
    };

    void appendLog(const QString& message);
    void onLogNotifyTimeout();
    uint8_t currentModeByte() const;
    int currentMixCode() const;
    void rebuildHubControlModes();
    void refillValueLists();
    void buildBuiltinPresets();
    void sendSliderPositions();
    void sendSingleCtrlValues(bool immediate);
    void mirrorToSliders(const std::vector<uint16_t>& positions);
    QString handSide() const { return leftHand_ ? QStringLiteral("left") : QStringLiteral("right"); }
    void loadSequenceStore();
    void seedSequencesFromSamples();
    // Takes finished positions, so a gesture step can be added once the hand has answered. The
    // pendingStep fields keep its other arguments, which are the source, name, delay and gesture,
    // until then.
    void appendSequenceStep(const QString& source, const QString& name, int delayMs,
                            std::vector<uint16_t> positions, int gestureId);

    // Runs on the UI thread, after the task has posted the step there. That is what allows it to
    // touch the sliders and emit requests without a lock.
    void onTesterStep(const std::vector<uint16_t>& positions, int count);
    void onTesterEnd(ActionCycle::End end);

    // Part of a start that is spread over several returns to the event loop. Between two calls the
    // user may stop, disconnect or change the sequence, so the state must be read from playStart_
    // each time and not from locals kept over the wait.
    void continuePlayStart();
    void finishPlayStart();
    void failPlayStart(const QString& message);
    // Runs on the task's thread and so must not touch the QObject's plain members. What it needs
    // comes in through run, and what it reports goes out as posts to the three methods below.
    void runSequencePlayer(TaskContext& context, const std::shared_ptr<const PlayRun>& run);
    // Positions are passed by value so that the post owns them and does not depend on how long the
    // task or its run lives.
    void onPlayerStep(quint64 runId, int index, int gestureId, std::vector<uint16_t> positions);
    void onPlayerRound(quint64 runId, int round);
    // Has to compare runId with playId_ before it changes anything. If play 4 is stopped and play
    // 5 starts at once, the end of 4 may arrive late; taking it as current would mark 5 as
    // finished while it is still sending.
    void onPlayerEnd(quint64 runId);

    // These initial values give the getters a defined answer before initForProduct has run. Joint
    // count, product and ranges belong together and have to be changed together.
    int jointCount_ = 10;
    kaldor::ProductType productType_ = kaldor::ProductType::KaldorM1;
    int positionMin_ = 0;
    int positionMax_ = 4095;
    int velocityMin_ = 0;
    // 32767 is the largest int16_t, the type in which the velocity requests carry their values. A
    // higher maximum would no longer survive the conversion.
    int velocityMax_ = 32767;
    int velocityDefault_ = 8000;
    int torqueMin_ = 0;
    int voltageMin_ = -1000;
    int voltageMax_ = 1000;
    int voltageDefault_ = 0;
    QStringList jointLabels_;
    QVariantList sliderValues_;
    QVariantList dataLabels_;
    std::vector<uint16_t> lastPositions_;
    // Atomic, so it can be read off the UI thread without a lock. That covers the flag alone: the
    // session that belongs to it is a plain member and stays with the UI thread.
    std::atomic<bool> connected_{false};
    std::atomic<bool> deviceResponded_{false};
    bool realtimeSliderEnabled_ = false;

    // Control modes
    QStringList controlModeOptions_;
    std::vector<uint8_t> controlModeBytes_;
    // Starts at 0 although the lists start out empty, so an index of 0 is no proof that there is
    // an option. Check it against the list size before using it to look up a byte.
    int currentControlModeIndex_ = 0;
    bool controlModeSupported_ = false;
    bool clearErrorsSupported_ = false;
    bool positionModeFineTuningSupported_ = false;
    bool voltageModeSupported_ = false;
    // -1 lies outside the list and stands for no fine-tuning option. It is a position in
    // controlModeOptions_, so it must be worked out again whenever that list is rebuilt.
    int fineTuneOptionIndex_ = -1;
    bool fineTuneActive_ = false;
    QStringList mixCtrlModeOptions_;
    std::vector<uint8_t> mixCtrlModeBytes_;
    int currentMixCtrlModeIndex_ = 0;
    QVariantList mixCtrlTorqueValues_;
    QVariantList mixCtrlVelocityValues_;
    QVariantList singleCtrlVelocityValues_;
    QVariantList singleCtrlTorqueValues_;
    QVariantList singleCtrlVoltageValues_;
    QStringList hubControlModeOptions_;
    QVariantList hubControlModeIds_;
    int currentHubControlModeIndex_ = 0;

    // Presets
    std::vector<BuiltinPreset> builtinPresets_;
    // Starts at -1, no preset chosen, unlike the mode indexes, which start at their first option.
    // It refers to builtinPresets_ and loses its meaning when the presets are rebuilt.
    int selectedBuiltinPresetIndex_ = -1;

    // Tester
    QVariantList actionEntries_;
    std::atomic<bool> testerRunning_{false};
    std::atomic<int> testerCount_{0};
    bool actionCsvLogEnabled_ = false;
    QString actionCsvLogPath_;

    // Action library
    bool leftHand_ = false;
    QString pendingImportToken_;

    // Sequence store
    std::map<QString, Sequence> sequences_;
    // Kept as a name and not as an iterator or pointer, so it stays usable when the whole map is
    // replaced. The name may then be absent from the new map, and a lookup has to allow for that.
    QString currentSequenceName_;
    // Mutable so that const readers can lock it. A std::mutex is not recursive: a method that
    // holds it must not call another that takes it, nor emit a signal whose directly connected
    // receivers read the store back.
    mutable std::mutex seqStoreMutex_;
    SeqFileState seqFileState_ = SeqFileState::Missing;
    bool pendingGestureStep_ = false;
    QString pendingStepSource_;
    QString pendingStepName_;
    int pendingStepDelayMs_ = 500;
    int pendingStepGestureId_ = -1;

    // Sequence player
    std::atomic<bool> seqPlayerRunning_{false};
    std::atomic<int> seqPlayerCurrentStep_{0};
    std::atomic<int> seqPlayerCurrentRound_{0};
    // The current or last play; its task's posts name it, so an older play's
    // end does not end a newer one.
    quint64 playId_ = 0;
    LongTask playTask_;
    std::atomic<int> deviceErrorCode_{0};
    // A start that waits for the hand's gesture positions; the wait is a
    // timer, not a nested event loop, so it cannot be re-entered.
    struct PlayStart {
        bool active = false;
        std::vector<SeqStep> steps;
        // Index of the step being looked at. It equals steps.size() once the list is used up, so
        // compare before indexing; an empty list is used up from the start.
        size_t next = 0;
        int repeatCount = 1;
        bool loop = false;
        QString sequenceName;
    } playStart_;
    // Belongs to one step, so it must return to false whenever next moves on. Left true, it would
    // make the following step count as fetched and deny it its own request.
    bool playStartFetched_ = false; // the step at playStart_.next has had its one fetch
    bool awaitingGesturePositions_ = false;
    // Bounds the wait for the hand's answer. It has to be stopped when the wait ends in any other
    // way, or a late timeout would hit the next start.
    QTimer gestureWaitTimer_;

    // Log
    UserLogBuffer* logBuffer_ = nullptr;
    LogLinesModel* logLines_ = nullptr;
    QTimer* logNotifyTimer_ = nullptr;
    // Notes that lines have arrived since the view was last told, so that a burst of messages can
    // be announced together from the timer and not one by one.
    bool logDirty_ = false;
    // A running count and not an index into the buffer. The difference to the buffer's current
    // count is the number of new lines: 1500 against 1490 here means ten to add, even though 1024
    // are kept for view.
    quint64 logPublished_ = 0; // the log buffer's line count the view's lines have
    bool csvLogEnabled_ = false;
    QString csvLogPath_;

    // The connection's session as the window reports it (setConnected); the
    // tester and the player are bound to the one they started in.
    HandSession session_ = HandSession::ended();
    // Last: they end first, before anything their hooks and tasks read.
    ActionCycle tester_{this};
    // Put new members above this pair. C++ destroys members in reverse order, so tasks_ goes
    // first, then tester_, then session_ and the rest; a member declared below would already be
    // gone while a task that uses it may still be running.
    LongTasks tasks_{this};
};

} // namespace corvane::hmi
