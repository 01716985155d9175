// Loopcast.FLT through the real loading path: the library is loaded from the
// program directory, its exports are bound by name and called as the host
// calls them.
#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "framework/command_ids.h"
#include "framework/dialog.h"
#include "flat_gif.h"
#include "gif_peer.h"
#include "platform/memory.h"
#include "platform/message_box_recorder.h"
#include "platform/module.h"
#include "platform/window.h"
#include "plugin_api/plugin_api.h"
#include "plugins/loopcast/gif_io.h"
#include "test_support.h"

namespace {

using Pixels = std::vector<uint8_t>;

// A frame of a test file.
struct TestFrame {
    // Placement and size of the frame on the logical screen, in pixels; pixels holds width x
    // height indices, top row first. A frame may reach past the screen edge, and a width of 0
    // gives an image with no pixels.
    int left = 0, top = 0, width = 0, height = 0;
    Pixels pixels;
    std::vector<uint32_t> local;  // own palette when not empty
    bool control = false;         // with a graphic control extension
    // Written into the packed byte of the graphic control block as disposal << 2, only when
    // control is set. The tests use 1 (leave in place), 2 (clear) and 3 (restore previous).
    int disposal = 0;
    bool transparent = false;
    // Only takes effect when both control and transparent are set; it becomes the fourth byte of
    // the graphic control block.
    int transparentIndex = 0;
};

// Description of a whole test file: logical screen size, global palette as 0xRRGGBB values (index
// 1 is red), frames in file order and the 6-byte header signature.
struct TestGif {
    int width = 4, height = 2;
    std::vector<uint32_t> global = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<TestFrame> frames;
    const char* signature = "GIF89a";
};

// Encodes doc through the peer encoder into a codec tree, then rebuilds the tree's block list so
// that a graphic control extension precedes each frame that asks for one. It writes to path and
// returns path, so calls can be nested inside Open(...).
std::string WriteGif(const std::string& path, const TestGif& doc) {
    gifpeer::Picture p;
    p.width = doc.width;
    p.height = doc.height;
    p.palette = doc.global;
    for (const TestFrame& f : doc.frames)
        p.frames.push_back({f.left, f.top, f.width, f.height, false, f.local, f.pixels});
    GifFile* tree = gifpeer::ToTree(p);
    // The peer encoder's own signature is replaced, so a GIF87a file can be built from the same
    // frames.
    std::strcpy(tree->signature, doc.signature);
    // Put each frame's graphic control in front of its image.
    void* blocks = tree->blocks;
    // The encoder's block list is detached so it can be rebuilt in order. Each frame's image block
    // is taken from the old list by its frame index, which assumes one block per frame in frame
    // order.
    tree->blocks = nullptr;
    for (size_t i = 0; i < doc.frames.size(); ++i) {
        const TestFrame& f = doc.frames[i];
        if (f.control) {
            GifExtension* e = GifNewExtension(kGifGraphicControlLabel);
            // Four data bytes. The first is the packed byte, for example disposal 2 with
            // transparency gives 2 << 2 | 1 = 9. Then a delay of 10 as a little-endian 16-bit
            // value, then the transparent index.
            const uint8_t gce[4] = {uint8_t(f.disposal << 2 | (f.transparent ? 1 : 0)), 10, 0,
                                    uint8_t(f.transparentIndex)};
            GifAppendSubBlock(e, gce, 4);
            GifAppendExtension(tree, e);
        }
        // The extension is appended before the image block, so the reader meets the control block
        // first and applies it to this frame.
        GifListAppend(&tree->blocks, GifListAt<void>(blocks, uint32_t(i)));
    }
    GifFreeBlock(blocks);
    FILE* out = std::fopen(path.c_str(), "wb");
    GifWriteFile(out, tree);
    std::fclose(out);
    GifFreeFile(tree);
    return path;
}

// Exact stand-in for the host's colour reduction: every distinct colour
// becomes one palette entry in the order first seen.
struct ExactReducer {
    // The state is static because the table slots are plain function pointers. Init resets it, and
    // Collect, Map and Build all read the same colours and size, so a reduction must run Init
    // before the others.
    static inline std::vector<uint32_t> colors;
    static inline int width = 0, height = 0, calls = 0;
    static uint32_t At(const uint8_t* rgb, int x, int y) {
        // Rows of the 24-bit input are padded to 4 bytes. For width 5 the stride is (15 + 3) & ~3
        // = 16. The three bytes are read as blue, green, red and packed into 0xRRGGBB.
        const uint8_t* p = rgb + size_t(y) * ((width * 3 + 3) & ~3) + size_t(x) * 3;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Accepts only a 24-bit, 256-colour request. calls counts every Init, whatever its outcome.
    static int32_t Init(int32_t w, int32_t h, int32_t c, int32_t bits) {
        colors.clear();
        width = w;
        height = h;
        ++calls;
        return bits == 24 && c == 256;
    }
    // Adds each colour not yet seen, scanning the image row by row, so palette order is first-seen
    // order. Duplicates add nothing.
    static void Collect(const uint8_t* rgb, const PaletteEntry*) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (std::find(colors.begin(), colors.end(), At(rgb, x, y)) == colors.end())
                    colors.push_back(At(rgb, x, y));
    }
    static int32_t Ok() { return 1; }
    static void Weigh(const uint8_t*, const PaletteEntry*) {}
    // Writes each pixel's position in colors into an 8-bit output whose rows are padded to 4 bytes
    // (width 5 gives stride 8). Because the same image was collected first, every colour is found.
    static void Map(const uint8_t* rgb, uint8_t* out, const PaletteEntry*) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[size_t(y) * ((width + 3) & ~3) + size_t(x)] =
                    uint8_t(std::find(colors.begin(), colors.end(), At(rgb, x, y)) - colors.begin());
    }
    // At most 256 entries are written. The low byte (blue) goes into the entry's first field, the
    // high byte (red) into the third. Entries past colors.size() are not touched.
    static void Build(PaletteEntry* palette, int32_t) {
        for (size_t i = 0; i < colors.size() && i < 256; ++i)
            palette[i] = {uint8_t(colors[i]), uint8_t(colors[i] >> 8), uint8_t(colors[i] >> 16), 0};
    }
    static void Free() {}
};

