/*
 * Gives the screens a shared set of free functions: running outside programs, handling files,
 * converting texts and dates, reading and changing widgets, and drawing signatures. Widget state
 * is kept in dynamic properties on the widget itself. The functions for control texts and captions
 * branch on the class name that SetControlClass stored there, so a control has to be tagged before
 * they treat it as anything but its plain Qt class. Most conversions answer unreadable input with
 * a fallback value, while GetWeekAndWeekday throws. For a signature, NormalizeSignature comes
 * first, as it shifts the strokes and gives the picture height, and DrawSignature then paints them
 * at the same scale.
 */
#include "myutil.h"

#include "applog.h"
#include "clock.h"
#include "corecontext.h"
#include "dataset.h"
#include "dialogs.h"
#include "hulocale.h"
#include "inifile.h"
#include "installsettings.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <algorithm>
#include <cstdlib>

#ifndef KELVORAT_VERSION
// Stands in when the build defines no version; CutVersion makes "0" of it.
#define KELVORAT_VERSION "0.0.0.0"
#endif

// ---- Outside programs and files ------------------------------------------------------------------

QString FindProgram(const QString& folder, const QString& program) {
    if (program.isEmpty())
        return QString();
    // An absolute path is taken as it stands or refused; it is not looked for anywhere else.
    if (QFileInfo(program).isAbsolute())
        return QFileInfo(program).isExecutable() ? program : QString();
    // A program in the given folder wins over one of the same name on the search path.
    if (!folder.isEmpty()) {
        QFileInfo local(QDir(folder).filePath(program));
        if (local.isFile() && local.isExecutable())
            return local.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(program);
}

namespace {
void logStartFailure(const QString& program, const QString& why) {
    WriteLog(Core().logFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
             QStringLiteral("%1: %2").arg(program, why));
}

// Runs the program to its end and returns its exit code, or -1 when it is not found, does not
// start, runs out of time or crashes. A negative timeoutMs waits without limit. With an output
// buffer, what the program prints is appended up to the limit set by bufferSize.
int runProcess(const QString& folder, const QString& program, const QStringList& arguments,
               QByteArray* output, int bufferSize, int timeoutMs) {
    QString exe = FindProgram(folder, program);
    if (exe.isEmpty()) {
        logStartFailure(program, QStringLiteral("program not found"));
        return -1;
    }
    QProcess p;
    p.setProgram(exe);
    p.setArguments(arguments);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        p.setWorkingDirectory(folder);
    // With the null device as input, a program that reads from it meets the end of input at once
    // instead of waiting for a keyboard.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!output)
        p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(-1)) {
        logStartFailure(program, p.errorString());
        return -1;
    }
    // One byte less than bufferSize is kept, so 1024 keeps 1023 bytes; a size of zero or less
    // keeps nothing.
    const qint64 keep = bufferSize > 0 ? bufferSize - 1 : 0;
    QElapsedTimer timer;
    timer.start();
    // Waits in slices of at most 100 ms, so the time limit is checked regularly. Output is read on
    // even when the buffer is full and the surplus is dropped, so it does not pile up inside the
    // QProcess.
    while (p.state() != QProcess::NotRunning) {
        int wait = 100;
        if (timeoutMs >= 0) {
            qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0) {
                // The wait after the kill lets the process really end before p is destroyed.
                p.kill();
                p.waitForFinished(-1);
                return -1;
            }
            // The last slice is shortened: with a limit of 250 ms and 180 ms gone, it waits 70 ms.
            wait = int(qMin<qint64>(left, 100));
        }
        p.waitForReadyRead(wait);
        if (output) {
            QByteArray chunk = p.readAllStandardOutput();
            if (output->size() < keep)
                output->append(chunk.left(keep - output->size()));
        }
        if (p.state() != QProcess::NotRunning)
            p.waitForFinished(0);
    }
    // Picks up what arrived between the last read in the loop and the end of the program.
    if (output) {
        QByteArray chunk = p.readAllStandardOutput();
        if (output->size() < keep)
            output->append(chunk.left(keep - output->size()));
    }
    // The exit code means something only after a normal exit.
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}
} // namespace

