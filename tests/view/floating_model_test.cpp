// The floating selection against a model of its rule, in random sequences of
// what a user does in the canvas view: selections of every shape and the
// wand, adding with Shift, moves by drag and by keys, Enter and Esc, the
// scale and rotate tools, mirror, flip and the one-pixel turns, copy, cut,
// paste from the same document and from others (256 and 16 colours, both
// conversion modes), Delete, select all, none and invert, 添加边界, colour
// reduction, grey, 删除未使用的颜色, 16-colour mode, the colour bar's drags,
// the negative (反转色调, the Tonalis plug-in), a new layer, the layer steps,
// undo and redo.
//
// The model keeps what the rule says the user has: each layer's pixels and,
// while a selection floats, the block (as lifted or pasted), its place, the
// layer under it and the lift source still to clear. Where the outcome is a
// matter of geometry (an ellipse, a lasso, a turn) the model takes the
// selection the editor shows and keeps the pixels by the rule. After every
// step every layer must be what the model says and every index one the
// document has; undo and redo must bring back each earlier state byte for
// byte. A failing sequence is cut down to the fewest steps that still fail
// and printed as steps a user could follow.
//
// KAVOLT_FLOATING_SEEDS (a list of seeds) and KAVOLT_FLOATING_STEPS (steps
// per seed) run other sequences, for long runs.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include <QTest>

#include "document/floating_selection.h"
#include "document/floating_selection_transform.h"
#include "document/pelmark_doc.h"
#include "document/selection_mask_doc.h"
#include "framework/command_ids.h"
#include "framework/dialog.h"
#include "imaging/dib_access.h"
#include "imaging/dib_clipboard.h"
#include "imaging/dib_geometry.h"
#include "platform/message_box_recorder.h"
#include "plugin_host/tool_commands.h"
#include "tools/drag_state.h"
#include "tools/tool_dispatch.h"
#include "view/copy_memory.h"
#include "view/selection_tools.h"
#include "view/view_globals.h"
#include "floating_fixture.h"

