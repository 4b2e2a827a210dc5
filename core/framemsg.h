#pragma once

#include <QEvent>

// The program's own window messages, posted as events with these numbers.
inline constexpr QEvent::Type WM_AFTERSHOW = QEvent::Type(6024);   // finishes start-up
inline constexpr QEvent::Type WM_FRAMESHOWN = QEvent::Type(6025);  // a frame was shown
inline constexpr QEvent::Type WM_FRAMEHIDDEN = QEvent::Type(6026); // a frame was hidden
inline constexpr QEvent::Type WM_SERIALDATA = QEvent::Type(1025);  // a block of serial-port data

// A serial-port block: which port and the bytes it received.
class SerialDataEvent : public QEvent {
public:
    SerialDataEvent(int port, const QByteArray& data) : QEvent(WM_SERIALDATA), port(port), data(data) {}
    int port;
    QByteArray data;
};
