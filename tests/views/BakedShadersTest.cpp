// Every effect the cover flow and the settings window draw comes with its shader baked at build
// time: drawing them compiles nothing while the program runs (a compile stalls the frame it
// happens in), nor loads the shader compiler. Shaders compiled at run time are kept under the
// user's cache folder.
#include "PopupViewHarness.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList shadersUnder(const QString& folder) {
    QStringList found;
    QDirIterator files(folder, {QStringLiteral("*.qsb")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        found << files.next();
    return found;
}

bool shaderCompilerLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6ShaderTools");
}

class BakedShadersTest : public PopupViewHarness {
protected:
    BakedShadersTest() { qputenv("XDG_CACHE_HOME", cache.path().toUtf8()); }
    ~BakedShadersTest() override { qunsetenv("XDG_CACHE_HOME"); }

    QTemporaryDir cache;
};

TEST_F(BakedShadersTest, TheCoverFlowWithCaptionAndShadowCompilesNothing) {
    showAlbums(20);
    ASSERT_TRUE(find(QStringLiteral("caption"))->isVisible());
    frame(QStringLiteral("baked-shaders-cover-flow"));
    const QStringList compiled = shadersUnder(cache.path());
    EXPECT_TRUE(compiled.isEmpty()) << compiled.join(u' ').toStdString();
}

TEST_F(BakedShadersTest, TheSettingsSymbolsLoadNoShaderCompiler) {
    engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(engine.get());
    component.setData(R"(
import QtQuick
import "qrc:/preferences"
Rectangle {
    width: 60
    height: 40
    color: "#2b2b2d"
    SymbolImage { anchors.centerIn: parent; name: "gear"; size: 20; color: "#98989d" }
}
)",
                      QUrl(QStringLiteral("qrc:/preferences/BakedShadersTest.qml")));
    root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    window = std::make_unique<QQuickWindow>();
    window->resize(60, 40);
    root->setParentItem(window->contentItem());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    frame(QStringLiteral("baked-shaders-symbol"));
    EXPECT_FALSE(shaderCompilerLoaded());
}

} // namespace
