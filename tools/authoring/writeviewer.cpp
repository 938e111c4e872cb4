// Writes the viewer page, with this build's module, to the file named: a build step.
#include <cstdio>
#include <string>

#include "tools/authoring/exportpage.h"
#include "tools/io/outputfile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: writeviewer OUT.html\n", stderr);
        return 2;
    }
    const std::string text = floxa::tool::ViewerText();
    std::string error;
    if (!floxa::tool::WriteOutputFile(argv[1], {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                      error)) {
        std::fprintf(stderr, "writeviewer: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
