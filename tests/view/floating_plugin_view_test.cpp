// Tool and filter plug-ins run while a selection floats: the colour tone and
// the negative of Tonalis.so and the blur of Hazewell.GLT, loaded from the
// program directory through the editor's own commands. What the plug-in drew
// where the floating block shows belongs to the block and moves with it; what
// it drew elsewhere belongs to the layer under the block; nothing under the
// block is lost, and the place a block was lifted from is cleared once, at
// its first move. Each case moves the block afterwards, deletes it, puts it
// down instead, and undoes back to before the plug-in, byte for byte.
#include <map>
#include <tuple>
#include <utility>

#include "document/floating_selection.h"
#include "framework/dialog.h"
#include "platform/message_box_recorder.h"
#include "plugin_host/filter_plugins.h"
#include "plugin_host/tool_commands.h"
#include "tools/selection_geometry.h"
#include "tools/tool_dispatch.h"
#include "view/view_globals.h"
#include "floating_fixture.h"

namespace viewtest {
namespace {

using tools::ImagePoint;

constexpr int kW = 32;
constexpr int kH = 24;

// How the block came to float.
enum Held {
    kPasteMoved,        // pasted, dragged away from its source
    kPasteBeside,       // pasted, dragged partly beside the picture
    kPasteTransparent,  // pasted with 背景色透明, its pixels of index 0 let the layer through
    kLiftMoved,         // lifted from the layer, dragged away
    kLiftStill,         // lifted from the layer, not moved yet
    kScaled,            // an ellipse lifted, scaled up, 范围选择 chosen again
    kTurned,            // lifted, turned a quarter, 范围选择 chosen again
};
enum Plugin { kNegative, kTone, kBlur };

// 60 colours, none of index 0; a transparent paste's source has some 0s.
uint8_t Picture(int x, int y) { return uint8_t(1 + (x * 5 + y * 11) % 60); }

using Place = std::pair<int, int>;

class FloatingPluginTable : public FloatingFixture, public ::testing::WithParamInterface<std::tuple<Held, Plugin>> {
public:
    void SetUp() override {
        FloatingFixture::SetUp();
        UsePlugin(QStringLiteral(TONALIS_PATH), "Tonalis.so");
        UsePlugin(QStringLiteral(HAZEWELL_PATH), "Hazewell.GLT");
    }

    bool InPicture(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }

    // The user's way to the floating block; returns the pixels it was lifted
    // from (none for a paste) and sets `block` to where it shows and what.
    std::vector<bool> Hold(Held held, const Pixels& picture, std::map<Place, uint8_t>* block) {
        const DibRect source = held == kTurned ? DibRect{8, 6, 16, 10}
                               : held == kScaled ? DibRect{10, 4, 15, 9}
                                                 : DibRect{2, 2, 8, 8};
        if (held == kPasteTransparent) Send(CPelmarkView::kPasteOpaqueId + document::kPasteBackgroundClear);
        if (held == kScaled) view::SelectionModeIndex() = tools::kShapeEllipse;
        Drag({source.left, source.top}, {source.right - 1, source.bottom - 1});
        const bool pasted = held == kPasteMoved || held == kPasteBeside || held == kPasteTransparent;
        std::vector<bool> lifted(size_t(kW * kH));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) lifted[At(x, y)] = !pasted && Selected(x, y);
        if (pasted) {
            EXPECT_TRUE(Send(CPelmarkView::kCopyId));
            EXPECT_TRUE(Send(CPelmarkView::kPasteId));
        }
        ImagePoint d{0, 0};
        if (held == kScaled) {
            Tool(tools::kScaleTool);
            Drag({source.right, source.bottom}, {19, 13});
            Tool(tools::kSelectTool);
        } else if (held == kTurned) {
            Tool(tools::kRotateTool);
            Drag({12, 12}, {8, 8}, Qt::ShiftModifier);
            EXPECT_EQ(doc->m_Selection.angle, 90);
            Tool(tools::kSelectTool);
        } else if (held != kLiftStill) {
            d = held == kPasteBeside ? ImagePoint{26, 0} : ImagePoint{12, 0};
            Drag({source.left + 1, source.top + 1}, {source.left + 1 + d.x, source.top + 1 + d.y});
        }
        block->clear();
        if (held == kScaled || held == kTurned) {
            // As the layer shows it.
            const Pixels shown = Layer();
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (Selected(x, y)) (*block)[{x, y}] = shown[At(x, y)];
        } else {
            for (int y = source.top; y < source.bottom; ++y)
                for (int x = source.left; x < source.right; ++x)
                    if (picture[At(x, y)] != 0 || held != kPasteTransparent)
                        (*block)[{x + d.x, y + d.y}] = picture[At(x, y)];
        }
        return lifted;
    }

