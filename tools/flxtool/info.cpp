// flxtool info: every header field as the file holds it, then the frame geometry.
#include <cstdio>

#include "anim/animfile.h"
#include "anim/frames.h"
#include "tools/flxtool/args.h"
#include "tools/flxtool/command.h"
#include "tools/io/framestore.h"

namespace floxa::tool {

// Prints the animation's header as "name: value" lines on stdout, one field to a line, followed by
// three figures measured from the header and the file together. The whole file is read and its
// header parsed before the first field is printed, so a refused file yields an error and no
// partial listing.
extern const std::string_view kInfoUsage =
    "flxtool info FILE            show every header field and the frame geometry\n";

namespace {

void Field(const char* name, unsigned long long value) { std::printf("%s: %llu\n", name, value); }

// Joins the clip's name and the field's with a dot, so startClip gives startClip.offset,
// startClip.length and startClip.rateCode.
void ClipFields(const char* name, const SoundClip& clip) {
    const std::string prefix = name;
    Field((prefix + ".offset").c_str(), clip.offset);
    Field((prefix + ".length").c_str(), clip.length);
    Field((prefix + ".rateCode").c_str(), clip.rateCode);
}

}  // namespace

int Info(Invocation& invocation) {
    // A value here means the command line has already settled the outcome, and it becomes the exit
    // code.
    if (const auto done = ReadFileCommandLine(invocation, {})) return *done;
    const std::string& name = invocation.subject;
    FileBytes bytes;
    if (const int failed = ReadSubject(invocation, bytes)) return failed;
    // A view into bytes, which must stay alive and unchanged while file is in use.
    const std::span<const std::uint8_t> file(bytes);
    const auto header = ParseAnimationHeader(file);
    // A failed parse carries no reason, so the same bytes are examined again for one to print.
    if (!header) return Fail(name, RefusalReason(file));
    const AnimationHeader& h = *header;
    // The precision stops printf after six characters, so magic needs no terminating zero.
    std::printf("magic: %.6s\n", h.magic.data());
    Field("pixelFormat", h.pixelFormat);
    Field("width", h.width);
    Field("height", h.height);
    Field("frameDataOffset", h.frameDataOffset);
    Field("paletteOffset", h.paletteOffset);
    Field("sequenceOffset", h.sequenceOffset);
    Field("sequenceLength", h.sequenceLength);
    Field("loopStart", h.loopStart);
    Field("frameWait", h.frameWait);
    ClipFields("startClip", h.startClip);
    ClipFields("loopClip", h.loopClip);
    ClipFields("endClip", h.endClip);
    const FrameGeometry g = MeasureFrames(h, file);
    Field("frameCount", g.frameCount);
    Field("rowStride", g.rowStride);
    Field("frameSize", g.frameSize);
    return kOk;
}

}  // namespace floxa::tool
