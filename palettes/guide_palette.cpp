/*
 * Keeps the guide palette's controls and the shared guide settings (GetGuideSettings) in step.
 * Control notifications and the colour button write into the settings and then tell the host,
 * which repaints. Refresh and the Show methods go the other way: they write the controls from the
 * settings through SetShownInt, whose loading_ flag keeps those writes from being read back as
 * edits. shownAngle_ holds the angle last shown, so ApplyAngle acts only on a different one.
 * PositionNumbers writes the rectangle and the guide values to the position key, and ApplyPosition
 * reads them back in the same order.
 */
#include "palettes/guide_palette.h"

#include <QApplication>
#include <QComboBox>

#include "dialogs/color_button.h"
#include "dialogs/color_choice.h"
#include "document/display_toggles.h"
#include "framework/view.h"
#include "imaging/rgba_entry.h"
#include "palettes/palette_host.h"
#include "plugin_api/plugin_messages.h"
#include "view/guide_geometry.h"
#include "view/guide_settings.h"

namespace {

using framework::ControlKind;

// The guide edit command of the canvas view ("辅助线设定").
constexpr framework::CommandId kGuideEditCommand = 34037;

// The stored points as screen points for the guide geometry helpers.
guide::ScreenPoint StartOf(const GuideSettings& g) { return {g.startX, g.startY}; }
guide::ScreenPoint EndOf(const GuideSettings& g) { return {g.endX, g.endY}; }

}  // namespace

CGuidePalette::CGuidePalette()
    : PaletteDialog(276, QStringLiteral("辅助线"), QStringLiteral("GaidPalettePos"), 11, QSize(180, 150)) {
    setObjectName(QStringLiteral("GuidePalette"));
    // Labels with id -1 are fixed text that nothing here looks up again.
    CreateControls({
        {kModeComboId, ControlKind::ComboBox, {}, {8, 8, 164, 24}},
        {kStartTextId, ControlKind::Label, {}, {8, 38, 164, 18}},
        {kEndTextId, ControlKind::Label, {}, {8, 58, 164, 18}},
        {-1, ControlKind::Label, QStringLiteral("长度"), {8, 86, 36, 22}},
        {kLengthEditId, ControlKind::Edit, {}, {46, 86, 60, 22}},
        {-1, ControlKind::Label, QStringLiteral("角度"), {8, 116, 36, 22}},
        {kAngleEditId, ControlKind::Edit, {}, {46, 116, 60, 22}},
    });
    // The button is made apart from the table and registered under its id, so that
    // Item<ColorButton> and the command table find it. Without auto-default it does not take Enter
    // when it has focus, and Enter stays the edit toggle of OnOK.
    auto* color = new ColorButton(this);
    color->setGeometry(116, 86, 56, 52);
    color->setAutoDefault(false);
    RegisterControl(kColorButtonId, color);
    // Handed back once the change is done, not from inside it.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now == this) QMetaObject::invokeMethod(this, [this] { GiveFocusBack(); }, Qt::QueuedConnection);
        });
}

// Written here: by the base class's destructor this palette's numbers
// would be gone.
CGuidePalette::~CGuidePalette() { SavePosition(); }

// This can be null, so every caller checks it.
PaletteHost* CGuidePalette::host() const { return PaletteHost::Of(parentWidget()); }

void CGuidePalette::DeclareCommands(framework::CommandTable& table) {
    using framework::Notify;
    // Writes made while loading_ is set raise the same notifications, and these guards keep those
    // writes from being applied as edits.
    table.OnNotify(kModeComboId, Notify::SelChange, [this] { OnModeChange(); })
        .OnNotify(kLengthEditId, Notify::Changed, [this] { if (!loading_) ApplyLength(); })
        .OnNotify(kAngleEditId, Notify::Changed, [this] { if (!loading_) ApplyAngle(); })
        .On(kColorButtonId, [this] { OnLineColor(); });
    PaletteDialog::DeclareCommands(table);
}

// ---- The key -------------------------------------------------------------------

void CGuidePalette::ApplyPosition(const std::vector<int>& numbers) {
    // Never smaller than the template.
    move(numbers[0], numbers[1]);
    resize(std::max(numbers[2], width()), std::max(numbers[3], height()));
    GuideSettings& g = GetGuideSettings();
    // From index 4 on come the guide values in the order PositionNumbers writes them: four colour
    // parts, then mode, length and angle. The vector needs at least the four rectangle numbers.
    g = guide::FromStoredValues(g, {numbers.begin() + 4, numbers.end()});
    // The key keeps no points: a straight guide not yet placed comes back
    // with its length and direction from the start.
    if (g.mode == 0 && g.startX == g.endX && g.startY == g.endY) {
        const guide::ScreenPoint end = guide::EndForAngle(StartOf(g), g.length, g.angle);
        g.endX = end.x;
        g.endY = end.y;
    }
}