// Fixture that loads the plug-in library fresh for each test, gives it a host window, and frees
// whatever blocks an open hands back. blocksBefore_ lets tests check that a failed open leaves no
// memory behind.
class Loopcast : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        Load();
        // The host window's procedure records only the wParam of WM_PLUGIN_STATUS messages into
        // statuses_. Tests compare that sequence, for example reading then read-done.
        host_ = WinCreate(
            [](void* self, WinHandle, uint32_t message, WinWParam w, WinLParam) -> WinResult {
                if (message == WM_PLUGIN_STATUS) static_cast<Loopcast*>(self)->statuses_.push_back(int(w));
                return 0;
            },
            this);
        // Taken after the module and the window exist, so a later MemBlockCount() equal to it
        // means an open allocated nothing that outlived it.
        blocksBefore_ = MemBlockCount();
    }
    void TearDown() override {
        // Layers and the image are freed while the module is still loaded. Only after that is the
        // library unloaded by assigning an empty module.
        FreeResult();
        module_ = platform::Module();
        WinDestroy(host_);
    }

    void Load() {
        module_ = platform::Module(LOOPCAST_PATH);
        ASSERT_TRUE(module_) << ModLastError();
    }
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions can only be used in
    // functions returning void. A missing export is reported and a null pointer is returned.
    template <class F> F Export(const char* name) {
        auto f = module_.symbol<F>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }

    // Opens a file as the host does: lends the reduction slots, calls ImportGR
    // and takes the layers.
    uint16_t Open(const std::string& path) {
        // Frees the previous open's results first, so layers_ and image_ describe only this call.
        // Tests that open in a loop rely on this.
        FreeResult();
        auto setGenshoku = Export<PluginSetGenshokuFn>("SetGenshoku");
        ColorReduceTable r{};
        r.init = ExactReducer::Init;
        r.collectColors = ExactReducer::Collect;
        r.prepareNodes = ExactReducer::Ok;
        r.weighPixels = ExactReducer::Weigh;
        r.merge = ExactReducer::Ok;
        r.mapPixels = ExactReducer::Map;
        r.buildPalette = ExactReducer::Build;
        r.freeBuffers = ExactReducer::Free;
        // Each reduction slot index gets its own entry from the same table. All of them point at
        // the ExactReducer functions, so reduced colours are exact.
        for (int i = 0; i < COLOR_REDUCE_SLOTS; ++i) setGenshoku(ColorReduceTableGet(&r, i), i);
        PluginPathBufferSet(&pathBuffer_, path.c_str());
        image_ = PluginImage{};
        statuses_.clear();
        // LOOPCAST_PATH is passed as the last argument, the same library path the module was
        // loaded from.
        uint16_t result = Export<PluginImportFn>("ImportGR")(host_, &pathBuffer_, &image_, LOOPCAST_PATH);
        auto getLayer = Export<PluginGetBlockFn>("GetLayer");
        // Asks for all 100 layer indices and keeps each non-null one in index order. The caller
        // then owns them and FreeResult releases them.
        for (int32_t i = 0; i < 100; ++i)
            if (MemHandle layer = getLayer(&i)) layers_.push_back(layer);
        return result;
    }
    // Safe to call repeatedly: handles are cleared after being freed, and image_.image is reset to
    // null.
    void FreeResult() {
        for (MemHandle h : layers_) MemFree(h);
        layers_.clear();
        if (image_.image) MemFree(image_.image);
        image_.image = nullptr;
    }

    // Layer pixels top-down, width x height.
    Pixels LayerPixels(size_t i, int width, int height) const {
        // Layers hold a header followed by 8-bit rows stored bottom-up with a 4-byte-aligned
        // stride. For width 5 and height 3 the stride is 8, and the top row (y = 0) starts at
        // LAYER_HEADER_SIZE + 2 * 8.
        MemLockGuard lock(layers_.at(i));
        const int stride = (width + 3) & ~3;
        Pixels out;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = lock.get() + LAYER_HEADER_SIZE + size_t(height - 1 - y) * stride;
            out.insert(out.end(), row, row + width);
        }
        return out;
    }
    uint32_t ImageColor(int index) const {
        MemLockGuard lock(image_.image);
        // The palette follows the image's info header directly. The entry's separate channels are
        // packed back into 0xRRGGBB to compare with TestGif colours.
        const auto* e = reinterpret_cast<const PaletteEntry*>(lock.get() + DIB_INFO_HEADER_SIZE) + index;
        return uint32_t(e->red) << 16 | uint32_t(e->green) << 8 | e->blue;
    }

    QTemporaryDir dir_;
    platform::Module module_;
    WinHandle host_ = nullptr;
    // Status codes received by the host window during the current Open or Save. Both clear it
    // before calling the plug-in.
    std::vector<int> statuses_;
    // The plug-in writes its status field here. RefusedFiles expects 1 for a missing file and 0
    // for the other refusals.
    PluginPathBuffer pathBuffer_{};
    PluginImage image_{};
    std::vector<MemHandle> layers_;
    size_t blocksBefore_ = 0;
};

