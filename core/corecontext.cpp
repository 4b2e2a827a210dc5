/*
 * Holds the one CoreContext, made at the first call of Core, and works out the home folder as an
 * absolute, cleaned path.
 */
#include "corecontext.h"

#include <QDir>
#include <QStandardPaths>

CoreContext& Core() {
    static CoreContext context;
    return context;
}

QString HomeDir() {
    QString home = qEnvironmentVariable("KELVORAT_HOME");
    if (home.isEmpty())
        home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/kelvorat");
    home = QDir::cleanPath(QDir(home).absolutePath());
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home;
}