    void RunPlugin(Plugin run) {
        // The tone dialog's hue edit and the blur dialog's radius edit.
        constexpr int kHueEdit = 11011, kRadiusEdit = 1000;
        switch (run) {
        case kNegative: ASSERT_TRUE(RunPluginCommand(plugin_host::kToneInvertId)); break;
        case kTone: ASSERT_TRUE(RunPluginCommand(plugin_host::kToneChangeId, kHueEdit, "120")); break;
        case kBlur: ASSERT_TRUE(RunPluginCommand(plugin_host::kFirstFilterCommand, kRadiusEdit, "2")); break;
        }
    }
};

TEST_P(FloatingPluginTable, WhatThePluginDrewStaysWhereItWasDrawn) {
    const auto [held, run] = GetParam();
    Open(kW, kH);
    Pixels picture(size_t(kW * kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            picture[At(x, y)] = held == kPasteTransparent && x < 8 && y < 8 && (x + 2 * y) % 3 == 0 ? 0 : Picture(x, y);
    SetLayer(picture);
    std::map<Place, uint8_t> block;
    const std::vector<bool> lifted = Hold(held, picture, &block);
    ASSERT_NE(doc->m_hFloatImage, nullptr);
    const Pixels floated = Layer();
    const int32_t stepBefore = doc->m_nUndoIndex;
    const DocState before = State();

    RunPlugin(run);
    ASSERT_GT(doc->m_nUndoIndex, stepBefore);
    ASSERT_NE(doc->m_hFloatImage, nullptr);
    const Pixels drawn = Layer();
    ASSERT_NE(drawn, floated) << "the plug-in drew nothing";
    // What it drew where the block shows is the block's; the layer under the
    // block keeps what it hid, takes what was drawn elsewhere and loses the
    // place the block was lifted from at the first move.
    for (auto& [at, value] : block)
        if (InPicture(at.first, at.second)) value = drawn[At(at.first, at.second)];
    Pixels under = drawn;
    for (const auto& [at, value] : block)
        if (InPicture(at.first, at.second)) under[At(at.first, at.second)] = picture[At(at.first, at.second)];
    for (size_t i = 0; i < under.size(); ++i)
        if (lifted[i]) under[i] = 0;

    // Moved by a drag (back into the picture for the block beside it).
    const ImagePoint d = held == kPasteBeside ? ImagePoint{-20, 10} : ImagePoint{0, 10};
    const Place grab = held == kPasteBeside ? Place{29, 3} : block.begin()->first;
    ASSERT_TRUE(Selected(grab.first, grab.second));
    Drag({grab.first, grab.second}, {grab.first + d.x, grab.second + d.y});
    Pixels moved = under;
    for (const auto& [at, value] : block)
        if (InPicture(at.first + d.x, at.second + d.y)) moved[At(at.first + d.x, at.second + d.y)] = value;
    EXPECT_TRUE(LayerIs(moved)) << "moved";

    // Delete leaves the layer under it; put down instead, it stays as shown.
    const int32_t stepMoved = doc->m_nUndoIndex;
    ASSERT_TRUE(Send(CPelmarkView::kClearId));
    EXPECT_TRUE(LayerIs(under)) << "deleted";
    doc->OnEditUndo();
    ASSERT_EQ(doc->m_nUndoIndex, stepMoved);
    Tool(tools::kPenTool);
    ASSERT_EQ(doc->m_hFloatImage, nullptr);
    EXPECT_TRUE(LayerIs(moved)) << "put down";

    while (doc->m_nUndoIndex > stepBefore && doc->CanUndo()) doc->OnEditUndo();
    const DocState undone = State();
    EXPECT_EQ(undone, before) << undone.FirstDifference(before);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Held, Plugin>>& info) {
    static const char* helds[] = {"PasteMoved", "PasteBeside", "PasteTransparent", "LiftMoved",
                                  "LiftStill",  "Scaled",      "Turned"};
    static const char* runs[] = {"Negative", "Tone", "Blur"};
    const auto [h, r] = info.param;
    return std::string(helds[h]) + runs[r];
}

INSTANTIATE_TEST_SUITE_P(AllCases, FloatingPluginTable,
                         testing::Combine(testing::Values(kPasteMoved, kPasteBeside, kPasteTransparent, kLiftMoved,
                                                          kLiftStill, kScaled, kTurned),
                                          testing::Values(kNegative, kTone, kBlur)),
                         CaseName);

}  // namespace
}  // namespace viewtest
