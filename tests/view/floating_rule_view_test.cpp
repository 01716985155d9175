// The floating selection keeps every pixel through the commands a user may
// give while it floats: colour commands that renumber the palette, a scale
// or a turn followed by a move or Delete, the border line on a pasted block,
// a paste without conversion into a 16-colour document, and copy and cut of
// a scaled or turned block. Each case follows the user's steps in the
// canvas view of a new document and holds every pixel against what the user
// put where; undo then brings back the state before, byte for byte.
#include <map>
#include <optional>
#include <tuple>

#include "document/pelmark_doc.h"
#include "imaging/dib_access.h"
#include "imaging/dib_clipboard.h"
#include "imaging/dib_geometry.h"
#include "platform/memory.h"
#include "tools/tool_dispatch.h"
#include "floating_fixture.h"

namespace viewtest {
namespace {

using tools::ImagePoint;

constexpr int kW = 32;
constexpr int kH = 24;

// 60 colours, each at many places; no pixel of index 0.
uint8_t Picture(int x, int y) { return uint8_t(1 + (x * 5 + y * 11) % 60); }

DibRect Offset(const DibRect& r, ImagePoint d) { return {r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y}; }
bool Inside(const DibRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

class FloatingRuleTest : public FloatingFixture {
public:
    // The pixels the selection mask covers, at their places (others -1).
    std::vector<int> Shown() const {
        std::vector<int> out(size_t(Width() * Height()), -1);
        const Pixels layer = Layer();
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                if (Selected(x, y)) out[At(x, y)] = layer[At(x, y)];
        return out;
    }
    // `under` with the shown pixels moved by `d` drawn over it.
    Pixels Over(const Pixels& under, const std::vector<int>& shown, ImagePoint d) const {
        Pixels out = under;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) {
                const int v = shown[At(x, y)];
                if (v >= 0 && x + d.x >= 0 && x + d.x < Width() && y + d.y >= 0 && y + d.y < Height())
                    out[At(x + d.x, y + d.y)] = uint8_t(v);
            }
        return out;
    }
    Pixels Start() {
        Pixels p(size_t(kW * kH));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) p[At(x, y)] = Picture(x, y);
        return p;
    }
    void UndoTo(int32_t index) {
        while (doc->m_nUndoIndex > index && doc->CanUndo()) doc->OnEditUndo();
    }
};

// ---- Commands that renumber the indices while a block floats -------------------------

enum Held { kPasteMoved, kLiftMoved };
enum Renumber { kReduce16, kGrey, kDeleteUnused, kSixteenColours, kColourMove };

class RenumberTable : public FloatingRuleTest,
                      public ::testing::WithParamInterface<std::tuple<Held, Renumber>> {};

// A 6 x 6 block floats 12 pixels to the right of where it came from, over
// the only pixel of index 201; the block holds the only pixel of 200. After
// the command the block moves 10 down and is put down: the block and the
// place it uncovers show the picture renumbered as the rest of the layer,
// and every index is one the document's colours have.
TEST_P(RenumberTable, TheBlockAndTheLayerUnderItAreRenumberedAlike) {
    const auto [held, command] = GetParam();
    Open(kW, kH);
    Pixels picture = Start();
    const DibRect source{2, 2, 8, 8};
    const ImagePoint first{12, 0}, second{0, 10};
    picture[At(3, 3)] = 200;
    picture[At(16, 4)] = 201;
    SetLayer(picture);
    const std::array<uint32_t, 256> entries = Palette();

    Drag({source.left, source.top}, {source.right - 1, source.bottom - 1});
    if (held == kPasteMoved) {
        ASSERT_TRUE(Send(CPelmarkView::kCopyId));
        ASSERT_TRUE(Send(CPelmarkView::kPasteId));
    }
    Drag({4, 4}, {4 + first.x, 4 + first.y});
    const DibRect place = Offset(source, first);
    ASSERT_EQ(doc->m_rcSelection.left, place.left);
    Pixels under = picture;  // the layer without the block
    if (held == kLiftMoved)
        for (int y = source.top; y < source.bottom; ++y)
            for (int x = source.left; x < source.right; ++x) under[At(x, y)] = 0;
    const Pixels shown = Layer();
    const int32_t stepBefore = doc->m_nUndoIndex;
    const DocState before = State();

    switch (command) {
    case kReduce16: Reduce(0, 16); break;
    case kGrey: Reduce(2); break;
    case kDeleteUnused: DeleteUnused(); break;
    case kSixteenColours: EditMode(1); break;
    case kColourMove: DragColour(201, 5, true); break;
    }
    ASSERT_GT(doc->m_nUndoIndex, stepBefore);
    // What each index the layer showed became.
    const Pixels renumbered = Layer();
    std::map<int, int> to;
    for (size_t i = 0; i < shown.size(); ++i) {
        auto [it, added] = to.emplace(shown[i], renumbered[i]);
        ASSERT_EQ(it->second, renumbered[i]) << "index " << int(shown[i]) << " became two indices";
    }
    const int colours = command == kReduce16 || command == kSixteenColours ? 16 : 256;

    Drag({place.left + 1, place.top + 1}, {place.left + 1 + second.x, place.top + 1 + second.y});
    Tool(tools::kPenTool);
    ASSERT_EQ(doc->m_hFloatImage, nullptr);
    const DibRect last = Offset(place, second);
    const Pixels result = Layer();
    int wrong = 0;
    testing::Message firstWrong;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int old = Inside(last, x, y) ? picture[At(x - first.x - second.x, y - first.y - second.y)]
                                               : under[At(x, y)];
            const int now = result[At(x, y)];
            bool right = now < colours;
            if (to.count(old)) {
                right = right && now == to[old];
            } else if (command == kDeleteUnused || command == kColourMove) {
                // These keep every colour where it is.
                right = right && Entry(now) == entries[size_t(old)];
            }
            if (!right && wrong++ == 0)
                firstWrong << " first at (" << x << ", " << y << "): " << now << " for " << old;
        }
    EXPECT_EQ(wrong, 0) << wrong << " pixels lost their colour," << firstWrong;

