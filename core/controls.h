#pragma once

// Factories for the controls of every screen. Each control is built the same way: its objectName is
// its name as the screens and the language and rights tables know it, it carries its original class
// name ("TEdit", "TSpeedButton", ...; see ControlClassName), and it stands at its designed place.
//
// Original class      Qt widget
// TSpeedButton        QPushButton (takes no focus, as a speed button never did)
// TBitBtn, TButton    QPushButton
// TLabel, TStaticText QLabel
// TPanel              KvPanel: a frame that paints its caption
// TGroupBox           QGroupBox
// TRadioGroup         KvRadioGroup: a group box of radio buttons
// TEdit               QLineEdit
// TMemo               QPlainTextEdit
// TRichEdit           QTextEdit (plain text)
// TComboBox           QComboBox
// TCheckBox           QCheckBox
// TDBGrid             DbGrid
// TStringGrid         QTableWidget
// TImage              QLabel showing a picture
// TProgressBar        QProgressBar
// TPageControl        QTabWidget, its TTabSheet pages plain widgets
// TDateTimePicker     QDateEdit

#include "myutil.h"

#include <QFrame>
#include <QGroupBox>
#include <QRect>
#include <QString>
#include <QStringList>

class DbGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;

// A panel: a raised frame that paints its caption (the "caption" property) in its middle.
class KvPanel : public QFrame {
    Q_OBJECT
public:
    explicit KvPanel(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// Any widget type with its name, original class name and geometry (an empty rectangle leaves the
// geometry alone).
template <class W>
W* Ctl(QWidget* parent, const char* name, const char* className, const QRect& geometry = QRect()) {
    W* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    SetControlClass(w, className);
    if (!geometry.isNull())
        w->setGeometry(geometry);
    return w;
}

// A radio group: a group box with one radio button per item, at most one chosen. Its buttons are parts
// of it, not controls of their own.
class KvRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit KvRadioGroup(QWidget* parent = nullptr);

    // Replaces the items; no item is chosen afterwards.
    void SetItems(const QStringList& items);
    QStringList Items() const;
    // The chosen item, -1 when none; choosing in code sends no Click.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QAbstractButton* Button(int index) const;

signals:
    // The operator chose an item (a click, or a key on the buttons).
    void Click();

private:
    QList<QAbstractButton*> m_buttons;
};

QPushButton* SpeedButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QPushButton* BitBtn(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QLabel* Label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QLabel* StaticText(QWidget* parent, const char* name, const QString& text, const QRect& geometry);
KvPanel* Panel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
QGroupBox* GroupBox(QWidget* parent, const char* name, const QString& title, const QRect& geometry);
QLineEdit* Edit(QWidget* parent, const char* name, const QRect& geometry);
// Puts the caret of every edit in the container at the start of its text, so that texts filled from
// the database show their beginning (setting a text leaves the caret, and the view of a text longer
// than its edit, at the end). Edits that have the focus are left as they are.
void ShowEditsFromStart(QWidget* container);
QPlainTextEdit* Memo(QWidget* parent, const char* name, const QRect& geometry);
QTextEdit* RichEdit(QWidget* parent, const char* name, const QRect& geometry);
QComboBox* ComboBox(QWidget* parent, const char* name, const QRect& geometry);
QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
DbGrid* DBGrid(QWidget* parent, const char* name, const QRect& geometry);
QTableWidget* StringGrid(QWidget* parent, const char* name, const QRect& geometry);
QLabel* Image(QWidget* parent, const char* name, const QRect& geometry);
QProgressBar* ProgressBar(QWidget* parent, const char* name, const QRect& geometry);
QTabWidget* PageControl(QWidget* parent, const char* name, const QRect& geometry);
QWidget* TabSheet(QTabWidget* pages, const char* name, const QString& caption);
QDateEdit* DateTimePicker(QWidget* parent, const char* name, const QRect& geometry);
KvRadioGroup* RadioGroup(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);

// The silver background of frames and panels.
void SetSilverBackground(QWidget* widget);
