// Sets the access code of ONLINE mode in an installation's tarvelo.ini.
//
//   tarvelo_access_code [--iterations N] <path/to/tarvelo.ini>
//
// The code is read from the first line of standard input, never from the command line,
// where other users could see it. Only four decimal digits are accepted.
#include "core/model/access_code.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    int iterations = access_code::kDefaultIterations;
    if (args.size() >= 2 && args[0] == "--iterations") {
        bool ok = false;
        iterations = args[1].toInt(&ok);
        if (!ok) iterations = 0;
        args = args.mid(2);
    }
    if (args.size() != 1) {
        err << "usage: tarvelo_access_code [--iterations N] <path/to/tarvelo.ini>  (code on stdin)\n";
        return 2;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        err << "cannot read standard input\n";
        return 2;
    }
    QByteArray line = in.readLine(64);
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    const QString code = QString::fromUtf8(line);
    QString problem;
    if (!access_code::store(args[0], code, iterations, &problem)) {
        err << "The access code was not set: " << problem << ".\n";
        return 1;
    }
    QTextStream(stdout) << "The access code is set in " << args[0] << ".\n";
    return 0;
}