TEST_F(Loopcast, ExportsAndEmptyStatics) {
    EXPECT_STREQ(Export<PluginGetInfoFn>("GetInfo")(), "Gif 文件(*.GIF)/*.gif");
    const FilterCheckFlags* flags = Export<PluginGetFilterCheckFn>("GetFilterCheck")();
    EXPECT_EQ(flags->readWrite, 3);
    EXPECT_EQ(flags->layers, 3);
    MemHandle block = MemAlloc(16);
    PluginSlot slot{5, block, block};
    // Slot index 5 is stored into both the layer and channel tables. The same block is used for
    // both, so each getter can be compared with it.
    Export<PluginSetSlotFn>("SetLayer")(&slot);
    Export<PluginSetSlotFn>("SetChannel")(&slot);
    int32_t five = 5, outside = 100, negative = -1;
    EXPECT_EQ(Export<PluginGetBlockFn>("GetLayer")(&five), block);
    EXPECT_EQ(Export<PluginGetBlockFn>("GetChannel")(&five), block);
    // Index 100 is one past the 100 entries that Open reads, and -1 is below them; both come back
    // null.
    EXPECT_EQ(Export<PluginGetBlockFn>("GetLayer")(&outside), nullptr);
    EXPECT_EQ(Export<PluginGetBlockFn>("GetChannel")(&negative), nullptr);
    // A new load starts with empty tables.
    module_ = platform::Module();
    Load();
    EXPECT_EQ(Export<PluginGetBlockFn>("GetLayer")(&five), nullptr);
    EXPECT_EQ(Export<PluginGetBlockFn>("GetChannel")(&five), nullptr);
    MemFree(block);
}

