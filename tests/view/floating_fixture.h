// A user at the canvas view of a new document, for the tests of the floating
// selection: drags with the selection, scale and rotate tools, keys, the
// frame's commands, the colour palette bar's buttons and the dialogs they
// open (colour reduction, border line, unused colours, edit mode), plug-ins
// put into a program directory of the test's own, and everything of the
// document that undo must bring back byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "document/pelmark_doc.h"
#include "tools/selection_geometry.h"
#include "view_fixture.h"

class CColorPaletteBar;

namespace viewtest {

// Palette indices of one layer, rows from the top.
using Pixels = std::vector<uint8_t>;

// Everything undo and redo must restore, byte for byte.
struct DocState {
    std::vector<std::vector<uint8_t>> layers;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> floating, floatingMask, hidden, mask;
    std::vector<int> values;
    bool operator==(const DocState&) const = default;
    // The first item that differs from `other`, for a failure message.
    std::string FirstDifference(const DocState& other) const;
};
// Failures name the difference instead of printing the bytes.
inline void PrintTo(const DocState& s, std::ostream* out) {
    *out << s.layers.size() << " layers, " << (s.floating.empty() ? "nothing floating" : "a selection floating");
}

class FloatingFixture : public ViewTest {
public:
    void SetUp() override;
    void TearDown() override;

    // A new document of width x height through File New (16 or 256 colours,
    // one layer), shown at zoom 4; 256-colour documents get a palette whose
    // entries all differ (entry i: red i). The selection tool, rectangles,
    // no smoothing, conversion 合并先前复制的调色板, opaque pastes.
    CPelmarkView* Open(int width, int height, bool sixteen = false);
    // Another document like it, which becomes the active one.
    CPelmarkView* OpenAnother(int width, int height, bool sixteen = false);
    void Activate(CPelmarkView* view);

    int Width() const { return doc->m_nWidth; }
    int Height() const { return doc->m_nHeight; }
    uint8_t& Px(int layer, int x, int y) const;
    Pixels Layer(int layer = 0) const;
    // Where pixel (x, y) stands in Pixels.
    size_t At(int x, int y) const { return size_t(y * Width() + x); }
    // The layer against what the user expects: the count of pixels that
    // differ and the first of them.
    testing::AssertionResult LayerIs(const Pixels& want, int layer = 0) const;
    void SetLayer(const Pixels& pixels, int layer = 0);
    // Palette entry i as 0xAARRGGBB.
    uint32_t Entry(int i) const;
    std::array<uint32_t, 256> Palette() const;
    int ColorCount() const { return doc->m_nColorMode ? 16 : 256; }
    bool Selected(int x, int y) const;

    QPoint Client(tools::ImagePoint p) const;
    void Press(tools::ImagePoint p, Qt::KeyboardModifiers m = {});
    void Move(tools::ImagePoint p, Qt::KeyboardModifiers m = {});
    void Release(tools::ImagePoint p, Qt::KeyboardModifiers m = {});
    void Drag(tools::ImagePoint from, tools::ImagePoint to, Qt::KeyboardModifiers m = {});
    void Key(int key, Qt::KeyboardModifiers m = {});
    bool Send(framework::CommandId id);
    bool Enabled(framework::CommandId id);
    // A tool button of the tool palette (551 ...), or an edit button (563 ...).
    void Tool(int id);

    // 色板 ▸ 减色: mode 0 to `colors` colours, 2 grey 256, 3 grey 2.
    void Reduce(int mode, int colors = 0);
    // 图像 ▸ 添加边界 with a width and position (0 inside, 1 centre, 2 outside).
    void Border(int width, int position);
    // 删除未使用的颜色 with every offered entry removed.
    void DeleteUnused();
    // 更改编辑模式 to 16 colours (1) or 256 (0), answering 减色开始 with OK.
    void EditMode(int mode);
    // The colour palette bar's drag of entry `from` onto `to`: with
    // `pixels` (颜色移动) the pixels follow, else (移动图象颜色) only the
    // entries change places.
    void DragColour(int from, int to, bool pixels);

    // The built plug-in at `builtPath` in a program directory of the test's
    // own, as `name`; the filter menu is built afresh from that directory.
    void UsePlugin(const QString& builtPath, const QString& name);
    // A plug-in's command (反转色调, 改变色调, or a filter, the only one in
    // the menu); with an `edit`, its dialog gets `value` there and OK. The
    // plug-in may show no message. False when the command did not run.
    bool RunPluginCommand(framework::CommandId id, int edit = 0, const QString& value = {});

    DocState State() const;

    CPelmarkView* view = nullptr;
    CPelmarkDoc* doc = nullptr;
    PanelControls controls;
    // The colour palette bar of the frame (the view tests' frame makes none).
    CColorPaletteBar* bar = nullptr;
    QTemporaryDir programDir;
};

}  // namespace viewtest
