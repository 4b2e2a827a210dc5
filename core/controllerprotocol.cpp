/*
 * Builds the command texts for the controllers and takes their lines apart, with functions that
 * share no state. A start and an impulse come from one formatter and differ only in the mode
 * letter. A received line is trimmed, checked for length, split at the semicolons and sorted by
 * its kind letter; for a channel report StatusOf then turns the two seconds fields into the
 * status.
 */
#include "controllerprotocol.h"

#include <QStringList>

namespace ControllerProtocol {

namespace {
// A whole number, or 0 when the field is not one.
int field(const QStringList& fields, int index) {
    if (index >= fields.size())
        return 0;
    bool ok = false;
    const int v = fields[index].toInt(&ok);
    return ok ? v : 0;
}

QString startLike(int channel, char mode, int waitingMinutes, int operatingMinutes, int alarmCode) {
    // Channel 2, mode R, 5 and 20 minutes with alarm code 1 give "C2;R;05;020;1"; a longer number
    // is printed whole, not cut.
    return QString::asprintf("C%i;%c;%02i;%03i;%u", channel, mode, waitingMinutes, operatingMinutes,
                             static_cast<unsigned>(alarmCode));
}
} // namespace

int StatusOf(int waitingSeconds, int operatingSeconds) {
    if (waitingSeconds != 0)
        return Waiting;
    if (operatingSeconds != 0)
        return Running;
    return Idle;
}

QString StartCommand(int channel, int waitingMinutes, int operatingMinutes, int alarmCode) {
    return startLike(channel, 'R', waitingMinutes, operatingMinutes, alarmCode);
}

QString ImpulseCommand(int channel, int waitingMinutes, int operatingMinutes, int alarmCode) {
    return startLike(channel, 'I', waitingMinutes, operatingMinutes, alarmCode);
}

QString StopCommand(int channel) {
    return QString::asprintf("C%i;R;00;000;0", channel);
}

QString StatusRequest() {
    return QStringLiteral("@");
}

QString TimeAnswer(const QTime& time) {
    return QString::asprintf("T%02i:%02i:%02i", time.hour(), time.minute(), time.second());
}

QString TrimLine(const QString& text) {
    int from = 0, to = int(text.size());
    while (from < to && text.at(from).unicode() <= ' ')
        ++from;
    // Stops at from, so a text of blanks alone gives an empty string.
    while (to > from && text.at(to - 1).unicode() <= ' ')
        --to;
    return text.mid(from, to - from);
}

Line ParseLine(const QString& text) {
    Line line;
    const QString t = TrimLine(text);
    if (t.size() < 4)
        return line;
    const QChar c = t.at(1);
    line.channel = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 1;
    // The length test above makes index 3 exist. "C3:0;15;10;0" gives channel 3 and the fields 0,
    // 15, 10 and 0, hence the status Waiting.
    const QStringList fields = t.mid(3).split(QLatin1Char(';'));
    switch (t.at(0).toUpper().unicode()) {
    case 'C':
        line.kind = Line::ChannelReport;
        line.waitingMinutes = field(fields, 0);
        line.waitingSeconds = field(fields, 1);
        line.operatingMinutes = field(fields, 2);
        line.operatingSeconds = field(fields, 3);
        line.status = StatusOf(line.waitingSeconds, line.operatingSeconds);
        break;
    case 'M':
        line.requestCode = field(fields, 0);
        line.kind = line.requestCode == 2 ? Line::TimeRequest : Line::OtherRequest;
        break;
    case 'S':
        line.kind = Line::Ignored;
        break;
    default:
        break;
    }
    return line;
}

} // namespace ControllerProtocol