TEST_F(Loopcast, OpensFramesComposedByDisposal) {
    const Pixels full = {1, 1, 1, 1, 1, 1, 1, 1};
    struct Case {
        const char* name;
        TestGif file;
        std::vector<Pixels> layers;
    };
    // control, disposal, transparent and index follow TestFrame's order. For example, (true, 1,
    // true, 3) means a control block, disposal 1, and index 3 transparent.
    auto frame = [](int left, int top, int w, int h, Pixels px, bool control = false, int disposal = 0,
                    bool transparent = false, int index = 0) {
        TestFrame f;
        f.left = left, f.top = top, f.width = w, f.height = h, f.pixels = std::move(px);
        f.control = control, f.disposal = disposal, f.transparent = transparent, f.transparentIndex = index;
        return f;
    };
    // Expected layers are top-down 4x2 screens. Transparency: 3s in {2,3,2,3,3,3,2,2} keep the 1s
    // below, giving {2,1,2,1,1,1,2,2}. Clipping: a 2x2 frame at (3,1) shows only pixel 7. Disposal
    // 2 clears pixels 1 and 2 to 0 before the third frame draws 3 at pixel 4. Disposal 3 restores
    // them to 1.
    std::vector<Case> cases = {
        {"GIF87a without extensions", {4, 2, {0, 0xFF0000, 0xFF, 0xFF00}, {frame(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0})}, "GIF87a"},
         {{0, 1, 2, 3, 3, 2, 1, 0}}},
        {"a transparent frame keeps the previous pixels",
         {4, 2, {0, 0xFF0000, 0xFF, 0xFF00}, {frame(0, 0, 4, 2, full), frame(0, 0, 4, 2, {2, 3, 2, 3, 3, 3, 2, 2}, true, 1, true, 3)}},
         {full, {2, 1, 2, 1, 1, 1, 2, 2}}},
        {"a partial frame is placed and clipped to the screen",
         {4, 2, {0, 0xFF0000, 0xFF, 0xFF00}, {frame(0, 0, 4, 2, full), frame(3, 1, 2, 2, {2, 2, 2, 2})}},
         {full, {1, 1, 1, 1, 1, 1, 1, 2}}},
        {"disposal 2 clears the frame's rectangle to 0",
         {4, 2, {0, 0xFF0000, 0xFF, 0xFF00}, {frame(0, 0, 4, 2, full), frame(1, 0, 2, 1, {2, 2}, true, 2), frame(0, 1, 1, 1, {3})}},
         {full, {1, 2, 2, 1, 1, 1, 1, 1}, {1, 0, 0, 1, 3, 1, 1, 1}}},
        {"disposal 3 brings back the pixels before the frame",
         {4, 2, {0, 0xFF0000, 0xFF, 0xFF00}, {frame(0, 0, 4, 2, full), frame(1, 0, 2, 1, {2, 2}, true, 3), frame(0, 1, 1, 1, {3})}},
         {full, {1, 2, 2, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 3, 1, 1, 1}}},
        {"an image without pixels repeats the composition",
         {4, 2, {0, 0xFF0000, 0xFF, 0xFF00}, {frame(0, 0, 4, 2, full), frame(0, 0, 0, 2, {})}}, {full, full}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MessageBoxRecorder boxes;
        // Every case writes to the same case.gif. Open frees the previous case's layers before
        // reading the new file.
        ASSERT_EQ(Open(WriteGif(Path("case.gif"), c.file)), PLUGIN_RESULT_OK);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(statuses_, (std::vector<int>{PLUGIN_STATUS_READING, PLUGIN_STATUS_READ_DONE}));
        // colors 256 is expected even for a four-colour palette.
        EXPECT_EQ(image_.colors, 256);
        ASSERT_EQ(layers_.size(), c.layers.size());
        for (size_t i = 0; i < layers_.size(); ++i) EXPECT_EQ(LayerPixels(i, 4, 2), c.layers[i]) << i;
        EXPECT_EQ(ImageColor(1), 0xFF0000u);
    }
    // After the loop, layers_ holds the last case's two layers. Layer 1's header carries its
    // number, visibility, a fixed-width name and the screen's right and bottom edges (4 and 2).
    MemLockGuard layer(layers_.at(1));
    const auto* head = layer.as<LayerHeader>();
    EXPECT_EQ(head->number, 1);
    EXPECT_EQ(head->visible, 1);
    EXPECT_STREQ(head->name, "图层 1    ");
    EXPECT_EQ(head->right, 4);
    EXPECT_EQ(head->bottom, 2);
}

TEST_F(Loopcast, GraphicControlWithoutFourBytesIsIgnored) {
    TestGif doc;
    doc.frames.push_back({0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 1}, {}});
    // Without the inserted block, this frame simply replaces the first one.
    doc.frames.push_back({0, 0, 4, 2, {0, 0, 0, 0, 2, 2, 2, 2}, {}});
    std::string path = WriteGif(Path("short.gif"), doc);
    // Hand-insert a 2-byte graphic control in front of the second image.
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // The search assumes the last 0x2C byte in the file is the second image's separator, and the
    // extension is inserted just before it.
    int second = bytes.lastIndexOf(char(0x2C));
    bytes.insert(second, QByteArray("\x21\xF9\x02\x01\x00\x00", 6));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_EQ(Open(path), PLUGIN_RESULT_OK);
    ASSERT_EQ(layers_.size(), 2u);
    // The top row reads 0s rather than the first frame's 1s, so nothing from the short control
    // block was applied to this frame.
    EXPECT_EQ(LayerPixels(1, 4, 2), (Pixels{0, 0, 0, 0, 2, 2, 2, 2}));
}

TEST_F(Loopcast, OpensAtMost100Frames) {
    TestGif doc;
    // Frame i is filled with index i % 4. The hundredth frame (i = 99) is therefore all 3s, which
    // is what layer 99 is checked against.
    for (int i = 0; i < 101; ++i) doc.frames.push_back({0, 0, 4, 2, Pixels(8, uint8_t(i % 4)), {}});
    platform::MessageBoxRecorder boxes;
    ASSERT_EQ(Open(WriteGif(Path("many.gif"), doc)), PLUGIN_RESULT_OK);
    // The 101st frame is dropped with one warning box, and the open still succeeds.
    EXPECT_EQ(layers_.size(), 100u);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "无法载入帧数是 100 以上的帧");
    EXPECT_EQ(boxes.Requests()[0].caption, "载入 GIF");
    EXPECT_EQ(LayerPixels(99, 4, 2), Pixels(8, 3));
}

