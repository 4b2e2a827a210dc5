/*
 * Fills a combo box with colour items whose data holds the raw 32-bit value, so a system colour
 * keeps its identity and only its swatch is resolved to RGB. Item 0 stands apart: its value lives
 * in m_custom, not in its item data. m_last remembers the item last settled on, so that a
 * cancelled colour dialog can go back to it.
 */
#include "wincolorbox.h"

#include "dialogs.h"
#include "myutil.h"
#include "wincolor.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {
QIcon swatch(quint32 value) {
    QPixmap p(16, 12);
    p.fill(WinColor(value).color());
    QPainter painter(&p);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 15, 11);
    return QIcon(p);
}
} // namespace

WinColorBox::WinColorBox(QWidget* parent, const char* name) : QComboBox(parent) {
    setObjectName(QString::fromLatin1(name));
    SetControlClass(this, "TColorBox");
    addItem(swatch(0), QStringLiteral("Custom..."), QVariant::fromValue(qulonglong(0)));
    for (const auto* list :
         {&WinColor::StandardColors(), &WinColor::ExtendedColors(), &WinColor::SystemColors()})
        for (const WinColor::Named& n : *list)
            addItem(swatch(n.value), QString::fromLatin1(n.name), QVariant::fromValue(qulonglong(n.value)));
    // Qt emits activated only for a choice made by the user, so the setCurrentIndex calls in
    // setValue and chooseCustom neither come back here nor announce a value.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index == CustomIndex)
            chooseCustom();
        else
            emit valueChosen(value());
        // Read after chooseCustom, because a cancelled dialog has moved the index back by then.
        m_last = currentIndex();
    });
}

quint32 WinColorBox::value() const {
    return currentIndex() == CustomIndex ? m_custom : quint32(currentData().toULongLong());
}

void WinColorBox::setCustom(quint32 value) {
    m_custom = value;
    setItemIcon(CustomIndex, swatch(value));
}

void WinColorBox::setValue(quint32 value) {
    // Compares raw values, so a system colour never matches a plain colour of the same RGB.
    for (int i = 1; i < count(); ++i)
        if (quint32(itemData(i).toULongLong()) == value) {
            setCurrentIndex(i);
            m_last = i;
            return;
        }
    setCustom(value);
    setCurrentIndex(CustomIndex);
    m_last = CustomIndex;
}

void WinColorBox::chooseCustom() {
    QColorDialog dialog(
        WinColor(m_last >= 0 ? (m_last == CustomIndex ? m_custom : quint32(itemData(m_last).toULongLong()))
                             : m_custom)
            .color(),
        this);
    Dialogs::RunModal(&dialog);
    if (dialog.result() == QDialog::Accepted) {
        setCustom(WinColor::fromColor(dialog.selectedColor()).value());
        setCurrentIndex(CustomIndex);
        emit valueChosen(m_custom);
    } else if (m_last >= 0) {
        setCurrentIndex(m_last);
    }
}
