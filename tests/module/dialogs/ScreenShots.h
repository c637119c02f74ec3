#pragma once
// Pictures of forms for people to look at: <build>/screens/<name>.png.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace dialogs_test {

inline QString ScreensDir() {
    // The build folder: as CTest names it, else the parent of the test program's bin/ folder.
    const QByteArray build = qgetenv("TESMAR_BINARY_DIR");
    const QString root = build.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                         : QString::fromLocal8Bit(build);
    const QString dir = QDir(root).absolutePath() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    return dir;
}

/// Saves the widget as drawn now and reads the file back; the picture must have more than one colour.
inline void SaveScreen(QWidget* widget, const QString& name) {
    const QString file = ScreensDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    const QImage image = widget->grab().toImage();
    ASSERT_TRUE(image.save(file)) << file.toStdString();
    QImage back;
    ASSERT_TRUE(back.load(file));
    bool drawn = false;
    for (int y = 0; y < back.height() && !drawn; y += 3)
        for (int x = 0; x < back.width() && !drawn; x += 3)
            drawn = back.pixel(x, y) != back.pixel(0, 0);
    EXPECT_TRUE(drawn) << name.toStdString();
}

} // namespace dialogs_test
