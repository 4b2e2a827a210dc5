#pragma once

// The card printer: where a composed client card goes. The picture is printed through the report
// layer as one job, 648 x 1016 printer dots at the top-left corner of a card-sized page; then, when
// the card number is to be written to the magnetic stripe, the stripe record goes as a raw job to the
// same printer. PrintCard is the one place that pairs the two, so that the pairing can follow what a
// card printer needs.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

class CardPrinter {
public:
    virtual ~CardPrinter() = default;

    enum class Orientation { Unchanged, Portrait, Landscape };

    // The installed printers, in the order the system lists them.
    virtual QStringList Printers() const;
    // The default orientation of the printer's queue (its orientation-requested: portrait, landscape,
    // or anything else as unchanged). False, with the reason, when the queue cannot be read.
    virtual bool DefaultOrientation(const QString& printer, Orientation* orientation, QString* error) const;
    // The printer of the picture job; null, with the reason, when it cannot be opened.
    virtual std::unique_ptr<QPrinter> OpenPrinter(const QString& printer, QString* error) const;

    // Prints the portrait picture (648 x 1016 dots) and then, when the record is not empty, sends the
    // stripe record. False, with the reason, when either failed (a failed picture sends no stripe).
    bool PrintCard(const QString& printer, const QImage& picture, Orientation orientation,
                   const QByteArray& stripe, QString* error);
};

// The card printer in use: the system's unless another was set (tests). setCardPrinter(nullptr)
// restores the system's; the object set is not owned and must outlive its use.
CardPrinter& cardPrinter();
void setCardPrinter(CardPrinter* printer);
