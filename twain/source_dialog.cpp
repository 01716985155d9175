/*
 * Shows one labelled row per scanner option in kRows and passes the user's choices to the
 * CTwainSource. The constructor lays out the controls, OnInitDialog fills the combo boxes, and
 * Refresh shows each option's current value, enabling a row only while its option is active and no
 * transfer runs. A combo's new selection is applied at once, but typed values are applied only
 * when scan is pressed. Scan and close requests are posted as TwainEvents rather than handled
 * here.
 */
#include "twain/source_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include "twain/message_catalog.h"
#include "twain/twain_event.h"
#include "twain/twain_source.h"

namespace twain {

using framework::ControlKind;

namespace {

struct OptionRow {
    int id;
    const char* name;
};

// The options shown, in order, by the library's standard names.
constexpr OptionRow kRows[] = {
    {CSourceDialog::kModeId, "mode"},
    {CSourceDialog::kDepthId, "depth"},
    {CSourceDialog::kResolutionId, "resolution"},
    {CSourceDialog::kTopLeftXId, "tl-x"},
    {CSourceDialog::kTopLeftYId, "tl-y"},
    {CSourceDialog::kBottomRightXId, "br-x"},
    {CSourceDialog::kBottomRightYId, "br-y"},
};

// Vertical step between rows: y starts at 12, seven rows bring it to 222 for the lines-read label
// and 252 for the buttons, so the fixed height is 290.
constexpr int kRowHeight = 30;

// Suffix for an option's title; any unit but these three gets none.
QString Unit(SANE_Unit unit) {
    switch (unit) {
    case SANE_UNIT_MM: return QStringLiteral(" mm");
    case SANE_UNIT_DPI: return QStringLiteral(" dpi");
    case SANE_UNIT_BIT: return QStringLiteral(" bit");
    default: return {};
    }
}

}  // namespace

// Maps a control id back to its option name by linear search; ids outside kRows, such as the scan
// button, give null.
const char* CSourceDialog::OptionName(int id) {
    for (const OptionRow& row : kRows)
        if (row.id == id) return row.name;
    return nullptr;
}

CSourceDialog::CSourceDialog(CTwainSource& source, QWidget* owner)
    : framework::Dialog(kTemplateId, nullptr), source_(source), owner_(owner) {
    const SourceIdentity& identity = source.Identity();
    setWindowTitle(QString::fromStdString(identity.vendor + " " + identity.model + " (" +
                                          identity.name + ")"));
    std::vector<framework::ControlTemplate> controls;
    int y = 12;
    for (const OptionRow& row : kRows) {
        std::optional<SourceOption> option = source.FindOption(row.name);
        // A combo box when the option offers a list of strings or numbers, otherwise a free-text
        // edit; a missing option still gets a row, titled with its raw name.
        bool list = option && (!option->strings.empty() || !option->words.empty());
        QString title = option ? SaneText(option->title) + Unit(option->unit) : QString::fromLatin1(row.name);
        controls.push_back({kTitleIdBase + row.id, ControlKind::Label, title, {12, y + 3, 170, 20}});
        controls.push_back({row.id, list ? ControlKind::ComboBox : ControlKind::Edit, {},
                            {190, y, 150, 24}, false, !option || !option->Active(), false});
        y += kRowHeight;
    }
    controls.push_back({kLinesReadId, ControlKind::Label, {}, {12, y + 3, 328, 20}});
    y += kRowHeight;
    controls.push_back({kScanId, ControlKind::DefPushButton, QStringLiteral("扫描"), {176, y, 78, 26}});
    controls.push_back({framework::IDCANCEL, ControlKind::PushButton, QStringLiteral("取消"),
                        {262, y, 78, 26}});
    CreateControls(controls);
    // Runs after CreateControls because GetDlgItem can only find controls that exist; the label
    // and the field share the tooltip.
    for (const OptionRow& row : kRows) {
        std::optional<SourceOption> option = source.FindOption(row.name);
        if (!option || option->description.empty()) continue;
        const QString description = SaneText(option->description);
        for (int id : {kTitleIdBase + row.id, row.id})
            if (QWidget* control = GetDlgItem(id)) control->setToolTip(description);
    }
    setFixedSize(352, y + 38);
}

bool CSourceDialog::OnInitDialog() {
    for (const OptionRow& row : kRows) {
        auto* combo = Item<QComboBox>(row.id);
        std::optional<SourceOption> option = source_.FindOption(row.name);
        if (!combo || !option) continue;
        for (const std::string& s : option->strings) combo->addItem(QString::fromStdString(s));
        // Numbers become entries through QString::number, and Refresh selects by exact text, so
        // findText returns -1 and clears the selection when no entry matches.
        for (double w : option->words) combo->addItem(QString::number(w));
    }
    Refresh();
    return true;
}

void CSourceDialog::Refresh() {
    for (const OptionRow& row : kRows) {
        std::optional<SourceOption> option = source_.FindOption(row.name);
        bool active = option && option->Active();
        EnableDlgItem(row.id, active && !source_.IsTransferring());
        // Inactive or missing options show empty text.
        QString text = active ? QString::fromStdString(source_.OptionText(*option)) : QString();
        if (auto* combo = Item<QComboBox>(row.id))
            combo->setCurrentIndex(combo->findText(text));
        else
            SetDlgItemText(row.id, text);
    }
}

// Reached through a combo's selection change; reads the chosen text back with GetDlgItemText and
// refreshes every row, since one choice can change which options are active.
void CSourceDialog::applyChoice(int id) {
    if (const char* name = OptionName(id)) {
        source_.SetOptionText(name, GetDlgItemText(id).toStdString());
        Refresh();
    }
}

// Only enabled edits with an active option count; empty text or text equal to the current value is
// skipped, so nothing unchanged is sent to the source.
void CSourceDialog::applyTypedValues() {
    for (const OptionRow& row : kRows) {
        if (Item<QComboBox>(row.id) || !GetDlgItem(row.id) || !GetDlgItem(row.id)->isEnabled())
            continue;
        std::optional<SourceOption> option = source_.FindOption(row.name);
        if (!option || !option->Active()) continue;
        std::string typed = GetDlgItemText(row.id).trimmed().toStdString();
        if (!typed.empty() && typed != source_.OptionText(*option)) source_.SetOptionText(row.name, typed);
    }
    Refresh();
}

// Locks every option row and the scan button, and resets the counter to 0 lines.
void CSourceDialog::TransferStarted() {
    for (const OptionRow& row : kRows) EnableDlgItem(row.id, false);
    EnableDlgItem(kScanId, false);
    ShowLinesRead(0);
}

// Refresh rather than plain enabling, so rows whose options are inactive stay disabled.
void CSourceDialog::TransferEnded() {
    EnableDlgItem(kScanId, true);
    Refresh();
}

void CSourceDialog::ShowLinesRead(int lines) {
    SetDlgItemText(kLinesReadId, QStringLiteral("已读取 %1 行").arg(lines));
}

// Events go to the owner while it still exists, else to the dialog itself; posting means they are
// handled later by the event loop.
void CSourceDialog::post(int message) {
    QObject* target = owner_ ? static_cast<QObject*>(owner_.data()) : static_cast<QObject*>(this);
    QCoreApplication::postEvent(target, new TwainEvent(message));
}

// Ignored during a transfer or a waiting call; typed values are applied before the scan is
// requested.
void CSourceDialog::OnOK() {
    if (source_.IsTransferring() || source_.IsWaiting()) return;
    applyTypedValues();
    post(MSG_XFERREADY);
}

void CSourceDialog::OnCancel() {
    // A call that waits for the device is given up first (its host goes).
    if (source_.IsWaiting()) source_.CancelWait();
    // During a transfer only the transfer is stopped and the dialog stays; otherwise closing the
    // source is requested.
    if (source_.IsTransferring())
        source_.CancelTransfer();
    else
        post(MSG_CLOSEDSREQ);
}

void CSourceDialog::DeclareCommands(framework::CommandTable& table) {
    for (const OptionRow& row : kRows)
        table.OnNotify(row.id, framework::Notify::SelChange, [this, id = row.id] { applyChoice(id); });
    Dialog::DeclareCommands(table);
}

}  // namespace twain
