// pricecalc's program block.
#include "Application.h"
#include "Exceptions.h"
#include "NumberFormatSettings.h"
#include "Formula.h"
#include "Unit1.h"
#include "about.h"

int main(int argc, char** argv)
{
    // The number format settings are loaded before the application object and any form exist.
    calc::LoadNumberFormatSettings();
    TApplication application(argc, argv);
    // A form whose construction throws stops start-up: the error is shown and main returns 1
    // without entering the event loop.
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
