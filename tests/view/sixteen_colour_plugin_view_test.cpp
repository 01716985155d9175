// Tool and filter plug-ins in a 16-colour document write only its 16
// colours. A 256-colour picture is put into 16-colour mode (更改编辑模式 ▸
// 16 色模式), which leaves entries 16 to 255 black and none of entries 0 to
// 15 black; then a plug-in runs whose result is black or nearly so: the
// negative of white, the colour tone at lightness -100, the blur of dark
// stripes, and a plug-in of no maker of ours that writes 255 - index itself.
// Each is loaded from the program directory through the editor's own
// commands, with nothing floating or with a pasted block floating. No
// layer, block or hidden layer may then hold an index past 15; where the
// result is known, each pixel holds the nearest of the 16 colours; one
// Ctrl+Z brings back the state before byte for byte, and Ctrl+Y the result.
#include <array>
#include <tuple>
#include <vector>

#include "framework/dialog.h"
#include "imaging/dib_access.h"
#include "imaging/palette_match.h"
#include "platform/message_box_recorder.h"
#include "plugin_host/filter_plugins.h"
#include "plugin_host/tool_commands.h"
#include "floating_fixture.h"

namespace viewtest {
namespace {

constexpr int kW = 32;
constexpr int kH = 24;

enum Plugin { kNegative, kTone, kBlur, kForeign };
enum Floating { kNothing, kPasted };

// The picture's 16 colours (red, green, blue): three dark ones, striped in
// the lower half, and light ones, white first, in the upper half.
constexpr uint8_t kColours[16][3] = {
    {48, 0, 0},       {0, 48, 0},       {0, 0, 48},       {255, 255, 255}, {255, 255, 160}, {160, 255, 255},
    {255, 160, 255},  {220, 220, 220},  {255, 200, 120},  {120, 200, 255}, {200, 255, 120}, {255, 120, 200},
    {200, 120, 255},  {180, 180, 180},  {240, 230, 210},  {210, 240, 230},
};

class SixteenColourPlugins : public FloatingFixture,
                             public ::testing::WithParamInterface<std::tuple<Plugin, Floating>> {
public:
    // The picture in 256 colours on entries 100 to 115, then 16-colour mode.
    void MakePicture() {
        Open(kW, kH);
        for (int i = 0; i < 16; ++i)
            SetDibPaletteEntry(doc->m_hImage, 100 + i, kColours[i][0], kColours[i][1], kColours[i][2], 255);
        doc->InitDib();
        Pixels picture(size_t(kW * kH));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                picture[size_t(y * kW + x)] =
                    uint8_t(100 + (y >= kH / 2 ? (x + y) % 3 : 3 + (x / 4 + 3 * (y / 3)) % 13));
        SetLayer(picture);
        EditMode(1);
        ASSERT_NE(doc->m_nColorMode, 0);
    }

    PaletteEntry Colour(int i) const {
        PaletteEntry e{};
        GetDibPaletteEntry(doc->m_hImage, i, &e.red, &e.green, &e.blue, &e.alpha);
        return e;
    }
    // The nearest of the 16 colours to red, green, blue.
    int Nearest(int red, int green, int blue) const {
        PaletteEntry table[16];
        for (int i = 0; i < 16; ++i) table[i] = Colour(i);
        return dib::NearestColorIndex(table, 16, uint8_t(blue), uint8_t(green), uint8_t(red));
    }

    // Each plug-in's command, with the tone dialog's lightness edit and the
    // blur dialog's radius edit.
    bool Run(Plugin run) {
        struct Command {
            framework::CommandId id;
            int edit;
            const char* value;
        };
        static const Command commands[] = {{plugin_host::kToneInvertId, 0, ""},
                                           {plugin_host::kToneChangeId, 11015, "-100"},
                                           {plugin_host::kFirstFilterCommand, 1000, "2"},
                                           {plugin_host::kFirstFilterCommand, 0, ""}};
        const Command& c = commands[run];
        return RunPluginCommand(c.id, c.edit, QString::fromUtf8(c.value));
    }

    // The first index past 15 in a block of layer pixels, as a failure.
    static testing::AssertionResult WithinSixteen(const std::vector<uint8_t>& block, const char* what) {
        for (size_t i = LAYER_HEADER_SIZE; i < block.size(); ++i)
            if (block[i] >= 16)
                return testing::AssertionFailure()
                       << what << " holds index " << int(block[i]) << " at byte " << i - LAYER_HEADER_SIZE;
        return testing::AssertionSuccess();
    }
};

TEST_P(SixteenColourPlugins, WriteOnlyTheDocumentsColours) {
    const auto [run, floating] = GetParam();
    switch (run) {
    case kNegative:
    case kTone: UsePlugin(QStringLiteral(TONALIS_PATH), "Tonalis.so"); break;
    case kBlur: UsePlugin(QStringLiteral(HAZEWELL_PATH), "Hazewell.GLT"); break;
    case kForeign: UsePlugin(QStringLiteral(INVERT_FILTER_PATH), "Invert.GLT"); break;
    }
    MakePicture();
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry e = Colour(i);
        ASSERT_FALSE(e.red == 0 && e.green == 0 && e.blue == 0) << "entry " << i << " is black";
    }
    if (floating == kPasted) {
        // White and the dark stripes, pasted and dragged 12 to the left.
        Drag({14, 8}, {21, 15});
        ASSERT_TRUE(Send(CPelmarkView::kCopyId));
        ASSERT_TRUE(Send(CPelmarkView::kPasteId));
        Drag({15, 9}, {3, 9});
        ASSERT_NE(doc->m_hFloatImage, nullptr);
    }
    const Pixels shown = Layer();
    const DocState before = State();

