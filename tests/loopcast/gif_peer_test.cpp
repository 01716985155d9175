// The codec against giflib on the real and malformed files of the test data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "gif_peer.h"
#include "plugins/loopcast/gif_io.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace gifpeer;

std::vector<fs::path> TestFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(kvtest::TestDataPath("gif")))
        if (e.is_regular_file() && e.path().extension() == ".gif") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

void ExpectSamePicture(const Picture& ours, const Picture& peer) {
    EXPECT_EQ(ours.width, peer.width);
    EXPECT_EQ(ours.height, peer.height);
    EXPECT_EQ(ours.palette, peer.palette);
    ASSERT_EQ(ours.frames.size(), peer.frames.size());
    for (size_t i = 0; i < ours.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Frame& a = ours.frames[i];
        const Frame& b = peer.frames[i];
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.interlaced, b.interlaced);
        EXPECT_EQ(a.palette, b.palette);
        EXPECT_TRUE(a.indices == b.indices) << "indices differ";
    }
}

struct TreeDeleter {
    void operator()(GifFile* f) const { GifFreeFile(f); }
};
using Tree = std::unique_ptr<GifFile, TreeDeleter>;

// Every file giflib decodes reads the same with the codec; every file at all
// reads without fault (the sanitized build checks the buffers).
TEST(GifPeer, FolderReadsLikeGiflib) {
    std::vector<fs::path> files = TestFiles();
    ASSERT_GT(files.size(), 40u);
    int compared = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::vector<uint8_t> bytes = ReadBytes(path);
        Tree tree(CodecRead(bytes));
        std::optional<Picture> peer = PeerDecode(bytes);
        if (!peer) continue;
        ASSERT_TRUE(tree);
        ExpectSamePicture(FromTree(tree.get()), *peer);
        ++compared;
    }
    EXPECT_GT(compared, 30);
}

// What the writer makes of every file of the folder decodes with giflib to
// the indices the codec read (images without pixels as index 0).
TEST(GifPeer, WrittenFilesDecodeWithGiflib) {
    int written = 0;
    for (const fs::path& path : TestFiles()) {
        SCOPED_TRACE(path.filename().string());
        Tree tree(CodecRead(ReadBytes(path)));
        if (!tree) continue;
        Picture ours = FromTree(tree.get());
        // giflib refuses files without images and images of zero width or
        // height, which the tree keeps.
        if (ours.frames.empty() || std::any_of(ours.frames.begin(), ours.frames.end(), [](const Frame& f) {
                return f.width == 0 || f.height == 0;
            }))
            continue;
        std::vector<uint8_t> out = CodecWrite(tree.get());
        std::optional<Picture> peer = PeerDecode(out);
        ASSERT_TRUE(peer);
        // Images without pixels are written as index 0.
        for (size_t i = 0; i < ours.frames.size(); ++i)
            if (ours.frames[i].indices.empty())
                ours.frames[i].indices.assign(size_t(ours.frames[i].width) * ours.frames[i].height, 0);
        ExpectSamePicture(ours, *peer);
        ++written;
    }
    EXPECT_GT(written, 40);
}

// giflib's own files of the same pictures read the same with the codec.
TEST(GifPeer, ReadsGiflibOutput) {
    for (const char* name : {"wuffs/hippopotamus.interlaced.gif", "pillow/chi.gif", "wuffs/bricks-dither.gif"}) {
        SCOPED_TRACE(name);
        std::optional<Picture> peer = PeerDecode(ReadBytes(kvtest::TestDataPath(std::string("gif/") + name)));
        ASSERT_TRUE(peer);
        std::vector<uint8_t> bytes = PeerEncode(*peer);
        ASSERT_FALSE(bytes.empty());
        Tree tree(CodecRead(bytes));
        ASSERT_TRUE(tree);
        ExpectSamePicture(FromTree(tree.get()), *peer);
    }
}

// FNV-1a over bytes, carried on from h.
uint64_t Checksum(const uint8_t* p, size_t n, uint64_t h = 14695981039346656037ull) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint64_t ChecksumWords(std::initializer_list<uint64_t> words, uint64_t h) {
    for (uint64_t w : words)
        for (int k = 0; k < 8; ++k) {
            uint8_t b = uint8_t(w >> (8 * k));
            h = Checksum(&b, 1, h);
        }
    return h;
}

