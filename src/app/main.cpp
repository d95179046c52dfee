// Entry of the desktop application.

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARO_APP_VERSION));
    QTextStream(stdout) << "Tessaro " << TESSARO_APP_VERSION
                        << ": the window is not built yet; tessaroctl offers the same logic.\n";
    return 0;
}