// The edits' typed values go in when they parse, so a value typed but not yet applied is still
// saved. The length is clamped as ApplyLength would clamp it; the angle is saved as typed.
std::vector<int> CGuidePalette::PositionNumbers(const QRect& r) const {
    const GuideSettings& g = GetGuideSettings();
    bool lengthOk = false, angleOk = false;
    const int length = GetDlgItemInt(kLengthEditId, &lengthOk);
    const int angle = GetDlgItemInt(kAngleEditId, &angleOk);
    const auto* combo = Item<QComboBox>(kModeComboId);
    // A combo with no selection (index -1) falls back to the stored mode.
    const int mode = combo && combo->currentIndex() >= 0 ? combo->currentIndex() : g.mode;
    return {r.left(), r.top(), r.width(), r.height(), g.color[0], g.color[1], g.color[2], g.color[3],
            mode, lengthOk ? guide::ClampLength(length) : g.length, angleOk ? angle : g.angle};
}

// ---- Controls ------------------------------------------------------------------

bool CGuidePalette::OnInitDialog() {
    if (auto* combo = Item<QComboBox>(kModeComboId)) {
        combo->clear();
        // The item order makes index 0 the straight guide and index 1 the radial one, which are
        // the mode values used throughout.
        combo->addItems({QStringLiteral("直线"), QStringLiteral("放射线")});
    }
    Refresh();
    return true;
}

void CGuidePalette::SetShownInt(int id, int value) {
    // Restoring the previous value, instead of clearing it, keeps a hold that was already set from
    // ending early.
    const bool was = loading_;
    loading_ = true;
    SetDlgItemInt(id, value);
    loading_ = was;
}

void CGuidePalette::Refresh() {
    const GuideSettings& g = GetGuideSettings();
    // Any mode other than 1 shows as straight.
    if (auto* combo = Item<QComboBox>(kModeComboId)) combo->setCurrentIndex(g.mode == 1 ? 1 : 0);
    if (auto* color = Item<ColorButton>(kColorButtonId))
        color->SetColor({g.color[0], g.color[1], g.color[2], g.color[3]});
    ShowPoints();
    EnableForMode();
    // This runs last because it may rewrite a radial angle.
    ShowLengthAngle();
}

void CGuidePalette::ShowPoints() {
    const GuideSettings& g = GetGuideSettings();
    if (g.mode == 1) {
        SetDlgItemText(kStartTextId, QString::asprintf("中心点：%5d,%5d", g.startX, g.startY));
        SetDlgItemText(kEndTextId, QString());
    } else {
        SetDlgItemText(kStartTextId, QString::asprintf("始：%5d,%5d", g.startX, g.startY));
        SetDlgItemText(kEndTextId, QString::asprintf("终：%5d,%5d", g.endX, g.endY));
    }
}

void CGuidePalette::EnableForMode() {
    EnableDlgItem(kLengthEditId, GetGuideSettings().mode == 0);
    EnableDlgItem(kAngleEditId, true);
    EnableDlgItem(kColorButtonId, true);
}

void CGuidePalette::ShowLengthAngle() {
    GuideSettings& g = GetGuideSettings();
    // Showing also normalises the stored radial angle. A straight guide's shown angle comes from
    // its points, not from g.angle.
    if (g.mode == 1) g.angle = guide::RadialAngle(g.angle);
    shownAngle_ = g.mode == 1 ? g.angle : guide::ShownDirection(StartOf(g), EndOf(g));
    SetShownInt(kLengthEditId, g.length);
    SetShownInt(kAngleEditId, shownAngle_);
}

// ---- Edits ---------------------------------------------------------------------

void CGuidePalette::ApplyLength() {
    GuideSettings& g = GetGuideSettings();
    bool ok = false;
    const int typed = GetDlgItemInt(kLengthEditId, &ok);
    // A radial guide ignores the length edit, which EnableForMode disables.
    if (!ok || g.mode != 0) return;
    const int length = guide::ClampLength(typed);
    // If the typed value is 40000 and the stored length is already 32767, the edit shows 32767 and
    // the next check returns without GuideEdited.
    if (length != typed) SetShownInt(kLengthEditId, length);
    if (length == g.length) return;
    g.length = length;
    // The start stays and the end moves along the present direction.
    const guide::ScreenPoint end = guide::EndForLength(StartOf(g), EndOf(g), length);
    g.endX = end.x;
    g.endY = end.y;
    GuideEdited();
}

