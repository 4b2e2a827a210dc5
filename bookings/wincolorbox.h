#pragma once

// A colour picker of Windows colour values (control class "TColorBox"): a custom colour first, then the
// standard, extended and system colours, each item with its swatch and name. Choosing the custom item
// opens the colour dialog (through the dialogs seam); a value that none of the named colours holds
// becomes the custom item's colour.

#include <QComboBox>
#include <QtGlobal>

class QColorDialog;

class WinColorBox : public QComboBox {
    Q_OBJECT
public:
    WinColorBox(QWidget* parent, const char* name);

    // The chosen colour value.
    quint32 value() const;
    void setValue(quint32 value);
    // The item of the custom colour.
    static constexpr int CustomIndex = 0;

signals:
    // The operator chose a colour.
    void valueChosen(quint32 value);

private:
    void chooseCustom();
    void setCustom(quint32 value);
    quint32 m_custom = 0;
    int m_last = -1;
};
