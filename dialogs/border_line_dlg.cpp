/*
 * A dialog that asks for a border width and a position (inside, centre or outside) and, on OK,
 * traces a border along the document's selection mask and plots it on the active view.
 * OnInitDialog shows the stored width and position. DeclareCommands keeps the position in step
 * with the radio buttons. OnOK pushes an undo step, then reads and clamps the width, records it in
 * the shared border settings and calls TraceBorder, which locks the mask only while the points are
 * computed.
 */
#include "dialogs/border_line_dlg.h"

#include "dialogs/dialog_host.h"
#include "document/floating_tool_ops.h"
#include "document/pelmark_doc.h"
#include "document/selection_mask_doc.h"
#include "document/undo_actions.h"
#include "framework/command.h"
#include "tools/border_trace.h"

using framework::ControlKind;

CBorderLineDlg::CBorderLineDlg(QWidget* parent) : framework::Dialog(kTemplateId, parent) {
    setWindowTitle(QStringLiteral("制作边界线"));
    CreateControls({
        {0, ControlKind::Label, QStringLiteral("边界线"), {12, 16, 56, 20}},
        {kWidthId, ControlKind::Edit, {}, {70, 14, 60, 22}},
        {0, ControlKind::Label, QStringLiteral("像素"), {136, 16, 40, 20}},
        {kInsideId, ControlKind::Radio, QStringLiteral("内侧"), {12, 48, 60, 22}, true},
        {kCentreId, ControlKind::Radio, QStringLiteral("中央"), {76, 48, 60, 22}},
        {kOutsideId, ControlKind::Radio, QStringLiteral("外侧"), {140, 48, 60, 22}},
        {framework::IDOK, ControlKind::DefPushButton, QStringLiteral("确定"), {214, 12, 78, 26}},
        {framework::IDCANCEL, ControlKind::PushButton, QStringLiteral("取消"), {214, 44, 78, 26}},
    });
    setFixedSize(306, 84);
    // Every opening starts from width 1.
    tools::BorderDialog().width = 1;
}

bool CBorderLineDlg::OnInitDialog() {
    const bool result = Dialog::OnInitDialog();
    SetDlgItemInt(kWidthId, m_nWidth);
    // Any position other than inside or outside checks the centre button.
    const int checked = m_nPosition == tools::kBorderInside    ? kInsideId
                        : m_nPosition == tools::kBorderOutside ? kOutsideId
                                                               : kCentreId;
    CheckRadioButton(kInsideId, kOutsideId, checked);
    return result;
}

void CBorderLineDlg::DeclareCommands(framework::CommandTable& table) {
    table.On(kInsideId, [this] { m_nPosition = tools::kBorderInside; })
        .On(kCentreId, [this] { m_nPosition = tools::kBorderCentre; })
        .On(kOutsideId, [this] { m_nPosition = tools::kBorderOutside; });
    Dialog::DeclareCommands(table);
}

void CBorderLineDlg::OnOK() {
    DialogHost* host = DialogHost::Installed();
    if (!m_pDoc) return;
    // Short of memory the dialog stays open and nothing is drawn.
    if (host && !host->ProbeWorkMemory(1)) return;
    // The undo step is pushed before anything is drawn; if that fails, the dialog stays open and
    // the layer is untouched.
    if (!m_pDoc->PushUndo(document::kBorderLineAction, QStringLiteral("放置边界线"), true)) return;
    // A text that is no number counts as the smallest width.
    bool ok = false;
    const int typed = GetDlgItemInt(kWidthId, &ok);
    m_nWidth = tools::ClampBorderWidth(ok ? typed : 0);
    // Written back so the box shows the width actually drawn after clamping.
    SetDlgItemInt(kWidthId, m_nWidth);
    // Kept in the shared border settings, which the constructor resets to 1 at each opening.
    tools::BorderDialog().width = m_nWidth;
    TraceBorder(m_nPosition);
    // What the border draws within a floating selection moves with it;
    // what it draws outside stays on the layer under it.
    document::KeepDrawingWithFloating(*m_pDoc);
    m_pDoc->SetModified(true);
    if (host) {
        host->RefreshActiveViewMode(1);
        host->LayersChanged(m_pDoc);
    }
    EndDialog(framework::IDOK);
}

void CBorderLineDlg::TraceBorder(int position) {
    // Without a selection mask there is nothing to trace, and nothing is drawn.
    if (!m_pDoc || !m_pDoc->m_hMask) return;
    std::vector<tools::BorderPoint> points;
    {
        // The mask stays locked only while the points are computed; plotting happens after the
        // lock is released at the end of this block.
        document::LockedMask mask(*m_pDoc, m_pDoc->m_hMask);
        if (!mask) return;
        points = tools::TraceBorder(mask.bits(), m_nWidth, position);
    }
    DialogHost* host = DialogHost::Installed();
    // With no host installed, the traced points are dropped and nothing is plotted.
    if (!host) return;
    for (const tools::BorderPoint& p : points) host->PlotOnActiveView(p.x, p.y, true);
}
