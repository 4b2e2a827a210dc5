#pragma once

// The general helper library: outside programs, files and folders, ini values, SQL text quoting,
// texts, dates and times in the program's text forms, and generic work on controls found by class
// name or by name.

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTime>
#include <stdexcept>

class QComboBox;
class QImage;
class QLabel;
class QPlainTextEdit;
class QWidget;
class DataSet;

// ---- Outside programs and files ------------------------------------------------------------------

// Runs <program> with an argument list (no shell) in <folder> as its working folder and waits for it
// to end; a timeout of -1 waits without limit. The program is taken from the folder when it is there,
// else from the PATH. Returns its exit status, or -1 when it could not be started, crashed or was
// stopped at the time-out; a failed start is written to the workstation log as "PRG" / "PRGInfo".
int RunAndWait(const QString& folder, const QString& program, const QStringList& arguments,
               int timeoutMs = -1);
// As RunAndWait, with the program's standard output collected into <output> (at most bufferSize - 1
// bytes kept; the rest is read and dropped so the program can always finish). Standard input is
// closed and standard error is not collected.
int RunAndCapture(const QString& folder, const QString& program, const QStringList& arguments,
                  QByteArray* output, int bufferSize = 65536, int timeoutMs = -1);
// Finds <program> in <folder>, then on the PATH; the empty text when it is in neither.
QString FindProgram(const QString& folder, const QString& program);

// Reads at most 1023 bytes of the file into <buffer>; true when anything was read.
bool ReadFileHead(const QString& path, QByteArray* buffer);
// True when the file can be opened for reading.
bool FileExistsByOpen(const QString& path);
// Deletes every file of the folder and, recursively, every sub-folder; names beginning with "." are
// skipped. A symbolic link is removed as a link: its target is never touched. With removeFolder the
// folder itself is removed at the end.
void ClearFolder(const QString& folder, bool removeFolder);

// The program's home folder with a trailing slash.
QString GetExeDir();
// The workstation name: $KELVORAT_WORKSTATION when set, else the host's short name.
QString GetComputerNameStr();
// The program version cut before the first ".0": 3.14.0.0 gives 3.14, 2.0.5.1 gives 2, and a version
// without ".0" gives the empty text.
QString GetFileVersionStr();
QString CutVersion(const QString& fullVersion);
// A folder picker titled "Válasszon könyvtárat"; the empty text when cancelled.
QString BrowseForFolder(QWidget* owner);

// One value of an ini file (Windows rules, see IniFile); a missing section or key gives "". Values
// are cut to 4095 characters.
QString IniReadString(const QString& section, const QString& key, const QString& file);
void IniReadString(const QString& section, const QString& key, const QString& file, QString& value);
// Writes one key at once; returns whether the file was written.
bool IniWriteString(const QString& section, const QString& key, const QString& file, const QString& value);

// The raw record that a printer's pass-through escape takes: a 16-bit little-endian length, ESC, the
// data and CR, the length counting ESC, data and CR. Data longer than a record can hold is cut.
QByteArray BuildPrinterEscape(const QByteArray& data);

// ---- SQL text quoting -------------------------------------------------------------------------------
// Statements bind their values (see Sql); these remain for the few texts that still need quoting
// (an identifier-free filter shown to the operator, an export file).
QString EscapeQuotesStr(const QString& text);
void EscapeQuotes(const QString& text, QString& out);
void EscapeBackslashes(const QString& text, QString& out);

// ---- Texts --------------------------------------------------------------------------------------
// Lower case with the Hungarian accented vowels replaced by plain ones: "ÁRVÍZTŰRŐ" gives "arvizturo".
QString FoldAccents(const QString& text);
// "" when the text contains "null" (lower case); otherwise the text without blanks, ".", "-" and "/".
QString CleanNumberText(const QString& text);
// The text without ",", ".", "-", "/", blanks and ":".
void StripDateSeparators(const QString& text, QString& out);
QString StripDateSeparators(const QString& text);
// False, with nothing changed, when <text> is empty; otherwise <token> takes the part before the first
// separator and <text> keeps the rest (or becomes empty).
bool NextToken(QString& text, QString& token, QChar separator);
// Replaces the first occurrence, then searches again from the start, until none is left. When the
// replacement holds the searched text (which would never end) every occurrence is replaced once.
void ReplaceAll(QString& text, const QString& searched, const QString& replacement);
void CapitalizeFirst(const QString& text, QString& out);
QString CapitalizeFirst(const QString& text);
// A text from a short string whose first byte is its length.
QString AssignStr(const QByteArray& shortString);

// ---- Dates and times --------------------------------------------------------------------------------
QString DateToYMD(const QDate& date);
QString DateToYMD(const QDateTime& moment);
QString TimeToHMS(const QTime& time);
QString TimeToHMS(const QDateTime& moment);
QString TodayYMD();
QString NowHMS();
QString TodayStr();   // today in the Hungarian short date format
QString NowTimeStr(); // now in the Hungarian time format
// Separators removed; year, month and day from characters 1-4, 5-6 and 7-8 (a part that is not a
// number counts 0). An impossible date gives an invalid QDate; the empty text gives 1 January 1900.
QDate ParseDateStr(const QString& text);
// Separators removed; hour, minute and second from characters 1-2, 3-4 and 5-6. An impossible time
// gives midnight; the empty text gives 00:01:00.
QTime ParseTimeStr(const QString& text);
// The date text in the Hungarian short date format, missing parts taken as 1900, 1 and 1, a month above
// 12 as 12, a day beyond the month's end as its last day; month 0 or day 0 gives "".
QString FormatDateLocale(const QString& dateText);
void FormatDateLocale(const QString& dateText, QString& out);

