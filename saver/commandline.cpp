/*
 * Reads the command line once from left to right, choosing the mode first and then, for a preview,
 * the handle; whatever it does not recognise keeps the defaults of SaverRequest.
 */
#include "saver/commandline.h"

namespace floxa::saver {

SaverRequest ReadCommandLine(std::string_view commandLine) {
    SaverRequest request;
    if (commandLine.size() < 2) return request;
    const char choice = commandLine[1];
    if (choice == 'C' || choice == 'c') {
        request.mode = SaverMode::Settings;
    } else if (choice == 'P' || choice == 'p') {
        request.mode = SaverMode::Preview;
        std::size_t i = 2;
        while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t' || commandLine[i] == ':')) ++i;
        std::uint64_t handle = 0;
        std::size_t digits = 0;
        for (; i < commandLine.size() && commandLine[i] >= '0' && commandLine[i] <= '9'; ++i, ++digits) {
            handle = handle * 10 + static_cast<std::uint64_t>(commandLine[i] - '0');
            // Tested after each digit, so the 64-bit value cannot overflow however long the
            // number: 4294967296 stops here at its tenth digit.
            if (handle > UINT32_MAX) return {SaverMode::Preview, 0};
        }
        // The number must end at a blank or the end: "/p 12x" gives 0, not 12.
        const bool ends = i == commandLine.size() || commandLine[i] == ' ' || commandLine[i] == '\t';
        request.previewWindow = digits > 0 && ends ? static_cast<std::uint32_t>(handle) : 0;
    }
    return request;
}

}  // namespace floxa::saver