    UndoTo(stepBefore);
    const DocState undone = State();
    EXPECT_EQ(undone, before) << undone.FirstDifference(before);
}

std::string RenumberName(const testing::TestParamInfo<std::tuple<Held, Renumber>>& info) {
    static const char* helds[] = {"PasteMoved", "LiftMoved"};
    static const char* commands[] = {"Reduce16", "Grey", "DeleteUnused", "SixteenColours", "ColourMove"};
    const auto [h, c] = info.param;
    return std::string(helds[h]) + commands[c];
}

INSTANTIATE_TEST_SUITE_P(AllCases, RenumberTable,
                         testing::Combine(testing::Values(kPasteMoved, kLiftMoved),
                                          testing::Values(kReduce16, kGrey, kDeleteUnused, kSixteenColours,
                                                          kColourMove)),
                         RenumberName);

// ---- Scale or turn, then move or Delete --------------------------------------------------

enum Change { kScaleUp, kScaleDown, kTurn };
enum Then { kDragAway, kKeysAway, kDelete };

// A block lifted and then scaled up, scaled down or turned a quarter.
class ChangedBlock : public FloatingRuleTest {
public:
    // The picture, the block lifted (10 x 4 to scale, 8 x 4 to turn about
    // (12, 8)) and the tool chosen; the block's source.
    DibRect LiftFor(Change change) {
        Open(kW, kH);
        picture = Start();
        SetLayer(picture);
        const DibRect source = change == kTurn ? DibRect{8, 6, 16, 10} : DibRect{10, 4, 15, 9};
        Drag({source.left, source.top}, {source.right - 1, source.bottom - 1});
        Tool(change == kTurn ? tools::kRotateTool : tools::kScaleTool);
        return source;
    }
    // The scale through the bottom-right handle, or the turn with Shift;
    // then 范围选择 again.
    void Change(Change change, const DibRect& source) {
        if (change == kTurn)
            Drag({12, 12}, {8, 8}, Qt::ShiftModifier);
        else
            Drag({source.right, source.bottom}, change == kScaleUp ? ImagePoint{19, 13} : ImagePoint{12, 6});
    }
    Pixels picture;
};

class TransformTable : public ChangedBlock, public ::testing::WithParamInterface<std::tuple<Change, Then>> {};

