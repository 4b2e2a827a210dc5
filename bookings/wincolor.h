#pragma once

// Colours as the class types and the timetables store them: 32-bit Windows colour values. A plain
// colour is 0x00BBGGRR (red in the low byte); a value whose top byte is 0x80 names a system colour by
// the index in its low byte (0x80000012 is the button text colour). System colours are turned into the
// RGB values of the standard Windows scheme, the same on every workstation and in every export.

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>

class WinColor {
public:
    WinColor() = default;
    explicit WinColor(quint32 value) : m_value(value) {}
    // The plain colour of a QColor.
    static WinColor fromColor(const QColor& color);

    quint32 value() const { return m_value; }
    bool isSystem() const { return (m_value & 0xFF000000u) == 0x80000000u; }
    // The system colour's index (meaningful when isSystem()).
    int systemIndex() const { return int(m_value & 0xFFu); }
    // The colour to draw: a system colour as its RGB value; an unknown system index gives black.
    QColor color() const;
    // "#RRGGBB" of color().
    QString html() const;
    bool operator==(const WinColor& o) const { return m_value == o.m_value; }

    // Named colours of the colour pickers: the standard sixteen, the four extended ones and the system
    // colours, in that order.
    struct Named {
        const char* name;
        quint32 value;
    };
    static const QList<Named>& StandardColors();
    static const QList<Named>& ExtendedColors();
    static const QList<Named>& SystemColors();

private:
    quint32 m_value = 0;
};

// The default colours of a class type: sky blue background, the button text colour as its text.
inline constexpr quint32 ClassTypeDefaultColor = 15780518u;       // 0xF0CAA6
inline constexpr quint32 ClassTypeDefaultTextColor = 0x80000012u; // system colour 18, button text
