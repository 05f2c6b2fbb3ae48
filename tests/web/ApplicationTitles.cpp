// The title rule the shared behaviour applies to a program's file name, one
// line per name given, for the page tests to compare the page's own use of
// it with.
//
//   application_titles NAME...
#include "ProgramTexts.h"

#include <cstdio>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", form::ApplicationTitleFromPath(argv[i]).c_str());
    return 0;
}
