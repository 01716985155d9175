// The floating selection's commands of the edit mode as undo steps: mirror,
// flip, the one-pixel moves that join one step, and the release when the
// selection tool is left.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "doc_fixture.h"
#include "document/color_edits.h"
#include "document/floating_selection.h"
#include "document/floating_tool_ops.h"
#include "document/layer_factory.h"
#include "document/selection_mask_doc.h"
#include "imaging/dib_create.h"
#include "imaging/dib_geometry.h"
#include "platform/memory.h"

namespace doctest {
namespace {

// Copies every byte of the block while it is locked. If the lock comes back false the result is
// empty, so two states that both lack a buffer still compare equal.
std::vector<uint8_t> Bytes(MemHandle h) {
    MemLockGuard lock(h);
    return lock ? std::vector<uint8_t>(lock.get(), lock.get() + lock.size()) : std::vector<uint8_t>{};
}

// Everything a floating-selection step changes.
struct FloatState {
    // Byte copies of layer 0, the floating image, the floating mask and the selection mask. Only
    // layer 0 is kept, so changes to other layers go unseen.
    std::vector<uint8_t> layer, floatImage, floatMask, mask;
    DibRect selection, target, maskBytes, maskPixels;
    int32_t toolId;
    // The rectangles are compared edge by edge, through the lambda below, because the whole state
    // must match after undo.
    bool operator==(const FloatState& o) const {
        auto same = [](const DibRect& a, const DibRect& b) {
            return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
        };
        return layer == o.layer && floatImage == o.floatImage && floatMask == o.floatMask &&
               mask == o.mask && same(selection, o.selection) && same(target, o.target) &&
               same(maskBytes, o.maskBytes) && same(maskPixels, o.maskPixels) && toolId == o.toolId;
    }
};
// Takes a snapshot of a document. The tests compare snapshots taken before a step and after its
// undo.
FloatState StateOf(const CPelmarkDoc& doc) {
    return {Bytes(doc.m_hLayers[0]), Bytes(doc.m_hFloatImage), Bytes(doc.m_hFloatMask),
            Bytes(doc.m_hMask),      doc.m_rcSelection,        doc.m_rcFloatTarget,
            doc.m_rcFloatMaskBytes,  doc.m_rcFloatMaskPixels,  doc.m_nToolId};
}

class FloatingCommandsTest : public DocTest {
protected:
    // A 12 x 9 document with distinct pixels, the selection tool current and
    // an uneven selection (a rectangle less its top-left pixel) lifted.
    std::unique_ptr<CPelmarkDoc> Lifted() {
        auto doc = DocumentWithImage(12, 9);
        EXPECT_TRUE(document::CreateLayer(*doc, 0, 1));
        {
            MemLockGuard lock(doc->m_hLayers[0]);
            // Each byte past the header gets (i * 7) mod 256, so neighbouring pixels differ. The
            // release test recomputes this same formula to find the original values.
            for (size_t i = LAYER_HEADER_SIZE; i < lock.size(); ++i) lock.get()[i] = uint8_t(i * 7);
        }
        // 551 is the selection tool. The commands below act on the floating selection only while
        // it is current.
        doc->m_nToolId = 551;
        document::ClearMask(*doc);
        // Selects x 3..7 and y 2..5, a 5 x 4 block.
        document::MaskFillRect(*doc, 3, 2, 8, 6);
        {
            document::LockedMask m(*doc, doc->m_hMask);
            // Mask bits run from the most significant bit down. 0x80 >> 3 is therefore pixel x =
            // 3, and clearing it drops the block's top-left pixel (3, 2).
            m.bits().Row(2)[0] &= uint8_t(~(0x80 >> 3));
        }
        // The bounding rectangle stays 3, 2, 8, 6, because row 2 still has x = 4..7 and column 3
        // still has rows 3..5.
        DibRect r = document::MaskBoundingRect(*doc);
        document::LiftSelection(*doc, r);
        document::LiftFloatingMask(*doc, r.left, r.top, r.right, r.bottom);
        doc->m_rcFloatTarget = doc->m_rcSelection;
        // A copy of the layer to keep under the floating image. Undo and release read it.
        doc->m_hLayerBackup = DuplicateGlobal(doc->m_hLayers[0]);
        return doc;
    }
};

TEST_F(FloatingCommandsTest, RepeatedMovesJoinOneStepAndUndoAtOnce) {
    auto doc = Lifted();
    FloatState before = StateOf(*doc);
    // Three presses of the same move make a single undo step, so the undo index stays 0 and there
    // is one label.
    for (int i = 0; i < 3; ++i) doc->SetEditMode(document::kFloatLeft);
    EXPECT_EQ(doc->m_nUndoIndex, 0);
    EXPECT_EQ(doc->m_UndoSlots[0].label, "左移动");
    EXPECT_NE(StateOf(*doc), before);
    EXPECT_EQ(doc->m_nToolId, 551);  // a command, not a tool switch
    EXPECT_TRUE(doc->IsModified());
    // One undo takes back all three moves together.
    doc->OnEditUndo();
    EXPECT_EQ(StateOf(*doc), before);
}

TEST_F(FloatingCommandsTest, EachDirectionIsAStepOfItsOwn) {
    struct Press {
        int mode;
        const char* text;
    };
    const Press presses[] = {{565, "上移动"}, {565, "上移动"}, {567, "右移动"}, {568, "下移动"},
                             {568, "下移动"}, {566, "左移动"}, {563, "水平翻转"}, {564, "上下反转"},
                             {564, "上下反转"}};
    auto doc = Lifted();
    std::vector<FloatState> states{StateOf(*doc)};  // states[k]: after k steps
    std::vector<std::string> labels;
    for (const Press& p : presses) {
        // Only the moves (565 to 568) join the step before them, and only when that step has the
        // same label. Flips never join. Traced through the table: 565 twice gives 1 step, 567
        // gives 2, 568 twice gives 3, 566 gives 4, 563 gives 5, 564 gives 6, and the second 564
        // gives 7. That makes 7 labels and an undo index of 6.
        bool joins = !labels.empty() && labels.back() == p.text && p.mode >= 565;
        doc->SetEditMode(p.mode);
        if (joins) {
            // A joining press extends the last step, so undo skips its state and only the newest
            // one is kept.
            states.back() = StateOf(*doc);
        } else {
            labels.push_back(p.text);
            states.push_back(StateOf(*doc));
        }
    }
    ASSERT_EQ(labels.size(), 7u);
    ASSERT_EQ(doc->m_nUndoIndex, 6);
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(doc->m_UndoSlots[i].label, labels[i]);
    // Undo walks back through every state, masks, floating image and
    // rectangles included.
    for (size_t k = labels.size(); k >= 1; --k) {
        doc->OnEditUndo();
        ASSERT_EQ(StateOf(*doc), states[k - 1]) << "after undoing step " << k;
    }
}

TEST_F(FloatingCommandsTest, LeavingTheSelectionToolReleasesTheFloatingSelection) {
    auto doc = Lifted();
    // The paste flag is set so the test can check that release clears it and undo restores it.
    doc->m_bPasted = 1;
    // The floating selection moves by (2, 1), so its masked-out corner (3, 2) now sits over (5,
    // 3).
    document::OffsetFloating(*doc, 2, 1);
    FloatState before = StateOf(*doc);
    // Switching to tool 553 leaves the selection tool. This drops the floating image as one undo
    // step with its own action id and label.
    doc->SetEditMode(553);
    EXPECT_EQ(doc->m_nUndoIndex, 0);
    EXPECT_EQ(doc->m_UndoSlots[0].actionId, 705);
    EXPECT_EQ(doc->m_UndoSlots[0].label, "选取解除");
    EXPECT_EQ(doc->m_hFloatImage, nullptr);
    EXPECT_EQ(doc->m_hFloatMask, nullptr);
    EXPECT_TRUE(document::RectEmpty(doc->m_rcSelection));
    EXPECT_EQ(doc->m_bPasted, 0);
    EXPECT_EQ(doc->m_nToolId, 553);
    EXPECT_EQ(doc->m_nPrevToolId, 551);
    // The pixels went down at the moved place, through the floating mask.
    {
        MemLockGuard lock(doc->m_hLayers[0]);
        auto at = [&](int x, int y) {
            // Layer rows are stored bottom-up, so row y of the 9-row image is stored row 8 - y.
            return lock.get()[LAYER_HEADER_SIZE + size_t(9 - 1 - y) * dib::LayerRowBytes(12) + size_t(x)];
        };
        auto original = [](int x, int y) {
            return uint8_t((LAYER_HEADER_SIZE + size_t(9 - 1 - y) * dib::LayerRowBytes(12) + size_t(x)) * 7);
        };
        // Pixel (4, 3) was moved by (2, 1), so it now shows at (6, 4).
        EXPECT_EQ(at(5 + 1, 3 + 1), original(4, 3));
        EXPECT_EQ(at(5, 3), original(5, 3));  // under the masked-out corner: left as it was
    }
    // A single undo brings back the floating image, the masks, the rectangles and the paste flag.
    doc->OnEditUndo();
    EXPECT_EQ(StateOf(*doc), before);
    EXPECT_EQ(doc->m_bPasted, 1);
}

TEST_F(FloatingCommandsTest, KeepFloatAndCommandsWithoutAFloatingImage) {
    auto doc = Lifted();
    // With the second argument true, switching to tool 570 records no step (the undo index stays
    // -1) and the floating image is kept.
    doc->SetEditMode(570, true);
    EXPECT_EQ(doc->m_nUndoIndex, -1);
    EXPECT_NE(doc->m_hFloatImage, nullptr);
    EXPECT_EQ(doc->m_nToolId, 570);

    auto empty = DocumentWithImage(8, 8);
    ASSERT_TRUE(document::CreateLayer(*empty, 0, 1));
    empty->m_nToolId = 551;
    // Nothing has been lifted here. Each floating command and the tool switch record nothing, yet
    // the tool still changes to 553.
    for (int mode = 563; mode <= 568; ++mode) empty->SetEditMode(mode);
    empty->SetEditMode(553);
    EXPECT_EQ(empty->m_nUndoIndex, -1);
    EXPECT_EQ(empty->m_nToolId, 553);
}

// 颜色变换 while the uneven selection floats moved away: the selection's own
// pixels take the new indices; the layer under it and the pixel the mask
// leaves out keep theirs, and undo brings the state back.
TEST_F(FloatingCommandsTest, ColourConversionChangesOnlyTheSelectionsPixels) {
    auto doc = Lifted();
    document::BeginFloatingState(*doc, true);
    document::ClearSourceOnFirstMove(*doc);
    // Moves the floating selection by (3, 2), so its rectangle covers x 6..10 and y 4..7, and the
    // masked-out corner moves to (6, 4).
    document::MoveFloatingBy(*doc, 3, 2, false);
    const FloatState before = StateOf(*doc);
    // The layer under the floating image. The colour change must leave it untouched.
    const std::vector<uint8_t> under = Bytes(doc->m_hLayerBackup);
    std::array<uint8_t, 256> map;
    // Reverses the indices, for example 7 becomes 248 and 0 becomes 255.
    for (int i = 0; i < 256; ++i) map[size_t(i)] = uint8_t(255 - i);
    ASSERT_TRUE(document::RemapSelectionColors(*doc, map));
    EXPECT_EQ(Bytes(doc->m_hLayerBackup), under);
    auto at = [](const std::vector<uint8_t>& layer, int x, int y) {
        return layer[LAYER_HEADER_SIZE + size_t(9 - 1 - y) * dib::LayerRowBytes(12) + size_t(x)];
    };
    const std::vector<uint8_t> shown = Bytes(doc->m_hLayers[0]);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            // The moved selection without its masked-out corner (6, 4). This is the only place
            // where the shown layer takes mapped values.
            const bool selected = x >= 6 && x < 11 && y >= 4 && y < 8 && !(x == 6 && y == 4);
            const uint8_t was = at(before.layer, x, y);
            // Everywhere else the shown layer equals the layer underneath.
            EXPECT_EQ(at(shown, x, y), selected ? map[was] : at(under, x, y)) << x << "," << y;
        }
    // The remap is one undo step, and undoing it restores the moved state exactly.
    doc->OnEditUndo();
    EXPECT_EQ(StateOf(*doc), before);
}

}  // namespace
}  // namespace doctest
