#pragma once
// The skins that ship with the program (resources/skin/*.pxk, application style sheets), a
// scope that applies one to the application, and the pixels of a window as the user sees them.

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdlib>

struct Skin {
    QString name;
    QString styleSheet;
};

inline QList<Skin> ShippedSkins() {
    QList<Skin> skins;
    const QDir dir(QStringLiteral(PXA_SKIN_DIR));
    for (const QFileInfo& file :
         dir.entryInfoList({QStringLiteral("*.pxk")}, QDir::Files, QDir::Name)) {
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        skins.append({file.completeBaseName(), QString::fromUtf8(f.readAll())});
    }
    return skins;
}

// One _data row per shipped skin and one without a skin, in a column "styleSheet".
inline void AddSkinRows() {
    QTest::addColumn<QString>("styleSheet");
    QTest::newRow("no skin") << QString();
    const QList<Skin> skins = ShippedSkins();
    if (skins.size() < 3) qWarning("fewer skins than shipped in %s", PXA_SKIN_DIR);
    for (const Skin& skin : skins) QTest::newRow(qPrintable(skin.name)) << skin.styleSheet;
}

// Applies a style sheet to the whole application, as choosing a skin does, until it ends.
class AppliedSkin {
public:
    explicit AppliedSkin(const QString& styleSheet) { qApp->setStyleSheet(styleSheet); }
    ~AppliedSkin() { qApp->setStyleSheet(QString()); }
    AppliedSkin(const AppliedSkin&) = delete;
    AppliedSkin& operator=(const AppliedSkin&) = delete;
};

// Where `w` lies in `top`'s picture.
inline QRect AreaIn(const QWidget* top, const QWidget* w) {
    return {w->mapTo(top, QPoint(0, 0)), w->size()};
}

// The pixels of `area` where text drawn in `ink` covers `background` by half or more. Smoothed
// text is a blend of the two, every channel mixed in the same proportion; text in any other
// colour is not.
inline int InkPixels(const QImage& shot, const QRect& area, const QColor& ink,
                     const QColor& background) {
    const int d[3] = {ink.red() - background.red(), ink.green() - background.green(),
                      ink.blue() - background.blue()};
    const int b[3] = {background.red(), background.green(), background.blue()};
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (std::abs(d[c]) > std::abs(d[widest])) widest = c;
    if (d[widest] == 0) return 0;
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            const int v[3] = {p.red(), p.green(), p.blue()};
            const double cover = double(v[widest] - b[widest]) / d[widest];
            if (cover < 0.5 || cover > 1.05) continue;
            bool blend = true;
            for (int c = 0; c < 3; ++c) blend = blend && std::abs(b[c] + cover * d[c] - v[c]) <= 16;
            n += blend;
        }
    }
    return n;
}
