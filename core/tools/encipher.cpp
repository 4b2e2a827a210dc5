// Prints the stored form of passwords under the pass phrase of the installation settings of
// $KELVORAT_HOME, one line each, for the quick-login table. The passwords are read from standard
// input, one a line, so that they never appear on a command line.

#include "installsettings.h"
#include "lbcipher.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const InstallSettings settings = InstallSettings::Read();
    if (!settings.Problems.isEmpty()) {
        QTextStream(stderr) << settings.Problems.join(QLatin1Char('\n')) << '\n';
        return 1;
    }
    TLbRijndael cipher;
    cipher.GenerateKey(settings.CipherPassPhrase);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QString line;
    while (in.readLineInto(&line))
        out << cipher.EncryptString(line) << '\n';
    return 0;
}
