// The module's functions, as the page's script calls them (by the names in quotes), and the two
// that the page gives the module for its sound device. In the WebAssembly build they are the
// module's exports and imports; natively (the fuzz target) plain functions.
//
// Limits: one file at a time; every function but flx_file, flx_open and flx_reason wants a file
// that flx_open took, and flx_tick and flx_stop a window that flx_start opened.
#pragma once

#include <cstdint>

#if defined(__wasm__)
#define FLOXA_EXPORT(name) __attribute__((export_name(name)))
#define FLOXA_IMPORT(name) __attribute__((import_module("floxa"), import_name(name)))
#else
#define FLOXA_EXPORT(name)
#define FLOXA_IMPORT(name)
#endif

extern "C" {

FLOXA_EXPORT("flx_file") std::uint8_t* FlxFile(std::uint32_t size);
FLOXA_EXPORT("flx_open") int FlxOpen();
FLOXA_EXPORT("flx_reason") const char* FlxReason();
FLOXA_EXPORT("flx_width") std::uint32_t FlxWidth();
FLOXA_EXPORT("flx_height") std::uint32_t FlxHeight();
FLOXA_EXPORT("flx_frames") std::uint32_t FlxFrames();
FLOXA_EXPORT("flx_period") std::uint32_t FlxPeriod();
FLOXA_EXPORT("flx_sounds") int FlxSounds();
FLOXA_EXPORT("flx_picture") const std::uint8_t* FlxPicture(std::uint32_t frame);
FLOXA_EXPORT("flx_start") double FlxStart(int audio);
FLOXA_EXPORT("flx_tick") std::uint32_t FlxTick();
FLOXA_EXPORT("flx_frame_after") std::uint32_t FlxFrameAfter(double ticks);
FLOXA_EXPORT("flx_stop") void FlxStop();

// The page's side: a voice of the clip's `length` samples at `rate` Hz at the moment the page is
// stepping through (looped or played once), and every voice cut off then.
FLOXA_IMPORT("voice") void FloxaVoice(int clip, const std::uint8_t* pcm, std::uint32_t length, std::uint32_t rate,
                                      int loop);
FLOXA_IMPORT("silence") void FloxaSilence();

}  // extern "C"