// Every image's place, size and pixels, in block order; 0 for a refused file.
uint64_t DecodedChecksum(const std::vector<uint8_t>& bytes) {
    Tree tree(CodecRead(bytes));
    if (!tree) return 0;
    uint64_t h = Checksum(nullptr, 0);
    for (uint32_t i = 0; i < GifBlockCount(tree.get()); ++i)
        if (const GifImage* im = GifBlockAt(tree.get(), i)->image) {
            h = ChecksumWords({im->left, im->top, im->width, im->height, im->interlaced}, h);
            if (im->pixels) h = Checksum(im->pixels, GifBlockSize(im->pixels), h);
        }
    return h;
}

uint64_t WrittenChecksum(const std::vector<uint8_t>& bytes) {
    Tree tree(CodecRead(bytes));
    if (!tree) return 0;
    std::vector<uint8_t> written = CodecWrite(tree.get());
    return Checksum(written.data(), written.size());
}

// The file cut short, or with a few bytes past the screen's fixed record
// changed, in 48 ways drawn from a fixed seed.
uint64_t DamagedChecksum(const std::vector<uint8_t>& bytes) {
    uint32_t x = 2463534242u;
    auto draw = [&x](size_t n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x % n;
    };
    uint64_t h = Checksum(nullptr, 0);
    for (int k = 0; k < 48; ++k) {
        std::vector<uint8_t> damaged = bytes;
        if (k % 4 == 0)
            damaged.resize(13 + draw(bytes.size() - 13));
        else
            for (int j = 0; j < k % 4; ++j) damaged[13 + draw(bytes.size() - 13)] ^= uint8_t(1 + draw(255));
        h = ChecksumWords({DecodedChecksum(damaged)}, h);
    }
    return h;
}

// What the codec decodes from files of the test data, whole and damaged, and
// what it writes for them stay exactly what they were before its coder was
// made faster (the checksums were taken from that coder).
TEST(GifPeer, DecodedAndWrittenBytesStayExactlyTheSame) {
    struct Case {
        const char* name;
        uint64_t decoded, written, damaged;
    };
    const Case cases[] = {
        {"pillow/chi.gif", 0x32a01ef5461e833full, 0xfb885cc62d29ee0dull, 0x2a50f7e9cc985b1aull},
        {"pillow/test.colors.gif", 0xb076983a4dbfd9c2ull, 0x5dc09e91861757c4ull, 0xc7f1c857e6c50639ull},
        {"pillow/dispose_none_load_end.gif", 0x6273e9093be75ad0ull, 0x363dcbf52de9f31dull, 0x380d2a6070795dbdull},
        {"wuffs/hibiscus.primitive.gif", 0xf7190c1ee3e75559ull, 0xb16f8f0c088d3d7aull, 0xe6543611a0a24747ull},
        {"wuffs/muybridge.gif", 0x73c96bd4974f0eacull, 0x953154055d1e4bf9ull, 0x3eeac69f7d01e010ull},
        {"wuffs/hippopotamus.regular.gif", 0xf2a831ae315c1c35ull, 0xaab7577094589f47ull, 0xafaf2e3c7c83d49full},
        {"wuffs/hippopotamus.interlaced.gif", 0x72a439d55f2030f0ull, 0xe5135cfc2b88c761ull, 0x6a798d278cf34b03ull},
        {"wuffs/bricks-dither.gif", 0xeb0bd2d98ad220aaull, 0x9528972e8eb8000dull, 0xdb79e0cdcb4ff24dull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = ReadBytes(kvtest::TestDataPath(std::string("gif/") + c.name));
        ASSERT_GT(bytes.size(), 13u);
        EXPECT_EQ(DecodedChecksum(bytes), c.decoded);
        EXPECT_EQ(WrittenChecksum(bytes), c.written);
        EXPECT_EQ(DamagedChecksum(bytes), c.damaged);
    }
}

}  // namespace
