/*
 * Turns a GIF stream into the tree. GifReadHeader reads the signature, the logical screen and the
 * global table. GifReadBlocks then reads image and extension blocks until a byte that is neither,
 * or until the block cap. A truncated stream never fails a read: missing bytes come back as 0
 * through GetByte and Record, and colour bytes past the end stay 0. The images of one file share
 * an LZW decoder, made at the first image that decodes, and a pixel budget that each kept image
 * draws down. GifReadFile frees the partial tree when reading fails.
 */
#include <cstring>
#include <memory>
#include <new>

#include "plugins/loopcast/gif_io.h"
#include "plugins/loopcast/lzw_decoder.h"

namespace {

// Past the end of the stream a byte reads as 0.
uint32_t GetByte(FILE* in) {
    // getc gives a negative EOF, so mapping it to 0 makes truncated data read as zero bytes rather
    // than as an error.
    int c = std::getc(in);
    return c == EOF ? 0 : uint32_t(c);
}

// A fixed-size record read in one call (every stream call takes the stream's
// lock). Past the end of the stream a byte reads as 0, and so does a word
// whose two bytes are not both there.
template <size_t N> class Record {
public:
    // got_ counts how many of the N bytes arrived, so Byte and Word never return uninitialised
    // buffer bytes.
    explicit Record(FILE* in) : got_(std::fread(bytes_, 1, N, in)) {}
    uint32_t Byte(size_t i) const { return i < got_ ? bytes_[i] : 0; }
    uint32_t Word(size_t i) const {
        // Little-endian: the bytes 0x40, 0x01 give 0x0140 = 320.
        return i + 1 < got_ ? uint32_t(bytes_[i]) | uint32_t(bytes_[i + 1]) << 8 : 0;
    }

private:
    uint8_t bytes_[N];
    size_t got_;
};

bool ReadTable(FILE* in, GifColorTable* table, uint32_t sizeBits) {
    // sizeBits is (packed & 7) + 1, so count runs from 2 to 256 and three times it fits rgb.
    uint32_t count = 1u << sizeBits;
    if (!GifSetTableSize(table, count)) return false;
    // Zeroed, so entries a short read leaves out become black.
    uint8_t rgb[256 * 3] = {};
    (void)std::fread(rgb, 3, count, in);
    for (uint32_t i = 0; i < count; ++i)
        table->entries[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return true;
}

bool ReadExtension(FILE* in, GifFile* file) {
    // GifReadBlocks already consumed the 0x21 introducer, so the next byte is the label.
    GifExtension* e = GifNewExtension(GetByte(in));
    if (!e) return false;
    uint8_t bytes[255];
    for (;;) {
        int n = std::getc(in);
        // A zero length ends the extension, and so does the negative EOF.
        if (n <= 0) break;
        size_t got = std::fread(bytes, 1, size_t(n), in);
        if (got < size_t(n)) std::memset(bytes + got, 0, size_t(n) - got);
        if (!GifAppendSubBlock(e, bytes, uint32_t(n))) {
            GifFreeExtension(e);
            return false;
        }
    }
    // On success the file owns e; otherwise it is freed here.
    if (GifAppendExtension(file, e)) return true;
    GifFreeExtension(e);
    return false;
}

// dec is shared by the images of one file, so that each image after the first
// resets only the part of the code table the one before it defined. False
// when memory runs out: the image's pixels or the decoder cannot be had.
bool ReadPixels(FILE* in, GifFile* file, GifImage* im, uint64_t* budget, std::unique_ptr<LzwDecoder>& dec) {
    uint32_t minCodeSize = GetByte(in);
    uint64_t area = uint64_t(im->width) * im->height;
    // An over-budget image sets overBudget, but a zero-sized image, an oversized image or an
    // invalid code size is skipped without a flag. All of them keep null pixels and are still
    // appended.
    const bool sized = area != 0 && im->width <= kGifMaxSide && im->height <= kGifMaxSide;
    if (sized && area > *budget) file->overBudget = 1;
    if (!sized || area > *budget || !LzwValidMinCodeSize(minCodeSize)) {
        GifSkipSubBlocks(in);
        return true;
    }
    // Reused by later images, so LzwDecoderStart resets only the codes the previous image defined.
    if (!dec) dec.reset(new (std::nothrow) LzwDecoder);
    im->pixels = static_cast<uint8_t*>(GifAllocBlock(uint32_t(area)));
    if (!dec || !im->pixels) return false;
    *budget -= area;
    LzwDecoderStart(dec.get(), minCodeSize, in);
    LzwDecodeImage(dec.get(), im->pixels, im->width, im->height, im->interlaced != 0);
    // Leaves the stream at the next block introducer even when decoding stopped early.
    LzwDecoderSkipRest(dec.get());
    return true;
}

bool ReadImage(FILE* in, GifFile* file, uint64_t* budget, std::unique_ptr<LzwDecoder>& dec) {
    GifImage* im = GifNewImage();
    if (!im) return false;
    Record<9> descriptor(in);
    im->left = descriptor.Word(0);
    im->top = descriptor.Word(2);
    im->width = descriptor.Word(4);
    im->height = descriptor.Word(6);
    uint32_t packed = descriptor.Byte(8);
    im->hasLocalTable = packed >> 7 & 1;
    im->interlaced = packed >> 6 & 1;
    im->sorted = packed >> 5 & 1;
    im->carried = packed >> 4 & 1;
    im->sizeBits = (packed & 7) + 1;
    // The local table sits between the descriptor and the LZW data.
    if ((im->hasLocalTable && !ReadTable(in, im->table, im->sizeBits))) {
        GifFreeImage(im);
        return false;
    }
    if (ReadPixels(in, file, im, budget, dec) && GifAppendImage(file, im)) return true;
    GifFreeImage(im);
    return false;
}

}  // namespace

GifFile* GifReadHeader(FILE* in) {
    char signature[6] = {};
    // Fewer than 3 bytes or no "GIF" prefix is refused; version bytes the stream lacks stay 0.
    if (std::fread(signature, 1, 6, in) < 3 || std::memcmp(signature, "GIF", 3) != 0) return nullptr;
    GifFile* file = GifNewFile();
    if (!file) return nullptr;
    std::memcpy(file->signature, signature, 6);
    file->signature[6] = 0;

    GifScreen* s = file->screen;
    Record<7> screen(in);
    s->width = screen.Word(0);
    s->height = screen.Word(2);
    uint32_t packed = screen.Byte(4);
    s->hasGlobalTable = packed >> 7 & 1;
    s->colorResolution = (packed >> 4 & 7) + 1;
    s->sorted = packed >> 3 & 1;
    s->sizeBits = (packed & 7) + 1;
    s->background = screen.Byte(5);
    s->aspect = screen.Byte(6);
    // The screen size is judged before the global table is read.
    if (s->width > kGifMaxSide || s->height > kGifMaxSide ||
        (s->hasGlobalTable && !ReadTable(in, s->table, s->sizeBits))) {
        GifFreeFile(file);
        return nullptr;
    }
    return file;
}

bool GifReadBlocks(FILE* in, GifFile* file) {
    uint64_t budget = kGifPixelBudget;
    std::unique_ptr<LzwDecoder> dec;
    // The trailer, EOF or any other byte ends reading with true.
    for (uint32_t n = 0; n < kGifMaxBlocks; ++n) {
        int kind = std::getc(in);
        bool ok;
        if (kind == kGifImageKind)
            ok = ReadImage(in, file, &budget, dec);
        else if (kind == kGifExtensionKind)
            ok = ReadExtension(in, file);
        else
            break;
        if (!ok) return false;
    }
    return true;
}

GifFile* GifReadFile(FILE* in) {
    GifFile* file = GifReadHeader(in);
    if (file && !GifReadBlocks(in, file)) {
        GifFreeFile(file);
        return nullptr;
    }
    return file;
}