namespace viewtest {
namespace {

using tools::ImagePoint;

// ---- Steps ------------------------------------------------------------------------

enum class Kind {
    kShape,       // a: 0 rectangle, 1 ellipse, 2 freehand, 3 polygon
    kTool,        // a: tool id
    kDrag,        // points: the path; shift
    kPolygon,     // points: the vertices, the last one double-clicked
    kKeys,        // a: key, b: presses
    kEnter,
    kEsc,
    kCommand,     // a: command id
    kConversion,  // a: 0 合并先前复制的调色板, 1 不转换
    kBorder,      // a: width, b: position, c: colour
    kNegative,
    kReduce,      // a: mode (0 to b colours, 2 grey 256, 3 grey 2), b: colours
    kDeleteUnused,
    kEditMode,    // a: 1 sixteen colours, 0 256
    kDragColour,  // a: from, b: to, c: 1 颜色移动 (pixels follow)
    kCopyFrom,    // a: other document, points: the rectangle's corners
    kNewLayer,
    kLayerStep,   // a: 1 up, 0 down
    kMergeDown,
    kDeleteLayer,
    kUndo,
    kRedo,
};

struct Step {
    explicit Step(Kind k = Kind::kDrag) : kind(k) {}
    Kind kind;
    std::vector<ImagePoint> points;
    bool shift = false;
    int a = 0, b = 0, c = 0;
};

Step Make(Kind kind, int a = 0, int b = 0, int c = 0) {
    Step s(kind);
    s.a = a;
    s.b = b;
    s.c = c;
    return s;
}

std::string Point(ImagePoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

std::string ToolName(int id) {
    switch (id) {
    case tools::kSelectTool: return "范围选择";
    case tools::kWandTool: return "魔棒";
    case tools::kScaleTool: return "放大缩小";
    case tools::kRotateTool: return "翻转";
    case tools::kPenTool: return "铅笔";
    case 563: return "水平翻转";
    case 564: return "上下反转";
    case 565: return "上移动";
    case 566: return "左移动";
    case 567: return "右移动";
    case 568: return "下移动";
    default: return std::to_string(id);
    }
}

std::string CommandName(int id) {
    switch (id) {
    case CPelmarkView::kCopyId: return "Ctrl+C";
    case CPelmarkView::kCutId: return "Ctrl+X";
    case CPelmarkView::kPasteId: return "Ctrl+V";
    case CPelmarkView::kClearId: return "编辑 ▸ 清除 (Del)";
    case CPelmarkView::kSelectAllId: return "全选 (Ctrl+A)";
    case CPelmarkView::kSelectNoneId: return "取消选择";
    case CPelmarkView::kInvertSelectionId: return "反向选择";
    default: return std::to_string(id);
    }
}

std::string KeyName(int key) {
    switch (key) {
    case Qt::Key_Left: return "Left";
    case Qt::Key_Right: return "Right";
    case Qt::Key_Up: return "Up";
    default: return "Down";
    }
}

std::string Describe(const Step& s) {
    static const char* shapes[] = {"矩形", "椭圆", "自由", "多边形"};
    static const char* positions[] = {"内侧", "中央", "外侧"};
    std::ostringstream o;
    switch (s.kind) {
    case Kind::kShape: o << "选区模式 ▸ " << shapes[s.a]; break;
    case Kind::kTool: o << "tool palette ▸ " << ToolName(s.a); break;
    case Kind::kDrag:
        o << (s.points.size() == 2 && s.points[0] == s.points[1] ? "click " : "drag ");
        for (size_t i = 0; i < s.points.size(); ++i) {
            if (i == 1 && s.points[0] == s.points[1] && s.points.size() == 2) break;
            o << (i ? " to " : "") << Point(s.points[i]);
        }
        if (s.shift) o << " with Shift";
        break;
    case Kind::kPolygon:
        o << "click";
        for (size_t i = 0; i + 1 < s.points.size(); ++i) o << " " << Point(s.points[i]);
        o << ", double-click " << Point(s.points.back());
        break;
    case Kind::kKeys: o << KeyName(s.a) << " × " << s.b; break;
    case Kind::kEnter: o << "Enter"; break;
    case Kind::kEsc: o << "Esc"; break;
    case Kind::kCommand: o << CommandName(s.a); break;
    case Kind::kConversion: o << "粘贴 ▸ " << (s.a ? "不转换" : "合并先前复制的调色板"); break;
    case Kind::kBorder:
        o << "colour " << s.c << ", 图像 ▸ 添加边界 ▸ " << s.a << " 像素, " << positions[s.b] << " ▸ 确定";
        break;
    case Kind::kReduce:
        if (s.a == 0) o << "色板 ▸ 减色 ▸ 工作中图像优化 " << s.b << " ▸ 确定";
        else o << "色板 ▸ 减色 ▸ " << (s.a == 2 ? "单色 256 阶" : "单色 2 阶") << " ▸ 确定";
        break;
    case Kind::kDeleteUnused: o << "删除未使用的颜色 ▸ 确定"; break;
    case Kind::kNegative: o << "图像 ▸ 反转色调"; break;
    case Kind::kEditMode: o << "更改编辑模式 ▸ " << (s.a ? "16 色模式" : "256 色模式") << " ▸ 确定"; break;
    case Kind::kDragColour:
        o << "色板 ▸ " << (s.c ? "颜色移动" : "移动图象颜色") << ", drag entry " << s.a << " onto " << s.b;
        break;
    case Kind::kCopyFrom:
        o << "in the other " << (s.a ? "16" : "256") << "-colour picture select " << Point(s.points[0]) << " to "
          << Point(s.points[1]) << ", Ctrl+C, back";
        break;
    case Kind::kNewLayer: o << "图层 ▸ 新建图层 ▸ 确定"; break;
    case Kind::kLayerStep: o << "图层 ▸ " << (s.a ? "所选层前移" : "所选层后移"); break;
    case Kind::kMergeDown: o << "图层 ▸ 与下方的层合并"; break;
    case Kind::kDeleteLayer: o << "图层 ▸ 删除图层"; break;
    case Kind::kUndo: o << "Ctrl+Z"; break;
    case Kind::kRedo: o << "Ctrl+R"; break;
    }
    return o.str();
}

// ---- The model ----------------------------------------------------------------------

// A picture with unselected places (-1).
struct Block {
    int w = 0, h = 0;
    std::vector<int> px;
    int At(int x, int y) const { return px[size_t(y * w + x)]; }
};

struct Clip {
    bool has = false;
    Block block;
    std::array<uint32_t, 256> palette{};  // 0xAARRGGBB
};

// What the user has, by the rule.
struct Model {
    int w = 0, h = 0;
    std::vector<Pixels> layers;
    int current = 0;
    int tool = tools::kSelectTool;
    int colourMode = 0;
    bool floating = false;
    Block block;        // as lifted or pasted (or settled after a scale or turn)
    int x = 0, y = 0;   // its place
    Pixels under;       // the layer under it
    bool pending = false;
    std::vector<uint8_t> source;  // the lift source, image size
    bool transformed = false;
    std::vector<int> shown;  // the block as the layer shows it, image size (-1 elsewhere)
    bool movedSinceLift = false;
    int escX = 0, escY = 0;  // where Esc of the scale tool puts the block

    size_t At(int px, int py) const { return size_t(py * w + px); }
    bool Inside(int px, int py) const { return px >= 0 && py >= 0 && px < w && py < h; }

    // The block as shown: image size, -1 where it does not show.
    std::vector<int> Shown() const {
        if (transformed) return shown;
        std::vector<int> out(size_t(w * h), -1);
        for (int by = 0; by < block.h; ++by)
            for (int bx = 0; bx < block.w; ++bx) {
                const int v = block.At(bx, by);
                if (v >= 0 && Inside(x + bx, y + by)) out[At(x + bx, y + by)] = v;
            }
        return out;
    }
    Pixels Visible() const {
        if (!floating) return layers[size_t(current)];
        Pixels out = under;
        const std::vector<int> s = Shown();
        for (size_t i = 0; i < out.size(); ++i)
            if (s[i] >= 0) out[i] = uint8_t(s[i]);
        return out;
    }
    std::vector<uint8_t> VisibleMask() const {
        std::vector<uint8_t> out(size_t(w * h), 0);
        if (!floating) return out;
        const std::vector<int> s = Shown();
        for (size_t i = 0; i < out.size(); ++i) out[i] = s[i] >= 0;
        return out;
    }
    void PutDown() {
        if (!floating) return;
        layers[size_t(current)] = Visible();
        floating = false;
        pending = transformed = movedSinceLift = false;
    }
    // A new block lifted from the current layer with `mask`; nothing floats
    // for an empty mask.
    void Lift(const std::vector<uint8_t>& mask) {
        PutDown();
        int l = w, t = h, r = 0, b = 0;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                if (mask[At(px, py)]) l = std::min(l, px), t = std::min(t, py), r = std::max(r, px + 1), b = std::max(b, py + 1);
        if (r <= l) return;
        const Pixels& layer = layers[size_t(current)];
        block = {r - l, b - t, std::vector<int>(size_t((r - l) * (b - t)), -1)};
        for (int py = t; py < b; ++py)
            for (int px = l; px < r; ++px)
                if (mask[At(px, py)]) block.px[size_t((py - t) * block.w + px - l)] = layer[At(px, py)];
        x = escX = l;
        y = escY = t;
        under = layer;
        source = mask;
        pending = true;
        floating = true;
        transformed = movedSinceLift = false;
    }
    // A scaled or turned block becomes the block as shown.
    void TakeAsShown() {
        if (!floating || !transformed) return;
        int l = w, t = h, r = 0, b = 0;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                if (shown[At(px, py)] >= 0)
                    l = std::min(l, px), t = std::min(t, py), r = std::max(r, px + 1), b = std::max(b, py + 1);
        if (r <= l) {
            // Nothing of it shows: it ends.
            PutDown();
            return;
        }
        block = {r - l, b - t, std::vector<int>(size_t((r - l) * (b - t)), -1)};
        for (int py = t; py < b; ++py)
            for (int px = l; px < r; ++px) block.px[size_t((py - t) * block.w + px - l)] = shown[At(px, py)];
        x = escX = l;
        y = escY = t;
        transformed = false;
    }
    void ClearSource() {
        if (!pending) return;
        for (size_t i = 0; i < under.size(); ++i)
            if (source[i]) under[i] = 0;
        pending = false;
    }
    void Move(int dx, int dy) {
        TakeAsShown();
        if (!floating) return;
        ClearSource();
        x += dx;
        y += dy;
        escX = x;
        escY = y;
    }
    // Delete: what lies under the block shows.
    void Remove() {
        ClearSource();
        layers[size_t(current)] = under;
        floating = false;
        transformed = movedSinceLift = false;
    }
    // The current layer now shows `now`: what changed where the block shows
    // goes into the block (as shown, for a scaled or turned one, which is
    // then taken as shown), what changed elsewhere into the layer under it.
    void KeepDrawing(const Pixels& now) {
        const Pixels before = Visible();
        const std::vector<uint8_t> mask = VisibleMask();
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i] == before[i]) continue;
            if (!floating) {
                layers[size_t(current)][i] = now[i];
            } else if (!mask[i]) {
                under[i] = now[i];
            } else if (transformed) {
                shown[i] = now[i];
            } else {
                block.px[size_t((int(i) / w - y) * block.w + int(i) % w - x)] = now[i];
            }
        }
        TakeAsShown();
    }
    // Every index i of every pixel the document holds becomes map(i).
    void Renumber(const std::function<int(int)>& map) {
        for (Pixels& layer : layers)
            for (uint8_t& p : layer) p = uint8_t(map(p));
        if (!floating) return;
        for (uint8_t& p : under) p = uint8_t(map(p));
        for (int& p : block.px)
            if (p >= 0) p = map(p);
        for (int& p : shown)
            if (p >= 0) p = map(p);
    }
};

// The pixels of the picture that can be reached in 4 steps through pixels of
// the same index.
std::vector<uint8_t> WandRegion(const Pixels& layer, int w, int h, ImagePoint p) {
    std::vector<uint8_t> mask(size_t(w * h), 0);
    const uint8_t c = layer[size_t(p.y * w + p.x)];
    std::vector<ImagePoint> todo{p};
    mask[size_t(p.y * w + p.x)] = 1;
    while (!todo.empty()) {
        const ImagePoint q = todo.back();
        todo.pop_back();
        for (ImagePoint d : {ImagePoint{1, 0}, ImagePoint{-1, 0}, ImagePoint{0, 1}, ImagePoint{0, -1}}) {
            const int nx = q.x + d.x, ny = q.y + d.y;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const size_t i = size_t(ny * w + nx);
            if (mask[i] || layer[i] != c) continue;
            mask[i] = 1;
            todo.push_back({nx, ny});
        }
    }
    return mask;
}

int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) {
        const int x = int((a >> shift) & 255) - int((b >> shift) & 255);
        d += x * x;
    }
    return d;
}

