// The colour reducer's driver on packed images and layer blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dib_test_util.h"
#include "imaging/color_reduce.h"
#include "imaging/color_reducer.h"
#include "platform/message_box_recorder.h"

using namespace kvtest;

namespace {

class ColorReducerTest : public ImagingTest {
protected:
    void SetUp() override {
        ImagingTest::SetUp();
        // SetColorReduceStatusSink hands back the sink it replaces, which TearDown puts back, so a
        // later test does not keep this lambda that captures the fixture.
        previousSink_ = SetColorReduceStatusSink([this](const char* t) { status_.push_back(t); });
    }
    void TearDown() override {
        SetColorReduceStatusSink(previousSink_);
        ImagingTest::TearDown();
    }
    // Status texts in the order the reducer reported them; tests compare the whole sequence, so an
    // extra or missing report fails.
    std::vector<std::string> status_;

private:
    ColorReduceStatusSink previousSink_;
};

// Reads an entry of an 8-bit image's palette as 0xRRGGBB and drops alpha; a failed read is a test
// failure and yields 0, because the channels start at 0.
uint32_t EntryRgb(MemHandle image, int index) {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    EXPECT_EQ(GetDibPaletteEntry(image, index, &r, &g, &b, &a), 1);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// Colours of an 8-bit image's or a layer's pixels through the image's palette.
std::vector<uint32_t> Shown(MemHandle image, const Rows& rows) {
    std::vector<uint32_t> out;
    // Every pixel index is looked up in the image's palette, so layer pixels are read through the
    // composite's palette as well.
    for (const auto& row : rows)
        for (uint8_t p : row) out.push_back(EntryRgb(image, p));
    return out;
}

// A document-like image: 8-bit composite with `colours` entries (0xRRGGBB).
MemHandle MakeImage(const Rows& rows, const std::vector<uint32_t>& colours) {
    MemHandle image = MakeDib8(rows);
    // Entry i gets colours[i] and i as its fourth argument, which the grey test reads back as the
    // entry's alpha.
    for (size_t i = 0; i < colours.size(); ++i) SetEntry(image, int(i), colours[i], uint8_t(i));
    return image;
}

std::vector<uint32_t> ManyColours(int n) {
    std::vector<uint32_t> c;
    // Red is 53*i mod 256, and 53 is odd, so red alone differs for every i below 256 and all n
    // colours are distinct; e.g. i = 1 gives 0x350B1E.
    for (int i = 0; i < n; ++i) c.push_back(uint32_t((i * 53) % 256) << 16 | uint32_t((i * 11) % 256) << 8 | uint32_t(i % 7 * 30));
    return c;
}

Rows Ramp(int w, int h, int count, int offset = 0) {
    // Pixel (x, y) takes (x + y*w + offset) % count, so every index below count appears once w*h
    // reaches count; e.g. w 10, offset 7, count 40 puts index 0 at row 3, x 3.
    Rows rows(size_t(h), std::vector<uint8_t>(static_cast<size_t>(w), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[size_t(y)][size_t(x)] = uint8_t((x + y * w + offset) % count);
    return rows;
}

}  // namespace

TEST_F(ColorReducerTest, TwentyFourBitPictureBecomesANewImageWithItsColours) {
    Blocks blocks;
    std::vector<std::vector<uint32_t>> colours = {{0x102030, 0xFFFFFF, 0x102030}, {0x000000, 0xFF0000, 0x00FF00}};
    MemHandle picture = blocks(MakeDib24(colours));
    CColorReducer reducer;
    // Five distinct colours are far below 256, so the new 8-bit image must show every pixel's own
    // colour exactly.
    ASSERT_EQ(reducer.PrepareFrom24(picture), 1);
    MemHandle reduced = blocks(reducer.ReduceTo256());
    ASSERT_NE(reduced, nullptr);
    reducer.Free();
    EXPECT_FALSE(MemIsValid(picture)) << "Free releases the 24-bit source";
    DibInfoHeader info = Info(reduced);
    EXPECT_EQ(info.bitCount, 8);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    // 1064 is the 40-byte header plus 256 palette entries of 4 bytes; each row of 3 one-byte
    // pixels is padded to 4 bytes, and there are 2 rows.
    EXPECT_EQ(MemSize(reduced), 1064u + 4 * 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(EntryRgb(reduced, Pixel8(reduced, x, y)), colours[size_t(y)][size_t(x)]);
    // Exactly these three texts, in this order: the memory check, the reduction, then the text
    // shown once it is done.
    EXPECT_EQ(status_, (std::vector<std::string>{"减色中:内存大小确认中", "减色中", "要显示帮助请按 [F1]。"}));
}

TEST_F(ColorReducerTest, PreparationRefusesWhatItCannotReduce) {
    Blocks blocks;
    // A block already 8-bit, one of 30 bytes (shorter than the 40-byte header), null, and a 24-bit
    // picture given to PrepareFrom8 are all refused; the reduce calls then have nothing prepared
    // and return null and 0.
    MemHandle eight = blocks(MakeDib8(4, 4));
    MemHandle broken = blocks(MemAlloc(30));
    MemHandle picture = blocks(MakeDib24({{1, 2}, {3, 4}}));
    CColorReducer reducer;
    EXPECT_EQ(reducer.PrepareFrom24(eight), 0);
    EXPECT_EQ(reducer.PrepareFrom24(broken), 0);
    EXPECT_EQ(reducer.PrepareFrom24(nullptr), 0);
    EXPECT_EQ(reducer.PrepareFrom8(picture), 0);
    EXPECT_EQ(reducer.ReduceTo256(), nullptr);
    EXPECT_EQ(reducer.ReduceTo16(), 0);
    // The 100-byte cap lets a valid picture fail only on allocating the destination.
    LimitRoom(100);
    EXPECT_EQ(reducer.PrepareFrom24(picture), 0) << "no room for the destination";
}

TEST_F(ColorReducerTest, ExchangeReducerIsTheEngine) {
    Blocks blocks;
    // The reducer is cleared first, so the one used below is the one InstallExchangeColorReducer
    // sets; the previous one is put back at the end.
    ExchangeColorReducer previous = SetExchangeColorReducer(nullptr);
    InstallExchangeColorReducer();
    platform::MessageBoxRecorder boxes;
    MemHandle picture = blocks(MakeDib24({{0xABCDEF, 0x123456}, {0x123456, 0xABCDEF}}));
    // The picture goes through the installed reducer; the layer's pixels come back as indices into
    // the shared exchange palette.
    MemHandle layer = blocks(ConvertDibForExchange(picture, nullptr, LAYER_HEADER_SIZE + 8));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(MemIsValid(picture)) << "the caller keeps the picture";
    Rows pixels = LayerPixels(layer, 2, 2);
    const ExchangePalette& palette = GetExchangePalette();
    auto rgb = [&](uint8_t i) {
        return uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 | palette[i].blue;
    };
    EXPECT_EQ(rgb(pixels[0][0]), 0xABCDEFu);
    EXPECT_EQ(rgb(pixels[0][1]), 0x123456u);
    EXPECT_EQ(rgb(pixels[1][0]), 0x123456u);
    // A message box here would mean the conversion reported an error to the user.
    EXPECT_EQ(boxes.Count(), 0u);
    SetExchangeColorReducer(previous);
}

TEST_F(ColorReducerTest, SixteenColoursKeepCompositeLayersAndPaletteConsistent) {
    Blocks blocks;
    std::vector<uint32_t> colours = ManyColours(40);
    // Composite and top use all 40 entries; bottom uses only entries 0..24, so the blocks share
    // one palette but not the same subset.
    Rows composite = Ramp(10, 8, 40), top = Ramp(10, 8, 40, 7), bottom = Ramp(10, 8, 25, 3);
    MemHandle image = blocks(MakeImage(composite, colours));
    MemHandle layers[] = {blocks(MakeLayer(bottom)), blocks(MakeLayer(top))};
    // Colours are taken before reducing, because ReduceTo16 rewrites both the pixels and the
    // palette.
    std::vector<uint32_t> before[] = {Shown(image, composite), Shown(image, bottom), Shown(image, top)};

    CColorReducer reducer;
    ASSERT_EQ(reducer.PrepareFrom8(image), 1);
    ASSERT_EQ(reducer.ReduceTo16(layers), 1);
    reducer.Free();
    ASSERT_TRUE(MemIsValid(image));
    EXPECT_TRUE(IsSixteenColorDib(image));
    std::vector<uint32_t> after[] = {Shown(image, Pixels8(image)), Shown(image, LayerPixels(layers[0])),
                                     Shown(image, LayerPixels(layers[1]))};
    // One colour of the original always shows as the same reduced colour,
    // wherever it is, and every reduced colour is one of the originals.
    std::map<uint32_t, uint32_t> mapping;
    std::set<uint32_t> original(colours.begin(), colours.end());
    for (int i = 0; i < 3; ++i)
        for (size_t k = 0; k < before[i].size(); ++k) {
            // emplace keeps the first reduced colour seen for an original colour; any later pixel
            // of that colour, in any block, must show the same one.
            auto [it, fresh] = mapping.emplace(before[i][k], after[i][k]);
            EXPECT_EQ(it->second, after[i][k]) << "block " << i << " pixel " << k;
            EXPECT_TRUE(original.count(after[i][k]));
        }
    std::set<uint32_t> reduced;
    for (auto& [from, to] : mapping) reduced.insert(to);
    EXPECT_LE(reduced.size(), 16u);
}

TEST_F(ColorReducerTest, FailedSixteenColourReductionChangesNothing) {
    Blocks blocks;
    MemHandle image = blocks(MakeImage(Ramp(10, 8, 40), ManyColours(40)));
    MemHandle layer = blocks(MakeLayer(Ramp(10, 8, 40, 5)));
    // Byte copies taken before the attempts let the test prove that both failed calls left image
    // and layer unchanged.
    MemHandle imageCopy = blocks(DuplicateGlobal(image)), layerCopy = blocks(DuplicateGlobal(layer));
    CColorReducer reducer;
    ASSERT_EQ(reducer.PrepareFrom8(image), 1);
    LimitRoom(1000);
    MemHandle layers[] = {layer};
    EXPECT_EQ(reducer.ReduceTo16(layers), 0);
    MemSetLimit(MEM_NO_LIMIT);
    // A 3x3 layer does not match the 10x8 image, so this call must also return 0 without touching
    // anything.
    MemHandle wrongSize[] = {blocks(MakeLayer(Ramp(3, 3, 4)))};
    EXPECT_EQ(reducer.ReduceTo16(wrongSize), 0);
    reducer.Free();
    MemLockGuard a(image), b(imageCopy), c(layer), d(layerCopy);
    EXPECT_EQ(std::memcmp(a.get(), b.get(), a.size()), 0);
    EXPECT_EQ(std::memcmp(c.get(), d.get(), c.size()), 0);
}

TEST_F(ColorReducerTest, AllLayersWithTheReservedColours) {
    Blocks blocks;
    // 60 colours of our own plus 808080 and FFFFFF in use.
    std::vector<uint32_t> colours = ManyColours(60);
    // 808080 becomes entry 60 and FFFFFF entry 61; the next lines put each in use at the first
    // pixel of one layer.
    colours.push_back(0x808080);
    colours.push_back(0xFFFFFF);
    Rows first = Ramp(12, 10, 60), second = Ramp(12, 10, 60, 31);
    first[0][0] = 60;
    second[0][0] = 61;
    MemHandle image = blocks(MakeImage(first, colours));
    MemHandle layers[] = {blocks(MakeLayer(first)), blocks(MakeLayer(second))};
    std::set<uint32_t> original(colours.begin(), colours.end());

    for (int c : {256, 30}) {
        SCOPED_TRACE(c);
        CColorReducer reducer;
        ASSERT_EQ(reducer.PrepareFrom8(image), 1);
        // With the last argument set to 1, the 20 reserved colours occupy entries 0..9 and
        // 246..255 and the reduced colours fit in between.
        ASSERT_EQ(reducer.ReduceAllLayers(layers, c, 8, 1), 1);
        reducer.Free();
        for (int i = 0; i < 20; ++i) {
            int index = i < 10 ? i : 236 + i;
            const PaletteEntry& e = SystemColorTable[i];
            EXPECT_EQ(EntryRgb(image, index), uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue) << index;
        }
        // Both colours are among the reserved ones, so their pixels take the reserved entries, 7
        // and 255, rather than entries of their own.
        EXPECT_EQ(LayerPixels(layers[0])[0][0], 7) << "808080 takes 7";
        EXPECT_EQ(LayerPixels(layers[1])[0][0], 255);
        std::set<int> own;
        for (MemHandle layer : layers)
            for (const auto& row : LayerPixels(layer))
                for (uint8_t p : row)
                    if (p >= 10 && p <= 245) own.insert(p);
        // Own colours lie in 10..245 and 20 entries are reserved, so at most c - 20 remain: 236
        // for 256 and 10 for 30.
        EXPECT_LE(own.size(), size_t(c - 20));
        for (int p : own) EXPECT_TRUE(original.count(EntryRgb(image, p))) << p;
    }
}

TEST_F(ColorReducerTest, AllLayersWithoutMemoryShowsTheMessageAndChangesNothing) {
    Blocks blocks;
    MemHandle image = blocks(MakeImage(Ramp(10, 8, 40), ManyColours(40)));
    MemHandle layer = blocks(MakeLayer(Ramp(10, 8, 40, 5)));
    MemHandle imageCopy = blocks(DuplicateGlobal(image)), layerCopy = blocks(DuplicateGlobal(layer));
    platform::MessageBoxRecorder boxes;
    CColorReducer reducer;
    ASSERT_EQ(reducer.PrepareFrom8(image), 1);
    LimitRoom(1000);
    MemHandle layers[] = {layer};
    // Under a 1000-byte cap the reduction fails, shows exactly one message box and leaves image
    // and layer byte for byte as they were.
    EXPECT_EQ(reducer.ReduceAllLayers(layers, 16, 8, 0), 0);
    MemSetLimit(MEM_NO_LIMIT);
    reducer.Free();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "内存不足。");
    MemLockGuard a(image), b(imageCopy), c(layer), d(layerCopy);
    EXPECT_EQ(std::memcmp(a.get(), b.get(), a.size()), 0);
    EXPECT_EQ(std::memcmp(c.get(), d.get(), c.size()), 0);
}

TEST_F(ColorReducerTest, GreyConvertsEveryLayerThroughThePaletteBeforeIt) {
    Blocks blocks;
    // 808080 and 828282 fall on opposite sides of the two-level threshold: 808080 goes to 0 and
    // 828282 to 1, as in the engine's grey-level cases.
    std::vector<uint32_t> colours = {0x000000, 0x808080, 0x828282, 0xFFFFFF};
    Rows rows = {{0, 1, 2, 3}};
    struct Case {
        int twoLevels;
        std::vector<uint8_t> expected;
    };
    for (const Case& c : {Case{0, {0, 128, 130, 255}}, Case{1, {0, 0, 1, 1}}}) {
        MemHandle image = blocks(MakeImage(rows, colours));
        // Three identical layers prove that each one is converted through the original palette: in
        // the two-level case, a layer read through the already rewritten palette would come out
        // {0, 1, 0, 0}.
        MemHandle layers[] = {blocks(MakeLayer(rows)), blocks(MakeLayer(rows)), blocks(MakeLayer(rows))};
        CColorReducer reducer;
        ASSERT_EQ(reducer.PrepareFrom8(image), 1);
        ASSERT_EQ(reducer.GreyAllLayers(layers, c.twoLevels), 1);
        reducer.Free();
        for (MemHandle layer : layers) EXPECT_EQ(LayerPixels(layer)[0], c.expected);
        // Afterwards the palette is a grey ramp in which entry i holds level i, e.g. 200 holds
        // C8C8C8; with two levels only entry 1 is white and the rest are black. Alpha stays.
        EXPECT_EQ(EntryRgb(image, 1), c.twoLevels ? 0xFFFFFFu : 0x010101u);
        EXPECT_EQ(EntryRgb(image, 200), c.twoLevels ? 0u : 0xC8C8C8u);
        uint8_t alpha = 0;
        GetDibPaletteEntry(image, 3, nullptr, nullptr, nullptr, &alpha);
        EXPECT_EQ(alpha, 3) << "alpha stays";
    }
}

TEST_F(ColorReducerTest, AnyPictureBecomesAnEightBitImage) {
    Blocks blocks;
    MemHandle picture32 = blocks(dib::NewInfoDib(2, 1, 32, 40 + 8));
    {
        MemLockGuard l(picture32);
        // Each 32-bit pixel is stored blue, green, red, unused, so these bytes read 0x123456 and
        // 0xABCDEF.
        const uint8_t pixels[8] = {0x56, 0x34, 0x12, 0, 0xEF, 0xCD, 0xAB, 0};
        std::memcpy(l.get() + 40, pixels, 8);
    }
    struct Case {
        const char* what;
        MemHandle picture;
        ColorReduceResult result;
        std::vector<uint32_t> colours;  // of the pixels, left to right, when done
    };
    const Case cases[] = {
        {"24 bits", blocks(MakeDib24({{0x123456, 0xABCDEF}})), ColorReduceResult::Done, {0x123456, 0xABCDEF}},
        {"32 bits", picture32, ColorReduceResult::Done, {0x123456, 0xABCDEF}},
        {"4 bits", blocks(MakeDib4({{1, 0}}, {0x010203, 0x040506})), ColorReduceResult::Done, {0x040506, 0x010203}},
        {"1 bit", blocks(MakeDib1({{0, 1}}, 0x111111, 0x222222)), ColorReduceResult::Done, {0x111111, 0x222222}},
        {"refused block", blocks(MemAlloc(12)), ColorReduceResult::Failed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemHandle result = nullptr;
        ASSERT_EQ(ReducePictureTo256(c.picture, &result), c.result);
        // In each case ReducePictureTo256 leaves the picture valid and with the caller, whatever
        // the outcome.
        EXPECT_TRUE(MemIsValid(c.picture)) << "the picture stays with the caller";
        if (c.result != ColorReduceResult::Done) {
            EXPECT_EQ(result, nullptr);
            continue;
        }
        blocks(result);
        EXPECT_EQ(Info(result).bitCount, 8);
        for (size_t x = 0; x < c.colours.size(); ++x) EXPECT_EQ(EntryRgb(result, Pixel8(result, int(x), 0)), c.colours[x]);
    }
    MemHandle big = blocks(MakeDib24({{1, 2, 3, 4}}));
    // Under the cap the 4-pixel picture fails with NoMemory, which is a different result from
    // Failed for an unreadable block.
    LimitRoom(100);
    MemHandle result = nullptr;
    EXPECT_EQ(ReducePictureTo256(big, &result), ColorReduceResult::NoMemory);
    EXPECT_EQ(result, nullptr);
}

// A document image reduced in place to 16 colours gets the palette a 24-bit
// copy of it gets: a grey ramp of all 256 levels.
TEST_F(ColorReducerTest, SixteenColoursInPlaceMatchTheTwentyFourBitReduction) {
    Blocks blocks;
    constexpr int kWidth = 256, kHeight = 16;
    Rows rows(kHeight, std::vector<uint8_t>(kWidth));
    std::vector<uint32_t> greys;
    // A packed 24-bit buffer: 256 pixels of 3 bytes make rows of 768 bytes, already a multiple of
    // 4, so no padding is needed.
    std::vector<uint8_t> source(size_t(kWidth) * 3 * kHeight);
    for (int x = 0; x < kWidth; ++x) {
        greys.push_back(uint32_t(x) * 0x010101u);
        for (int y = 0; y < kHeight; ++y) {
            rows[size_t(y)][size_t(x)] = uint8_t(x);
            // All three bytes set to x give grey level x, so channel order does not matter.
            std::memset(&source[(size_t(y) * kWidth + size_t(x)) * 3], x, 3);
        }
    }
    std::vector<uint8_t> pixels(Stride8(kWidth) * kHeight), palette(1024);
    // The reference result: the engine reducing a 24-bit copy of the same ramp to 16 colours.
    ASSERT_EQ(ReduceImageColors(source.data(), pixels.data(), kWidth, kHeight,
                                reinterpret_cast<PaletteEntry*>(palette.data()), 16, 24, 0),
              1);

    MemHandle image = blocks(MakeImage(rows, greys));
    CColorReducer reducer;
    ASSERT_EQ(reducer.PrepareFrom8(image), 1);
    // With no layers, ReduceTo16 reduces only the composite, in place.
    ASSERT_EQ(reducer.ReduceTo16(), 1);
    reducer.Free();
    for (size_t i = 0; i < 16; ++i) {
        const uint8_t* entry = &palette[i * 4];
        // Palette entries are stored blue, green, red, alpha, so byte 2 is red.
        const uint32_t expected = uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
        EXPECT_EQ(EntryRgb(image, int(i)), expected) << "entry " << i;
    }
    const Rows reduced = Pixels8(image);
    // Checking row 0 is enough: every row holds the same ramp, in the engine's bottom-up output
    // too.
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(reduced[0][size_t(x)], pixels[size_t(x)]) << "level " << x;
}
