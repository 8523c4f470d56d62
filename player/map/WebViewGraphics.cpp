/*
 * Decides whether Qt Quick draws with OpenGL or in software, in two stages. Before the application
 * exists it can judge only by the render nodes in /dev/dri and may switch OpenGL off through the
 * environment; later, before the first web view, it makes a real context and looks at the
 * renderer's name. Both stages leave a backend chosen by the user alone.
 */
#include "WebViewGraphics.h"

#include "TRVLog.h"

#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>

bool isSoftwareRenderer(const QString &renderer)
{
    static const char *const kSoftware[] = { "llvmpipe", "softpipe", "swrast", "software rasterizer", "swr" };
    const QString name = renderer.toLower();
    for (const char *software : kSoftware) {
        if (name.contains(QLatin1String(software)))
            return true;
    }
    // No name counts as software; hasHardwareOpenGL() passes an empty one when the driver reports
    // none.
    return renderer.trimmed().isEmpty();
}

namespace {

constexpr char kGlIntegration[] = "QT_XCB_GL_INTEGRATION";
bool s_glTurnedOff = false;

} // namespace

bool hasGpuRenderNode(const QString &driFolder)
{
    // Device nodes are not regular files, so QDir::Files alone would miss them; QDir::System
    // brings them in.
    const QFileInfoList nodes
        = QDir(driFolder).entryInfoList({ QStringLiteral("renderD*") }, QDir::System | QDir::Files);
    for (const QFileInfo &node : nodes) {
        if (node.isReadable() && node.isWritable())
            return true;
    }
    return false;
}

bool prepareGraphicsBeforeApplication()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet(kGlIntegration)
        || hasGpuRenderNode(QStringLiteral("/dev/dri")))
        return false;
    // The xcb platform plugin reads this while QApplication starts, so setting it later has no
    // effect.
    qputenv(kGlIntegration, "none");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    s_glTurnedOff = true;
    return true;
}

void endGraphicsEnvironment()
{
    // Removes the variable only if we set it, so a value from the user stays.
    if (s_glTurnedOff)
        qunsetenv(kGlIntegration);
}

bool hasHardwareOpenGL()
{
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, which makeCurrent() needs to match.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is current, because the text belongs to it.
    const QString name = QString::fromLatin1(renderer ? renderer : "");
    context.doneCurrent();
    TRVLog() << "OpenGL renderer:" << name;
    return !isSoftwareRenderer(name);
}

void prepareWebViewGraphics()
{
    static bool prepared = false;
    if (prepared)
        return;
    // Set before the check, so its outcome, good or bad, holds for the whole process.
    prepared = true;
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || hasHardwareOpenGL())
        return;
    TRVLog() << "no hardware OpenGL: web views draw with Qt Quick's software backend";
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
