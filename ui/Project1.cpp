// pricecalc's program block.
#include "Application.h"
#include "Exceptions.h"
#include "NumberFormatSettings.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    calc::LoadNumberFormatSettings();
    TApplication application(argc, argv);
    try {
        Form1 = application.CreateForm<TForm1>();
    } catch (const std::exception& error) {
        application.ShowFatalStartupError(error);
        return 1;
    }
    return application.Run();
}
