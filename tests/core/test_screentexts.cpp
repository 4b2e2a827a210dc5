// Every screen the program creates (the stand-ins still listed in core/standins.h aside), walked in both
// languages on a database holding just the schema and the seed: each component text that has a
// Hungarian row has an English one, the English texts stay on every screen once it is shown, no label,
// button, title or memo text is wider (a memo's: taller) than its control, every date picker shows the
// Hungarian short date and calendar, and Qt's own dialogs follow the interface language.

#include "controls.h"
#include "dataset.h"
#include "dialogs.h"
#include "forms.h"
#include "frame.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "myutil.h"
#include "sqlhelpers.h"
#include "standins.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QTimer>
#include <stdexcept>

using kvtest::MainFormEnv;
using kvtest::processEvents;

namespace {

// The instance name of the form or frame that holds the control ("F_Main" for the main form's own).
QString FormOf(const QWidget* control) {
    static QSet<const QWidget*> forms;
    if (forms.isEmpty())
        for (QWidget* f : AllForms())
            forms.insert(f);
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (forms.contains(w))
            return w->objectName();
    return QString();
}

// The controls of every built screen: what the language tables list, without the stand-ins.
QList<QWidget*> ScreenControls() {
    QList<QWidget*> out;
    for (QWidget* w : TF_Main::CollectLanguageControls())
        if (!IsStandIn(FormOf(w)))
            out << w;
    return out;
}

QString KeyOf(const QWidget* w) {
    return ParentPath(w) + QLatin1Char(';') + w->objectName();
}

struct Row {
    QString cls, text, hint, caption;
};

// What a language's row changes on a control: the text of memos and data grids (grid titles), the
// caption of every class but static texts and edits, the hint when the row has one.
struct Applied {
    bool text = false, caption = false;
};
Applied AppliedFields(const QString& cls) {
    Applied a;
    a.text = cls == QLatin1String("TMemo") || cls == QLatin1String("TDBGrid");
    a.caption = cls != QLatin1String("TStaticText") && cls != QLatin1String("TEdit") && !a.text;
    return a;
}

// A database of its own holding just db/schema and db/seed: what a new installation has. The other
// tests of the binary change the language tables of the test database.
class SeededDb {
public:
    SeededDb() {
        const kvtest::TestDb& db = kvtest::TestDb::get();
        m_name = db.name() + QStringLiteral("_seed");
        QString out;
        if (!db.runScript(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(m_name),
                          &out, QStringLiteral("mysql")))
            throw std::runtime_error(out.toStdString());
        const QString all = kvtest::SqlFilesOf(kvtest::SourceDir() + QStringLiteral("/db/schema")) +
                            kvtest::SqlFilesOf(kvtest::SourceDir() + QStringLiteral("/db/seed"));
        if (!db.runScript(all, &out, m_name))
            throw std::runtime_error(out.toStdString());
    }
    ~SeededDb() {
        kvtest::TestDb::get().runScript(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(m_name), nullptr,
                                        QStringLiteral("mysql"));
    }
    DbParams params() const {
        DbParams p = kvtest::TestDb::get().params();
        p.database = m_name;
        return p;
    }
    // The rows of kv_lng of a language by "parents;component".
    QHash<QString, Row> rows(const QString& language) const {
        DbConnection c;
        QString error;
        if (!c.open(params(), &error))
            throw std::runtime_error(error.toStdString());
        DataSet ds(&c);
        QHash<QString, Row> out;
        if (!SqlSelect(
                &ds,
                Sql("select l_parents, l_component, l_classname, l_text, l_hint, l_caption from kv_lng "
                    "where l_lngcode = ?",
                    {language}),
                error))
            return out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            auto v = [&](const char* f) { return ds.valueAt(r, QString::fromLatin1(f)).toString(); };
            out.insert(v("l_parents") + QLatin1Char(';') + v("l_component"),
                       Row{v("l_classname"), v("l_text"), v("l_hint"), v("l_caption")});
        }
        return out;
    }
    QStringList messageKeysWithoutEnglish() const {
        DbConnection c;
        QString error;
        if (!c.open(params(), &error))
            throw std::runtime_error(error.toStdString());
        DataSet ds(&c);
        QStringList out;
        SqlSelect(&ds,
                  Sql("select h.lt_code as k, h.lt_text as t from kv_lng_text h where h.lt_lngcode = 'HU' "
                      "and h.lt_text <> '' and not exists (select 1 from kv_lng_text e where e.lt_lngcode = "
                      "'EN' and e.lt_code = h.lt_code and e.lt_text <> '') order by h.lt_code"),
                  error);
        for (int r = 0; r < ds.recordCount(); ++r)
            out << QStringLiteral("%1 \"%2\"")
                       .arg(ds.valueAt(r, QStringLiteral("k")).toString(),
                            ds.valueAt(r, QStringLiteral("t")).toString());
        return out;
    }

private:
    QString m_name;
};