void CGuidePalette::ApplyAngle() {
    GuideSettings& g = GetGuideSettings();
    bool ok = false;
    const int typed = GetDlgItemInt(kAngleEditId, &ok);
    // An unchanged value, such as the notification after a direction was shown, moves nothing.
    if (!ok || typed == shownAngle_) return;
    if (g.mode == 1) {
        g.angle = guide::RadialAngle(typed);
        if (g.angle != typed) SetShownInt(kAngleEditId, g.angle);
    } else {
        // A negative angle is stored as 0: a typed -15 shows 0, and the end is recomputed from the
        // start at the stored length.
        g.angle = std::max(typed, 0);
        if (g.angle != typed) SetShownInt(kAngleEditId, g.angle);
        const guide::ScreenPoint end = guide::EndForAngle(StartOf(g), g.length, g.angle);
        g.endX = end.x;
        g.endY = end.y;
    }
    // This makes a later notification of the same value a no-op.
    shownAngle_ = g.angle;
    GuideEdited();
}

void CGuidePalette::ApplyLengthAngle() {
    // Length comes first, so the angle's end is computed at the new length.
    ApplyLength();
    ApplyAngle();
}

void CGuidePalette::GuideEdited() {
    ShowPoints();
    if (PaletteHost* h = host()) h->GuideEdited();
}

void CGuidePalette::OnModeChange() {
    const auto* combo = Item<QComboBox>(kModeComboId);
    GetGuideSettings().mode = combo && combo->currentIndex() == 1 ? 1 : 0;
    ShowPoints();
    EnableForMode();
    ShowLengthAngle();
    // The host is told as GuideEdited would tell it; the points are already shown.
    if (PaletteHost* h = host()) h->GuideEdited();
}

void CGuidePalette::OnLineColor() {
    GuideSettings& g = GetGuideSettings();
    // Clamping before narrowing keeps out-of-range parts from wrapping: 300 becomes 255, not 44.
    RgbaEntry entry{uint8_t(std::clamp(g.color[0], 0, 255)), uint8_t(std::clamp(g.color[1], 0, 255)),
                    uint8_t(std::clamp(g.color[2], 0, 255)), uint8_t(std::clamp(g.color[3], 0, 255))};
    PaletteHost* h = host();
    bool accepted = false;
    if (h) {
        // With a host, its palette colour editor is used; without one, the plain colour chooser
        // is, and its result is clamped back into bytes.
        accepted = h->EditPaletteColor(entry);
    } else {
        ChosenColor color{entry.red, entry.green, entry.blue, entry.alpha};
        accepted = ChooseColor(this, color);
        entry = {uint8_t(std::clamp(color.red, 0, 255)), uint8_t(std::clamp(color.green, 0, 255)),
                 uint8_t(std::clamp(color.blue, 0, 255)), uint8_t(std::clamp(color.alpha, 0, 255))};
    }
    if (accepted) {
        g.color = {entry.red, entry.green, entry.blue, entry.alpha};
        if (auto* button = Item<ColorButton>(kColorButtonId))
            button->SetColor({g.color[0], g.color[1], g.color[2], g.color[3]});
    }
    // The host is told even when the editor was cancelled.
    if (h) h->GuideEdited();
}

void CGuidePalette::OnToggleEdit() {
    // Anything typed and not yet applied reaches the settings before the canvas acts; the Apply
    // guards make this a no-op when nothing differs.
    ApplyLengthAngle();
    PaletteHost* h = host();
    // Without a canvas to take the command the flag would stay flipped.
    if (!h || !h->ActiveView()) return;
    bool& editing = GetViewDisplayToggles().guideEdit;
    editing = !editing;
    h->SendFrameCommand(kGuideEditCommand);
}

void CGuidePalette::OnOK() { OnToggleEdit(); }

// Escape only hides the palette, as closing does.
void CGuidePalette::OnCancel() { OnClose(); }

void CGuidePalette::OnClose() {
    // The palette is hidden, not destroyed; the host is told it has closed.
    hide();
    if (PaletteHost* h = host()) h->PaletteClosed(this);
}

// ---- Messages and the focus -------------------------------------------------------

WinResult CGuidePalette::OnWindowMessage(uint32_t message, WinWParam wparam, WinLParam lparam) {
    // On this message every control is reread from the guide state; all other messages go to the
    // base class.
    if (message == WM_GUIDE_REFRESH) {
        Refresh();
        return 0;
    }
    return PaletteDialog::OnWindowMessage(message, wparam, lparam);
}

void CGuidePalette::GiveFocusBack() {
    // Only the palette's own window: focus in one of its controls stays, or
    // nothing could be typed into them.
    if (QApplication::focusWidget() != this) return;
    PaletteHost* h = host();
    // Without a host or an active view, the focus stays where it is.
    if (framework::View* view = h ? h->ActiveView() : nullptr) {
        // The view's window is activated before the view takes focus, so keyboard input reaches
        // the view.
        view->window()->activateWindow();
        view->setFocus();
    }
}
