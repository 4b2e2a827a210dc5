#pragma once

// The picture of a client card as the card printer prints it: 1016 x 648 pixels (a card at 300 dots an
// inch), with the background picture, the client's photo at the right, and three text lines (the
// category code followed by the card number, the surname, the given name) at the left; then turned a
// quarter turn clockwise onto a 648 x 1016 portrait page.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

inline constexpr int CardWidth = 1016;
inline constexpr int CardHeight = 648;

struct CardFace {
    QImage background; // copied unscaled to the top-left corner; null draws nothing
    QImage photo;      // its top-left 320 x 240 pixels go to 656, 40; null draws nothing
    QString text;      // the category code followed by the card number ("B1042")
    QString surname;
    QString firstName;
    QColor color = Qt::black; // of the three texts
};

// The card: white where neither background nor photo is drawn; the texts in Arial 42 points bold (at
// the 96 dots an inch of a screen) with the top of their character cells at 80, 220; 80, 280; 80, 340.
// An empty text draws nothing.
QImage ComposeCardImage(const CardFace& face);

// The card turned a quarter turn clockwise: source pixel (x, y) to (height - 1 - y, x). Null when the
// source is null.
QImage RotateCardImage(const QImage& card);

// The text of the card's first line.
QString CardText(const QString& categoryCode, const QString& cardNumber);

// What the card printer takes to write the card number on the magnetic stripe: ESC, "Dm;2;", the
// number, CR.
QByteArray CardStripeRecord(const QString& cardNumber);