int RunAndWait(const QString& folder, const QString& program, const QStringList& arguments, int timeoutMs) {
    return runProcess(folder, program, arguments, nullptr, 0, timeoutMs);
}

int RunAndCapture(const QString& folder, const QString& program, const QStringList& arguments,
                  QByteArray* output, int bufferSize, int timeoutMs) {
    QByteArray local;
    // Without a buffer from the caller the output is still captured, into a local one that is then
    // dropped.
    QByteArray* out = output ? output : &local;
    out->clear();
    return runProcess(folder, program, arguments, out, bufferSize, timeoutMs);
}

// Reads at most the first 1023 bytes. An empty file also gives false, but it empties the buffer,
// while a file that cannot be opened leaves the buffer as it was.
bool ReadFileHead(const QString& path, QByteArray* buffer) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray b = f.read(1023);
    if (buffer)
        *buffer = b;
    return !b.isEmpty();
}

bool FileExistsByOpen(const QString& path) {
    QFile f(path);
    // A file that exists but cannot be opened for reading counts as absent.
    return QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly);
}

void ClearFolder(const QString& folder, bool removeFolder) {
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        // Names that begin with a dot are kept, at every depth. A folder that holds one is
        // therefore not empty at the end, and the rmdir below leaves it in place.
        if (e.fileName().startsWith(QLatin1Char('.')))
            continue;
        // Links have to be tested before folders: isDir follows a link, so a link to a folder
        // would otherwise have the contents of its target deleted.
        if (e.isSymLink()) {
            QFile::remove(e.absoluteFilePath()); // the link only
        } else if (e.isDir()) {
            ClearFolder(e.absoluteFilePath(), true);
        } else {
            QFile::remove(e.absoluteFilePath());
        }
    }
    if (removeFolder)
        QDir().rmdir(dir.absolutePath());
}

QString GetExeDir() {
    return HomeDir();
}

QString GetComputerNameStr() {
    // The environment variable goes first, then the install setting, and the machine's own name
    // only when both are blank.
    QString name = qEnvironmentVariable("KELVORAT_WORKSTATION").trimmed();
    if (name.isEmpty())
        name = InstallSettings::WorkstationOverride().trimmed();
    if (!name.isEmpty())
        return name;
    name = QSysInfo::machineHostName();
    int dot = name.indexOf(QLatin1Char('.'));
    // Only the part before the first dot is kept: "desk1.local" becomes "desk1". A name that
    // starts with a dot is left whole.
    if (dot > 0)
        name = name.left(dot);
    return name;
}

QString CutVersion(const QString& fullVersion) {
    int at = fullVersion.indexOf(QStringLiteral(".0"));
    return at < 0 ? QString() : fullVersion.left(at);
}

QString GetFileVersionStr() {
    return CutVersion(QStringLiteral(KELVORAT_VERSION));
}

