// Making the main frame: bars, palettes, the colour dictionary, the display
// settings and the window placement.
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "framework/program_globals.h"
#include "dialogs/brush_size_dlg.h"
#include "dialogs/gradient_dlg.h"
#include "document/image_limits.h"
#include "frame/main_frame.h"
#include "frame/main_menu.h"
#include "framework/resource_pictures.h"
#include "frame/window_placement.h"
#include "framework/application.h"
#include "palettes/color_palette_bar.h"
#include "palettes/link_palette.h"
#include "palettes/layer_list_dlg.h"
#include "palettes/guide_palette.h"
#include "palettes/palette_dialog.h"
#include "palettes/pos_palette_dlg.h"
#include "palettes/select_mode_palette.h"
#include "palettes/tool_palette.h"
#include "platform/paths.h"
#include "tools/pen_stamps.h"

namespace {

const QString kSettings = QStringLiteral("Settings");
constexpr int kToolBarId = 59392;

// Falls back to the default when there is no application object, e.g. profileInt("MapTool", 0)
// then gives 0.
int profileInt(const char* key, int def) {
    framework::Application* app = framework::Application::Instance();
    return app ? app->GetProfileInt(kSettings, QString::fromLatin1(key), def) : def;
}

// Without a primary screen a 1024 x 768 area is assumed.
QRect screenArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The main toolbar: command, image and tooltip of each slot; 0 is a separator.
std::vector<framework::ToolButton> toolBarButtons(bool mapTool) {
    // Counting separators, the base list has 34 slots, which matches ToolBarSlots.
    std::vector<framework::ToolButton> b = {
        {57600, 0, "新建图像\n新建"}, {57601, 1, "打开图像文件\n打开"}, {57603, 2, "保存图像\n保存"},
        {0, -1, {}},
        {57643, 9, "撤消上一步操作\n撤消"}, {57644, 10, "重做撤消的操作\n重做"},
        {0, -1, {}},
        {57635, 3, "剪切选择范围\n剪切"}, {57634, 4, "复制选择范围\n复制"}, {57637, 5, "粘贴剪贴板的图像\n粘贴"},
        {0, -1, {}},
        {34018, 19, "不透明粘贴\n不透明粘贴"}, {34019, 20, "透明粘贴\n透明粘贴"}, {34020, 21, "半透明粘贴\n半透明粘贴"},
        {0, -1, {}},
        {34034, 22, "对齐主网格\n主抓图"}, {34035, 23, "对齐子网格\n副抓图"},
        {0, -1, {}},
        {34016, 25, "显示主网格\n主网格"}, {34033, 26, "显示子网格\n子网格"},
        {0, -1, {}},
        {34002, 11, "1 倍显示\n1 倍"}, {34003, 12, "2 倍显示\n2 倍"}, {34004, 13, "4 倍显示\n4 倍"},
        {34005, 14, "6 倍显示\n6 倍"}, {34006, 15, "8 倍显示\n8 倍"}, {34007, 16, "16 倍显示\n16 倍"},
        {635, 17, "显示 α 通道\nα 通道"},
        {0, -1, {}},
        {34036, 18, "显示辅助线\n辅助线显示"}, {34037, 24, "编辑辅助线\n辅助线设定"},
        {0, -1, {}},
        {34012, 27, "制作动画\n制作动画"}, {34027, 28, "动画预览\n动画预览"},
    };
    // With MapTool on, one separator and two buttons are appended, giving 37 slots.
    if (mapTool) {
        b.push_back({0, -1, {}});
        b.push_back({34038, 28, "地图显示\n地图显示"});
        b.push_back({32838, 28, "设置α值\n设置α值"});
    }
    return b;
}

}  // namespace

