// pricecalc's program block.
#include "qt/Application.h"
#include "DisplayChoice.h"
#include "Exceptions.h"
#include "Formula.h"
#include "qt/Unit1.h"
#include "about.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // Chooses the display before Qt starts; a failure is printed and exits with 1.
    const DisplayChoice display = ChooseDisplay(CurrentDisplayEnvironment(), X11DisplayReachable,
                                                WaylandDisplayReachable);
    if (display.failure) {
        std::fprintf(stderr, "%s\n", display.failure->c_str());
        return 1;
    }
    // Set only when a platform was chosen, and before the application object is built.
    if (!display.platform.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(display.platform));

    TApplication application(argc, argv);
    // A form that throws while being created is reported and ends the program with 1.
    try {
        Form1 = application.CreateForm<TForm1>();
        aboutfrm = application.CreateForm<Taboutfrm>();
        Formulafrm = application.CreateForm<TFormulafrm>();
    } catch (const std::exception& error) {
        application.ShowFatalStartupError(error);
        return 1;
    }
    return application.Run();
}