TEST_F(Loopcast, RefusedFiles) {
    std::string text = Path("text.gif");
    FILE* f = std::fopen(text.c_str(), "wb");
    // The text starts with a wrong signature.
    std::fputs("GIT89a not a picture", f);
    std::fclose(f);
    TestGif wide;
    wide.width = 4097;
    wide.height = 1;
    // 1.5 KB that would open as 100 layers of 4096 x 4096.
    TestGif bomb;
    // Each layer covers the whole screen, so 100 of them would need 100 x 4096 x 4096 =
    // 1,677,721,600 bytes of pixels, although every frame is 1x1.
    bomb.width = bomb.height = 4096;
    for (int i = 0; i < 100; ++i) bomb.frames.push_back({i, i, 1, 1, {1}, {}});
    struct Case {
        std::string path;
        uint16_t result;
        uint16_t status;
    } cases[] = {
        {Path("missing.gif"), PLUGIN_RESULT_CANNOT_OPEN, 1},
        {text, PLUGIN_RESULT_BAD_FORMAT, 0},
        {WriteGif(Path("wide.gif"), wide), PLUGIN_RESULT_BAD_FORMAT, 0},
        {WriteGif(Path("bomb.gif"), bomb), PLUGIN_RESULT_NO_MEMORY, 0},
    };
    // Each refusal must leave nothing behind: no image, no layers, a reading status followed by a
    // clear status, and the block count back to what it was before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Open(c.path), c.result);
        EXPECT_EQ(pathBuffer_.status, c.status);
        EXPECT_EQ(image_.image, nullptr);
        EXPECT_TRUE(layers_.empty());
        EXPECT_EQ(statuses_, (std::vector<int>{PLUGIN_STATUS_READING, PLUGIN_STATUS_CLEAR}));
        EXPECT_EQ(MemBlockCount(), blocksBefore_);
    }
}

// Told the largest image the host holds, the plug-in hands back a larger
// screen's image alone, before any frame is read, for the host to refuse by
// its size; a screen that fits is read as before. A new load forgets it.
TEST_F(Loopcast, AScreenLargerThanTheHostHoldsComesBackAloneBeforeAnyFrame) {
    const std::string big = Path("big.gif"), fits = Path("fits.gif");
    // The big file has 100 frames on a 4096x4096 screen, and the fitting one has a 2048x2048
    // screen.
    ASSERT_TRUE(flatgif::Write(big, 4096, 4096, 100, 1, 1, false));
    ASSERT_TRUE(flatgif::Write(fits, 2048, 2048, 2));
    for (const std::string& path : {big, fits}) {
        SCOPED_TRACE(path);
        // The limit is set again before each open. Only the big screen exceeds it, and it comes
        // back as an image of its full width with no layers.
        Export<PluginSetSizeFn>("SetMaxImageSize")(2048, 2048);
        platform::MessageBoxRecorder boxes;
        ASSERT_EQ(Open(path), PLUGIN_RESULT_OK);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(statuses_, (std::vector<int>{PLUGIN_STATUS_READING, PLUGIN_STATUS_READ_DONE}));
        MemLockGuard lock(image_.image);
        ASSERT_TRUE(lock);
        EXPECT_EQ(lock.as<DibInfoHeader>()->width, path == big ? 4096 : 2048);
        EXPECT_EQ(layers_.size(), path == big ? 0u : 2u);
    }
    FreeResult();
    // Reloading forgets the limit, so the big file is read in full and fails on layer memory.
    module_ = platform::Module();
    Load();
    EXPECT_EQ(Open(big), PLUGIN_RESULT_NO_MEMORY);  // 100 layers of the whole screen
}