QString BrowseForFolder(QWidget* owner) {
    // Qt's own dialog, run through the dialogs seam like every modal window of the program.
    QFileDialog dialog(owner, QStringLiteral("Válasszon könyvtárat"));
    dialog.setObjectName(QStringLiteral("BrowseForFolder"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialogs::RunModal(&dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString IniReadString(const QString& section, const QString& key, const QString& file) {
    // A longer value is cut to 4095 characters.
    return IniFile(file).value(section, key).left(4095);
}

void IniReadString(const QString& section, const QString& key, const QString& file, QString& value) {
    value = IniReadString(section, key, file);
}

bool IniWriteString(const QString& section, const QString& key, const QString& file, const QString& value) {
    return IniFile::writeKey(file, section, key, value);
}

QByteArray BuildPrinterEscape(const QByteArray& data) {
    // The length field is 16 bits; ESC and CR take two bytes of it.
    QByteArray body = data.left(0xFFFF - 2);
    const int len = int(body.size()) + 2;
    QByteArray rec;
    rec.reserve(len + 2);
    // The length goes out low byte first and counts ESC, body and CR but not its own two bytes.
    // The data "AB" gives length 4 and the bytes 04 00 1B 41 42 0D.
    rec.append(char(len & 0xFF));
    rec.append(char((len >> 8) & 0xFF));
    rec.append(char(27));
    rec.append(body);
    rec.append(char(13));
    return rec;
}

// ---- Quoting ----------------------------------------------------------------------------------------

void EscapeQuotes(const QString& text, QString& out) {
    out = text;
    // Doubles each single quote, as an SQL literal needs it; the enclosing quotes are left to the
    // caller.
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString EscapeQuotesStr(const QString& text) {
    QString out;
    EscapeQuotes(text, out);
    return out;
}

void EscapeBackslashes(const QString& text, QString& out) {
    out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

// ---- Texts ------------------------------------------------------------------------------------------

QString FoldAccents(const QString& text) {
    // Lowering the case first means the switch needs only small letters. The result is therefore
    // lower case throughout: "Őrség" becomes "orseg".
    QString s = HuLocale().toLower(text);
    for (QChar& c : s) {
        switch (c.unicode()) {
        case 0x00E1:
            c = QLatin1Char('a');
            break; // á
        case 0x00E9:
            c = QLatin1Char('e');
            break; // é
        case 0x00ED:
            c = QLatin1Char('i');
            break;   // í
        case 0x00F3: // ó
        case 0x0151: // ő
        case 0x00F6:
            c = QLatin1Char('o');
            break;   // ö
        case 0x00FA: // ú
        case 0x0171: // ű
        case 0x00FC:
            c = QLatin1Char('u');
            break; // ü
        default:
            break;
        }
    }
    return s;
}

QString CleanNumberText(const QString& text) {
    // The word anywhere in the text empties the whole result; the test is case-sensitive.
    if (text.contains(QStringLiteral("null")))
        return QString();
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/'))
            out += c;
    return out;
}

QString StripDateSeparators(const QString& text) {
    QString out;
    out.reserve(text.size());
    // "2024.05.03 12:30" becomes "202405031230", the digits-only form that the parsers below cut
    // by position.
    for (QChar c : text)
        if (c != QLatin1Char(',') && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('/') && c != QLatin1Char(' ') && c != QLatin1Char(':'))
            out += c;
    return out;
}

void StripDateSeparators(const QString& text, QString& out) {
    out = StripDateSeparators(text);
}

bool NextToken(QString& text, QString& token, QChar separator) {
    // The end of the text is reported with token left at its last value. "a;;b" yields "a", an
    // empty token and "b", but "a;" yields only "a", because nothing is left after the separator.
    if (text.isEmpty())
        return false;
    int at = text.indexOf(separator);
    if (at < 0) {
        token = text;
        text.clear();
    } else {
        token = text.left(at);
        text = text.mid(at + 1);
    }
    return true;
}

void ReplaceAll(QString& text, const QString& searched, const QString& replacement) {
    if (searched.isEmpty())
        return;
    // A replacement that contains the searched text, such as a quote replaced by two, gets a
    // single pass; searching again from the start would find it forever.
    if (replacement.contains(searched)) {
        text.replace(searched, replacement);
        return;
    }
    // Without the searched text in the replacement a round can still create a new occurrence
    // (replacing "ab" by "a" in "abb"), so a guard bounds the rounds.
    qsizetype guard = qsizetype(text.size()) * text.size() + 16;
    int at;
    // Each round starts again from the beginning, so "abb" with "ab" replaced by "a" turns into
    // "ab" and then "a". For these three characters the guard allows 25 rounds.
    while ((at = text.indexOf(searched)) >= 0 && guard-- > 0)
        text.replace(at, searched.size(), replacement);
}

QString CapitalizeFirst(const QString& text) {
    if (text.isEmpty())
        return text;
    return HuLocale().toUpper(text.left(1)) + text.mid(1);
}

void CapitalizeFirst(const QString& text, QString& out) {
    out = CapitalizeFirst(text);
}

QString AssignStr(const QByteArray& shortString) {
    if (shortString.isEmpty())
        return QString();
    // The first byte holds the length and the text follows: 3, 'a', 'b', 'c', 'x' gives "abc".
    // Reading it as unsigned keeps lengths above 127 from turning negative.
    int len = quint8(shortString[0]);
    return QString::fromLatin1(shortString.mid(1, len));
}

// ---- Dates and times ----------------------------------------------------------------------------

QString DateToYMD(const QDate& date) {
    // An invalid date still gives eight digits, so code that cuts the text by position keeps
    // working.
    if (!date.isValid())
        return QStringLiteral("18991230");
    return QString::asprintf("%04i%02i%02i", date.year(), date.month(), date.day());
}
QString DateToYMD(const QDateTime& moment) {
    return DateToYMD(moment.date());
}

QString TimeToHMS(const QTime& time) {
    // An invalid time gives the same text as midnight, so a caller cannot tell the two apart.
    if (!time.isValid())
        return QStringLiteral("000000");
    return QString::asprintf("%02i%02i%02i", time.hour(), time.minute(), time.second());
}
QString TimeToHMS(const QDateTime& moment) {
    return TimeToHMS(moment.time());
}

QString TodayYMD() {
    return DateToYMD(Clock::today());
}
QString NowHMS() {
    return TimeToHMS(Clock::time());
}
QString TodayStr() {
    return HuShortDate(Clock::today());
}
QString NowTimeStr() {
    return HuTime(Clock::time());
}

namespace {
// Reads one number by position; a part that is not numeric or lies past the end of the text counts
// as 0.
int partNumber(const QString& s, int from, int len) {
    bool ok = false;
    int v = s.mid(from, len).toInt(&ok);
    return ok ? v : 0;
}
} // namespace

QDate ParseDateStr(const QString& text) {
    // An empty text means 1 January 1900, while an unreadable one gives a null date. Month and day
    // need their leading zeros: "2024.5.3" shrinks to "202453", whose month reads as 53, so the
    // result is null.
    QString s = StripDateSeparators(text);
    if (s.isEmpty())
        s = QStringLiteral("19000101");
    QDate d(partNumber(s, 0, 4), partNumber(s, 4, 2), partNumber(s, 6, 2));
    return d.isValid() ? d : QDate();
}

QTime ParseTimeStr(const QString& text) {
    // An empty text means one minute past midnight and an unreadable one midnight. Missing seconds
    // count as 0, so "0930" is 09:30:00.
    QString s = StripDateSeparators(text);
    if (s.isEmpty())
        s = QStringLiteral("000100");
    QTime t(partNumber(s, 0, 2), partNumber(s, 2, 2), partNumber(s, 4, 2));
    return t.isValid() ? t : QTime(0, 0);
}

QString FormatDateLocale(const QString& dateText) {
    // Reads one part of a text laid out as YYYYMMDD. A text shorter than minLen lacks the part and
    // gets the fallback, so "2024" is shown as 1 January 2024 and "202402" as 1 February.
    auto part = [&](int from, int len, int minLen, int fallback, bool* isNumber) {
        *isNumber = false;
        if (dateText.size() < minLen)
            return fallback;
        bool ok = false;
        int v = dateText.mid(from, len).toInt(&ok);
        *isNumber = ok;
        return ok ? v : fallback;
    };
    bool ok;
    int year = part(0, 4, 4, 1900, &ok);
    // QDate knows no year 0, so it is replaced before any date is built.
    if (year == 0)
        year = 1900;
    int month = part(4, 2, 6, 1, &ok);
    if (month > 12 || month < 0)
        month = 12;
    int day = part(6, 2, 8, 1, &ok);
    // A month or day written as 00 gives an empty text, unlike one that is missing, which became 1
    // above.
    if (month == 0 || day == 0)
        return QString();
    // The month is within 1 to 12 by now, which the count of its days needs. A day past the end
    // moves back to the last one: "20240231" is shown as 29 February 2024.
    int last = QDate(year, month, 1).daysInMonth();
    if (day > last || day < 0)
        day = last;
    return HuShortDate(QDate(year, month, day));
}

void FormatDateLocale(const QString& dateText, QString& out) {
    out = FormatDateLocale(dateText);
}

void GetWeekAndWeekday(const QString& dateText, int& week, int& weekday) {
    // Separators are not stripped here, so the text has to be eight plain digits; anything that
    // forms no valid date throws.
    QDate d(partNumber(dateText, 0, 4), partNumber(dateText, 4, 2), partNumber(dateText, 6, 2));
    if (!d.isValid())
        throw ConvertError("'" + dateText.toStdString() + "' is not a valid date");
    // Weeks follow ISO 8601, so the first days of January can belong to the last week of the year
    // before: 1 January 2021 is in week 53.
    week = d.weekNumber();
    weekday = d.dayOfWeek() % 7 + 1; // Qt: Monday 1 .. Sunday 7; here Sunday 1 .. Saturday 7
}

// ---- Controls -----------------------------------------------------------------------------------

void SetControlClass(QWidget* control, const char* className) {
    // The stored name takes precedence over the Qt class name in ControlClassName, and its
    // presence is what makes IsInnerWidget treat the widget as a control of the program.
    if (control)
        control->setProperty(ControlClassProperty, QString::fromLatin1(className));
}

void SetShowsData(QWidget* control) {
    if (control)
        control->setProperty("kvShowsData", true);
}

bool ShowsData(const QWidget* control) {
    return control && control->property("kvShowsData").toBool();
}

namespace {
// What the screen last asked for a control (off: "kvScreenOff") and whether the rights in force bar it
// ("kvRightsOff"); the control is enabled only when neither holds.
void applyEnabled(QWidget* control) {
    control->setEnabled(!control->property("kvScreenOff").toBool() &&
                        !control->property("kvRightsOff").toBool());
}
} // namespace

// Records only the wish of the screen. A control barred by rights stays disabled even when the
// screen enables it, and once the bar is lifted it returns to what the screen last asked for.
// Calling setEnabled directly would bypass both flags and be overwritten by the next call here.
void SetControlEnabled(QWidget* control, bool enabled) {
    if (!control)
        return;
    control->setProperty("kvScreenOff", !enabled);
    applyEnabled(control);
}

void SetRightsDisabled(QWidget* control, bool disabled) {
    if (!control)
        return;
    control->setProperty("kvRightsOff", disabled);
    applyEnabled(control);
}

bool RightsDisabled(const QWidget* control) {
    return control && control->property("kvRightsOff").toBool();
}

bool ScreenDisabled(const QWidget* control) {
    return control && control->property("kvScreenOff").toBool();
}

QString ControlClassName(const QWidget* control) {
    if (!control)
        return QString();
    // An untagged widget answers with its Qt class name.
    QVariant v = control->property(ControlClassProperty);
    if (v.isValid())
        return v.toString();
    return QString::fromLatin1(control->metaObject()->className());
}

int ControlAbsTop(const QWidget* control) {
    if (!control)
        return 0;
    // Measured from the top-level window that holds the control, not from the screen.
    return control->mapTo(control->window(), QPoint(0, 0)).y();
}

int ControlAbsLeft(const QWidget* control) {
    if (!control)
        return 0;
    return control->mapTo(control->window(), QPoint(0, 0)).x();
}

void FillComboFromDataSet(QComboBox* combo, DataSet* dataSet) {
    if (!combo)
        return;
    // Cleared before the data set is checked, so a closed one, or one without a "text" column,
    // leaves the list empty instead of stale.
    combo->clear();
    if (!dataSet || !dataSet->isOpen())
        return;
    const int col = dataSet->fieldIndex(QStringLiteral("text"));
    if (col < 0)
        return;
    dataSet->first();
    for (int r = 0; r < dataSet->recordCount(); ++r)
        combo->addItem(dataSet->valueAt(r, col).toString());
}

void SelectComboItem(QComboBox* combo, const QString& text) {
    if (!combo)
        return;
    // With no exact match findText gives -1, which clears the selection.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ImageListToBitmap(QPixmap& bitmap, const ImageList& list, int index) {
    // An index outside the list leaves the caller's bitmap as it was.
    if (index < 0 || index >= list.images.size())
        return;
    const QPixmap& src = list.images[index];
    // The 32-bit format lets the loop below treat each scan line as an array of QRgb.
    QImage img(src.size(), QImage::Format_ARGB32);
    // The background shows through wherever the picture is transparent; if it equals the blend
    // colour, those places become transparent again below.
    img.fill(list.background);
    {
        // The inner block ends the painter before the pixels are touched directly.
        QPainter p(&img);
        p.drawPixmap(0, 0, src);
    }
    // The blend colour becomes transparent.
    const QRgb key = list.blend.rgb();
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                line[x] = 0;
    }
    bitmap = QPixmap::fromImage(img);
}

void ImageListToImage(QLabel* image, const ImageList& list, int index) {
    if (!image)
        return;
    QPixmap pm;
    // For an index outside the list pm stays null, and the label loses its picture.
    ImageListToBitmap(pm, list, index);
    image->setPixmap(pm);
}

void MemoAddLineTop(QPlainTextEdit* memo, const QString& line, int lineLimit) {
    if (!memo)
        return;
    // A memo past the limit is emptied, not trimmed: with a limit of 100, the call that finds 101
    // lines leaves only the new one.
    if (memo->document()->blockCount() > lineLimit)
        memo->clear();
    const QString old = memo->toPlainText();
    memo->setPlainText(old.isEmpty() ? line : line + QLatin1Char('\n') + old);
}

// Tells helper widgets from the program's own controls: no name, a name that starts with "qt_", or
// no class tag. Lists and parent paths leave such widgets out but still pass through them. The
// pointer must not be null.
bool IsInnerWidget(const QWidget* widget) {
    const QString n = widget->objectName();
    return n.isEmpty() || n.startsWith(QStringLiteral("qt_")) ||
           !widget->property(ControlClassProperty).isValid();
}

void CollectChildControls(QWidget* container, QList<QWidget*>& controls) {
    if (!container)
        return;
    // Adds to the list without clearing it, each control before its own children. Child windows
    // are skipped together with everything in them.
    for (QObject* o : container->children()) {
        QWidget* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        if (!IsInnerWidget(w))
            controls.append(w);
        // The search also goes below inner widgets, or controls placed on an unnamed helper widget
        // would be missed.
        CollectChildControls(w, controls);
    }
}

void GetParentPath(const QWidget* control, QString& path) {
    if (!control)
        return;
    for (const QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
        if (IsInnerWidget(p))
            continue;
        // Walking outward, each name is put in front, so a button on panel P of form F gets "F;P".
        // A path that is not empty on entry stays at the end, so callers wanting only the parents
        // pass an empty one.
        path = path.isEmpty() ? p->objectName() : p->objectName() + QLatin1Char(';') + path;
    }
}

QString ParentPath(const QWidget* control) {
    QString path;
    GetParentPath(control, path);
    return path;
}

QWidget* FindChildWinControl(QWidget* parent, const QString& name) {
    // Without a parent only the top-level windows themselves are compared, not their contents.
    if (!parent) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name)
                return w;
        return nullptr;
    }
    for (QObject* o : parent->children()) {
        QWidget* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        if (w->objectName() == name)
            return w;
        // Each child is searched to its full depth before the next one, so a name deep inside an
        // earlier child wins over the same name on a later direct child.
        if (QWidget* hit = FindChildWinControl(w, name))
            return hit;
    }
    return nullptr;
}

QWidget* FindChildControl(QWidget* container, const QString& name) {
    if (!container)
        return nullptr;
    // Only direct children are compared, unlike in FindChildWinControl.
    for (QObject* o : container->children()) {
        QWidget* w = qobject_cast<QWidget*>(o);
        if (w && w->objectName() == name)
            return w;
    }
    return nullptr;
}

namespace {
bool isOneOf(const QString& cls, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (cls == QLatin1String(n))
            return true;
    return false;
}

QString captionOf(const QWidget* w) {
    if (auto l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    // Widgets without a caption of their own in Qt keep it in a property, which setCaptionOf
    // writes.
    return w->property(CaptionProperty).toString();
}

void setCaptionOf(QWidget* w, const QString& text) {
    if (auto l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else
        w->setProperty(CaptionProperty, text);
    // Storing the property does not repaint the widget by itself, so a repaint is requested.
    w->update();
}

const char* const CaptionClasses[] = {"TLabel",      "TButton", "TCheckBox", "TRadioButton", "TGroupBox",
                                      "TRadioGroup", "TPanel",  "TBitBtn",   "TSpeedButton", "TStaticText"};

bool isCaptionClass(const QString& cls) {
    for (const char* n : CaptionClasses)
        if (cls == QLatin1String(n))
            return true;
    return false;
}
} // namespace

void GetControlText(const QWidget* control, QString& out) {
    // A null control leaves out untouched, while a control of a class with no text empties it.
    if (!control)
        return;
    const QString cls = ControlClassName(control);
    if (isOneOf(cls, {"TEdit", "TMemo"})) {
        if (auto e = qobject_cast<const QLineEdit*>(control))
            out = e->text();
        else if (auto m = qobject_cast<const QPlainTextEdit*>(control))
            out = m->toPlainText();
        else if (auto t = qobject_cast<const QTextEdit*>(control))
            out = t->toPlainText();
        else
            out.clear();
    } else if (cls == QLatin1String("TDBGrid")) {
        out.clear();
        auto v = qobject_cast<const QTableView*>(control);
        if (v && v->model()) {
            QStringList titles;
            for (int c = 0; c < v->model()->columnCount(); ++c)
                titles << v->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // The titles are joined in column order, the form that SetControlText splits again;
            // this works both ways only while no title contains a ';'.
            out = titles.join(QLatin1Char(';'));
        }
    } else {
        out.clear();
    }
}

void GetControlCaption(const QWidget* control, QString& out) {
    if (!control)
        return;
    const QString cls = ControlClassName(control);
    if (isCaptionClass(cls) || cls == QLatin1String("TQRLabel"))
        out = captionOf(control);
    else
        out.clear();
}

void SetControlText(QWidget* control, const QString& text) {
    if (!control)
        return;
    const QString cls = ControlClassName(control);
    if (isOneOf(cls, {"TEdit", "TMemo"})) {
        if (auto e = qobject_cast<QLineEdit*>(control))
            e->setText(text);
        else if (auto m = qobject_cast<QPlainTextEdit*>(control))
            m->setPlainText(text);
        else if (auto t = qobject_cast<QTextEdit*>(control))
            t->setPlainText(text);
    } else if (cls == QLatin1String("TDBGrid")) {
        auto v = qobject_cast<QTableView*>(control);
        if (!v || !v->model())
            return;
        QString rest = text, token;
        for (int c = 0; c < v->model()->columnCount(); ++c) {
            // Takes the titles from the left, so "A;B" gives A to column 0 and B to column 1.
            NextToken(rest, token, QLatin1Char(';'));
            v->model()->setHeaderData(c, Qt::Horizontal, token, Qt::DisplayRole);
        }
    }
}

void SetControlCaption(QWidget* control, const QString& text) {
    if (!control)
        return;
    const QString cls = ControlClassName(control);
    if (isCaptionClass(cls) || cls == QLatin1String("TQRLabel")) {
        setCaptionOf(control, text);
    } else if (cls == QLatin1String("TTabSheet")) {
        // A tab's title belongs to the tab widget, not to the page, and the page sits in an inner
        // stack, so the parents are climbed to the nearest QTabWidget.
        for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
            if (auto tabs = qobject_cast<QTabWidget*>(p)) {
                int i = tabs->indexOf(control);
                if (i >= 0)
                    tabs->setTabText(i, text);
                break;
            }
        }
    }
}

// ---- Signatures -------------------------------------------------------------------------------------

namespace {
// The scale of a signature drawn <width> pixels wide: its largest X per pixel, rounded to a 32-bit
// float as the stored pictures always were.
float signatureScale(const SignatureStrokes& strokes, int width) {
    // Starting from 0, strokes without points give a scale of 0, which DrawSignature has to catch.
    // With a largest X of 600 and a width of 200 the scale is 3.
    int maxX = 0;
    for (const SignatureStroke& s : strokes)
        for (const QPoint& p : s)
            maxX = std::max(maxX, p.x());
    return float(double(maxX) / double(width));
}

// The pixel values of black and white in the picture's own format.
struct Ink {
    bool indexed = false;
    uint white = 0, black = 0;
};

Ink inkOf(const QImage& image) {
    Ink ink;
    const QImage::Format f = image.format();
    ink.indexed = f == QImage::Format_Mono || f == QImage::Format_MonoLSB || f == QImage::Format_Indexed8;
    // For the other formats the two pixel values stay unused, because plot and DrawSignature then
    // work with real colours.
    if (!ink.indexed)
        return ink;
    // The darkest and the brightest colour of the palette.
    const QList<QRgb> table = image.colorTable();
    int darkest = -1, brightest = -1;
    for (int i = 0; i < table.size(); ++i) {
        const int g = qGray(table[i]);
        if (darkest < 0 || g < qGray(table[darkest]))
            darkest = i;
        if (brightest < 0 || g > qGray(table[brightest]))
            brightest = i;
    }
    // These are palette positions, not colours: a palette of white then black gives black 1 and
    // white 0. An empty palette falls back to 0 for black and 1 for white.
    ink.black = uint(std::max(darkest, 0));
    ink.white = uint(brightest < 0 ? 1 : brightest);
    return ink;
}

void plot(QImage& image, const Ink& ink, int x, int y) {
    // An indexed image takes a palette position through setPixel; setPixelColor does not work on
    // such formats.
    if (ink.indexed)
        image.setPixel(x, y, ink.black);
    else
        image.setPixelColor(x, y, Qt::black);
}

// Every pixel of the line from a to b, both ends included (Bresenham).
void line(QImage& image, const Ink& ink, QPoint a, QPoint b) {
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(image, ink, x, y);
        if (x == b.x() && y == b.y())
            return;
        // Both tests use the same e2, so one round can step in x and y together. From (0,0) to
        // (3,1), err starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}
} // namespace

bool NormalizeSignature(SignatureStrokes& strokes, int width, int& height) {
    if (width <= 0)
        return false;
    int minX = 0, minY = 0;
    bool any = false;
    for (const SignatureStroke& s : std::as_const(strokes))
        for (const QPoint& p : s) {
            // The first point sets both minimums, so strokes lying entirely above 0 or below it
            // are handled alike.
            minX = any ? std::min(minX, p.x()) : p.x();
            minY = any ? std::min(minY, p.y()) : p.y();
            any = true;
        }
    // Without any point the strokes and height stay as they were.
    if (!any)
        return false;
    int maxY = 0;
    for (SignatureStroke& s : strokes)
        for (QPoint& p : s) {
            // The smallest X and Y become 1, not 0, so the largest X is at least 1 and the
            // division by scale below is never by zero. Running this again on the result changes
            // nothing.
            p = QPoint(p.x() - minX + 1, p.y() - minY + 1);
            maxY = std::max(maxY, p.y());
        }
    const float scale = signatureScale(strokes, width);
    // X from 40 to 340 and Y from 20 to 170 become 1 to 301 and 1 to 151; at a width of 100 the
    // scale is 3.01 and the height 50. A flat stroke still gets one row.
    height = std::max(1, int(double(maxY) / double(scale)));
    return true;
}

void DrawSignature(const SignatureStrokes& strokes, QImage& image, int width) {
    if (image.isNull())
        return;
    const Ink ink = inkOf(image);
    // The picture is whitened before width and strokes are checked, so unusable input leaves a
    // blank picture, not old contents.
    if (ink.indexed)
        image.fill(ink.white);
    else
        image.fill(Qt::white);
    if (width <= 0)
        return;
    const float scale = signatureScale(strokes, width);
    // Strokes without a positive X have no scale to divide by.
    if (!(scale > 0))
        return;
    const int right = image.width() - 1, bottom = image.height() - 1;
    auto at = [&](const QPoint& p) {
        // The largest X lands on about width itself, one past the last column of a picture that
        // wide, so points are held within the edges.
        return QPoint(std::clamp(int(double(p.x()) / double(scale)), 0, right),
                      std::clamp(int(double(p.y()) / double(scale)), 0, bottom));
    };
    for (const SignatureStroke& s : strokes) {
        if (s.isEmpty())
            continue;
        QPoint pen = at(s.first());
        // Plotted on its own so that a stroke of a single point still leaves a dot.
        plot(image, ink, pen.x(), pen.y());
        for (qsizetype i = 1; i < s.size(); ++i) {
            const QPoint next = at(s[i]);
            line(image, ink, pen, next);
            pen = next;
        }
    }
}