class ScreenTextsTest : public kvtest::MainFormTest {
protected:
    static void SetUpTestSuite() { seeded = new SeededDb(); }
    static void TearDownTestSuite() {
        delete seeded;
        seeded = nullptr;
    }
    void SetUp() override {
        MainFormTest::SetUp();
        // The main form works on the seeded database, as a login would.
        F_Main->DB->close();
        QString err;
        ASSERT_TRUE(F_Main->DB->open(seeded->params(), &err)) << err.toStdString();
        F_Main->SetLoginName(QStringLiteral("root"));
    }
    void TearDown() override {
        chooseLanguage(QStringLiteral("HU"));
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        processEvents();
        env->logout();
    }
    static void chooseLanguage(const QString& code) {
        for (int i = 0; i < F_Main->Languages.size(); ++i)
            if (F_Main->Languages[i].Code == code) {
                if (F_Main->cb_lng->currentIndex() == i)
                    F_Main->cb_lngChange(i);
                else
                    F_Main->cb_lng->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << "no language " << code.toStdString();
    }
    static SeededDb* seeded;
};
SeededDb* ScreenTextsTest::seeded = nullptr;

TEST_F(ScreenTextsTest, EveryHungarianTextOfABuiltScreenHasItsEnglishRow) {
    const QHash<QString, Row> hu = seeded->rows(QStringLiteral("HU"));
    const QHash<QString, Row> en = seeded->rows(QStringLiteral("EN"));
    ASSERT_FALSE(hu.isEmpty());
    QStringList missing;
    int checked = 0;
    for (QWidget* w : ScreenControls()) {
        if (ShowsData(w))
            continue;
        const QString key = KeyOf(w);
        const auto h = hu.constFind(key);
        if (h == hu.constEnd())
            continue; // the seed test names controls without rows
        const Applied a = AppliedFields(h->cls);
        const auto found = en.constFind(key);
        const Row* e = found == en.constEnd() ? nullptr : &*found;
        auto need = [&](bool applies, const QString& huValue, const QString Row::*field, const char* what) {
            if (!applies || huValue.isEmpty())
                return;
            ++checked;
            if (!e || (e->*field).isEmpty())
                missing << QStringLiteral("%1 (%2, %3 \"%4\")")
                               .arg(key, h->cls, QString::fromLatin1(what), huValue.left(60));
        };
        need(a.text, h->text, &Row::text, "text");
        need(a.caption, h->caption, &Row::caption, "caption");
        need(true, h->hint, &Row::hint, "hint");
    }
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(missing.isEmpty())
        << missing.size()
        << " component texts have a Hungarian row and no English one; add them to the screen's "
           "db/seed/NN_<subsystem>_lng_en.sql:\n"
        << missing.join(QLatin1Char('\n')).toStdString();

    const QStringList keys = seeded->messageKeysWithoutEnglish();
    EXPECT_TRUE(keys.isEmpty()) << "message keys with a Hungarian text and no English one:\n"
                                << keys.join(QLatin1Char('\n')).toStdString();
}

// The built frames, content frames first, each shown alone as a module button would.
QList<TFrameBase*> BuiltFrames() {
    QList<TFrameBase*> content, buttons;
    for (QWidget* f : AllForms()) {
        auto frame = qobject_cast<TFrameBase*>(f);
        if (!frame || IsStandIn(frame->objectName()) || frame == FR_login || frame == FR_loginbutt)
            continue;
        (qobject_cast<TButtonFrameBase*>(frame) ? buttons : content) << frame;
    }
    return content + buttons;
}

// Whether the control shows a language row's value: its caption, or the text of a memo or grid (the
// titles of the grid's columns, as many as it has).
bool ShowsValue(const QWidget* w, const QString& cls, const QString& value, bool text) {
    QString shown;
    if (!text) {
        GetControlCaption(w, shown);
        return shown == value;
    }
    GetControlText(w, shown);
    if (cls != QLatin1String("TDBGrid"))
        return shown == value;
    if (shown.isEmpty())
        return false;
    const int columns = int(shown.count(QLatin1Char(';'))) + 1;
    return value.split(QLatin1Char(';')).mid(0, columns).join(QLatin1Char(';')) == shown;
}

TEST_F(ScreenTextsTest, EveryScreenKeepsItsEnglishTextsWhenShown) {
    const QHash<QString, Row> hu = seeded->rows(QStringLiteral("HU"));
    const QHash<QString, Row> en = seeded->rows(QStringLiteral("EN"));
    // Whatever a screen asks while it is shown on an empty club is answered No.
    Dialogs::ScopedHandler noToAll([](const Dialogs::Request& r) {
        if (r.kind == Dialogs::Kind::Modal && r.dialog)
            r.dialog->reject();
        return false;
    });
    chooseLanguage(QStringLiteral("EN"));
    const QList<QWidget*> controls = ScreenControls();
    QStringList hungarian;
    for (TFrameBase* frame : BuiltFrames()) {
        if (qobject_cast<TButtonFrameBase*>(frame))
            F_Main->ShowFrames(nullptr, frame);
        else
            F_Main->ShowFrames(frame, nullptr);
        processEvents();
        for (QWidget* w : controls) {
            if (ShowsData(w) || !frame->isAncestorOf(w))
                continue;
            const QString key = KeyOf(w);
            if (!hu.contains(key) || !en.contains(key))
                continue;
            const Row& h = hu[key];
            const Row& e = en[key];
            const Applied a = AppliedFields(h.cls);
            auto check = [&](bool applies, const QString& huValue, const QString& enValue, bool text) {
                if (!applies || huValue.isEmpty() || enValue.isEmpty() || huValue == enValue)
                    return;
                if (ShowsValue(w, h.cls, huValue, text) && !ShowsValue(w, h.cls, enValue, text))
                    hungarian << QStringLiteral("%1 (%2): shows \"%3\" once %4 is shown, English \"%5\"")
                                     .arg(key, h.cls, huValue.left(60), frame->objectName(),
                                          enValue.left(60));
            };
            check(a.text, h.text, e.text, true);
            check(a.caption, h.caption, e.caption, false);
        }
    }
    EXPECT_TRUE(hungarian.isEmpty()) << "controls that a screen sets back to Hungarian in English:\n"
                                     << hungarian.join(QLatin1Char('\n')).toStdString();
}

// The text a label or button shows and the width it needs beside the width it has; a memo's design
// text and the height it needs beside the height it shows. Empty when the control shows no text of
// the language.
struct Fit {
    QString text;
    int needed = 0, has = 0;
    bool height = false;
};

QString WithoutMnemonic(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

int WidestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

Fit FitOf(QWidget* w, const QString& cls) {
    Fit f;
    const QFontMetrics fm(w->font());
    if (auto label = qobject_cast<QLabel*>(w)) {
        if (cls != QLatin1String("TLabel") && cls != QLatin1String("TStaticText"))
            return f;
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return f;
        f.text = label->text();
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        if (label->wordWrap()) {
            f.height = true;
            f.needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, f.text).height();
            f.has = room.height();
        } else {
            f.needed = WidestLine(fm, f.text);
            f.has = room.width();
        }
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        const auto button = static_cast<QAbstractButton*>(w);
        if (button->text().isEmpty())
            return f;
        f.text = button->text();
        f.needed = button->sizeHint().width();
        f.has = button->width();
    } else if (auto button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty())
            return f;
        f.text = button->text();
        // The text and its icon within the room the style leaves inside the button's frame.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = f.text;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isFlat())
            option.features |= QStyleOptionButton::Flat;
        f.needed = WidestLine(fm, WithoutMnemonic(f.text));
        if (!button->icon().isNull())
            f.needed += button->iconSize().width() + 4;
        f.has = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    } else if (auto box = qobject_cast<QGroupBox*>(w)) {
        // A group box's title where the style puts it over the frame.
        if (box->title().isEmpty())
            return f;
        f.text = box->title();
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = f.text;
        option.textAlignment = box->alignment();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        // The title starts where the style puts it and needs as much room on its right.
        const int left =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box).left();
        f.needed = 2 * left + fm.horizontalAdvance(WithoutMnemonic(f.text));
        f.has = box->width();
    } else if (cls == QLatin1String("TPanel")) {
        QString caption;
        GetControlCaption(w, caption);
        if (caption.isEmpty())
            return f;
        f.text = caption;
        f.needed = WidestLine(fm, caption);
        f.has = static_cast<QFrame*>(w)->contentsRect().width();
    } else if (auto memo = qobject_cast<QPlainTextEdit*>(w)) {
        f.text = memo->toPlainText();
        if (f.text.isEmpty())
            return f;
        const int margin = int(memo->document()->documentMargin());
        const QRect room = memo->contentsRect().adjusted(margin, margin, -margin, -margin);
        f.height = true;
        f.needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, f.text).height();
        f.has = room.height();
    }
    return f;
}