// The largest animations a user can make open whole, every layer the colour
// of its own frame; a file past them is refused before any layer is made.
TEST_F(Loopcast, BigAnimationsOpenWholeOrNotAtAll) {
    struct Case {
        int width, height, frames;
        int imageWidth, imageHeight;  // 0: the screen's
        uint16_t result;
        bool coded = true;
    } cases[] = {
        {2048, 2048, 99, 0, 0, PLUGIN_RESULT_OK},
        {2048, 2048, 100, 0, 0, PLUGIN_RESULT_OK},
        {4096, 4096, 25, 0, 0, PLUGIN_RESULT_OK},  // MapTool's largest image
        {4096, 4096, 99, 0, 0, PLUGIN_RESULT_OK},
        // One row or one column more than 100 layers may have.
        {4096, 4056, 100, 1, 1, PLUGIN_RESULT_NO_MEMORY},
        {4053, 4096, 100, 1, 1, PLUGIN_RESULT_NO_MEMORY},
        // Layers well within the budget, but images past what the codec
        // holds at once (their data empty, so that only their memory counts).
        {2000, 2000, 100, 4096, 4096, PLUGIN_RESULT_NO_MEMORY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " of " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string path = Path("big.gif");
        // An image size of 0 in the case means the frame covers the whole screen.
        ASSERT_TRUE(flatgif::Write(path, c.width, c.height, c.frames, c.imageWidth ? c.imageWidth : c.width,
                                   c.imageHeight ? c.imageHeight : c.height, c.coded));
        platform::MessageBoxRecorder boxes;
        ASSERT_EQ(Open(path), c.result);
        EXPECT_EQ(boxes.Count(), 0u);
        if (c.result != PLUGIN_RESULT_OK) {
            EXPECT_EQ(image_.image, nullptr);
            EXPECT_TRUE(layers_.empty());
            EXPECT_EQ(statuses_, (std::vector<int>{PLUGIN_STATUS_READING, PLUGIN_STATUS_CLEAR}));
            EXPECT_EQ(MemBlockCount(), blocksBefore_);
            continue;
        }
        // Each layer must be exactly header plus padded rows, with every byte, padding included,
        // equal to its frame's index. That is why whole strides are compared.
        ASSERT_EQ(layers_.size(), size_t(c.frames));
        const size_t stride = (size_t(c.width) + 3) & ~size_t(3);
        for (int i = 0; i < c.frames; ++i) {
            MemLockGuard lock(layers_[size_t(i)]);
            ASSERT_EQ(lock.size(), LAYER_HEADER_SIZE + stride * size_t(c.height)) << i;
            const Pixels row(stride, flatgif::FrameIndex(i));
            for (int y = 0; y < c.height; ++y)
                ASSERT_EQ(std::memcmp(lock.get() + LAYER_HEADER_SIZE + stride * size_t(y), row.data(), stride), 0)
                    << i << ", row " << y;
        }
        // Palette entries 1 up to the frame count must carry flatgif's colour for each index.
        for (int i = 1; i <= c.frames; ++i) ASSERT_EQ(ImageColor(i), flatgif::IndexColor(i)) << i;
        // Layers are freed on every pass, so several huge animations are never held at once.
        FreeResult();
    }
}

// Every file of the shared GIF folder opens (or is refused) without fault.
TEST_F(Loopcast, OpensTheFolder) {
    int opened = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kvtest::TestDataPath("gif"))) {
        if (!e.is_regular_file()) continue;
        SCOPED_TRACE(e.path().string());
        // Any question box is answered No, so files with per-frame palettes open with one palette
        // and no reduction.
        platform::MessageBoxRecorder boxes({MB_ANSWER_NO});
        uint16_t result = Open(e.path().string());
        EXPECT_TRUE(result == PLUGIN_RESULT_OK || result == PLUGIN_RESULT_BAD_FORMAT) << result;
        if (result != PLUGIN_RESULT_OK) continue;
        ++opened;
        EXPECT_FALSE(layers_.empty());
        MemLockGuard image(image_.image);
        const auto* info = image.as<DibInfoHeader>();
        // Image size is the info header, 256 palette entries of 4 bytes (1024), and 4-byte-aligned
        // 8-bit rows. For example a 5x3 image needs 8 x 3 pixel bytes.
        EXPECT_EQ(image.size(), DIB_INFO_HEADER_SIZE + 1024 + size_t((info->width + 3) & ~3) * info->height);
    }
    EXPECT_GT(opened, 50);
}

// Frame 0 is red (index 1 of its own palette); frame 1 has its own palette
// where index 1 is blue and covers the right half, index 0 transparent.
TestGif TwoPalettes(bool global) {
    TestGif doc;
    // With global set to false the file has no global palette, so only local palettes describe the
    // colours.
    if (!global) doc.global.clear();
    TestFrame a{0, 0, 4, 2, Pixels(8, 1), {0x000000, 0xFF0000}};
    // Frame b has a control block with disposal 1 and transparent index 0, so its left half shows
    // frame a's red through it.
    TestFrame b{0, 0, 4, 2, {0, 0, 1, 1, 0, 0, 1, 1}, {0x000000, 0x0000FF}, true, 1, true, 0};
    doc.frames = {a, b};
    return doc;
}

TEST_F(Loopcast, OwnPalettesMergedKeepEveryColour) {
    // Answering Yes reduces both local palettes into one image palette through the lent reducer.
    platform::MessageBoxRecorder boxes({MB_ANSWER_YES});
    ASSERT_EQ(Open(WriteGif(Path("pal.gif"), TwoPalettes(true))), PLUGIN_RESULT_OK);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, "每帧存在独立的调色板。\n要对单个调色板进行减色吗?");
    EXPECT_EQ(boxes.Requests()[0].caption, "载入 GIF");
    ASSERT_EQ(layers_.size(), 2u);
    // The carried-over left half stays red, the new right half is blue.
    Pixels second = LayerPixels(1, 4, 2);
    // second[0] is the carried-over top-left pixel and second[3] the new top-right one. They map
    // to different colours of the merged palette.
    EXPECT_EQ(ImageColor(second[0]), 0xFF0000u);
    EXPECT_EQ(ImageColor(second[3]), 0x0000FFu);
    EXPECT_EQ(ImageColor(LayerPixels(0, 4, 2)[0]), 0xFF0000u);
}

