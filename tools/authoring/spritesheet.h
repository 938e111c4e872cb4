// A sprite sheet cut into frames, for flxtool pack: frames of one size drawn side by side, left
// to right and then row under row, as pixel artists lay them out and their editors export them.
// Linux-only, like pack.
//
// Limits: the sheet's sides whole multiples of the frame's (1 to 65535 each); every cell is a
// frame, empty ones too, so that frame numbers are the cells' places. The frames keep the
// sheet's colour map, or its full colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/authoring/pngread.h"

namespace floxa::tool {

// "WxH", two numbers from 1 to 65535; false for anything else.
bool ParseFrameSize(std::string_view text, std::uint32_t& width, std::uint32_t& height);

// How many cells of `width` x `height` a sheet of `sheetWidth` x `sheetHeight` holds, told from
// its header before a pixel is decoded; false with the reason, worded for the one-line error, when
// the sheet's sides are not whole multiples of the cell's.
bool CountCells(std::uint32_t sheetWidth, std::uint32_t sheetHeight, std::uint32_t width, std::uint32_t height,
                std::uint64_t& count, std::string& error);

// Cell `n` of `sheet`, counted left to right and then row under row; the sheet must hold it.
void CutCell(const Picture& sheet, std::uint32_t width, std::uint32_t height, std::uint64_t n, Picture& cell);

// Every cell of `sheet`; false with the reason as CountCells gives it.
bool CutSheet(const Picture& sheet, std::uint32_t width, std::uint32_t height, std::vector<Picture>& frames,
              std::string& error);

}  // namespace floxa::tool