// The block is scaled or turned in place, 范围选择 is chosen again, and the
// block moves away or is deleted: the place it was lifted from is cleared
// once, and no other pixel of the layer changes.
TEST_P(TransformTable, OnlyTheLiftedSourceIsCleared) {
    const auto [change, then] = GetParam();
    const DibRect source = LiftFor(change);
    const int32_t stepBefore = doc->m_nUndoIndex;
    const DocState before = State();
    Change(change, source);
    if (change == kTurn) ASSERT_EQ(doc->m_Selection.angle, 90);
    const ImagePoint grab = change == kTurn ? ImagePoint{12, 8} : ImagePoint{source.left + 1, source.top + 1};
    Tool(tools::kSelectTool);
    ASSERT_NE(doc->m_hFloatImage, nullptr);
    const std::vector<int> shown = Shown();
    Pixels under = picture;
    for (int y = source.top; y < source.bottom; ++y)
        for (int x = source.left; x < source.right; ++x) under[At(x, y)] = 0;

    const ImagePoint d{10, 8};
    switch (then) {
    case kDragAway: Drag(grab, {grab.x + d.x, grab.y + d.y}); break;
    case kKeysAway:
        for (int i = 0; i < d.x; ++i) Key(Qt::Key_Right);
        for (int i = 0; i < d.y; ++i) Key(Qt::Key_Down);
        break;
    case kDelete: ASSERT_TRUE(Send(CPelmarkView::kClearId)); break;
    }
    EXPECT_TRUE(LayerIs(then == kDelete ? under : Over(under, shown, d)));
    if (then != kDelete) {
        // Put down, it stays as it is shown.
        Tool(tools::kPenTool);
        EXPECT_TRUE(LayerIs(Over(under, shown, d)));
    }
    UndoTo(stepBefore);
    const DocState undone = State();
    EXPECT_EQ(undone, before) << undone.FirstDifference(before);
}

std::string TransformName(const testing::TestParamInfo<std::tuple<Change, Then>>& info) {
    static const char* changes[] = {"ScaleUp", "ScaleDown", "Turn"};
    static const char* thens[] = {"DragAway", "KeysAway", "Delete"};
    const auto [c, t] = info.param;
    return std::string(changes[c]) + thens[t];
}

INSTANTIATE_TEST_SUITE_P(AllCases, TransformTable,
                         testing::Combine(testing::Values(kScaleUp, kScaleDown, kTurn),
                                          testing::Values(kDragAway, kKeysAway, kDelete)),
                         TransformName);

// ---- The border line on a pasted block -------------------------------------------------

class BorderOnPasteTable : public FloatingRuleTest, public ::testing::WithParamInterface<int> {};

// 添加边界 on a pasted block that was moved: what is drawn inside the
// selection moves with the block, what is drawn outside stays on the layer,
// and the layer under the paste comes back whole when the block moves on.
TEST_P(BorderOnPasteTable, TheLayerUnderThePasteComesBack) {
    const int position = GetParam();
    Open(kW, kH);
    const Pixels picture = Start();
    SetLayer(picture);
    doc->m_nColor = 250;  // in no pixel of the picture
    const DibRect source{2, 2, 8, 8};
    Drag({source.left, source.top}, {source.right - 1, source.bottom - 1});
    ASSERT_TRUE(Send(CPelmarkView::kCopyId));
    ASSERT_TRUE(Send(CPelmarkView::kPasteId));
    Drag({4, 4}, {16, 4});
    const DibRect place = Offset(source, {12, 0});
    const Pixels floated = Layer();
    const int32_t stepBefore = doc->m_nUndoIndex;
    const DocState before = State();

    Border(1, position);
    const Pixels bordered = Layer();
    ASSERT_NE(bordered, floated);
    // Drawn outside the selection: part of the layer under it.
    Pixels under = picture;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (!Selected(x, y) && bordered[At(x, y)] != floated[At(x, y)]) under[At(x, y)] = bordered[At(x, y)];
    const std::vector<int> shown = Shown();

    const ImagePoint d{0, 10};
    Drag({place.left + 1, place.top + 1}, {place.left + 1 + d.x, place.top + 1 + d.y});
    EXPECT_TRUE(LayerIs(Over(under, shown, d)));
    UndoTo(stepBefore);
    const DocState undone = State();
    EXPECT_EQ(undone, before) << undone.FirstDifference(before);
}

