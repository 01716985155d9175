// Reading and writing a GIF tree on a stream the caller opened in binary mode
// (the codec neither opens nor closes it).
#pragma once

#include <cstdio>

#include "plugins/loopcast/gif_tree.h"

// The signature (6 characters), the screen, every block in list order and the
// trailer. False when the stream reports a write error.
bool GifWriteFile(FILE* stream, const GifFile* file);

// The signature and the logical screen with its global table: a new tree
// without blocks, or null when the stream does not start with "GIF", when the
// logical screen is larger than kGifMaxSide in either direction, or when a
// record cannot be allocated. A reader can judge the screen before a single
// pixel is decoded.
GifFile* GifReadHeader(FILE* stream);

// The blocks that follow the header, appended to `file` (at most 1001).
// Corrupt or truncated data never stops reading: affected pixels stay 0 or as
// far as decoded. An image larger than kGifMaxSide, without pixels (zero
// width or height), with a minimum code size that would let codes pass 4095,
// or past the pixel budget of the file keeps no pixels (or zero pixels) and
// its data is skipped; past the budget, the tree's overBudget is set as
// well, so that a reader can refuse the file rather than show it with images
// missing. False when memory runs out (a record, an image's pixels): the
// file cannot be read whole, and the tree holds what was read.
bool GifReadBlocks(FILE* stream, GifFile* file);

// Both: a new tree, or null when GifReadHeader gives none or GifReadBlocks
// fails.
GifFile* GifReadFile(FILE* stream);

constexpr uint32_t kGifMaxBlocks = 1001;
// The largest document a file is read whole for: as many full-screen images
// as the editor lets a user make layers (99), at the largest image it holds
// (kGifMaxSide x kGifMaxSide). The readers of the tree measure their own
// budgets by the same document.
constexpr uint64_t kGifBudgetImages = 99;
// Pixels a single file may hold over all its images.
constexpr uint64_t kGifPixelBudget = kGifBudgetImages * kGifMaxSide * kGifMaxSide;