// The order matters: createMainToolBar also updates toneBar_, and applyDisplaySettings uses the
// bars and every palette, so it has to come last.
bool CMainFrame::LoadFrame() {
    setWindowTitle(QStringLiteral("Kavolt"));
    setWindowIcon(pictures::ProgramIcon());
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    LoadMenuBar(MainMenu());
    AddAccelerators(ExtraAccelerators());

    QRect screen = screenArea();
    // Palettes start 380 pixels left of the screen's right edge, halfway down; on a 1920 x 1080
    // screen this is (1540, 540).
    QPoint paletteCorner(screen.width() - 380, screen.height() / 2);

    // Each step in the order the frame makes them; the first that fails
    // stops the frame.
    auto fail = [this] {
        ShowOutOfMemory();
        return false;
    };
    if (!createStatusBars()) return fail();
    if (!createToneBar()) return fail();
    if (!createToolPalette()) return fail();

    // The mode palette is parked at the origin and hidden; SetRangeBarState moves it before it is
    // shown.
    selectModePalette_ = new CSelectModePalette(this);
    selectModePalette_->PlaceAt(QPoint(0, 0));
    selectModePalette_->hide();

    linkPalette_ = new CToolRecPalette(this);
    linkPalette_->PlaceAt(paletteCorner);

    colorPalette_ = new CColorPaletteBar(this);
    colorPalette_->Reposition(12, 12, 256, 16);
    colorPalette_->Create(paletteCorner);
    // The bar's editor button runs the frame's palette editor wrapper, which reloads the working
    // palette unless the dialog ends with OK.
    colorPalette_->GetServices().paletteEditor = [this] { runColorBarPaletteEditor(); };

    if (!createMainToolBar()) return fail();

    // No child of the frame: it stays usable while the frame is disabled.
    gradientDlg_ = new CGradientDlg;
    gradientDlg_->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    gradientDlg_->SetTransientOwner(this);
    // It has no parent widget, only a transient owner, so disabling the main window for the
    // gradient dialog does not disable the dialog too.
    if (!gradientDlg_->Create(nullptr, false)) return fail();

    layerPalette_ = new CLayerListDlg;
    posPalette_ = new CPosPaletteDlg;
    guidePalette_ = new CGuidePalette;
    // Creation short-circuits: if the layer palette fails, the position and guide palettes are
    // never created, although all three objects already exist.
    if (!layerPalette_->CreatePalette(this, paletteCorner) ||
        !posPalette_->CreatePalette(this, paletteCorner) ||
        !guidePalette_->CreatePalette(this, paletteCorner))
        return fail();

    // The colour dictionary: the user's copy, else the program's own.
    colorDic_.SetDirectories(GetProgramDirectory(),
                             QString::fromStdString(platform::SettingsFallbackDirectory()));
    // A colour dictionary that cannot be loaded also stops the frame with the out-of-memory
    // message.
    if (!colorDic_.LoadColorDic()) return fail();

    // cursors_ keeps the order of ProgramCursorIds, one cursor per entry.
    for (int i = 0; i < pictures::kProgramCursorCount; ++i)
        cursors_.push_back(pictures::ProgramCursor(pictures::ProgramCursorIds()[i]));

    connectEditDialogs(true);
    applyDisplaySettings();
    return true;
}

bool CMainFrame::createToneBar() {
    toneBar_ = new QToolBar(QStringLiteral("样式栏"), this);
    toneBar_->setObjectName(QStringLiteral("ToneBar"));
    toneBar_->setIconSize(pictures::kButtonImage);
    toneBar_->setAllowedAreas(Qt::BottomToolBarArea | Qt::TopToolBarArea);
    std::vector<framework::ToolButton> buttons;
    for (int i = 0; i < kToneButtons; ++i) {
        // Level i covers i + 1 of 16 pixels.
        QString percent = QString::number((i + 1) * 6.25, 'f', i % 2 ? 2 : 1);
        if (percent.endsWith(QLatin1String(".0"))) percent.chop(2);
        buttons.push_back({kFirstToneId + CommandId(i), i,
                           QStringLiteral("样式 %1%\n样式 %1%").arg(percent)});
    }
    framework::BuildToolBar(toneBar_, buttons,
                            framework::IconStrip(pictures::ToneBarStrip(), pictures::kButtonImage),
                            Hooks());
    addToolBar(Qt::BottomToolBarArea, toneBar_);
    // Registering the bar under kToneBarId links it to its show/hide command.
    RegisterControlBar(kToneBarId, toneBar_);
    return true;
}

bool CMainFrame::createToolPalette() {
    toolPalette_ = new CToolPalette(this);
    // The tool palette can dock only on the right.
    toolPalette_->setAllowedAreas(Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, toolPalette_);
    toolPalette_->RestorePosition();
    // When the stored position was not docked, the palette comes back floating.
    if (!toolPalette_->StoredDocked()) toolPalette_->setFloating(true);
    // It starts hidden; the start-up shows it by command when its setting asks for it.
    toolPalette_->hide();
    // Only on OK, and only while the tool palette still exists, does the chosen custom pen's size
    // become the line diameter; the dialog's m_nSlot selects the entry in CustomPens.
    toolPalette_->GetServices().editCustomPen = [this](int slot) {
        CBrushSizeDlg dlg(toolpal::kFirstCustomPenButton + slot, this);
        if (dlg.DoModal() != framework::IDOK || !toolPalette_) return;
        toolPalette_->SetSetting(toolpal::kLineDiameter, tools::CustomPens()[size_t(dlg.m_nSlot)].size);
    };
    return true;
}