TEST_F(Loopcast, OwnPalettesKeptOrCancelled) {
    struct Case {
        bool global;
        int answer;
        uint16_t result;
        const char* message;
        uint32_t color1;  // the image's colour 1 afterwards
    } cases[] = {
        {true, MB_ANSWER_NO, PLUGIN_RESULT_OK, "使用 Global 调色板。\n\n※图像有可能无法正确显示。", 0xFF0000},
        {false, MB_ANSWER_NO, PLUGIN_RESULT_OK,
         "Global调色板不存在。\n使用1号的Local调色板。\n\n※图像有可能无法正确显示。", 0xFF0000},
        {true, MB_ANSWER_CANCEL, PLUGIN_RESULT_CANCELLED, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "cancel");
        // The first answer goes to the palette question. The second confirms the follow-up message
        // that names the palette used.
        platform::MessageBoxRecorder boxes({c.answer, MB_ANSWER_OK});
        ASSERT_EQ(Open(WriteGif(Path("pal.gif"), TwoPalettes(c.global))), c.result);
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 2u);
            EXPECT_EQ(boxes.Requests()[1].text, c.message);
            ASSERT_EQ(layers_.size(), 2u);
            // Without merging, both frames' index 1 is kept as is, so the whole second layer is 1.
            // Colour 1 is red from the global palette, or from frame 0's local palette when there
            // is no global one.
            EXPECT_EQ(LayerPixels(1, 4, 2), (Pixels{1, 1, 1, 1, 1, 1, 1, 1}));
            EXPECT_EQ(ImageColor(1), c.color1);
        } else {
            EXPECT_EQ(image_.image, nullptr);
            EXPECT_TRUE(layers_.empty());
            EXPECT_EQ(MemBlockCount(), blocksBefore_);
            EXPECT_EQ(statuses_.back(), PLUGIN_STATUS_CLEAR);
        }
    }
}

// An 8-bit host image with a 4-colour palette and the given layers.
struct HostDoc {
    int width = 4, height = 2;
    std::vector<Pixels> layers;
};

class LoopcastSave : public Loopcast {
protected:
    // The host-side blocks belong to the test and are freed before the base fixture unloads the
    // module.
    void TearDown() override {
        for (MemHandle h : hostLayers_) MemFree(h);
        if (hostImage_) MemFree(hostImage_);
        Loopcast::TearDown();
    }
    // Saves as the host does: lends the layers, calls ImportGW with a copy of
    // the image; `answer` works the option dialog (-1: Cancel).
    uint16_t Save(const std::string& path, const HostDoc& doc, int answer) {
        // Save replaces hostImage_ and appends to hostLayers_ without freeing. Callers that save
        // twice free both first, as the loops below do.
        hostImage_ = MemAlloc(DIB_INFO_HEADER_SIZE + 1024 + size_t((doc.width + 3) & ~3) * doc.height);
        {
            MemLockGuard lock(hostImage_);
            auto* info = lock.as<DibInfoHeader>();
            *info = DibInfoHeader{DIB_INFO_HEADER_SIZE, doc.width, doc.height, 1, 8, 0, 0, 0, 0, 0, 0};
            auto* pal = reinterpret_cast<PaletteEntry*>(lock.get() + DIB_INFO_HEADER_SIZE);
            pal[1] = {0, 0, 255, 0};
            pal[2] = {0, 255, 0, 0};
            pal[3] = {255, 0, 0, 0};
        }
        auto setLayer = Export<PluginSetSlotFn>("SetLayer");
        for (size_t i = 0; i < doc.layers.size(); ++i) {
            const int stride = (doc.width + 3) & ~3;
            MemHandle layer = MemAlloc(LAYER_HEADER_SIZE + size_t(stride) * doc.height);
            MemLockGuard lock(layer);
            // Layer rows are stored bottom-up with a padded stride, mirroring LayerPixels, so top
            // row y lands at row height - 1 - y.
            for (int y = 0; y < doc.height; ++y)
                std::memcpy(lock.get() + LAYER_HEADER_SIZE + size_t(doc.height - 1 - y) * stride,
                            doc.layers[i].data() + size_t(y) * doc.width, size_t(doc.width));
            hostLayers_.push_back(layer);
            PluginSlot slot{int32_t(i), layer, nullptr};
            setLayer(&slot);
        }
        // The driver answers the modal option dialog when the plug-in opens it: it checks the
        // template and title, then clicks the chosen option button and OK, or only Cancel when
        // answer is negative.
        framework::ScopedModalDriver driver([answer](framework::Dialog& d) {
            EXPECT_EQ(d.TemplateId(), 21000);
            EXPECT_EQ(d.windowTitle(), "GIF 透明设置");
            if (answer < 0) return d.ClickButton(framework::IDCANCEL);
            d.ClickButton(answer);
            d.ClickButton(framework::IDOK);
        });
        PluginPathBufferSet(&pathBuffer_, path.c_str());
        PluginImage image{hostImage_, 256};
        statuses_.clear();
        return Export<PluginImportFn>("ImportGW")(host_, &pathBuffer_, &image, LOOPCAST_PATH);
    }
    MemHandle hostImage_ = nullptr;
    std::vector<MemHandle> hostLayers_;
};

