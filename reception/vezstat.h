#pragma once

// The controller status screen: one panel per controller channel (at most 16, eight to a column) with
// buttons that start a channel, start it as an impulse or stop it, and the waiting and operating times
// that the controllers report. Its button frame asks every controller for its status (F1), rebuilds the
// panels (F5) and goes back to the reception desk (F9).
//
// Commands go through the main form's command sender. Each build publishes the panels' controllers to
// the controller listener, which serves only those; the listener's channel reports and time requests
// come back here on the main thread through the hooks this screen registers.

#include "frame.h"
#include "myutil.h"

#include <QList>
#include <QProgressBar>
#include <QString>

class DataSet;
class KvPanel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A progress bar that shows an empty groove, not a busy indicator, while its maximum is 0.
class ChannelBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One channel panel.
struct S_ManualChn {
    int ControllerId = 0;
    QString Ip;
    int Port = 0;
    int Channel = 0;
    int TypeDelay = 0;     // mat_delay
    int TypeOperating = 0; // mat_uzem
    int AlarmCode = 0;     // mat_riaszt
    int WaitingSeconds = 0;
    int WaitingMinutes = 0;
    int OperatingSeconds = 0;
    int OperatingMinutes = 0;
    qint16 Status = 0;
    QGroupBox* Panel = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* StopButton = nullptr;
    QPushButton* ImpulseButton = nullptr;
    QLabel* WaitingField = nullptr;
    QLabel* OperatingField = nullptr;
    ChannelBar* WaitingBar = nullptr;
    ChannelBar* OperatingBar = nullptr;
    QLineEdit* MinutesField = nullptr;
};

class TFR_vezstat : public TFrameBase {
    Q_OBJECT
public:
    static constexpr int MaxPanels = 16;

    TFR_vezstat();
    ~TFR_vezstat() override;

    KvPanel* p_vezstat_cim;
    DataSet* vezchnQ;
    DataSet* statusQ;
    ImageList il_mcmd; // 24 x 24: 0 start, 1 stop, 2 impulse
    QList<S_ManualChn> Panels;

    // Panel colours by status: idle silver, waiting yellow, running lime.
    static QColor StatusColor(int status);

    void BuildChannelPanels();
    // "@" to each controller, once for a run of panels with the same address.
    void RequestAllStatuses();
    // The panel buttons' clicks: the button's "Tag" property is its panel's index.
    void StartChannel(QObject* sender);
    void StartChannelImpulse(QObject* sender);
    void StopChannel(QObject* sender);
    // Hands the command to the command sender; dropped when there is none.
    void SendCommand(const QString& host, int port, const QString& command);
    void UpdateChannelStatus(int controllerId, int channel, int waitingMinutes, int waitingSeconds,
                             int operatingMinutes, int operatingSeconds, int status);
    void SaveChannelStatus(int controllerId, int channel, int status);

protected:
    void FrameShown() override;

private:
    void clearPanels();
    void buildPanel(int index, S_ManualChn& c, const QString& typeName);
    S_ManualChn* panelOf(QObject* sender);
    void paintStatus(S_ManualChn& c);
};

class TFR_vezstatbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_vezstatbutt();

    QPushButton *sb_vezstat1, *sb_vezstat5, *sb_vezstat9;
};

extern TFR_vezstat* FR_vezstat;
extern TFR_vezstatbutt* FR_vezstatbutt;
