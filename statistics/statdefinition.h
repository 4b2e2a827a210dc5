#pragma once

// Statistics definition files and the folder they live in.
//
// A definition is a small ini file (read with the ini file's rules: sections and keys without regard
// to case, one pair of enclosing quotes dropped, a value cut at 4095 characters; UTF-8, else code page
// 1250) that names the statement of a list statistic with its columns, sums, groups and filters, or
// the series of a chart. It is read once, whole, into a StatDefinition: every later step of a run
// (the list, the sums, the groups, the chart, a refresh) takes its keys from that record, so a run
// never mixes two versions of a file that changes meanwhile.
//
// The definitions of a language are the files below the folder of the language's code in the list
// folder; its sub-folders are folders of the statistics tree, to any depth.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// One list column: caption, result column, width in pixels, and whether it is a picture (printed as
// an image, left out of the grid).
struct S_stat_cols {
    QString label;
    QString field;
    int width = 0;
    bool picture = false;
};

// One summary column: caption, field (of the summary statement's result, or a report expression
// when the definition has no summary statement) and width.
struct S_sum_cols {
    QString label;
    QString field;
    int width = 40;
};

// One chart series: statement, legend name and colour (0x00BBGGRR).
struct S_stat_series {
    QString sql;
    QString name;
    uint32_t colour = 16777215;
};

// Names of the ten filter panels, in the order in which an entry is tested against them.
enum class StatPanel { Arkat, Date, Penztar, Ucsop, Onedt, Rakt, Login, Klub, Cikk, Tanar };
inline constexpr int StatPanelCount = 10;
// The name of a panel as filter entries write it ("arkat", "date", ...).
QString StatPanelName(StatPanel panel);

struct StatDefinition {
    QString path; // the file read; empty when none is loaded

    // Settings
    QString title;
    QString graph; // "1": a chart; "0": a list that may be exported; anything else: a list
    QString orientation;
    // Query, Summary
    QString query;
    QString summary;
    QList<S_sum_cols> sums;
    // Columns
    QList<S_stat_cols> columns;
    // Group
    int level = 0;
    QString l1Expression, l1Fields, l1FooterText, l1FooterExpression;
    QString l2Expression, l2Fields, l2FooterText, l2FooterExpression;
    // Graph
    QString chartTitle;
    int seriesCount = 0;
    QString xTitle, yTitle;
    QList<S_stat_series> series; // seriesCount of them
    // Filter
    int filterCount = 0;
    QStringList filterTypes; // filter%i_typ, filterCount of them
    // Temp
    QStringList prepStatements; // temp%i, temp_num of them

    bool isLoaded() const { return !path.isEmpty(); }
    bool isChart() const { return graph == QLatin1String("1"); }
    // Only a definition whose Graph is exactly "0" may be exported to a spreadsheet.
    bool isExportable() const { return graph == QLatin1String("0"); }
    bool isLandscape() const { return orientation.toLower() == QLatin1String("landscape"); }
    bool hasFilters() const { return filterCount != 0; }
    // Whether a filter entry names the panel (a name anywhere in an entry's value counts). None while
    // the filter count is 0.
    bool showsPanel(StatPanel panel) const;

    // Reads a definition file whole. A missing key takes its default; a missing file reads as a file
    // without keys (the caller checks that the file exists).
    static StatDefinition Read(const QString& path);
};

// ---- The folder of the definitions ------------------------------------------------------------------

// The definition folder of a language: the folder of the list folder named after the language code,
// found in any letter case ("hu" serves "HU"); the exact name when there is none.
QString StatDefinitionFolder(const QString& listDir, const QString& languageCode);

// One entry of a folder of the tree: its name and whether it is a folder.
struct StatFolderEntry {
    QString name;
    bool folder = false;
};
// The entries of a folder in the order the file system lists them, without those whose name begins
// with "." (hidden ones among them). A missing folder has none.
QList<StatFolderEntry> StatFolderEntries(const QString& folder);

// A node's path: its captions from the top of the tree joined by "\".
QString StatNodePath(const QStringList& captions);
// The definition name of a node path: the path after its first "\" (the whole path when there is none).
QString StatDefinitionName(const QString& nodePath);