TEST_F(LoopcastSave, OneLayerSavesAsLoopingGif) {
    std::string path = Path("one.gif");
    ASSERT_EQ(Save(path, {4, 2, {{0, 1, 2, 3, 3, 2, 1, 0}}}, 21000), PLUGIN_RESULT_OK);
    EXPECT_EQ(statuses_, (std::vector<int>{PLUGIN_STATUS_WRITING, PLUGIN_STATUS_WRITE_DONE}));
    Pixels bytes = gifpeer::ReadBytes(path);
    auto peer = gifpeer::PeerDecode(bytes);
    ASSERT_TRUE(peer);
    ASSERT_EQ(peer->frames.size(), 1u);
    EXPECT_EQ(peer->frames[0].indices, (Pixels{0, 1, 2, 3, 3, 2, 1, 0}));
    EXPECT_EQ(peer->palette.size(), 256u);
    EXPECT_EQ(peer->palette[1], 0xFF0000u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    GifFile* tree = gifpeer::CodecRead(bytes);
    // Three blocks are expected: the application extension, the graphic control extension, and the
    // single image.
    ASSERT_EQ(GifBlockCount(tree), 3u);
    const GifExtension* loop = GifBlockAt(tree, 0)->extension;
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->label, kGifApplicationLabel);
    EXPECT_EQ(std::memcmp(GifSubBlockAt(loop, 0), "NETSCAPE2.0", 11), 0);
    // Sub-block 1 with a loop count of 0, which under the application-extension convention means
    // endless looping.
    EXPECT_EQ(std::memcmp(GifSubBlockAt(loop, 1), "\x01\x00\x00", 3), 0);
    const GifExtension* control = GifBlockAt(tree, 1)->extension;
    ASSERT_TRUE(control && control->label == kGifGraphicControlLabel);
    // 9 is disposal 2 (2 << 2 = 8) plus the transparency flag 1. 50 is the delay, and the
    // transparent index is 0.
    EXPECT_EQ(std::vector<uint8_t>(GifSubBlockAt(control, 0), GifSubBlockAt(control, 0) + 4),
              (std::vector<uint8_t>{9, 50, 0, 0}));
    GifFreeFile(tree);
}

// Saving and opening again gives back the same layers, with colour 0
// transparent or not.
TEST_F(LoopcastSave, SavedLayersOpenUnchanged) {
    HostDoc doc{5, 3, {{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3},
                         {0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0},
                         {3, 0, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0, 3}}};
    // The round trip is checked for both option buttons. The file is reused, and host blocks are
    // freed at the end of each pass because Save allocates new ones.
    for (int answer : {21000, 21001}) {
        SCOPED_TRACE(answer);
        std::string path = Path("round.gif");
        ASSERT_EQ(Save(path, doc, answer), PLUGIN_RESULT_OK);
        ASSERT_EQ(Open(path), PLUGIN_RESULT_OK);
        ASSERT_EQ(layers_.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(LayerPixels(i, 5, 3), doc.layers[i]) << i;
        for (MemHandle h : hostLayers_) MemFree(h);
        hostLayers_.clear();
        MemFree(hostImage_);
        hostImage_ = nullptr;
    }
}

TEST_F(LoopcastSave, CancelledOrRefusedSavesWriteNothing) {
    HostDoc wide{2049, 1, {Pixels(2049, 1)}};
    struct Case {
        const char* name;
        HostDoc doc;
        int answer;
        uint16_t result;
        std::vector<int> statuses;
    } cases[] = {
        {"cancelled", {4, 2, {Pixels(8, 1)}}, -1, PLUGIN_RESULT_CANCELLED, {}},
        {"2049 wide", wide, 21000, PLUGIN_RESULT_BAD_FORMAT, {PLUGIN_STATUS_WRITING, PLUGIN_STATUS_CLEAR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Path("nothing.gif");
        EXPECT_EQ(Save(path, c.doc, c.answer), c.result);
        EXPECT_EQ(statuses_, c.statuses);
        // Neither path may leave a file behind, not even an empty one.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        for (MemHandle h : hostLayers_) MemFree(h);
        hostLayers_.clear();
        MemFree(hostImage_);
        hostImage_ = nullptr;
    }
}

}  // namespace