    ASSERT_TRUE(Run(run));
    const DocState after = State();
    ASSERT_NE(after, before) << "the plug-in changed nothing";
    EXPECT_TRUE(WithinSixteen(after.layers[0], "the layer"));
    if (floating == kPasted) {
        ASSERT_NE(doc->m_hFloatImage, nullptr);
        EXPECT_TRUE(WithinSixteen(after.floating, "the floating block"));
        EXPECT_TRUE(WithinSixteen(after.hidden, "the layer under the block"));
        // Moved, the block and what it uncovers show only the 16 colours.
        Drag({4, 10}, {8, 14});
        EXPECT_TRUE(WithinSixteen(State().layers[0], "the layer after a move"));
        doc->OnEditUndo();
        ASSERT_EQ(State(), after) << State().FirstDifference(after);
    } else if (run != kBlur) {
        // Each pixel the nearest of the 16 colours to what the plug-in made of
        // it: the negative, black, or the colour of entry 255 - index (black).
        const Pixels got = Layer();
        for (size_t i = 0; i < got.size(); ++i) {
            const PaletteEntry c = Colour(shown[i]);
            const int want = run == kNegative ? Nearest(255 - c.red, 255 - c.green, 255 - c.blue) : Nearest(0, 0, 0);
            ASSERT_EQ(got[i], want) << "pixel (" << i % kW << ", " << i / kW << ") of index " << int(shown[i]);
        }
    }

    doc->OnEditUndo();
    const DocState undone = State();
    EXPECT_EQ(undone, before) << undone.FirstDifference(before);
    doc->OnEditRedo();
    const DocState redone = State();
    EXPECT_EQ(redone, after) << redone.FirstDifference(after);
}

// The colour tone with カラーパレットごと変更する changes the 16 colours of a
// 16-colour document and leaves the entries past them black, so that the
// document stays a 16-colour image (the colour bar would reduce it again,
// and its history with it).
TEST_F(SixteenColourPlugins, ToneOfThePaletteKeepsTheEntriesPastSixteenBlack) {
    constexpr int kPaletteModeCheck = 11008, kLightnessEdit = 11015;
    UsePlugin(QStringLiteral(TONALIS_PATH), "Tonalis.so");
    MakePicture();
    const Pixels shown = Layer();
    const std::array<uint32_t, 256> before = Palette();
    {
        platform::MessageBoxRecorder boxes;
        framework::ScopedModalDriver driver([](framework::Dialog& d) {
            d.ClickButton(kPaletteModeCheck);
            d.SetDlgItemText(kLightnessEdit, "50");
            d.ClickButton(framework::IDOK);
        });
        ASSERT_TRUE(Send(plugin_host::kToneChangeId));
        EXPECT_TRUE(boxes.Requests().empty());
    }
    const std::array<uint32_t, 256> after = Palette();
    EXPECT_NE(std::vector<uint32_t>(after.begin(), after.begin() + 16),
              std::vector<uint32_t>(before.begin(), before.begin() + 16));
    for (int i = 16; i < 256; ++i) ASSERT_EQ(after[size_t(i)] & 0xffffffu, 0u) << "entry " << i;
    EXPECT_TRUE(IsSixteenColorDib(doc->m_hImage));
    EXPECT_EQ(Layer(), shown);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Plugin, Floating>>& info) {
    static const char* runs[] = {"Negative", "Tone", "Blur", "Foreign"};
    const auto [run, floating] = info.param;
    return std::string(runs[run]) + (floating == kPasted ? "PasteFloating" : "");
}

INSTANTIATE_TEST_SUITE_P(AllCases, SixteenColourPlugins,
                         testing::Combine(testing::Values(kNegative, kTone, kBlur, kForeign),
                                          testing::Values(kNothing, kPasted)),
                         CaseName);

}  // namespace
}  // namespace viewtest
