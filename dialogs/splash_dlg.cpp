/*
 * Paints the splash picture in code and shows it in a child label that fills a fixed-size,
 * frameless splash window. drawPicture paints the image once, and Picture keeps it in a
 * function-local static, so every dialog shows the same image. When the dialog has a parent,
 * OnInitDialog centres it over the parent and installs the dialog as an event filter on it. From
 * then on, eventFilter recentres the splash each time the parent moves or resizes.
 */
#include "dialogs/splash_dlg.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {

// The window, the label and the painted image all share this size: the constructor fixes the
// window to it and sets the label to cover it exactly.
constexpr int kWidth = 400;
constexpr int kHeight = 220;
constexpr int kPixel = 8;  // screen pixels per picture pixel of the sprite

// A small brush-and-palette sprite, 16 x 16, one character per pixel.
constexpr const char* kSprite[16] = {
    "..........##....",
    ".........#yy#...",
    "........#yy#....",
    ".......#yy#.....",
    "......#ww#......",
    ".....#ww#.......",
    "..####ww#.......",
    ".#rrrr##........",
    "#rrbbrr#........",
    "#rbbbbr#..####..",
    "#rbbbbr##.#gg#..",
    "#rrbbrr#.##gg##.",
    ".#rrrr#.#gggggg#",
    "..####..#gg##gg#",
    "........#gggggg#",
    ".........######.",
};

// Any character outside the six cases, such as '.', gives an invalid QColor, and drawPicture
// leaves those cells unpainted so the background shows through.
QColor spriteColor(char c) {
    switch (c) {
    case '#': return QColor(0x18, 0x18, 0x28);
    case 'y': return QColor(0xFF, 0xCB, 0x30);
    case 'w': return QColor(0xE8, 0xE8, 0xE8);
    case 'r': return QColor(0xD3, 0x00, 0x28);
    case 'b': return QColor(0x3C, 0x5C, 0xC7);
    case 'g': return QColor(0x10, 0xAF, 0x10);
    default: return QColor();
    }
}

// The 16 colours of a new 16-colour image.
constexpr QRgb kStrip[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Each layer is painted over the previous one: the background fill, the checkerboard band along
// the bottom three cell rows, the sprite, the colour strip, the shadowed title and finally the
// border.
QImage drawPicture() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(0x2D, 0x85, 0x85));
    // A checkerboard band, as behind a transparent image.
    for (int y = 0; y < kHeight; y += kPixel)
        for (int x = 0; x < kWidth; x += kPixel)
            if (((x + y) / kPixel) % 2 == 0 && y >= kHeight - 3 * kPixel)
                p.fillRect(x, y, kPixel, kPixel, QColor(0x23, 0x71, 0x70));
    // Each sprite character becomes a kPixel square at offset (24, 32), so the sprite covers 128 x
    // 128 screen pixels; row 1, column 10 ('y') fills the square at (104, 40).
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            QColor color = spriteColor(kSprite[row][col]);
            if (color.isValid())
                p.fillRect(24 + col * kPixel, 32 + row * kPixel, kPixel, kPixel, color);
        }
    // Swatches are 12 wide at 13-pixel steps, leaving a one-pixel gap; the last (i = 15) starts at
    // 363 and ends at 375, inside the 400-pixel width.
    for (int i = 0; i < 16; ++i)
        p.fillRect(168 + i * 13, 140, 12, 12, QColor(kStrip[i]));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(54);
    title.setBold(true);
    title.setStyleStrategy(QFont::NoAntialias);
    p.setFont(title);
    p.setPen(QColor(0x18, 0x18, 0x28));
    // The dark copy is offset 3 pixels right and down, and the light copy drawn next covers it
    // except along that offset, which makes a shadow.
    p.drawText(QRect(171, 51, 220, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kavolt"));
    p.setPen(QColor(0xFF, 0xF7, 0xDB));
    p.drawText(QRect(168, 48, 220, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kavolt"));
    p.setPen(QColor(0x18, 0x18, 0x28));
    // A pen-drawn rectangle covers one pixel more than its width and height, so the -1 keeps the
    // border on the image's last column and row.
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    return image;
}

}  // namespace

CSplashDlg::CSplashDlg() : framework::Dialog(kTemplateId) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setWindowTitle(QString());
    picture_ = new QLabel(this);
    picture_->setPixmap(QPixmap::fromImage(Picture()));
    picture_->setGeometry(0, 0, kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
}

CSplashDlg::~CSplashDlg() = default;

const QImage& CSplashDlg::Picture() {
    // The painting runs only on the first call; every later call returns the same image.
    static const QImage picture = drawPicture();
    return picture;
}

bool CSplashDlg::OnInitDialog() {
    // Without a parent the splash stays where it was placed and installs no filter.
    if (QWidget* owner = parentWidget()) {
        centreOver(owner);
        // A window manager places the main window after it is shown: the
        // splash follows it there.
        owner->installEventFilter(this);
    }
    return framework::Dialog::OnInitDialog();
}

void CSplashDlg::centreOver(const QWidget* owner) {
    // Centres on the owner's frame, including its decoration; an owner frame centred at (640, 400)
    // puts the splash's top-left corner at (440, 290).
    move(owner->frameGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

bool CSplashDlg::eventFilter(QObject* watched, QEvent* event) {
    // Only the owner's Move and Resize events recentre; every event is still passed to the base
    // filter, so none is consumed here.
    if (watched == parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        centreOver(parentWidget());
    return framework::Dialog::eventFilter(watched, event);
}