bool CMainFrame::createMainToolBar() {
    int mapTool = profileInt("MapTool", 0);
    // The value is stored before the buttons are built, and any nonzero value adds the map-tool
    // slots.
    SetMapToolSetting(mapTool);
    toolBar_ = new QToolBar(QStringLiteral("工具栏"), this);
    toolBar_->setObjectName(QStringLiteral("MainToolBar"));
    toolBar_->setIconSize(pictures::kButtonImage);
    toolBar_->setAllowedAreas(Qt::TopToolBarArea);
    framework::BuildToolBar(toolBar_, toolBarButtons(mapTool != 0),
                            framework::IconStrip(pictures::ToolbarStrip(), pictures::kButtonImage),
                            Hooks());
    addToolBar(Qt::TopToolBarArea, toolBar_);
    RegisterControlBar(kToolBarId, toolBar_);
    toolBar_->update();
    toneBar_->update();
    return true;
}

void CMainFrame::applyDisplaySettings() {
    // Dock positions of the last run; what is shown is decided below.
    if (framework::Application* app = framework::Application::Instance()) {
        QByteArray state = QByteArray::fromBase64(
            app->GetProfileString(QStringLiteral("General"), QStringLiteral("BarState")).toLatin1());
        // An empty or missing BarState leaves the dock layout as LoadFrame built it.
        if (!state.isEmpty()) restoreState(state);
    }
    // Every Disp key defaults to 1, so a missing key means the bar is shown.
    rulers_ = profileInt("DispZyougi", 1) != 0;
    toolBar_->setVisible(profileInt("DispToolBar", 1) != 0);
    toneBar_->setVisible(profileInt("DispToolBarTone", 1) != 0);
    statusBar()->setVisible(profileInt("DispStatusBar", 1) != 0);
    infoBar_->setVisible(profileInt("DispStatusBar2", 1) != 0);
    // The colour and guide palettes come up with the frame (setVisible).
    colorVisible_ = profileInt("DispColorPalette", 1) != 0;
    guideVisible_ = profileInt("DispGaidPalette", 1) != 0;
    // Before the frame is visible this hides both palettes; setVisible calls it again on the first
    // show.
    showFlaggedPalettes();
    // The tool, link, layer and position palettes start hidden: the start-up
    // sends their commands for those whose Disp... key is on.
    toolPalette_->hide();
    linkPalette_->hide();
    layerVisible_ = false;
    layerPalette_->hide();
    posVisible_ = false;
    posPalette_->hide();
    selectModePalette_->hide();
}

void CMainFrame::setVisible(bool visible) {
    // Only the first show applies the stored placement; placed_ is set first, so later shows skip
    // it.
    const bool first = visible && !placed_;
    if (first) {
        placed_ = true;
        applyWindowPlacement();
    }
    // The frame's own window is shown before the flagged palettes, which depend on isVisible.
    framework::MdiFrame::setVisible(visible);
    if (first) showFlaggedPalettes();
}

void CMainFrame::showFlaggedPalettes() {
    // Not before the frame's own window is shown: a tool window that comes
    // up before it is not kept above it by the window manager.
    const bool frameShown = isVisible();
    if (colorPalette_) colorPalette_->setVisible(frameShown && colorVisible_);
    if (guidePalette_) guidePalette_->setVisible(frameShown && guideVisible_);
}

void CMainFrame::applyWindowPlacement() {
    framework::Application* app = framework::Application::Instance();
    if (!app) return;
    std::optional<WindowPlacement> p =
        ParseWindowPlacement(app->GetProfileString(kSettings, QStringLiteral("WindowPos")));
    // A missing or unparsable WindowPos leaves the geometry as it is.
    if (!p) return;
    // An invalid stored normal rectangle is ignored, while the maximised state is still applied
    // below.
    if (p->normal.isValid()) setGeometry(p->normal);
    // The start asked for a state of its own (minimised): that one holds.
    if (windowState() & Qt::WindowMinimized) return;
    // A window closed while minimised comes back as it was before.
    bool maximised = p->showCmd == WindowPlacement::kShowMaximized ||
                     (p->showCmd == WindowPlacement::kShowMinimized &&
                      (p->flags & WindowPlacement::kRestoreToMaximized));
    if (maximised) setWindowState(windowState() | Qt::WindowMaximized);
}
