#pragma once

// The lines that pass between the workstation and the network controllers of the reception.
//
// To a controller, one line per command, ended by CR LF when sent (the texts below have no line end):
//   start           "C<channel>;R;<waiting min, 2 digits>;<operating min, 3 digits>;<alarm code>"
//   impulse start   "C<channel>;I;<waiting min>;<operating min>;<alarm code>"
//   stop            "C<channel>;R;00;000;0"
//   status request  "@"
//   time answer     "T<hh>:<mm>:<ss>"
// The widths are minimum widths with zero padding; the alarm code is printed unsigned.
//
// From a controller, one line per LF, trimmed of blanks and control characters at both ends: the kind
// letter (compared upper-cased: C channel report, M request, S ignored), the channel as one character
// (not a digit: channel 1), a separator (any character) and the body, fields separated by ";" (a field
// that is not a whole number counts as 0, so does a field that is missing). A line shorter than four
// characters is no line.

#include <QList>
#include <QString>
#include <QTime>

namespace ControllerProtocol {

// Channel status: 0 idle, 1 waiting, 2 running.
enum ChannelStatus { Idle = 0, Waiting = 1, Running = 2 };

// The status that a report's seconds give: waiting while waiting seconds are left, else running while
// operating seconds are left, else idle. The minutes play no part.
int StatusOf(int waitingSeconds, int operatingSeconds);

QString StartCommand(int channel, int waitingMinutes, int operatingMinutes, int alarmCode);
QString ImpulseCommand(int channel, int waitingMinutes, int operatingMinutes, int alarmCode);
QString StopCommand(int channel);
QString StatusRequest();
QString TimeAnswer(const QTime& time);

// A line read from a controller.
struct Line {
    enum Kind {
        None,          // no line: too short, or of an unknown kind
        ChannelReport, // C: channel and the four numbers, with the status they give
        TimeRequest,   // M with request code 2
        OtherRequest,  // M with any other code (nothing is done with it)
        Ignored        // S
    };
    Kind kind = None;
    int channel = 1;
    int waitingMinutes = 0;
    int waitingSeconds = 0;
    int operatingMinutes = 0;
    int operatingSeconds = 0;
    int status = Idle;
    int requestCode = 0;
};

// The text between blanks and control characters at both ends (what a line is trimmed of).
QString TrimLine(const QString& text);
// Reads one received line (trimmed here).
Line ParseLine(const QString& text);

} // namespace ControllerProtocol
