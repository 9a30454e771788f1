#include "screen/Fom.h"
#include "screen/RealSeams.h"
#include "screen/fonts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setFont(defaultFont());

    RealSeams real(QCoreApplication::applicationDirPath()); // symbolic links resolved
    Fom fom(real.seams());
    fom.start();
    return app.exec();
}