TEST_F(ScreenTextsTest, EveryLabelAndButtonTextFitsItsControlInBothLanguages) {
    const QList<QWidget*> controls = ScreenControls();
    // A form lays its controls out when it is first shown; lay every one out at its own size now.
    for (QWidget* form : AllForms()) {
        QResizeEvent resize(form->size(), form->size());
        QCoreApplication::sendEvent(form, &resize);
    }
    QStringList cut;
    int measured = 0;
    for (const char* language : {"HU", "EN"}) {
        chooseLanguage(QString::fromLatin1(language));
        for (QWidget* w : controls) {
            if (w->isHidden() || ShowsData(w))
                continue;
            const QString cls = ControlClassName(w);
            const Fit f = FitOf(w, cls);
            if (f.text.isEmpty())
                continue;
            ++measured;
            if (f.needed > f.has)
                cut << QStringLiteral("%1 (%2, %3): \"%4\" needs %5 px %6, has %7")
                           .arg(KeyOf(w), cls, QString::fromLatin1(language), f.text.left(60))
                           .arg(f.needed)
                           .arg(f.height ? QStringLiteral("of height") : QStringLiteral("of width"))
                           .arg(f.has);
        }
    }
    EXPECT_GT(measured, 0);
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " texts do not fit their controls:\n"
                               << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScreenTextsTest, EveryDatePickerShowsTheHungarianShortDateAndCalendar) {
    const QDate day(2026, 12, 18);
    int pickers = 0;
    QStringList foreign;
    for (QWidget* w : ScreenControls()) {
        auto picker = qobject_cast<QDateEdit*>(w);
        if (!picker || ControlClassName(w) != QLatin1String("TDateTimePicker"))
            continue;
        if (!(picker->displayedSections() & QDateTimeEdit::DaySection))
            continue; // a picker of the time of day
        ++pickers;
        const QDate kept = picker->date();
        picker->setDate(day);
        const QCalendarWidget* calendar = picker->calendarWidget();
        const QString month = calendar ? calendar->locale().standaloneMonthName(12) : QString();
        if (picker->text() != QStringLiteral("2026. 12. 18.") || month != QStringLiteral("december") ||
            calendar->firstDayOfWeek() != Qt::Monday)
            foreign
                << QStringLiteral("%1: \"%2\", calendar month \"%3\"").arg(KeyOf(w), picker->text(), month);
        picker->setDate(kept);
    }
    EXPECT_GT(pickers, 0);
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScreenTextsTest, QtsOwnDialogsSpeakTheInterfaceLanguage) {
    // The real question box, not the tests' answers.
    Dialogs::ScopedHandler realBoxes{Dialogs::Handler()};
    struct Case {
        const char* language;
        const char* yes;
        const char* no;
    } cases[] = {{"HU", "Igen", "Nem"}, {"EN", "Yes", "No"}, {"HU", "Igen", "Nem"}};
    for (const Case& c : cases) {
        chooseLanguage(QString::fromLatin1(c.language));
        QString yes, no;
        QTimer::singleShot(0, [&] {
            auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            yes = WithoutMnemonic(box->button(QMessageBox::Yes)->text());
            no = WithoutMnemonic(box->button(QMessageBox::No)->text());
            box->button(QMessageBox::No)->click();
        });
        EXPECT_FALSE(Dialogs::AskYesNo(F_Main, QStringLiteral("?"), QStringLiteral("?")));
        EXPECT_EQ(yes, QString::fromLatin1(c.yes)) << c.language;
        EXPECT_EQ(no, QString::fromLatin1(c.no)) << c.language;
    }
}

} // namespace
