// A sound device that plays nothing and writes each clip to its file while decoding it, a piece
// at a time: flxtool sound runs the programs' sound program over it, so that the clips it writes
// are those the programs play, without holding a decoded clip (up to 4 GiB) in memory.
// Platform-free.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>

#include "tools/devices/silentdevice.h"
#include "tools/io/outputfile.h"

namespace floxa::tool {

class ClipFileDevice final : public SilentDevice {
public:
    // An empty set stands for a device that accepts every rate. Each clip goes to its path, as a
    // WAV file or as bare samples, first under a temporary name beside it (see Commit).
    ClipFileDevice(std::set<std::uint32_t> acceptedRates, std::array<std::string, 3> paths, bool wav);
    // Every temporary file that was not committed is removed with the device.
    ClipFileDevice(const ClipFileDevice&) = delete;
    ClipFileDevice& operator=(const ClipFileDevice&) = delete;

    // Decodes the clip into its temporary file. A file that cannot be written does not stop the
    // decoding, which moves the running state on as in the programs; Commit gives the reason.
    bool DecodeClip(Clip clip, std::span<const std::uint8_t> data, std::uint32_t clipRate,
                    std::uint32_t deviceRate, std::uint32_t& length) override;

    // The decoded clip's file under its own name; false with the reason, worded for the one-line
    // error, when it could not be written whole.
    bool Commit(Clip clip, std::string& error);

    // Each clip's decoded length.
    std::array<std::uint32_t, 3> pcmLength{};

private:
    std::array<std::string, 3> paths_;
    bool wav_;
    std::array<std::unique_ptr<OutputFile>, 3> outputs_;  // null: no file was started
    std::array<std::string, 3> error_;      // why the clip's file is not whole
    // Two pieces' samples, one decoding while the other is written; each written whole before it
    // is read.
    std::array<std::unique_ptr<std::uint8_t[]>, 2> pieces_;
};

}  // namespace floxa::tool
