#pragma once

// Small pieces that the screens of the buffet, products and stock share: the id and name pair of a
// pick field, the yes/no pictures of flag columns, the icon shown for a product or group, and the
// lists of other subsystems that the pick fields read.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

class DataSet;
class DbGrid;
class QAbstractButton;
class QLineEdit;

// A pick field: a read-only id edit whose entering passes the focus to its name edit, and a name edit
// whose keys open the quick-locate pop-up over a list (the key column goes to the id edit, the display
// column to the name edit; Delete empties the name and sets the id to "0").
class PickField : public QObject {
    Q_OBJECT
public:
    // The list is asked for when a key opens the pop-up (it may belong to a screen created later).
    PickField(QLineEdit* idEdit, QLineEdit* nameEdit, std::function<DataSet*()> list, const QString& keyField,
              const QString& displayField, QObject* parent);

    // A data-set filter applied while the pop-up is open ("ccs_bufe=1").
    void setQuickFilter(const QString& filter) { m_filter = filter; }
    // The whole number in the id edit; 0 when empty or not a number.
    int id() const;
    void clear();
    void set(int id, const QString& name);
    QLineEdit* idEdit() const { return m_id; }
    QLineEdit* nameEdit() const { return m_name; }

signals:
    // The id edit's text changed (a pick, a Delete, or the program).
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_id;
    QLineEdit* m_name;
    std::function<DataSet*()> m_list;
    QString m_key, m_display, m_filter;
};

// The whole number of an edit's text; 0 when it is not one.
int EditNumber(const QLineEdit* edit);

// Draws the cells of flag columns of a grid as the main form's yes/no pictures do: the cell filled
// with the selection colour (navy) on the selected row and the base colour elsewhere, the yes picture
// for 1 (and, with noPicture, the no picture for 2) 18 pixels from the cell's right edge; the value
// itself is not written. Other columns draw as usual.
class FlagColumnDelegate : public QStyledItemDelegate {
public:
    FlagColumnDelegate(DbGrid* grid, const QStringList& flagFields, bool noPicture);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    DbGrid* m_grid;
    QStringList m_fields;
    bool m_noPicture;
};

// Shows on the button the picture of the icon folder's file (a stored name "group\file"), else the
// folder's "noicon.bmp", else no picture.
void ShowIconPicture(QAbstractButton* button, const QString& iconDir, const QString& storedName);

// The device types of the timed device channels (mat_id, mat_type_name): the device-type screen's
// list once it is built, else a list of the products screen's own.
DataSet* DeviceTypeList();
