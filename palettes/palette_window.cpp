/*
 * Chooses between a Qt parent and a guarded transient owner according to `Ownership`. PlaceAt and
 * SavePosition read and write the settings key through the virtual count, apply and numbers hooks,
 * and closing only hides the window.
 */
#include "palettes/palette_window.h"

#include <QCloseEvent>

#include "palettes/palette_owner.h"
#include "palettes/palette_position.h"

PaletteWindow::PaletteWindow(QWidget* owner, const QString& title, const QString& positionKey,
                             Ownership ownership)
    : QWidget(ownership == Ownership::Child ? owner : nullptr,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      transientOwner_(ownership == Ownership::Transient ? owner : nullptr),
      positionKey_(positionKey) {
    setWindowTitle(title);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
}

PaletteWindow::~PaletteWindow() { SavePosition(); }

void PaletteWindow::PlaceAt(const QPoint& fallback) {
    move(fallback);
    // With no key the window simply stays at the fallback and nothing is read.
    if (positionKey_.isEmpty()) return;
    if (std::optional<std::vector<int>> numbers = ReadPositionKey(positionKey_, PositionCount()))
        ApplyPosition(*numbers);
}

void PaletteWindow::ApplyPosition(const std::vector<int>& numbers) { move(numbers[0], numbers[1]); }

std::vector<int> PaletteWindow::PositionNumbers(const QRect& rect) const {
    return {rect.left(), rect.top()};
}

void PaletteWindow::SavePosition() {
    if (positionKey_.isEmpty() || saved_) return;
    saved_ = true;
    WritePositionKey(positionKey_, PositionNumbers(ClampedWindowRect(this)));
}

void PaletteWindow::showEvent(QShowEvent* event) {
    // A transient-owned window has no parent widget, so the owner kept in the QPointer is used;
    // once that owner is deleted both are null and KeepAboveOwner does nothing.
    KeepAboveOwner(this, transientOwner_ ? transientOwner_.data() : parentWidget());
    QWidget::showEvent(event);
}

void PaletteWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event stops Qt from closing the widget; hide() keeps it alive for the next
    // show.
    event->ignore();
    hide();
}