struct ConvertError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};
// The ISO 8601 week (1..53) and the weekday (1 Sunday .. 7 Saturday) of a date text; an impossible
// date throws ConvertError.
void GetWeekAndWeekday(const QString& dateText, int& week, int& weekday);

// ---- Controls -----------------------------------------------------------------------------------
// Every control carries the class name it has in the language and rights tables ("TEdit", "TLabel",
// "TStaticText", "TDBGrid", ...) in this property; controls without it are named after their Qt class.
inline constexpr char ControlClassProperty[] = "controlClass";
// A panel's or report label's caption, for widgets that have no text of their own.
inline constexpr char CaptionProperty[] = "caption";
void SetControlClass(QWidget* control, const char* className);
QString ControlClassName(const QWidget* control);
// A control whose text or caption shows data (the operator's name, a client's bar code or note, a
// count): the component texts of a language never overwrite it, and the language tables list it
// without a text.
void SetShowsData(QWidget* control);
bool ShowsData(const QWidget* control);
// A control is enabled only while both its screen and the operator's rights allow it. A screen switches
// its own controls with SetControlEnabled, never with setEnabled: a control that the rights in force
// disabled (SetRightsDisabled, set by TF_Main::ApplyVisualPrivileges) stays disabled whatever the
// screen asks, and comes back as the screen last asked once the rights allow it again.
void SetControlEnabled(QWidget* control, bool enabled);
void SetRightsDisabled(QWidget* control, bool disabled);
bool RightsDisabled(const QWidget* control);
// Whether the control's screen switched it off with SetControlEnabled.
bool ScreenDisabled(const QWidget* control);

int ControlAbsTop(const QWidget* control); // in the coordinates of its window
int ControlAbsLeft(const QWidget* control);
void FillComboFromDataSet(QComboBox* combo, DataSet* dataSet);
void SelectComboItem(QComboBox* combo, const QString& text);

// A list of same-sized pictures with a background and a blend colour.
struct ImageList {
    QList<QPixmap> images;
    QColor background = Qt::white;
    QColor blend = Qt::white;
};
void ImageListToBitmap(QPixmap& bitmap, const ImageList& list, int index);
void ImageListToImage(QLabel* image, const ImageList& list, int index);
// Clears the memo first when it holds more lines than the limit, then puts the line on top.
void MemoAddLineTop(QPlainTextEdit* memo, const QString& line, int lineLimit);

// True for the widgets that a parent path skips: Qt's own inner widgets (unnamed, named "qt_...", or
// without a control class: a tab bar's scroll buttons, a scroll area's viewport).
bool IsInnerWidget(const QWidget* widget);
// Every child control, depth first, in child order (Qt's inner widgets skipped, their children kept).
void CollectChildControls(QWidget* container, QList<QWidget*>& controls);
// The names of all parents, outermost first, joined by ";" (appended to <path>, which the caller
// passes empty).
void GetParentPath(const QWidget* control, QString& path);
QString ParentPath(const QWidget* control);
// Depth-first search for a control of that name; with no parent, a top-level window of that name.
QWidget* FindChildWinControl(QWidget* parent, const QString& name);
// The direct child of that name, or null.
QWidget* FindChildControl(QWidget* container, const QString& name);

void GetControlText(const QWidget* control, QString& out);
void GetControlCaption(const QWidget* control, QString& out);
void SetControlText(QWidget* control, const QString& text);
void SetControlCaption(QWidget* control, const QString& text);

// ---- Signatures ---------------------------------------------------------------------------------
// One stroke of a signature: the points from pen down to pen up, in pixels of the drawing surface.
// The list of strokes keeps them apart, so no point value stands for "pen up" and every point, the
// corner (0, 0) and the leftmost column included, is a point of the signature.
using SignatureStroke = QList<QPoint>;
using SignatureStrokes = QList<SignatureStroke>;

// Moves the strokes so that their leftmost and topmost points stand at 1, and gives in <height> the
// height that keeps the aspect ratio at <width>: the largest Y divided by the scale (the largest X
// divided by the width, rounded to a 32-bit float), cut to whole pixels and at least 1 (a flat
// stroke). False, with nothing changed and the height not set, when there is no point or no width.
bool NormalizeSignature(SignatureStrokes& strokes, int width, int& height);
// Fills the whole picture white and draws the strokes black, scaled as NormalizeSignature scales them
// (the largest X at <width>): a point (X, Y) stands at (X / scale, Y / scale) cut to whole pixels and
// kept inside the picture; a stroke begins at its first point, which is drawn also when it is the
// stroke's only one, and runs in lines through the others. A monochrome or indexed picture is drawn
// with the palette's black and white.
void DrawSignature(const SignatureStrokes& strokes, QImage& image, int width);
