// Writes the seed of the component texts: every form is created offscreen, the frames are placed on
// the main form, and the rows that the language tool would write are written as SQL.
//
//   kv_lngcode <output file> [language, default HU]

#include "createforms.h"
#include "forms.h"
#include "lngseed.h"
#include "main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own with no database: the forms are built the same way without one.
    QTemporaryDir home;
    qputenv("KELVORAT_HOME", home.path().toUtf8());
    qputenv("KELVORAT_WORKSTATION", "SEEDGEN");
    {
        QFile ini(home.filePath(QStringLiteral("ini/SEEDGEN.ini")));
        QDir().mkpath(home.filePath(QStringLiteral("ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Settings]\nDB=/nonexistent/kelvorat.sock:kelvorat\nLNG=HU;EN\n");
    }
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kv_lngcode <output file> [language]\n");
        return 2;
    }
    const QString language = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("HU");
    CreateAllForms();
    F_Main->AttachFrames();
    const QString sql = LanguageSeedSql(language);
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    out.write(sql.toUtf8());
    std::printf("%s: %d controls\n", argv[1], int(TF_Main::CollectLanguageControls().size()));
    return 0;
}
