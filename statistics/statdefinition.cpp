/*
 * Reads a statistics definition file into a plain record and finds such files on disk. Read takes
 * its keys through a small reader that cuts long values and supplies defaults, then follows the
 * counts in the file to gather numbered entries into lists. The folder functions find a language's
 * directory and list its entries for a tree, and the path functions turn a node's captions into a
 * definition name. They share no state: the record is returned by value and the reader ends with
 * the call.
 */
#include "statdefinition.h"

#include "inifile.h"
#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace {

// The longest value a key gives: what the private-profile reader's buffer of 4096 characters holds.
constexpr int MaxValueLength = 4095;

class DefinitionReader {
public:
    explicit DefinitionReader(const QString& path) { m_ini.load(path); }

    QString text(const char* section, const QString& key) const {
        return m_ini.value(QString::fromLatin1(section), key).left(MaxValueLength);
    }
    QString text(const char* section, const char* key) const {
        return text(section, QString::fromLatin1(key));
    }
    int number(const char* section, const QString& key, int defaultValue) const {
        return WorkstationSettings::ReadNumber(text(section, key), defaultValue);
    }
    int number(const char* section, const char* key, int defaultValue) const {
        return number(section, QString::fromLatin1(key), defaultValue);
    }

private:
    IniFile m_ini;
};

// The pattern Column%1_Width with 3 gives Column3_Width; the callers count from 1.
QString indexed(const char* pattern, int i) {
    return QString::fromLatin1(pattern).arg(i);
}

// A colour written as a whole number; anything else (a text, a number beyond 32 bits) gives white.
uint32_t colourValue(const QString& text) {
    // Hexadecimal notation fails the base 10 conversion, and so does an empty text. 255 gives
    // 0x000000FF, red in the series' byte order. Negative numbers down to -2147483648 pass and
    // wrap, -1 becoming 0xFFFFFFFF.
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<uint32_t>::max())
        return 16777215;
    return uint32_t(v);
}

} // namespace

QString StatPanelName(StatPanel panel) {
    // Indexed by the enum's value, so both orders must match. A panel added without a name here
    // would have an empty one, which every filter entry contains.
    static const char* const names[StatPanelCount] = {"arkat", "date",  "penztar", "ucsop", "onedt",
                                                      "rakt",  "login", "klub",    "cikk",  "tanar"};
    return QString::fromLatin1(names[int(panel)]);
}

bool StatDefinition::showsPanel(StatPanel panel) const {
    if (filterCount == 0)
        return false;
    const QString name = StatPanelName(panel);
    // The search respects case, and one entry may name several panels. A negative count passes the
    // test above but has no entries, so the answer is still false.
    for (const QString& entry : filterTypes)
        if (entry.contains(name))
            return true;
    return false;
}

StatDefinition StatDefinition::Read(const QString& path) {
    const DefinitionReader r(path);
    StatDefinition d;
    d.path = path;
    d.title = r.text("Settings", "Title");
    d.graph = r.text("Settings", "Graph");
    d.orientation = r.text("Settings", "Orientation");
    d.query = r.text("Query", "Query");
    d.chartTitle = r.text("Graph", "Garph_title");
    // A negative count becomes 0, so that seriesCount equals the number of entries in series.
    d.seriesCount = qMax(0, r.number("Graph", "Garph_num", 0));
    d.summary = r.text("Summary", "Summary");
    d.xTitle = r.text("Graph", "x_title");
    d.yTitle = r.text("Graph", "y_title");
    d.filterCount = r.number("Filter", "filter_num", 0);
    for (int i = 1; i <= d.filterCount; ++i)
        d.filterTypes << r.text("Filter", indexed("filter%1_typ", i));
    const int temps = r.number("Temp", "temp_num", 0);
    for (int i = 1; i <= temps; ++i)
        d.prepStatements << r.text("Temp", indexed("temp%1", i));

    const int columns = r.number("Columns", "Column_num", 0);
    // The count alone decides how many entries are made: with a Column_num of 2 and no keys for
    // the second, a column with empty texts and width 0 is appended. The other numbered lists
    // follow the same rule, and a negative count gives none.
    for (int i = 1; i <= columns; ++i) {
        S_stat_cols c;
        c.label = r.text("Columns", indexed("Column%1_Label", i));
        c.field = r.text("Columns", indexed("Column%1_Field", i));
        c.width = r.number("Columns", indexed("Column%1_Width", i), 0);
        c.picture = r.number("Columns", indexed("Column%1_Blob", i), 0) != 0;
        d.columns << c;
    }
    const int sums = r.number("Summary", "sum_col", 0);
    for (int i = 1; i <= sums; ++i) {
        S_sum_cols s;
        s.label = r.text("Summary", indexed("sum_label%1", i));
        s.field = r.text("Summary", indexed("sum_field%1", i));
        s.width = r.number("Summary", indexed("sum_width%1", i), 40);
        d.sums << s;
    }

    d.level = r.number("Group", "level", 0);
    d.l1Expression = r.text("Group", "l1_expression");
    d.l1Fields = r.text("Group", "l1_fields");
    d.l1FooterText = r.text("Group", "l1_footer_text");
    d.l1FooterExpression = r.text("Group", "l1_footer_expression");
    d.l2Expression = r.text("Group", "l2_expression");
    d.l2Fields = r.text("Group", "l2_fields");
    d.l2FooterText = r.text("Group", "l2_footer_text");
    d.l2FooterExpression = r.text("Group", "l2_footer_expression");

    for (int i = 1; i <= d.seriesCount; ++i) {
        S_stat_series s;
        s.sql = r.text("Graph", indexed("Graph%1", i));
        s.name = r.text("Graph", indexed("Graph%1_name", i));
        s.colour = colourValue(r.text("Graph", indexed("Graph%1_color", i)));
        d.series << s;
    }
    return d;
}

// ---- The folder of the definitions ------------------------------------------------------------------

QString StatDefinitionFolder(const QString& listDir, const QString& languageCode) {
    const QDir list(listDir);
    // A folder with the exact name wins without a search. Otherwise the names are compared in
    // sorted order and the first match is taken, so the choice is stable when several differ only
    // in case.
    if (!languageCode.isEmpty() && !QFileInfo(list.filePath(languageCode)).isDir()) {
        const QStringList dirs = list.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QString& d : dirs)
            if (d.compare(languageCode, Qt::CaseInsensitive) == 0)
                return list.filePath(d);
    }
    return list.filePath(languageCode);
}

QList<StatFolderEntry> StatFolderEntries(const QString& folder) {
    QList<StatFolderEntry> entries;
    const QDir dir(folder);
    if (!dir.exists())
        return entries;
    const QFileInfoList infos = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& info : infos) {
        const QString name = info.fileName();
        // The listing flags already leave out the two dot entries; this also drops names such as
        // .cache, which the Hidden flag lets in.
        if (name.startsWith(QLatin1Char('.')))
            continue;
        entries.append({name, info.isDir()});
    }
    return entries;
}

QString StatNodePath(const QStringList& captions) {
    return captions.join(QLatin1Char('\\'));
}

QString StatDefinitionName(const QString& nodePath) {
    const int slash = nodePath.indexOf(QLatin1Char('\\'));
    // Lists\Sales\Daily gives Sales\Daily: only the first caption goes, deeper folders stay.
    return slash < 0 ? nodePath : nodePath.mid(slash + 1);
}
