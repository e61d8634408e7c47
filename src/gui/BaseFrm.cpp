#include "BaseFrm.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

QFont ProgramFont() {
    // SimSun where it is installed (a system with Windows fonts), else the CJK families of
    // common Linux desktops. Qt falls back along the list glyph by glyph.
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(12);
    return font;
}

QFont HeiTiFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("SimHei"), QStringLiteral("黑体"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

TBaseForm::TBaseForm(QWidget* owner) : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ProgramFont());
    if (owner) connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
}

void TBaseForm::setClientSize(int w, int h) {
    setFixedSize(w, h);
}

void TBaseForm::execModal() {
    const bool freeOnClose = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    show();
    activateWindow();
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose, freeOnClose);
}

void TBaseForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TBaseForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hide the window system reports (minimising) is no end of the modal run.
    if (modalLoop_ && !event->spontaneous()) modalLoop_->quit();
}

void TBaseForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show places the window: raising it again later (or restoring it from
    // the taskbar) leaves it where the user put it.
    if (placed_ || event->spontaneous()) return;
    placed_ = true;
    if (minimumSize() != maximumSize()) setFixedSize(size());
    QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target) return;
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), target->availableGeometry())
             .topLeft());
}