// The index among `candidates` of the colour nearest to `colour` (red,
// green and blue differences squared; the first wins a tie).
int Nearest(uint32_t colour, const std::array<uint32_t, 256>& table, const std::vector<int>& candidates) {
    int best = candidates.empty() ? 0 : candidates.front(), bestDistance = INT32_MAX;
    for (int i : candidates) {
        const int d = Distance(colour, table[size_t(i)]);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// The index a pasted index i takes in a document: its own when that entry is
// the same colour (alpha too), else the first entry of that colour, else the
// nearest colour.
std::array<int, 256> PasteTable(const std::array<uint32_t, 256>& from, const std::array<uint32_t, 256>& to,
                                int count) {
    std::array<int, 256> map{};
    std::vector<int> all(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) all[size_t(i)] = i;
    for (int i = 0; i < 256; ++i) {
        if (i < count && from[size_t(i)] == to[size_t(i)]) {
            map[size_t(i)] = i;
            continue;
        }
        const auto equal = std::find(to.begin(), to.begin() + count, from[size_t(i)]);
        map[size_t(i)] = equal != to.begin() + count ? int(equal - to.begin()) : Nearest(from[size_t(i)], to, all);
    }
    return map;
}

// ---- The run --------------------------------------------------------------------------

struct Failure {
    size_t step = 0;  // the step after which it showed (steps.size() for the final undo)
    std::string what;
};

// One snapshot of the editor and of the model, kept per undo step.
struct Kept {
    DocState state;
    Model model;
};

constexpr int kUndoSlots = document::kUndoSlots;

class FloatingModelTest : public FloatingFixture, public ::testing::WithParamInterface<unsigned> {
public:
    void SetUp() override {
        FloatingFixture::SetUp();
        UsePlugin(QStringLiteral(TONALIS_PATH), "Tonalis.so");
    }
    // The documents of a run from its seed: the picture edited, and two
    // others to copy from, one of 256 colours with another palette and one
    // of 16 colours.
    void Begin(unsigned seed) {
        CloseAll();
        std::mt19937 random(seed);
        sixteen = seed % 3 == 2;
        const int width = 14 + int(random() % 12), height = 10 + int(random() % 9);
        others[0] = Open(16, 12, false);
        for (int i = 0; i < 256; ++i)
            SetDibPaletteEntry(doc->m_hImage, i, uint8_t((i * 53 + 17) & 255), uint8_t(i), uint8_t((i * 29) & 255),
                               uint8_t(255 - i));
        doc->InitDib();
        FillRandom(random, 60);
        others[1] = OpenAnother(16, 12, true);
        FillRandom(random, 16);
        main = OpenAnother(width, height, sixteen);
        // Repeated and nearly equal colours: a reduction has to choose.
        if (!sixteen)
            for (int i = 0; i < 256; i += 7)
                SetDibPaletteEntry(doc->m_hImage, i + 1 < 256 ? i + 1 : i, uint8_t(i), uint8_t((i * 37 + 11) & 255),
                                   uint8_t((i * 101 + 7) & 255), uint8_t(255 - i));
        doc->InitDib();
        FillRandom(random, sixteen ? 16 : 40);
        doc->SetModified(false);
        Activate(main);
        view::SelectionModeIndex() = tools::kShapeRect;
        CPelmarkView::PasteConversionMode() = 0;
        view::ClearCopyMemory();
        ClipboardEmpty();
        clip = {};
        model = {};
        model.w = Width();
        model.h = Height();
        model.colourMode = doc->m_nColorMode;
        model.layers = {Layer(0)};
        kept.assign(kUndoSlots + 1, Kept{});
        now = {State(), model};
    }
    void FillRandom(std::mt19937& random, int colours) {
        // Patches of one colour for the wand, among single pixels.
        std::vector<int> used;
        for (int i = 0; i < colours; ++i) used.push_back(colours == 16 ? i : int(1 + random() % 255));
        Pixels p(size_t(Width() * Height()));
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = (random() % 3 == 0 && i > 0) ? p[i - 1] : uint8_t(used[random() % used.size()]);
        SetLayer(p);
    }
    void CloseAll() {
        for (CPelmarkView* v : {others[0], others[1], main}) {
            if (!v) continue;
            CPelmarkDoc* d = v->GetDocument();
            d->SetModifiedFlag(false);
            d->OnCloseDocument();
        }
        others = {nullptr, nullptr};
        main = nullptr;
        tools::ProgramDragState() = {};
        view::ProgramSelectionDrag() = {};
    }

    // The steps a user takes, drawn at random from what makes sense now.
    Step Next(std::mt19937& random) {
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        auto point = [&]() { return ImagePoint{pick(model.w), pick(model.h)}; };
        const DibRect r = doc->m_rcSelection;
        auto inside = [&]() {
            if (!model.floating || r.right <= r.left) return point();
            return ImagePoint{std::clamp(r.left + pick(r.right - r.left), 0, model.w - 1),
                              std::clamp(r.top + pick(r.bottom - r.top), 0, model.h - 1)};
        };
        const int choice = pick(100);
        Step s(Kind::kDrag);
        if (choice < 4) {
            s = Make(Kind::kShape, pick(10) < 6 ? 0 : 1 + pick(3));
        } else if (choice < 14) {
            s = Step(Kind::kTool);
            static const int tools[] = {tools::kSelectTool, tools::kSelectTool, tools::kSelectTool, tools::kWandTool,
                                        tools::kScaleTool, tools::kScaleTool, tools::kRotateTool, tools::kRotateTool,
                                        tools::kPenTool, 563, 564, 565 + pick(4)};
            s.a = tools[pick(12)];
        } else if (choice < 36) {
            s = Step(Kind::kDrag);
            const int shape = view::SelectionModeIndex();
            if (model.tool == tools::kScaleTool && r.right > r.left) {
                // A corner handle to a point.
                const ImagePoint corner = pick(2) ? ImagePoint{r.right, r.bottom} : ImagePoint{r.left, r.top};
                s.points = {corner, point()};
            } else if (model.tool == tools::kRotateTool && r.right > r.left) {
                const ImagePoint c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                s.points = {{std::clamp(c.x + pick(5) - 2, 0, model.w - 1), std::clamp(c.y + pick(5) - 2, 0, model.h - 1)}, point()};
                s.shift = pick(2);
            } else {
                const ImagePoint from = model.floating && pick(3) ? inside() : point();
                s.points = {from};
                const int turns = shape == 2 ? 2 + pick(3) : 1;
                for (int i = 0; i < turns; ++i) s.points.push_back(pick(4) ? point() : from);
                s.shift = pick(5) == 0;
            }
        } else if (choice < 38) {
            s = Step(Kind::kPolygon);
            for (int i = 0; i < 3 + pick(3); ++i) s.points.push_back(point());
        } else if (choice < 44) {
            static const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
            const int key = keys[pick(4)];
            s = Make(Kind::kKeys, key, 1 + pick(3));
        } else if (choice < 47) {
            s = Step(Kind::kEnter);
        } else if (choice < 50) {
            s = Step(Kind::kEsc);
        } else if (choice < 64) {
            s = Step(Kind::kCommand);
            static const int ids[] = {CPelmarkView::kCopyId, CPelmarkView::kCopyId, CPelmarkView::kPasteId,
                                      CPelmarkView::kPasteId, CPelmarkView::kPasteId, CPelmarkView::kCutId,
                                      CPelmarkView::kClearId, CPelmarkView::kSelectAllId,
                                      CPelmarkView::kSelectNoneId, CPelmarkView::kInvertSelectionId};
            s.a = ids[pick(10)];
        } else if (choice < 66) {
            s = Make(Kind::kConversion, pick(2));
        } else if (choice < 69) {
            const int width = 1 + pick(2), position = pick(3);
            s = Make(Kind::kBorder, width, position, pick(model.colourMode ? 16 : 256));
        } else if (choice < 72) {
            const int mode = pick(4) == 0 ? 2 + pick(2) : 0;
            s = Make(Kind::kReduce, mode, pick(2) ? 16 : 2 + pick(20));
        } else if (choice < 74) {
            s = Make(Kind::kDeleteUnused);
        } else if (choice < 75) {
            s = Make(Kind::kEditMode, pick(2));
        } else if (choice < 78) {
            const int count = model.colourMode ? 16 : 256;
            const int from = pick(count), to = pick(count);
            s = Make(Kind::kDragColour, from, to, pick(2));
        } else if (choice < 82) {
            s = Make(Kind::kCopyFrom, pick(2));
            for (int i = 0; i < 2; ++i) {
                const int x = pick(16);
                s.points.push_back({x, pick(12)});
            }
        } else if (choice < 83) {
            s = Make(Kind::kNewLayer);
        } else if (choice < 85) {
            s = Make(Kind::kLayerStep, pick(2));
        } else if (choice < 86) {
            s = Make(pick(2) ? Kind::kMergeDown : Kind::kDeleteLayer);
        } else if (choice < 88) {
            s = Step(Kind::kNegative);
        } else if (choice < 95) {
            s = Step(Kind::kUndo);
        } else {
            s = Step(Kind::kRedo);
        }
        return s;
    }

    // ---- What the steps do ---------------------------------------------------------

    std::vector<uint8_t> RealMask() const {
        std::vector<uint8_t> out(size_t(Width() * Height()));
        for (int py = 0; py < Height(); ++py)
            for (int px = 0; px < Width(); ++px) out[size_t(py * Width() + px)] = Selected(px, py) ? 1 : 0;
        return out;
    }
    bool InRect(ImagePoint p) const {
        const DibRect& r = doc->m_rcSelection;
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    }
    void Gesture(const Step& s) {
        Move(s.points.front(), s.shift ? Qt::ShiftModifier : Qt::NoModifier);
        Press(s.points.front(), s.shift ? Qt::ShiftModifier : Qt::NoModifier);
        for (size_t i = 1; i < s.points.size(); ++i) Move(s.points[i], s.shift ? Qt::ShiftModifier : Qt::NoModifier);
        Release(s.points.back(), s.shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
    std::array<uint32_t, 256> DocumentPalette() const {
        std::array<uint32_t, 256> p = Palette();
        if (doc->m_nColorMode) std::fill(p.begin() + 16, p.end(), 0u);
        return p;
    }
    // The block shown after a scale or a turn, as the editor shows it.
    std::optional<std::string> TakeShown() {
        const std::vector<uint8_t> mask = RealMask();
        const Pixels layer = Layer(model.current);
        std::set<int> values;
        for (int v : model.block.px)
            if (v >= 0) values.insert(v);
        model.shown.assign(size_t(model.w * model.h), -1);
        for (size_t i = 0; i < mask.size(); ++i) {
            if (!mask[i]) continue;
            if (!values.count(layer[i]))
                return "the scaled or turned selection shows index " + std::to_string(layer[i]) +
                       ", which the selection does not hold";
            model.shown[i] = layer[i];
        }
        // Whether it is shown scaled or turned is the editor's frame (turned
        // a little, the pixels may be as they were); shown neither, it is the
        // block at the selection's place.
        model.transformed = doc->m_Selection.transformed != 0;
        if (!model.transformed) {
            const DibRect& r = doc->m_rcSelection;
            model.x = r.left;
            model.y = r.top;
            if (model.Shown() != model.shown) return "the selection is shown unscaled and unturned, but not as it was";
        }
        return std::nullopt;
    }
    // What a drag does with the selection or wand tool.
    std::optional<std::string> SelectionDrag(const Step& s) {
        const ImagePoint a = s.points.front(), b = s.points.back();
        const bool wand = model.tool == tools::kWandTool;
        const int shape = view::SelectionModeIndex();
        if (!wand && shape == tools::kShapePolygon) return std::nullopt;  // clicks of a polygon: kPolygon
        const bool inside = InRect(a);
        if (!s.shift && model.floating && !inside) {
            // A press outside puts the selection down, and that is all.
            Gesture(s);
            model.PutDown();
            return std::nullopt;
        }
        const bool adding = s.shift && !model.movedSinceLift && model.floating;
        if (model.floating && !adding && !s.shift && inside) {
            Gesture(s);
            // Moved as far as the pointer went; a way back to the start is a
            // move all the same.
            if (std::any_of(s.points.begin(), s.points.end(), [&](ImagePoint p) { return !(p == a); })) {
                model.Move(b.x - a.x, b.y - a.y);
                model.movedSinceLift = true;
            }
            return std::nullopt;
        }
        const std::vector<uint8_t> old = model.VisibleMask();
        model.PutDown();
        Gesture(s);
        std::vector<uint8_t> mask;
        if (wand) {
            mask = WandRegion(model.layers[size_t(model.current)], model.w, model.h, a);
        } else if (shape == tools::kShapeRect) {
            mask.assign(old.size(), 0);
            auto clampX = [&](int v) { return std::clamp(v, 0, model.w - 1); };
            auto clampY = [&](int v) { return std::clamp(v, 0, model.h - 1); };
            for (int py = std::min(clampY(a.y), clampY(b.y)); py <= std::max(clampY(a.y), clampY(b.y)); ++py)
                for (int px = std::min(clampX(a.x), clampX(b.x)); px <= std::max(clampX(a.x), clampX(b.x)); ++px)
                    mask[model.At(px, py)] = 1;
        } else {
            // An ellipse or a lasso: as the editor shows it, within the drag.
            mask = RealMask();
            if (adding)
                for (size_t i = 0; i < mask.size(); ++i)
                    if (old[i] && !mask[i]) return "adding lost a pixel of the selection";
        }
        if (adding)
            for (size_t i = 0; i < mask.size(); ++i) mask[i] |= old[i];
        if (mask != RealMask()) return "the selection is not the one dragged";
        model.Lift(mask);
        return std::nullopt;
    }

    std::optional<std::string> Apply(const Step& s) {
        const std::array<uint32_t, 256> before = Palette();
        std::vector<Pixels> layersBefore;
        for (int l = 0; l < int(model.layers.size()); ++l)
            layersBefore.push_back(l == model.current ? model.Visible() : model.layers[size_t(l)]);
        switch (s.kind) {
        case Kind::kShape:
            view::SelectionModeIndex() = s.a;
            return std::nullopt;
        case Kind::kTool: {
            const int from = model.tool;
            if (!Send(framework::CommandId(s.a))) return std::nullopt;
            // With the pen the edit buttons are its sizes.
            if (from == tools::kPenTool && s.a >= 563) return std::nullopt;
            if (s.a >= 563 && s.a <= 568) {
                if (!model.floating) return std::nullopt;
                model.TakeAsShown();
                if (!model.floating) return std::nullopt;
                Block& k = model.block;
                Block old = k;
                for (int by = 0; by < k.h; ++by)
                    for (int bx = 0; bx < k.w; ++bx) {
                        int sx = bx, sy = by;
                        switch (s.a) {
                        case 563: sx = k.w - 1 - bx; break;
                        case 564: sy = k.h - 1 - by; break;
                        case 565: sy = (by + 1) % k.h; break;
                        case 566: sx = (bx + 1) % k.w; break;
                        case 567: sx = (bx + k.w - 1) % k.w; break;
                        default: sy = (by + k.h - 1) % k.h; break;
                        }
                        k.px[size_t(by * k.w + bx)] = old.At(sx, sy);
                    }
                return std::nullopt;
            }
            const bool selecting = from == tools::kSelectTool || from == tools::kWandTool;
            const bool transforming = from == tools::kScaleTool || from == tools::kRotateTool;
            const int to = s.a;
            const bool keeps = (selecting && (to == tools::kScaleTool || to == tools::kRotateTool)) ||
                               (transforming && to != tools::kPenTool);
            if (!keeps) model.PutDown();
            model.tool = to;
            return std::nullopt;
        }
        case Kind::kDrag: {
            // A press beside the picture does nothing; the pen draws, which is
            // no step of this test.
            const ImagePoint a = s.points.front();
            if (!model.Inside(a.x, a.y) || model.tool == tools::kPenTool) return std::nullopt;
            if (model.tool == tools::kSelectTool || model.tool == tools::kWandTool) return SelectionDrag(s);
            if (!model.floating) {
                Gesture(s);
                return std::nullopt;
            }
            if (model.tool == tools::kScaleTool) {
                const int handle = tools::HitTestScaleHandle(doc->m_rcSelection, a);
                const int cursor = tools::ScaleHandleCursor(handle);
                if (!InRect(a) && !(cursor >= 1 && cursor <= 4)) {
                    // Beside the selection and its handles: put down.
                    Gesture(s);
                    model.PutDown();
                    model.tool = tools::kSelectTool;
                            return std::nullopt;
                }
                if (!handle) {
                    Gesture(s);
                    return std::nullopt;
                }
                // A drag that opens a step (放大缩小 in the Undo menu) begins a
                // use of the tool: Esc puts the selection back where it was then.
                const DibRect r = doc->m_rcSelection;
                doc->m_nOpenedUndoStep = -1;
                Gesture(s);
                if (doc->m_nOpenedUndoStep >= 0) {
                    model.escX = r.left;
                    model.escY = r.top;
                }
                if (!doc->m_hFloatImage) return "the selection was put down by a drag of its handle";
                return TakeShown();
            }
            Gesture(s);
            if (!doc->m_hFloatImage) return "the selection was put down by a drag of its handle";
            return TakeShown();
        }
        case Kind::kPolygon: {
            if (model.tool != tools::kSelectTool || view::SelectionModeIndex() != tools::kShapePolygon ||
                model.floating)
                return std::nullopt;
            std::set<std::pair<int, int>> distinct;
            for (ImagePoint p : s.points) distinct.insert({p.x, p.y});
            if (distinct.size() < 3) return std::nullopt;
            platform::MessageBoxRecorder boxes;
            for (ImagePoint p : s.points) {
                Move(p);
                Press(p);
                Release(p);
            }
            view->OnLButtonDblClk(Client(s.points.back()));
            Release(s.points.back());
            model.Lift(RealMask());
            return std::nullopt;
        }
        case Kind::kKeys:
            for (int i = 0; i < s.b; ++i) Key(s.a);
            if (model.tool == tools::kSelectTool && model.floating) {
                const int d = s.b;
                model.Move(s.a == Qt::Key_Left ? -d : s.a == Qt::Key_Right ? d : 0,
                           s.a == Qt::Key_Up ? -d : s.a == Qt::Key_Down ? d : 0);
            }
            return std::nullopt;
        case Kind::kEnter:
        case Kind::kEsc: {
            Key(s.kind == Kind::kEnter ? Qt::Key_Return : Qt::Key_Escape);
            const bool transforming = model.tool == tools::kScaleTool || model.tool == tools::kRotateTool;
            if (!transforming || !model.floating) return std::nullopt;
            const int tool = model.tool;
            model.tool = tools::kSelectTool;
            if (s.kind == Kind::kEnter) {
                model.PutDown();
                return std::nullopt;
            }
            if (tool == tools::kScaleTool) {
                model.transformed = false;
                model.x = model.escX;
                model.y = model.escY;
                return std::nullopt;
            }
            return TakeShown();
        }
        case Kind::kCommand: return Command(s);
        case Kind::kConversion: Send(s.a ? CPelmarkView::kConvertNoneId : CPelmarkView::kConvertMergeId); return std::nullopt;
        case Kind::kBorder: {
            const int colour = model.colourMode ? s.c % 16 : s.c;
            doc->m_nColor = colour;
            const Pixels shownBefore = model.Visible();
            Border(s.a, s.b);
            const Pixels now = Layer(model.current);
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i] != shownBefore[i] && now[i] != colour)
                    return "添加边界 changed a pixel to another colour than the current one";
            model.KeepDrawing(now);
            return std::nullopt;
        }
        case Kind::kNegative: {
            // Each colour of the document becomes the nearest of them to its
            // negative (of the 16 in a 16-colour document), over the
            // selection shown (the whole picture when none of it lies in the
            // picture).
            std::vector<int> colours(static_cast<size_t>(ColorCount()));
            std::iota(colours.begin(), colours.end(), 0);
            std::array<int, 256> negative{};
            for (int i = 0; i < 256; ++i) negative[size_t(i)] = Nearest(before[size_t(i)] ^ 0xffffffu, before, colours);
            std::vector<uint8_t> over = RealMask();
            if (std::find(over.begin(), over.end(), 1) == over.end()) std::fill(over.begin(), over.end(), 1);
            const Pixels shownBefore = model.Visible();
            if (!Send(plugin_host::kToneInvertId)) return "反转色调 did not run";
            const Pixels now = Layer(model.current);
            for (size_t i = 0; i < now.size(); ++i) {
                const int want = over[i] ? negative[shownBefore[i]] : shownBefore[i];
                if (now[i] != want)
                    return "反转色调 gave (" + std::to_string(int(i) % model.w) + ", " + std::to_string(int(i) / model.w) +
                           ") index " + std::to_string(now[i]) + ", not " + std::to_string(want);
            }
            model.KeepDrawing(now);
            return std::nullopt;
        }
        case Kind::kReduce: {
            int used = 0;
            std::set<int> shown;
            for (const Pixels& l : layersBefore) shown.insert(l.begin(), l.end());
            used = int(shown.size());
            if (s.a == 0 && (s.b > used || s.b < 1)) {
                platform::MessageBoxRecorder boxes;
                Reduce(s.a, s.b);
                return std::nullopt;
            }
            Reduce(s.a, s.b);
            if (s.a == 0 && s.b == used) return Renumbered(before, layersBefore, kSameColour);
            return Renumbered(before, layersBefore, kNearest);
        }
        case Kind::kDeleteUnused:
            DeleteUnused();
            return Renumbered(before, layersBefore, kSameColour);
        case Kind::kEditMode: {
            platform::MessageBoxRecorder boxes;
            // Only what the document holds past its 16 colours is reduced.
            std::set<int> held;
            for (const Pixels& l : layersBefore) held.insert(l.begin(), l.end());
            if (model.floating) {
                held.insert(model.under.begin(), model.under.end());
                for (int v : model.block.px)
                    if (v >= 0) held.insert(v);
            }
            const bool reduces = s.a == 1 && model.colourMode != 1 && *held.rbegin() >= 16;
            EditMode(s.a);
            const auto failure = Renumbered(before, layersBefore, reduces ? kNearest : kSame);
            model.colourMode = s.a;
            return failure;
        }
        case Kind::kDragColour: {
            const int a = model.colourMode ? s.a % 16 : s.a, b = model.colourMode ? s.b % 16 : s.b;
            if (a == b) return std::nullopt;
            DragColour(a, b, s.c != 0);
            swapA = a;
            swapB = b;
            return Renumbered(before, layersBefore, s.c ? kSwap : kSame);
        }
        case Kind::kCopyFrom: {
            CPelmarkView* other = others[size_t(s.a)];
            Activate(other);
            const int shape = view::SelectionModeIndex();
            view::SelectionModeIndex() = tools::kShapeRect;
            Send(CPelmarkView::kSelectNoneId);
            Tool(tools::kSelectTool);
            Drag(s.points[0], s.points[1]);
            const DibRect r = doc->m_rcSelection;
            const Pixels pixels = Layer(0);
            const bool copied = Send(CPelmarkView::kCopyId);
            Clip next;
            next.has = copied;
            next.palette = DocumentPalette();
            next.block = {r.right - r.left, r.bottom - r.top, {}};
            for (int py = r.top; py < r.bottom; ++py)
                for (int px = r.left; px < r.right; ++px) next.block.px.push_back(pixels[size_t(py * Width() + px)]);
            view::SelectionModeIndex() = shape;
            Activate(main);
            if (copied) clip = next;
            return std::nullopt;
        }
        case Kind::kNewLayer: {
            if (model.layers.size() >= 3) return std::nullopt;
            framework::ScopedModalDriver driver([](framework::Dialog& d) { d.ClickButton(framework::IDOK); });
            Send(CPelmarkDoc::kLayerNewId);
            if (doc->m_nLayerCount != int(model.layers.size()) + 1) return "图层 ▸ 新建图层 made no layer";
            const std::vector<uint8_t> mask = model.VisibleMask();
            const bool was = model.floating;
            model.PutDown();
            model.layers.insert(model.layers.begin() + model.current + 1, Layer(model.current + 1));
            ++model.current;
            if (was) model.Lift(mask);
            return std::nullopt;
        }
        case Kind::kLayerStep: {
            if (!Send(s.a ? CPelmarkDoc::kLayerUpId : CPelmarkDoc::kLayerDownId)) return std::nullopt;
            const std::vector<uint8_t> mask = model.VisibleMask();
            const bool was = model.floating;
            model.PutDown();
            model.current += s.a ? 1 : -1;
            if (was) model.Lift(mask);
            return std::nullopt;
        }
        case Kind::kMergeDown: {
            if (model.current == 0) return std::nullopt;
            bool clear = false;
            {
                MemLockGuard header(doc->m_hLayers[size_t(model.current)]);
                clear = header.as<LayerHeader>()->drawMode == LAYER_DRAW_INDEX0_CLEAR;
            }
            if (!Send(CPelmarkDoc::kLayerMergeDownId)) return "与下方的层合并 did not run";
            // The selection goes down first; index 0 lets the layer below
            // through when the layer is drawn so.
            model.PutDown();
            Pixels merged = model.layers[size_t(model.current)];
            const Pixels& below = model.layers[size_t(model.current - 1)];
            if (clear)
                for (size_t i = 0; i < merged.size(); ++i)
                    if (!merged[i]) merged[i] = below[i];
            model.layers.erase(model.layers.begin() + model.current - 1);
            --model.current;
            model.layers[size_t(model.current)] = merged;
            return std::nullopt;
        }
        case Kind::kDeleteLayer: {
            if (!Send(CPelmarkDoc::kLayerDeleteId) || model.current == 0) return std::nullopt;
            // The selection goes with its layer and is lifted from the next.
            const std::vector<uint8_t> mask = model.VisibleMask();
            const bool was = model.floating;
            model.floating = false;
            model.layers.erase(model.layers.begin() + model.current);
            model.current = std::min(model.current, int(model.layers.size()) - 1);
            if (was) model.Lift(mask);
            return std::nullopt;
        }
        case Kind::kUndo:
        case Kind::kRedo:
            Send(s.kind == Kind::kUndo ? framework::ID_EDIT_UNDO : framework::ID_EDIT_REDO);
            return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<std::string> Command(const Step& s) {
        const DibRect frameBefore = doc->m_rcSelection;
        const bool ran = Send(framework::CommandId(s.a));
        const bool floating = model.floating;
        switch (s.a) {
        case CPelmarkView::kCopyId:
        case CPelmarkView::kCutId:
        case CPelmarkView::kClearId:
        case CPelmarkView::kSelectNoneId:
        case CPelmarkView::kInvertSelectionId:
            if (ran != floating) return CommandName(s.a) + (ran ? " ran with nothing floating" : " did not run");
            break;
        case CPelmarkView::kPasteId:
            if (ran != clip.has) return ran ? "Ctrl+V pasted nothing that was copied" : "Ctrl+V did not run";
            break;
        }
        if (!ran) return std::nullopt;
        switch (s.a) {
        case CPelmarkView::kCopyId:
        case CPelmarkView::kCutId: {
            // Nothing of the block in the picture: nothing to copy or cut.
            const std::vector<uint8_t> visible = model.VisibleMask();
            if (std::find(visible.begin(), visible.end(), 1) == visible.end()) return std::nullopt;
            // The block as the user sees it.
            Clip next;
            next.has = true;
            next.palette = DocumentPalette();
            if (model.transformed) {
                const std::vector<int> shown = model.Shown();
                int l = model.w, t = model.h, r = 0, b = 0;
                for (int py = 0; py < model.h; ++py)
                    for (int px = 0; px < model.w; ++px)
                        if (shown[model.At(px, py)] >= 0)
                            l = std::min(l, px), t = std::min(t, py), r = std::max(r, px + 1), b = std::max(b, py + 1);
                next.block = {r - l, b - t, {}};
                for (int py = t; py < b; ++py)
                    for (int px = l; px < r; ++px) next.block.px.push_back(shown[model.At(px, py)]);
            } else {
                next.block = model.block;
                for (int by = 0; by < next.block.h; ++by)
                    for (int bx = 0; bx < next.block.w; ++bx)
                        if (!model.Inside(model.x + bx, model.y + by)) next.block.px[size_t(by * next.block.w + bx)] = -1;
            }
            clip = next;
            if (s.a == CPelmarkView::kCutId) model.Remove();
            return std::nullopt;
        }
        case CPelmarkView::kPasteId: {
            // At the selection's place (of a scaled or turned one as it
            // shows), else at the visible top-left.
            int px0 = floating ? frameBefore.left : 0, py0 = floating ? frameBefore.top : 0;
            if (floating && model.transformed) {
                int l = model.w, t = model.h;
                for (int py = 0; py < model.h; ++py)
                    for (int px = 0; px < model.w; ++px)
                        if (model.shown[model.At(px, py)] >= 0) l = std::min(l, px), t = std::min(t, py);
                if (l < model.w) px0 = l, py0 = t;
            }
            const int colours = model.colourMode ? 16 : 256;
            std::array<int, 256> map{};
            for (int i = 0; i < 256; ++i) map[size_t(i)] = i;
            const bool keep = CPelmarkView::PasteConversionMode() == 1;
            if (!keep || colours == 16) {
                const std::array<int, 256> nearest = PasteTable(clip.palette, DocumentPalette(), colours);
                for (int i = 0; i < 256; ++i)
                    if (!keep || i >= colours) map[size_t(i)] = nearest[size_t(i)];
            }
            model.PutDown();
            const int bw = std::min(clip.block.w, model.w), bh = std::min(clip.block.h, model.h);
            Block pasted{bw, bh, std::vector<int>(size_t(bw * bh), -1)};
            for (int by = 0; by < bh; ++by)
                for (int bx = 0; bx < bw; ++bx) {
                    const int v = clip.block.At(bx, by);
                    // Only what lands in the picture is selected.
                    if (v >= 0 && model.Inside(px0 + bx, py0 + by)) pasted.px[size_t(by * bw + bx)] = map[size_t(v)];
                }
            model.under = model.layers[size_t(model.current)];
            model.block = pasted;
            model.x = model.escX = px0;
            model.y = model.escY = py0;
            model.floating = true;
            model.pending = model.transformed = model.movedSinceLift = false;
            model.tool = tools::kSelectTool;
            return std::nullopt;
        }
        case CPelmarkView::kClearId: model.Remove(); return std::nullopt;
        case CPelmarkView::kSelectAllId:
            model.tool = tools::kSelectTool;
            model.Lift(std::vector<uint8_t>(size_t(model.w * model.h), 1));
            return std::nullopt;
        case CPelmarkView::kSelectNoneId: model.PutDown(); return std::nullopt;
        case CPelmarkView::kInvertSelectionId: {
            std::vector<uint8_t> mask = model.VisibleMask();
            for (uint8_t& m : mask) m = !m;
            model.Lift(mask);
            return std::nullopt;
        }
        }
        return std::nullopt;
    }

    enum Rule { kNearest, kSameColour, kSwap, kSame };
    int swapA = 0, swapB = 0;

    // After an edit that renumbered the layers: each index a layer showed
    // became one index; the block and the layer under it are renumbered
    // alike, an index no layer showed by the edit's own rule.
    std::optional<std::string> Renumbered(const std::array<uint32_t, 256>& before, const std::vector<Pixels>& layersBefore,
                                          Rule rule) {
        if (doc->m_nLayerCount != int(model.layers.size())) return "the layer count changed";
        std::array<int, 256> learned;
        learned.fill(-1);
        std::set<int> now;
        for (size_t l = 0; l < layersBefore.size(); ++l) {
            const Pixels after = Layer(int(l));
            for (size_t i = 0; i < after.size(); ++i) {
                int& to = learned[layersBefore[l][i]];
                if (to >= 0 && to != after[i])
                    return "index " + std::to_string(layersBefore[l][i]) + " became both " + std::to_string(to) +
                           " and " + std::to_string(after[i]);
                to = after[i];
                now.insert(after[i]);
            }
        }
        const std::array<uint32_t, 256> after = Palette();
        const std::vector<int> candidates(now.begin(), now.end());
        auto map = [&](int i) -> int {
            switch (rule) {
            case kSwap: return i == swapA ? swapB : i == swapB ? swapA : i;
            case kSame: return i;
            case kSameColour:
                for (int j = 0; j < 256; ++j)
                    if (after[size_t(j)] == before[size_t(i)]) return j;
                return -1;
            case kNearest: return learned[size_t(i)] >= 0 ? learned[size_t(i)] : Nearest(before[size_t(i)], after, candidates);
            }
            return i;
        };
        for (int i = 0; i < 256; ++i)
            if (learned[size_t(i)] >= 0 && map(i) != learned[size_t(i)])
                return "index " + std::to_string(i) + " became " + std::to_string(learned[size_t(i)]) + ", not " +
                       std::to_string(map(i));
        model.Renumber(map);
        return std::nullopt;
    }

    // ---- Checks ----------------------------------------------------------------------

    std::optional<std::string> Check() const {
        if ((doc->m_hFloatImage != nullptr) != model.floating)
            return model.floating ? "the selection no longer floats" : "a selection floats";
        if (doc->m_nLayerCount != int(model.layers.size()) || doc->m_nEditLayer != model.current)
            return "another layer count or current layer";
        if (doc->m_nToolId != model.tool) return "the tool is " + ToolName(doc->m_nToolId) + ", not " + ToolName(model.tool);
        if (doc->m_nColorMode != model.colourMode) return "another colour mode";
        const int colours = model.colourMode ? 16 : 256;
        for (int l = 0; l < int(model.layers.size()); ++l) {
            const Pixels got = Layer(l);
            const Pixels want = l == model.current ? model.Visible() : model.layers[size_t(l)];
            int wrong = 0;
            std::string first;
            for (size_t i = 0; i < got.size(); ++i) {
                if (got[i] >= colours) return "index " + std::to_string(got[i]) + " in a 16-colour document";
                if (got[i] != want[i] && wrong++ == 0)
                    first = "(" + std::to_string(int(i) % model.w) + ", " + std::to_string(int(i) / model.w) + ") is " +
                            std::to_string(got[i]) + ", not " + std::to_string(want[i]);
            }
            if (wrong)
                return std::to_string(wrong) + " pixels of layer " + std::to_string(l) + " differ from what the user put there, " +
                       first;
        }
        if (model.floating && colours == 16) {
            MemLockGuard underLock(doc->m_hLayerBackup), blockLock(doc->m_hFloatImage), maskLock(doc->m_hFloatMask);
            document::LayerPixels under, block;
            if (document::ImageLayerPixels(*doc, underLock, &under))
                for (int py = 0; py < under.rows; ++py)
                    for (int px = 0; px < under.width; ++px)
                        if (under.At(px, py) >= 16) return "an index past 15 under the selection";
            // The floating mask: rows of the bytes left / 8 .. (right + 7) / 8.
            const DibRect& m = doc->m_rcFloatMaskPixels;
            const int first = m.left >= 0 ? m.left / 8 : -((7 - m.left) / 8);
            const int rowBytes = (m.right >= -7 ? (m.right + 7) / 8 : -((-m.right) / 8)) - first;
            auto selected = [&](int px, int py) {
                const int bit = m.left - first * 8 + px;
                const size_t at = size_t(py) * size_t(rowBytes) + size_t(bit / 8);
                return maskLock && at < maskLock.size() && (maskLock.get()[at] >> (7 - bit % 8)) & 1;
            };
            if (document::LayerPixelsOf(blockLock, &block))
                for (int py = 0; py < std::min(block.rows, m.bottom - m.top); ++py)
                    for (int px = 0; px < std::min(block.width, m.right - m.left); ++px)
                        if (selected(px, py) && block.At(px, py) >= 16) return "an index past 15 in the selection";
        }
        // The selection shown is the block, where it lies in the picture.
        if (model.floating && RealMask() != model.VisibleMask()) return "the selection is not the block";
        if (model.floating && model.transformed != (doc->m_Selection.transformed != 0))
            return model.transformed ? "the selection is no longer shown scaled or turned"
                                     : "the selection is shown scaled or turned";
        return std::nullopt;
    }

    // ---- Undo bookkeeping --------------------------------------------------------------

    // What identifies each undo slot: its blocks and its text.
    std::vector<std::vector<const void*>> Signatures() const {
        std::vector<std::vector<const void*>> out;
        for (const document::UndoSlot& slot : doc->m_UndoSlots) {
            std::vector<const void*> sig{slot.colorTable.get(), slot.floatImage.get(), slot.layerBackup.get(),
                                         slot.mask.get(), slot.floatMask.get()};
            for (int l = 0; l < 4; ++l) sig.push_back(slot.layers[size_t(l)].get());
            sig.push_back(reinterpret_cast<const void*>(intptr_t(slot.actionId)));
            out.push_back(sig);
        }
        return out;
    }
    // One step of the user, its undo bookkeeping and the checks after it.
    // The kept states follow the undo slots: slot k holds what kept[k] saw.
    std::optional<std::string> Do(const Step& s) {
        const Kept before = now;
        const int32_t indexBefore = doc->m_nUndoIndex;
        const auto signaturesBefore = Signatures();
        std::optional<std::string> failure;
        {
            // A step the user may take shows no message.
            platform::MessageBoxRecorder boxes;
            failure = Apply(s);
            if (!failure && boxes.Count()) failure = "the editor said \"" + boxes.Requests().front().text + "\"";
        }
        if (failure) return failure;
        const int32_t index = doc->m_nUndoIndex;
        const auto signaturesNow = Signatures();
        // The slots below both indices are the same steps, moved down when the
        // oldest went.
        int shift = 0;
        const int below = std::min(indexBefore, index);
        for (int r = 0; r <= 2; ++r) {
            bool same = true;
            for (int k = 0; k + r <= below && same; ++k) same = signaturesNow[size_t(k)] == signaturesBefore[size_t(k + r)];
            if (same) {
                shift = r;
                break;
            }
        }
        if (shift) {
            kept.erase(kept.begin(), kept.begin() + shift);
            kept.resize(kUndoSlots + 1);
        }
        const bool undo = s.kind == Kind::kUndo && index != indexBefore;
        const bool redo = s.kind == Kind::kRedo && index != indexBefore;
        if (undo || redo) {
            // Undo keeps the state it leaves in the slot above the one it brings back.
            if (undo) kept[size_t(indexBefore + 1 - shift)] = before;
            Kept& back = kept[size_t(index + 1)];
            const DocState state = State();
            if (!(state == back.state)) return "undo or redo did not bring back the state: " + state.FirstDifference(back.state);
            model = back.model;
        } else if (const int opened = index - (indexBefore - shift); opened == 1) {
            kept[size_t(index)] = before;
        } else if (opened > 1) {
            return "one step of the user made " + std::to_string(opened) + " undo steps";
        }
        failure = Check();
        now = {State(), model};
        return failure;
    }

    // Runs the steps from the start; the first failure, if any. With
    // `unwind` the run ends by undoing every step and redoing them again.
    std::optional<Failure> Run(unsigned seed, const std::vector<Step>& steps, bool unwind) {
        Begin(seed);
        for (size_t i = 0; i < steps.size(); ++i)
            if (const auto failure = Do(steps[i])) return Failure{i, *failure};
        if (!unwind) return std::nullopt;
        return Unwind(steps.size());
    }
    std::optional<Failure> Unwind(size_t at) {
        for (Kind kind : {Kind::kUndo, Kind::kRedo}) {
            for (int guard = 0; guard < 2 * kUndoSlots; ++guard) {
                if (!Enabled(kind == Kind::kUndo ? framework::ID_EDIT_UNDO : framework::ID_EDIT_REDO)) break;
                if (const auto failure = Do(Step(kind)))
                    return Failure{at, std::string(kind == Kind::kUndo ? "undoing" : "redoing") + " every step: " +
                                           *failure};
            }
        }
        return std::nullopt;
    }

    // The fewest steps that still fail (any failure).
    std::vector<Step> Shrink(unsigned seed, std::vector<Step> steps) {
        steps.resize(std::min(steps.size(), run.step + 1));
        bool smaller = true;
        while (smaller) {
            smaller = false;
            for (size_t chunk = std::max<size_t>(1, steps.size() / 2); chunk >= 1; chunk /= 2) {
                for (size_t start = 0; start + chunk <= steps.size();) {
                    std::vector<Step> trial(steps.begin(), steps.begin() + long(start));
                    trial.insert(trial.end(), steps.begin() + long(start + chunk), steps.end());
                    if (const auto f = Run(seed, trial, true)) {
                        trial.resize(std::min(trial.size(), f->step + 1));
                        steps = trial;
                        run = *f;
                        smaller = true;
                    } else {
                        start += chunk;
                    }
                }
                if (chunk == 1) break;
            }
        }
        return steps;
    }

    // With KAVOLT_FLOATING_TRACE set: the steps again, with the layer the
    // user sees and the model's after each.
    void Trace(unsigned seed, const std::vector<Step>& steps) {
        if (!std::getenv("KAVOLT_FLOATING_TRACE")) return;
        Begin(seed);
        auto grid = [&](const Pixels& p, const std::vector<uint8_t>& mask) {
            std::ostringstream o;
            for (int py = 0; py < model.h; ++py) {
                for (int px = 0; px < model.w; ++px) {
                    const size_t i = model.At(px, py);
                    o << (mask.empty() || !mask[i] ? ' ' : '*') << std::setw(3) << int(p[i]);
                }
                o << "\n";
            }
            return o.str();
        };
        for (const Step& s : steps) {
            const auto failure = Do(s);
            std::cerr << "== " << Describe(s) << (failure ? " -> " + *failure : std::string()) << "\n"
                      << "real layer " << doc->m_nEditLayer << ", rect " << doc->m_rcSelection.left << ","
                      << doc->m_rcSelection.top << "-" << doc->m_rcSelection.right << ","
                      << doc->m_rcSelection.bottom << ":\n"
                      << grid(Layer(doc->m_nEditLayer), RealMask()) << "model (under " << model.floating << " at "
                      << model.x << "," << model.y << "):\n"
                      << grid(model.Visible(), model.VisibleMask());
            if (model.floating) std::cerr << "model under:\n" << grid(model.under, {});
            if (failure) break;
        }
    }

    std::string Report(unsigned seed, const std::vector<Step>& steps) const {
        std::ostringstream o;
        o << "seed " << seed << ": a " << (sixteen ? "16" : "256") << "-colour picture of " << model.w << " x "
          << model.h << " at zoom 4, 范围选择:\n";
        for (size_t i = 0; i < steps.size(); ++i) o << "  " << i + 1 << ". " << Describe(steps[i]) << "\n";
        if (run.step >= steps.size()) o << "  then Ctrl+Z until nothing is left, and Ctrl+R back\n";
        o << "  -> " << run.what;
        return o.str();
    }

    std::array<CPelmarkView*, 2> others{};
    CPelmarkView* main = nullptr;
    bool sixteen = false;
    Model model;
    Clip clip;
    std::vector<Kept> kept;
    Kept now;
    Failure run;
};

std::vector<unsigned> Seeds() {
    std::vector<unsigned> seeds;
    if (const char* list = std::getenv("KAVOLT_FLOATING_SEEDS")) {
        std::istringstream in(list);
        for (std::string item; std::getline(in, item, ',');)
            if (!item.empty()) seeds.push_back(unsigned(std::stoul(item)));
    }
    if (seeds.empty()) seeds = {1, 2, 3, 4, 5, 6};
    return seeds;
}

int StepsPerSeed() {
    if (const char* steps = std::getenv("KAVOLT_FLOATING_STEPS")) return std::max(1, std::atoi(steps));
#if defined(__SANITIZE_ADDRESS__)
    return 150;
#else
    return 600;
#endif
}

// With KAVOLT_FLOATING_STATS set: how often each kind of step ran (in a
// 16-colour document apart), and how often with a selection floating, for
// judging what a run covers.
std::map<std::string, std::pair<int, int>>& Stats() {
    static std::map<std::string, std::pair<int, int>> stats;
    return stats;
}

void PrintStats() {
    if (!std::getenv("KAVOLT_FLOATING_STATS")) return;
    for (const auto& [name, counts] : Stats())
        std::cerr << std::setw(40) << name << std::setw(9) << counts.first << std::setw(9) << counts.second << "\n";
}

TEST_P(FloatingModelTest, EveryPixelIsWhereTheRuleKeepsIt) {
    const unsigned seed = GetParam();
    const int total = StepsPerSeed();
    // Runs of up to 200 steps, each from a new picture, end with every step
    // undone and redone.
    std::mt19937 random(seed);
    int done = 0;
    for (unsigned part = 0; done < total; ++part) {
        const unsigned runSeed = seed * 7919u + part;
        const int length = std::min(200, total - done);
        std::vector<Step> steps;
        Begin(runSeed);
        std::optional<Failure> failure;
        for (int i = 0; i < length && !failure; ++i) {
            steps.push_back(Next(random));
            if (std::getenv("KAVOLT_FLOATING_STATS")) {
                std::string name = Describe(steps.back());
                name = name.substr(0, name.find_first_of("0123456789("));
                if (model.colourMode) name += " (16 colours)";
                auto& [all, floating] = Stats()[ToolName(model.tool) + ": " + name];
                ++all;
                floating += model.floating;
            }
            if (const auto f = Do(steps.back())) failure = Failure{steps.size() - 1, *f};
        }
        if (!failure) failure = Unwind(steps.size());
        done += length;
        if (failure) {
            run = *failure;
            const std::vector<Step> shortest = Shrink(runSeed, steps);
            Trace(runSeed, shortest);
            Run(runSeed, shortest, true);
            FAIL() << Report(runSeed, shortest);
        }
    }
    RecordProperty("steps", done);
    PrintStats();
}

INSTANTIATE_TEST_SUITE_P(Seeds, FloatingModelTest, testing::ValuesIn(Seeds()));

}  // namespace
}  // namespace viewtest