std::string PositionName(const testing::TestParamInfo<int>& info) {
    static const char* names[] = {"Inside", "Centre", "Outside"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(AllPositions, BorderOnPasteTable, testing::Values(0, 1, 2), PositionName);

// ---- 不转换 into a 16-colour document ---------------------------------------------------

int Nearest(uint32_t colour, const std::array<uint32_t, 256>& table, int count) {
    for (int i = 0; i < count; ++i)
        if (table[size_t(i)] == colour) return i;
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (int i = 0; i < count; ++i) {
        int64_t d = 0;
        for (int shift : {0, 8, 16}) {
            const int64_t a = (colour >> shift) & 255, b = (table[size_t(i)] >> shift) & 255;
            d += (a - b) * (a - b);
        }
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// A 16 x 16 block of every index of a 256-colour picture pasted with
// 不转换 into a 16-colour document: indices below 16 stay, the others take
// the nearest of the document's 16 colours, as 合并先前复制的调色板 gives them.
TEST_F(FloatingRuleTest, NoConversionIntoSixteenColoursKeepsTheDocumentsColours) {
    CPelmarkView* from = Open(16, 16);
    Pixels every(256);
    for (int i = 0; i < 256; ++i) every[size_t(i)] = uint8_t(i);
    SetLayer(every);
    const std::array<uint32_t, 256> sourceEntries = Palette();
    Drag({0, 0}, {15, 15});
    ASSERT_TRUE(Send(CPelmarkView::kCopyId));
    OpenAnother(20, 20, true);
    ASSERT_NE(view, from);
    ASSERT_EQ(ColorCount(), 16);
    const std::array<uint32_t, 256> entries = Palette();
    ASSERT_TRUE(Send(CPelmarkView::kConvertNoneId));
    ASSERT_TRUE(Send(CPelmarkView::kPasteId));
    Tool(tools::kPenTool);
    int wrong = 0;
    for (int i = 0; i < 256; ++i) {
        // The first entry equal in all four values, else the nearest colour.
        const int expected = i < 16 ? i : Nearest(sourceEntries[size_t(i)], entries, 16);
        const int got = Px(0, i % 16, i / 16);
        if (got != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << wrong << " of 256 pasted pixels hold an index the document does not have";
}

// ---- Copy and cut of a scaled or turned block in the selection tool --------------------

struct ClipboardPicture {
    int width = 0, height = 0;
    Pixels pixels;  // rows from the top
};

ClipboardPicture ReadClipboard() {
    ClipboardPicture out;
    MemHandle dib = ClipboardGetDib();
    if (!dib) return out;
    {
        dib::LockedDib picture(dib);
        if (picture && picture.geo().bitCount == 8) {
            out.width = picture.geo().width;
            out.height = picture.geo().height;
            for (int y = out.height - 1; y >= 0; --y) {
                const uint8_t* row = picture.Row(y, picture.geo().PaddedRow());
                out.pixels.insert(out.pixels.end(), row, row + out.width);
            }
        }
    }
    MemFree(dib);
    return out;
}

class CopyTransformedTable : public ChangedBlock, public ::testing::WithParamInterface<std::tuple<Change, bool>> {};

// After 放大缩小 or 翻转, with 范围选择 chosen again, Ctrl+C puts the block on
// the clipboard as the user sees it, and Ctrl+X also takes it away.
TEST_P(CopyTransformedTable, TheClipboardTakesTheBlockAsShown) {
    const auto [change, cut] = GetParam();
    const DibRect source = LiftFor(change);
    Change(change, source);
    Tool(tools::kSelectTool);
    const std::vector<int> shown = Shown();
    DibRect box{kW, kH, 0, 0};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (shown[At(x, y)] >= 0)
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
    ClipboardEmpty();
    ASSERT_TRUE(Send(cut ? CPelmarkView::kCutId : CPelmarkView::kCopyId));
    const ClipboardPicture clip = ReadClipboard();
    ASSERT_EQ(clip.width, box.right - box.left);
    ASSERT_EQ(clip.height, box.bottom - box.top);
    int wrong = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (shown[At(x, y)] >= 0 &&
                clip.pixels[size_t((y - box.top) * clip.width + x - box.left)] != shown[At(x, y)])
                ++wrong;
    EXPECT_EQ(wrong, 0) << wrong << " pixels of the clipboard differ from the block shown";
    if (cut) {
        Pixels under = picture;
        for (int y = source.top; y < source.bottom; ++y)
            for (int x = source.left; x < source.right; ++x) under[At(x, y)] = 0;
        EXPECT_EQ(doc->m_hFloatImage, nullptr);
        EXPECT_TRUE(LayerIs(under));
    }
}

std::string CopyName(const testing::TestParamInfo<std::tuple<Change, bool>>& info) {
    static const char* changes[] = {"ScaleUp", "ScaleDown", "Turn"};
    const auto [c, cut] = info.param;
    return std::string(changes[c]) + (cut ? "Cut" : "Copy");
}

INSTANTIATE_TEST_SUITE_P(AllCases, CopyTransformedTable,
                         testing::Combine(testing::Values(kScaleUp, kScaleDown, kTurn), testing::Bool()), CopyName);

}  // namespace
}  // namespace viewtest
